// The built executable as a player starts it: from a link in the game folder,
// ended by a termination signal or stopped by missing data.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "support/small_game_writer.h"
#include "support/temp_folder.h"

namespace {

namespace fs = std::filesystem;

// The tests run in the build folder, beside the executable.
std::string builtGame() {
    std::error_code ec;
    const fs::path game = fs::absolute("Game", ec);
    return fs::exists(game, ec) ? game.string() : std::string();
}

pid_t startGame(const TempFolder& folder, const std::string& executable) {
    fs::create_symlink(executable, folder.Path() + "Game");
    const std::string link = folder.Path() + "Game";
    const pid_t pid = fork();
    if (pid == 0) {
        if (chdir(folder.Path().c_str()) != 0) _exit(127);
        execl(link.c_str(), "./Game", static_cast<char*>(nullptr));
        _exit(127);
    }
    return pid;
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

TEST(GameProcess, ATerminationSignalEndsThePlayThroughTheShutdown) {
    const std::string executable = builtGame();
    if (executable.empty()) GTEST_SKIP() << "the Game executable is not built";
    TempFolder folder;
    WriteSmallGame(folder.Path(), SmallGameOptions{});
    const pid_t pid = startGame(folder, executable);
    ASSERT_GT(pid, 0);
    // "Game.ini" holds Start=0 once the platform runs; the frames follow.
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (folder.Read("Game.ini").find("Start=0") == std::string::npos &&
           std::chrono::steady_clock::now() < end)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    fs::remove(folder.Path() + "Game.ini");
    kill(pid, SIGTERM);
    EXPECT_EQ(waitForExit(pid, std::chrono::seconds(20)), 0);
    EXPECT_NE(folder.Read("Game.ini").find("Start=0"), std::string::npos);
}

TEST(GameProcess, AFolderWithoutDataExitsWithOne) {
    const std::string executable = builtGame();
    if (executable.empty()) GTEST_SKIP() << "the Game executable is not built";
    TempFolder folder;
    const pid_t pid = startGame(folder, executable);
    ASSERT_GT(pid, 0);
    EXPECT_EQ(waitForExit(pid, std::chrono::seconds(20)), 1);
}
