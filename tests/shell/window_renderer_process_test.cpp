// The renderers a player's window may be shown through, on a real X server:
// SDL's software renderer, the engine's own choice (OpenGL tried, and on a
// server whose OpenGL draws on the processor, as Xvfb's does, the software
// one kept), and OpenGL asked for by SDL_RENDER_DRIVER, kept as asked. Each
// shows the game's frame pixel for pixel; in a sanitizer build each run also
// ends without a leak, so that one of the engine's through OpenGL is seen.
#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "support/game_process_fixture.h"
#include "support/hang_guard.h"
#include "support/image_writer.h"
#include "support/picture_command_writer.h"
#include "support/script_writer.h"
#include "support/small_game_writer.h"
#include "support/temp_folder.h"
#include "support/virtual_display.h"

namespace fs = std::filesystem;

namespace {

using WindowRenderer = GameProcessTest;

constexpr uint32_t kRed = 0xFFFF0000;
constexpr uint32_t kBlue = 0xFF0000FF;

// Whether the process has an OpenGL driver of Mesa loaded.
bool loadsOpenGl(pid_t pid) {
    std::ifstream maps("/proc/" + std::to_string(pid) + "/maps");
    std::string line;
    while (std::getline(maps, line))
        if (line.find("_dri.so") != std::string::npos || line.find("libGLX_mesa") != std::string::npos)
            return true;
    return false;
}

}  // namespace

TEST_F(WindowRenderer, EachRendererShowsTheFrameAndEndsClean) {
    VirtualDisplay display;
    if (display.Name().empty()) GTEST_SKIP() << "Xvfb is not installed";
    DisplayClient client(display.Name());
    ASSERT_TRUE(client.Connected());
    const struct {
        const char* name;
        DisplayRenderer renderer;
        bool openGl;
    } cases[] = {
        {"software", DisplayRenderer::Software, false},
        {"the engine's choice", DisplayRenderer::EnginesChoice, true},
        {"OpenGL", DisplayRenderer::OpenGL, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempFolder game;
        SmallGameOptions options;
        options.extraFiles = {{"Picture/red.png", MakeSolidPng(320, 240, kRed)},
                              {"Picture/blue.png", MakeSolidPng(320, 240, kBlue)}};
        options.commonEvents = {AutoRunCommonEvent({ShowImage(1, "Picture/red.png", 0, 0).Build(),
                                                    ShowImage(2, "Picture/blue.png", 320, 240).Build(),
                                                    Wait(60 * 60 * 10), EndGame()})};
        WriteSmallGame(game.Path(), options);
        fs::create_symlink(executable, game / "Game");
        GameCommand start;
        start.folder = game.Path();
        start.errors = game / "stderr.txt";
        start.variables = DisplayVariables(display.Name(), c.renderer);
        start.variables.push_back("SDL_AUDIODRIVER=dummy");
        RunningGame running{StartGameCommand(start)};
        ASSERT_GT(running.pid, 0);
        // Shown once the game plays and has drawn both pictures.
        std::optional<DisplayWindow> window;
        std::vector<uint32_t> pixels;
        const auto at = [&](int x, int y) { return pixels[static_cast<size_t>(y) * window->width + x]; };
        const auto shown = [&] {
            return window && window->width == 640 && window->height == 480 &&
                   pixels.size() == static_cast<size_t>(640 * 480) && at(10, 10) == kRed &&
                   at(330, 250) == kBlue;
        };
        for (HangGuard guard(std::chrono::seconds(60)); !shown() && guard.Waiting();) {
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            window = client.FindWindowOf(running.pid);
            if (window && window->viewable && window->title.rfind("Small Game", 0) == 0)
                pixels = client.Capture(*window);
        }
        ASSERT_TRUE(shown()) << game.Read("stderr.txt");
        // The frame whole: each picture's corners, and the map beside them untouched by either.
        for (const auto& [x, y] : {std::pair{0, 0}, {319, 239}, {320, 240}, {639, 479}})
            EXPECT_EQ(at(x, y), x < 320 ? kRed : kBlue) << x << ", " << y;
        EXPECT_NE(at(400, 100), kRed);
        EXPECT_NE(at(400, 100), kBlue);
        EXPECT_EQ(loadsOpenGl(running.pid), c.openGl);
        kill(running.pid, SIGTERM);
        EXPECT_EQ(WaitForExit(running.pid, std::chrono::seconds(30)), 0) << game.Read("stderr.txt");
        running.pid = -1;
    }
}
