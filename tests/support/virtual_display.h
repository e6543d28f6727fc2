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

class VirtualDisplay {
  public:
    VirtualDisplay();
    ~VirtualDisplay();
    VirtualDisplay(const VirtualDisplay&) = delete;
    VirtualDisplay& operator=(const VirtualDisplay&) = delete;

    // The value of DISPLAY (":99"), or empty when no server runs.
    const std::string& Name() const { return name_; }

  private:
    pid_t server_ = -1;
    std::string name_;
};

// A top-level window on the server, its client area in root coordinates.
struct DisplayWindow {
    unsigned long id = 0;
    int left = 0, top = 0, width = 0, height = 0;
    bool viewable = false;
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
    // What the window shows, as opaque 0xAARRGGBB pixels.
    std::vector<uint32_t> Capture(const DisplayWindow& window);
    // A key by its X name ("Return", "Escape", "Tab", "y"), pressed and released
    // as a player types.
    void PressKey(const char* name, bool shift = false);
    // The left mouse button clicked at a point of the root window.
    void Click(int x, int y);

  private:
    void* display_ = nullptr;
};
