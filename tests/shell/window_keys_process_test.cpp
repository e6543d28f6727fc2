// F4 and F11 on a real X server, as a player meets them on a desktop whose
// window manager draws a frame with a title bar around each window (openbox),
// and on a bare server without one. The built Game runs on Xvfb; its window is
// looked at through the X server, and the keys are typed through it.
#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <thread>

#include "support/game_process_fixture.h"
#include "support/hang_guard.h"
#include "support/small_game_writer.h"
#include "support/temp_folder.h"
#include "support/virtual_display.h"

namespace fs = std::filesystem;

namespace {

using WindowKeys = GameProcessTest;

constexpr int kScreenWidth = 1920;
constexpr int kScreenHeight = 1080;

std::string describe(const std::optional<DisplayWindow>& w) {
    if (!w) return "no window";
    std::ostringstream text;
    text << "client " << w->width << "x" << w->height << " at (" << w->left << ", " << w->top << "), outer "
         << w->outerWidth << "x" << w->outerHeight << " at (" << w->outerLeft << ", " << w->outerTop << ")";
    return text.str();
}

// The window as it stands once it has held a state that the test accepts for
// a moment (a window manager places a window in steps), or as last seen.
template <typename Wanted>
std::optional<DisplayWindow> settled(DisplayClient& client, pid_t pid, Wanted wanted) {
    std::optional<DisplayWindow> seen;
    HangGuard guard(std::chrono::seconds(20));
    int agreeing = 0;
    while (agreeing < 10 && guard.Waiting()) {
        std::this_thread::sleep_for(std::chrono::milliseconds(40));
        seen = client.FindWindowOf(pid);
        agreeing = seen && wanted(*seen) ? agreeing + 1 : 0;
    }
    return seen;
}

// The key held down until the window has changed (the game reads its keys
// once a frame, and a busy machine may leave a short press unseen between two
// frames), then let go; the window once it has settled as wanted. A press that
// met the game's frame together with the last one's release reads as the key
// held all along: after seconds without a change it is made again.
template <typename Wanted>
std::optional<DisplayWindow> press(DisplayClient& client, pid_t pid, const char* key, Wanted wanted) {
    const std::optional<DisplayWindow> before = client.FindWindowOf(pid);
    const auto changed = [&] {
        const std::optional<DisplayWindow> now = client.FindWindowOf(pid);
        return !before || !now || now->left != before->left || now->top != before->top ||
               now->width != before->width || now->height != before->height;
    };
    bool seen = false;
    for (int attempt = 0; attempt < 3 && !seen; ++attempt) {
        client.SetKey(key, true);
        HangGuard guard(std::chrono::seconds(5));
        while (!seen && guard.Waiting()) {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            seen = changed();
        }
        client.SetKey(key, false);
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        seen = seen || changed();
    }
    return settled(client, pid, wanted);
}

// The game reads its keys once it plays: its window's title says that it no
// longer starts up. A key pressed before would be lost.
// Ended, though not yet waited for: no process, or one that has only its
// status left.
bool hasEnded(pid_t pid) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    if (!std::getline(stat, line)) return true;
    const size_t close = line.rfind(')');
    return close == std::string::npos || close + 2 >= line.size() || line[close + 2] == 'Z' ||
           line[close + 2] == 'X';
}

