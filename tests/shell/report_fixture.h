// A running scene over a temporary game folder, with the headless platform
// and a count of the input polls of the error report's wait.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "base/error_report.h"
#include "base/paths.h"
#include "platform/graphics/gfx.h"
#include "platform/headless/headless.h"
#include "platform/window/win.h"
#include "shell/engine_globals.h"
#include "shell/error_panel.h"
#include "shell/input_state.h"
#include "state/game_runtime_state.h"
#include "state/system_state.h"
#include "support/headless_platform.h"
#include "support/scan_codes.h"
#include "support/temp_folder.h"
#include "texts/localized_text.h"

// Polls made by the report's wait since the fixture began.
inline int& ScriptedPolls() {
    static int polls = 0;
    return polls;
}

// The engine's own poll, counted.
inline void CountedPoll() {
    PollInput();
    ++ScriptedPolls();
}

class ReportFixture : public ::testing::Test {
  protected:
    void SetUp() override { Start(640, 480); }

    // Starts the platform with a screen of this size, over fresh globals.
    void Start(int width, int height, double windowScale = 1.0) {
        platform_.reset();
        RestoreGlobalsBeforeStartup();
        Win_SetScreenMode(width, height, 32, 60);
        Win_SetWindowScale(windowScale, -1.0);
        platform_ = std::make_unique<HeadlessPlatform>();
        ASSERT_TRUE(platform_->Started());
        ScreenWidth = width;
        ScreenHeight = height;
        GameFolder = game_.Path();
        Game_RuntimeState.SceneIndex = 1;
        SystemState.DefaultFontSize = 22;
        ScriptedPolls() = 0;
        ReportErrorPollInput = &CountedPoll;
    }

    void TearDown() override {
        platform::Headless_SetPumpHook(nullptr);
        platform_.reset();
        Win_SetScreenMode(640, 480, 32, 60);
        Win_SetWindowScale(1.0, -1.0);
    }

    // Runs the script on every pump pass with the number of polls made so far.
    // A wait that never ends is cut off by closing the window, which the test sees.
    static void Script(std::function<void(int polls)> script) {
        platform::Headless_SetPumpHook([script] {
            if (ScriptedPolls() >= 400) platform::Headless_CloseWindow();
            script(ScriptedPolls());
        });
    }

    // A report whose wait the next decide press ends.
    static void AcknowledgedReport(const std::string& message, const std::string& location,
                                   const std::string& detail, bool flush = true) {
        Script([](int) { platform::Headless_SetKey(kEnter, true); });
        InputState = InputStateRecord{};
        platform::Headless_ReleaseAllKeys();
        ReportError(flush, message, location, detail);
        platform::Headless_SetPumpHook(nullptr);
        platform::Headless_ReleaseAllKeys();
    }

    std::string ErrorLog() const {
        return game_.Exists("Game_ErrorLog.txt") ? game_.Read("Game_ErrorLog.txt") : std::string();
    }

    TempFolder game_;
    std::unique_ptr<HeadlessPlatform> platform_;
};
