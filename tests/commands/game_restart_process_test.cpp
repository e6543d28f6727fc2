// The built executable restarted by a script: the system control command
// starts the same program again with the same arguments.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>

#include "support/game_process_fixture.h"
#include "support/script_writer.h"
#include "support/small_game_writer.h"
#include "support/temp_folder.h"

using GameRestart = GameProcessTest;

namespace {

// The first run writes 1 to count.txt and restarts; the second finds the 1,
// writes 2 and ends.
SmallGameOptions restartingOnce() {
    SmallGameOptions game;
    game.normalVariables = 10;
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
    return game;
}

}  // namespace

TEST_F(GameRestart, TheScriptRestartsTheSameProgramWhichGoesOnFromItsFiles) {
    TempFolder folder;
    WriteSmallGame(folder.Path(), restartingOnce());
    const pid_t pid = StartGame(folder, executable);
    ASSERT_GT(pid, 0);
    EXPECT_EQ(WaitForExit(pid, std::chrono::seconds(60)), 0);
    EXPECT_EQ(folder.Read("count.txt"), "2");
}

// Started through a link by a relative path from another folder: the new
// start is given the link's absolute path, since by then the game folder is
// the current one, and reaches the same game.
TEST_F(GameRestart, ARestartAfterAStartThroughARelativeLinkFindsTheSameGame) {
    TempFolder root;
    WriteSmallGame(root.Path() + "game/", restartingOnce());
    std::filesystem::create_symlink(executable, root.Path() + "game/Game");
    std::filesystem::create_directories(root.Path() + "desk/sub");
    std::filesystem::create_symlink(root.Path() + "game/Game", root.Path() + "desk/sub/Hero");
    GameCommand start;
    start.folder = root.Path() + "desk";
    start.command = "sub/Hero";
    start.arguments = {"Test_Of_Main"};
    start.errors = root.Path() + "stderr.txt";
    const pid_t pid = StartGameCommand(start);
    ASSERT_GT(pid, 0);
    EXPECT_EQ(WaitForExit(pid, std::chrono::seconds(60)), 0) << root.Read("stderr.txt");
    EXPECT_EQ(root.Read("game/count.txt"), "2");
}
