// A small game whose common events are the script under test, started in the
// harness; the test runs frames and reads variables and the error log.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "support/game_harness.h"
#include "support/script_writer.h"
#include "support/small_game_writer.h"
#include "support/temp_folder.h"
#include "variables/game_variables.h"

class ScriptGame : public ::testing::Test {
  protected:
    TempFolder folder;
    SmallGameOptions game;
    std::unique_ptr<GameHarness> harness;

    ScriptGame() { game.normalVariables = 200; }

    // Writes the game with these common events (numbered from 1) and starts it.
    void Start(std::vector<CommonEvent> events, const std::vector<std::string>& arguments = {}) {
        game.commonEvents = std::move(events);
        WriteSmallGame(folder.Path(), game);
        harness = std::make_unique<GameHarness>(folder.Path());
        ASSERT_TRUE(harness->Start(arguments));
    }

    int Frames(int count) { return harness->RunFrames(count); }

    // Runs single frames until the variable is at least value: the number of
    // frames run, or 0 when limit frames did not get there.
    int FramesUntil(int32_t variable, int32_t value, int limit) {
        for (int frame = 1; frame <= limit; ++frame) {
            harness->RunFrames(1);
            if (V(variable) >= value) return frame;
        }
        return 0;
    }

    static int32_t V(int32_t n) { return Variables.GetVariable(Var(n)); }
    static std::string S(int32_t n) { return Variables.GetVariableString(StrVar(n)); }

    std::string ErrorLog() const {
        return folder.Exists("Game_ErrorLog.txt") ? folder.Read("Game_ErrorLog.txt") : std::string();
    }
};
