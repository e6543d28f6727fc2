// A virtual X server (Xvfb) for a test that needs a real window system, such
// as a message box that waits for its button: started on a free display when
// Xvfb is installed, ended with the object. A client of it finds windows,
// reads what they show and types and clicks as a player does (XTEST).
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "support/temp_folder.h"

class VirtualDisplay {
  public:
    // A screen of 1024 x 768 pixels, or of the size given.
    VirtualDisplay(int width = 1024, int height = 768);
    ~VirtualDisplay();
    VirtualDisplay(const VirtualDisplay&) = delete;
    VirtualDisplay& operator=(const VirtualDisplay&) = delete;

    // The value of DISPLAY (":99"), or empty when no server runs.
    const std::string& Name() const { return name_; }

  private:
    pid_t server_ = -1;
    std::string name_;
};

// How a program on a virtual display draws its windows. The engine tries
// SDL's OpenGL renderer and, where OpenGL draws on the processor as it does on
// Xvfb (Mesa's llvmpipe), takes SDL's software renderer instead. A test about
// anything but that choice names the software renderer with its frames shown
// without OpenGL, so that it loads no OpenGL driver and meets none of its
// faults; the tests of the choice name the others.
enum class DisplayRenderer {
    Software,       // SDL_RENDER_DRIVER=software, shown through the X server alone
    EnginesChoice,  // the engine's own: OpenGL tried, then kept or replaced
    OpenGL,         // SDL_RENDER_DRIVER=opengl, kept whatever draws it
};

// The variables that start a program on the display with that renderer, as
// GameCommand takes them: "NAME=value", or "NAME" alone for one removed (no
// SDL_VIDEODRIVER, no Wayland display). With OpenGL the program also keeps
// Mesa's driver loaded to its end (below).
std::vector<std::string> DisplayVariables(const std::string& display, DisplayRenderer renderer);

// Mesa's OpenGL driver for a display without a GPU, such as Xvfb
// (swrast_dri.so in the DRI folder beside Mesa's GLX), or empty. Mesa unloads
// it as the last window goes, and a sanitizer build's leak check, which runs
// at the very end, then no longer sees the driver's own globals: what they
// held stands as leaked, in no library a suppression could name. A test of
// OpenGL keeps the driver loaded instead (preloaded into a program it starts,
// or opened for good in its own process).
std::string OpenGlDriver();

// A window manager (openbox, where it is installed) on a virtual display: a
// frame with a title bar around each window, as on a desktop. Ended with the
// object.
class VirtualWindowManager {
  public:
    explicit VirtualWindowManager(const std::string& display);
    ~VirtualWindowManager();
    VirtualWindowManager(const VirtualWindowManager&) = delete;
    VirtualWindowManager& operator=(const VirtualWindowManager&) = delete;

    // True once it manages the display's windows.
    bool Running() const { return running_; }

  private:
    // Its settings and logs, apart from the user's own.
    TempFolder home_;
    pid_t manager_ = -1;
    bool running_ = false;
};

// A top-level window on the server, its client area in root coordinates, and
// the rectangle it takes on the screen: its frame where a window manager put
// one around it, else the client area itself.
struct DisplayWindow {
    unsigned long id = 0;
    int left = 0, top = 0, width = 0, height = 0;
    int outerLeft = 0, outerTop = 0, outerWidth = 0, outerHeight = 0;
    bool viewable = false;
    std::string title;
};

class DisplayClient {
  public:
    explicit DisplayClient(const std::string& name);
    ~DisplayClient();
    DisplayClient(const DisplayClient&) = delete;
    DisplayClient& operator=(const DisplayClient&) = delete;
    bool Connected() const { return display_ != nullptr; }

    // The window whose title (_NET_WM_NAME, else WM_NAME) is the text.
    std::optional<DisplayWindow> FindWindow(const std::string& title);
    // The shown window of the process (by its _NET_WM_PID).
    std::optional<DisplayWindow> FindWindowOf(pid_t process);
    // What the window shows, as opaque 0xAARRGGBB pixels.
    std::vector<uint32_t> Capture(const DisplayWindow& window);
    // A key by its X name ("Return", "Escape", "Tab", "y"), pressed and released
    // as a player types.
    void PressKey(const char* name, bool shift = false);
    // A key pressed down or let go, for a key held until the game, which reads
    // its keys once a frame, has acted on it. Keys no longer repeat on the
    // server once this is called.
    void SetKey(const char* name, bool down);
    // The left mouse button clicked at a point of the root window.
    void Click(int x, int y);

  private:
    std::optional<DisplayWindow> describe(unsigned long window);
    void* display_ = nullptr;
};
