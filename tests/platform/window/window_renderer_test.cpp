// The window shown through SDL's OpenGL renderer, asked for by
// SDL_RENDER_DRIVER and kept as asked, on a real X server whose OpenGL Mesa
// draws on the processor. The frame reaches the window pixel for pixel, and
// in a sanitizer build the test program ends without a leak of the engine's
// own through OpenGL (a window, renderer or texture left behind).
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/graphics/gfx.h"
#include "platform/headless/headless.h"
#include "platform/system/sys.h"
#include "platform/window/win.h"
#include "support/hang_guard.h"
#include "support/headless_platform.h"
#include "support/scoped_environment.h"
#include "support/virtual_display.h"

namespace {

TEST(WindowRenderer, OpenGlShowsTheFrame) {
    VirtualDisplay display;
    if (display.Name().empty()) GTEST_SKIP() << "Xvfb is not installed";
    DisplayClient client(display.Name());
    ASSERT_TRUE(client.Connected());
    constexpr uint32_t kRed = 0xFFFF0000, kBlue = 0xFF0000FF;
    std::vector<uint32_t> pixels;
    std::optional<DisplayWindow> window;
    const auto at = [&](int x, int y) { return pixels[static_cast<size_t>(y) * window->width + x]; };
    const auto shown = [&] {
        return window && window->width == 64 && window->height == 48 && pixels.size() == 64u * 48 &&
               at(0, 0) == kRed && at(31, 23) == kRed && at(32, 24) == kBlue && at(63, 47) == kBlue;
    };
    // Mesa's driver kept loaded to the end of the test program (OpenGlDriver says why).
    const std::string driver = OpenGlDriver();
    ASSERT_FALSE(driver.empty()) << "Mesa's OpenGL driver is not installed";
    ASSERT_NE(dlopen(driver.c_str(), RTLD_NOW | RTLD_NODELETE), nullptr) << dlerror();
    {
        std::vector<std::string> variables = DisplayVariables(display.Name(), DisplayRenderer::OpenGL);
        std::erase_if(variables, [](const std::string& v) { return v.rfind("LD_PRELOAD=", 0) == 0; });
        const ScopedVariables onTheDisplay(variables);
        platform::Headless_Force(false);
        Win_SetScreenMode(64, 48, 32, 60);
        ASSERT_EQ(Sys_Init(), 0);
        for (HangGuard guard(std::chrono::seconds(30)); !shown() && guard.Waiting();) {
            Gfx_SetDrawTarget(kGfxScreen);
            Gfx_DrawBox(0, 0, 32, 24, Gfx_GetColor(255, 0, 0), 1);
            Gfx_DrawBox(32, 24, 64, 48, Gfx_GetColor(0, 0, 255), 1);
            Gfx_Present();
            Win_ProcessMessage();
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            window = client.FindWindowOf(getpid());
            if (window && window->viewable) pixels = client.Capture(*window);
        }
        Sys_End();
    }
    // A start that goes headless lets go of the display before its server ends.
    HeadlessPlatform release;
    EXPECT_TRUE(shown());
}

}  // namespace