bool waitUntilPlaying(DisplayClient& client, pid_t pid, std::string* seen) {
    bool startingUp = false;
    HangGuard guard(std::chrono::seconds(60));
    std::string last = "(no window)";
    while (guard.Waiting()) {
        const std::optional<DisplayWindow> w = client.FindWindowOf(pid);
        if (w && w->title != last) {
            last = w->title;
            // The titles the window went through, for a wait that fails.
            if (seen->size() < 4096) *seen += "\n  \"" + last + "\"";
        }
        if (w && w->title.rfind("Starting up", 0) == 0) startingUp = true;
        if (w && startingUp && w->title.rfind("Small Game", 0) == 0) return true;
        if (hasEnded(pid)) {
            *seen += "\n  (the game has ended)";
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return false;
}

bool fillsTheScreen(const DisplayWindow& w) {
    return w.left == 0 && w.top == 0 && w.width == kScreenWidth && w.height == kScreenHeight;
}

bool sameClient(const DisplayWindow& a, const DisplayWindow& b) {
    return a.left == b.left && a.top == b.top && a.width == b.width && a.height == b.height;
}

// The game's picture stands in the middle of the screen, as the window opened,
// to a pixel of rounding, and its frame on the screen.
bool centred(const DisplayWindow& w) {
    const int leftGap = w.left, rightGap = kScreenWidth - (w.left + w.width);
    const int topGap = w.top, bottomGap = kScreenHeight - (w.top + w.height);
    return std::abs(leftGap - rightGap) <= 1 && std::abs(topGap - bottomGap) <= 1 && w.outerLeft >= 0 &&
           w.outerTop >= 0 && w.outerLeft + w.outerWidth <= kScreenWidth &&
           w.outerTop + w.outerHeight <= kScreenHeight;
}

}  // namespace

// F4 steps a 640 x 480 window to twice its size, standing in the middle of a
// large display as the window did; the next F4 fills the whole display, the
// next brings the window back where it stood. F11 fills the display and comes
// back, round trip after round trip, to the very same place.
TEST_F(WindowKeys, F4AndF11FillTheDisplayAndComeBackWhereTheWindowStood) {
    for (const bool managed : {false, true}) {
        SCOPED_TRACE(managed ? "under a window manager" : "without a window manager");
        VirtualDisplay display(kScreenWidth, kScreenHeight);
        if (display.Name().empty()) GTEST_SKIP() << "Xvfb is not installed";
        std::optional<VirtualWindowManager> manager;
        if (managed) {
            manager.emplace(display.Name());
            if (!manager->Running()) {
                std::printf("openbox is not installed: the keys under a window manager are not tried\n");
                continue;
            }
        }
        DisplayClient client(display.Name());
        ASSERT_TRUE(client.Connected());
        TempFolder game;
        WriteSmallGame(game.Path(), SmallGameOptions{});
        fs::create_symlink(executable, game / "Game");
        GameCommand start;
        start.folder = game.Path();
        start.errors = game / "stderr.txt";
        start.variables = DisplayVariables(display.Name(), DisplayRenderer::Software);
        start.variables.insert(start.variables.end(),
                               {"SDL_AUDIODRIVER=dummy", "LANG=C", "LC_ALL", "LC_MESSAGES"});
        RunningGame running{StartGameCommand(start)};
        ASSERT_GT(running.pid, 0);
        std::string titles;
        ASSERT_TRUE(waitUntilPlaying(client, running.pid, &titles)) << "titles:" << titles << "\n"
                                                                    << game.Read("stderr.txt");

        const std::optional<DisplayWindow> first =
            settled(client, running.pid, [](const DisplayWindow& w) { return w.width == 640; });
        ASSERT_TRUE(first && first->width == 640 && first->height == 480) << describe(first) << "\n"
                                                                          << game.Read("stderr.txt");
        EXPECT_TRUE(centred(*first)) << describe(first);

        const auto doubled = [](const DisplayWindow& w) {
            return w.width == 1280 && w.height == 960 && centred(w);
        };
        const auto back = [&](const DisplayWindow& w) { return sameClient(w, *first); };
        std::optional<DisplayWindow> w = press(client, running.pid, "F4", doubled);
        EXPECT_TRUE(w && doubled(*w)) << "doubled: " << describe(w);
        w = press(client, running.pid, "F4", fillsTheScreen);
        EXPECT_TRUE(w && fillsTheScreen(*w)) << "the whole display: " << describe(w);
        w = press(client, running.pid, "F4", back);
        EXPECT_TRUE(w && back(*w)) << "back: " << describe(w) << ", first " << describe(first);

        for (int trip = 1; trip <= 3; ++trip) {
            SCOPED_TRACE("F11 round trip " + std::to_string(trip));
            w = press(client, running.pid, "F11", fillsTheScreen);
            EXPECT_TRUE(w && fillsTheScreen(*w)) << "the whole display: " << describe(w);
            w = press(client, running.pid, "F11", back);
            EXPECT_TRUE(w && back(*w)) << "back: " << describe(w) << ", first " << describe(first);
        }
        kill(running.pid, SIGTERM);
        EXPECT_EQ(WaitForExit(running.pid, std::chrono::seconds(30)), 0) << game.Read("stderr.txt");
        running.pid = -1;
    }
}
