// The built executable restarted by a script: the special system command
// starts the same program again with the same arguments.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "support/script_writer.h"
#include "support/small_game_writer.h"
#include "support/temp_folder.h"

namespace {

namespace fs = std::filesystem;

EventCommand StringOp(int32_t target, int32_t operation, const std::string& text) {
    return Line(122, {target, operation << 8, 0}, {text});
}

// The exit code, or -1 when the process did not end by itself in time.
int waitForExit(pid_t pid, std::chrono::seconds limit) {
    const auto end = std::chrono::steady_clock::now() + limit;
    int status = 0;
    while (std::chrono::steady_clock::now() < end) {
        if (waitpid(pid, &status, WNOHANG) == pid) return WIFEXITED(status) ? WEXITSTATUS(status) : -2;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    kill(pid, SIGKILL);
    waitpid(pid, &status, 0);
    return -1;
}

}  // namespace

TEST(GameRestart, TheScriptRestartsTheSameProgramWhichGoesOnFromItsFiles) {
    std::error_code ec;
    const fs::path executable = fs::absolute("Game", ec);
    if (!fs::exists(executable, ec)) GTEST_SKIP() << "the Game executable is not built";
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
    fs::create_symlink(executable, folder.Path() + "Game");
    const std::string link = folder.Path() + "Game";
    const pid_t pid = fork();
    if (pid == 0) {
        if (chdir(folder.Path().c_str()) != 0) _exit(127);
        execl(link.c_str(), "./Game", static_cast<char*>(nullptr));
        _exit(127);
    }
    ASSERT_GT(pid, 0);
    EXPECT_EQ(waitForExit(pid, std::chrono::seconds(60)), 0);
    EXPECT_EQ(folder.Read("count.txt"), "2");
}
