// The built executable as a player starts it: from a link in the game folder,
// ended by a termination signal or stopped by missing data.
#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "support/game_process.h"
#include "support/small_game_writer.h"
#include "support/temp_folder.h"

namespace fs = std::filesystem;

TEST(GameProcess, ATerminationSignalEndsThePlayThroughTheShutdown) {
    const std::string executable = BuiltGame();
    if (executable.empty()) GTEST_SKIP() << "the Game executable is not built";
    TempFolder folder;
    WriteSmallGame(folder.Path(), SmallGameOptions{});
    const pid_t pid = StartGame(folder, executable);
    ASSERT_GT(pid, 0);
    // "Game.ini" holds Start=0 once the platform runs; the frames follow.
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (folder.Read("Game.ini").find("Start=0") == std::string::npos &&
           std::chrono::steady_clock::now() < end)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    fs::remove(folder.Path() + "Game.ini");
    kill(pid, SIGTERM);
    EXPECT_EQ(WaitForExit(pid, std::chrono::seconds(20)), 0);
    EXPECT_NE(folder.Read("Game.ini").find("Start=0"), std::string::npos);
}

TEST(GameProcess, AFolderWithoutDataExitsWithOne) {
    const std::string executable = BuiltGame();
    if (executable.empty()) GTEST_SKIP() << "the Game executable is not built";
    TempFolder folder;
    const pid_t pid = StartGame(folder, executable);
    ASSERT_GT(pid, 0);
    EXPECT_EQ(WaitForExit(pid, std::chrono::seconds(20)), 1);
}
