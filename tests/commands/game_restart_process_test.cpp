// The built executable restarted by a script: the system control command
// starts the same program again with the same arguments.
#include <gtest/gtest.h>

#include <chrono>

#include "support/game_process_fixture.h"
#include "support/script_writer.h"
#include "support/small_game_writer.h"
#include "support/temp_folder.h"

using GameRestart = GameProcessTest;

TEST_F(GameRestart, TheScriptRestartsTheSameProgramWhichGoesOnFromItsFiles) {
    TempFolder folder;
    SmallGameOptions game;
    game.normalVariables = 10;
    // The first run writes 1 and restarts; the second finds the 1, writes 2
    // and ends.
    game.commonEvents = {AutoRunCommonEvent({
        StringOp(Var(1), 5, "count.txt"),
        Branch({{Var(1), 0, 2}}),
        Case(1),
        At(1, StringOp(StrVar(2), 0, "1")),
        At(1, StringOp(StrVar(2), 6, "count.txt")),
        At(1, Line(10001, {14})),
        ElseCase(),
        At(1, StringOp(StrVar(2), 0, "2")),
        At(1, StringOp(StrVar(2), 6, "count.txt")),
        At(1, EndGame()),
        BranchEnd(),
    })};
    WriteSmallGame(folder.Path(), game);
    const pid_t pid = StartGame(folder, executable);
    ASSERT_GT(pid, 0);
    EXPECT_EQ(WaitForExit(pid, std::chrono::seconds(60)), 0);
    EXPECT_EQ(folder.Read("count.txt"), "2");
}
