// Full screen on an X server where no window manager runs (a minimal session,
// a kiosk): nobody else makes the window cover the display, and a window left
// at its size in a window would show its frame cut off. The built Game runs on
// Xvfb, and the window it shows is looked at through the X server itself.
#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "support/game_process_fixture.h"
#include "support/hang_guard.h"
#include "support/small_game_writer.h"
#include "support/temp_folder.h"
#include "support/virtual_display.h"

// Last: its macros (None, Bool, Status) would clash with the names of the headers above.
#include <X11/Xlib.h>

namespace fs = std::filesystem;

namespace {

using FullScreen = GameProcessTest;

struct ShownWindow {
    int x = 0, y = 0, width = 0, height = 0;
};

// The top-level windows that are shown, with their place and size on the screen.
std::vector<ShownWindow> shownWindows(Display* x) {
    std::vector<ShownWindow> shown;
    Window root = 0, parent = 0;
    Window* children = nullptr;
    unsigned count = 0;
    if (!XQueryTree(x, DefaultRootWindow(x), &root, &parent, &children, &count)) return shown;
    for (unsigned i = 0; i < count; ++i) {
        XWindowAttributes a;
        if (XGetWindowAttributes(x, children[i], &a) && a.map_state == IsViewable)
            shown.push_back({a.x, a.y, a.width, a.height});
    }
    if (children) XFree(children);
    return shown;
}

// A window listed by the server may be gone when it is asked about (the game
// makes its window anew as it starts): that is no reason to end the test.
int ignoreErrors(Display*, XErrorEvent*) {
    return 0;
}

}  // namespace

TEST_F(FullScreen, CoversTheDisplayWithoutAWindowManager) {
    VirtualDisplay display;
    if (display.Name().empty()) GTEST_SKIP() << "Xvfb is not installed";
    const std::unique_ptr<Display, int (*)(Display*)> connection(XOpenDisplay(display.Name().c_str()),
                                                                 XCloseDisplay);
    Display* x = connection.get();
    ASSERT_NE(x, nullptr);
    XSetErrorHandler(ignoreErrors);
    const int screenWidth = DisplayWidth(x, DefaultScreen(x));
    const int screenHeight = DisplayHeight(x, DefaultScreen(x));
    // Full screen on the desktop's own mode, and with a mode of its own.
    for (const char* mode : {"0", "-1"}) {
        SCOPED_TRACE(std::string("WindowModeFlag=") + mode);
        TempFolder game;
        WriteSmallGame(game.Path(), SmallGameOptions{});
        game.Write("Game.ini", std::string("[DEFAULT]\r\nWindowModeFlag=") + mode + "\r\n");
        fs::create_symlink(executable, game / "Game");
        GameCommand start;
        start.folder = game.Path();
        start.errors = game / "stderr.txt";
        start.variables = DisplayVariables(display.Name(), DisplayRenderer::Software);
        start.variables.push_back("SDL_AUDIODRIVER=dummy");
        RunningGame running{StartGameCommand(start)};
        ASSERT_GT(running.pid, 0);
        // Shown once the game has started (on a busy machine that may take
        // seconds); the window may be hidden and shown again as the game
        // starts, and what counts is the place it keeps.
        ShownWindow window;
        bool seen = false;
        HangGuard guard(std::chrono::seconds(30));
        std::optional<HangGuard> placing;  // from the first sight of the window on
        while (guard.Waiting() && (!placing || placing->Waiting())) {
            const std::vector<ShownWindow> shown = shownWindows(x);
            if (shown.size() == 1) {
                if (!seen) placing.emplace(std::chrono::seconds(5));
                seen = true;
                window = shown[0];
                if (window.x == 0 && window.y == 0 && window.width == screenWidth &&
                    window.height == screenHeight)
                    break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        ASSERT_TRUE(seen) << game.Read("stderr.txt");
        EXPECT_EQ(window.x, 0);
        EXPECT_EQ(window.y, 0);
        EXPECT_EQ(window.width, screenWidth);
        EXPECT_EQ(window.height, screenHeight);
        kill(running.pid, SIGTERM);
        EXPECT_EQ(WaitForExit(running.pid, std::chrono::seconds(30)), 0) << game.Read("stderr.txt");
        running.pid = -1;
    }
}
