// The built Game, headless, shows a message with its choices; a parallel
// script presses the keys a player would. Only the second choice reaches
// the end-game command, so the process exits 0 only when the message and
// choice windows opened, took the keys and gave the script its result.
#include <gtest/gtest.h>

#include "support/game_process_fixture.h"
#include "support/script_writer.h"
#include "support/small_game_writer.h"
#include "support/temp_folder.h"

namespace {

// Simulated buttons of the automatic key input command.
constexpr int32_t kPressDecide = 1 << 0;
constexpr int32_t kPressDown = 1 << 4;

EventCommand Press(int32_t buttons, uint8_t indent = 0) {
    return Line(125, {buttons}, {}, indent);
}

}  // namespace

using GameProcessMessage = GameProcessTest;

TEST_F(GameProcessMessage, TheKeysAnswerAChoiceInTheBuiltGame) {
    TempFolder folder;
    SmallGameOptions game;
    game.eventsPerMap = 0;
    game.commonEvents = {
        AutoRunCommonEvent({
            Line(101, {}, {"Shall we end?"}),
            Line(102, {2}, {"Not yet", "Yes"}),
            Case(2),
            Loop(1),
            Wait(60, 2),
            LoopEnd(1),
            Case(3),
            EndGame(1),
            BranchEnd(),
        }),
        ParallelCommonEventRecord(
            {
                Wait(90),
                Press(kPressDown),
                Loop(),
                Wait(30, 1),
                Press(kPressDecide, 1),
                LoopEnd(),
            },
            true),
    };
    WriteSmallGame(folder.Path(), game);
    const pid_t pid = StartGame(folder, executable);
    ASSERT_GT(pid, 0);
    EXPECT_EQ(WaitForExit(pid, std::chrono::seconds(30)), 0) << folder.Read("stderr.txt");
}
