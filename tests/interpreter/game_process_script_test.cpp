// The built Game, headless, runs a script that shows nothing: it computes,
// and only a right result reaches the end-game command, so the process
// exits 0 only when the variables changed as the script says.
#include <gtest/gtest.h>

#include "support/game_process_fixture.h"
#include "support/script_writer.h"
#include "support/small_game_writer.h"
#include "support/temp_folder.h"

using GameProcessScript = GameProcessTest;

TEST_F(GameProcessScript, ACommonEventComputesAndEndsTheGameWithZero) {
    TempFolder folder;
    SmallGameOptions game;
    game.commonEvents = {AutoRunCommonEvent({
        SetVar(Var(1), 0),
        CountedLoop(10),
        SetVar(Var(2), 1, 0, 1, 0, 0, 1),
        SetVar(Var(1), Var(2), 0, 1, 0, 0, 1),
        LoopEnd(),
        Branch({{Var(1), 55, 2}}),
        Case(1),
        EndGame(1),
        BranchEnd(),
        // A wrong sum waits here for ever.
        Loop(),
        Wait(60, 1),
        LoopEnd(),
    })};
    WriteSmallGame(folder.Path(), game);
    const pid_t pid = StartGame(folder, executable);
    ASSERT_GT(pid, 0);
    EXPECT_EQ(WaitForExit(pid, std::chrono::seconds(30)), 0);
}
