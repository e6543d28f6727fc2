// The built executable as a player starts it: from a link in the game folder,
// ended by a termination signal or stopped by missing or damaged data.
#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <thread>
#include <vector>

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

// Before the window opens, and without a display to show the box on, the
// stop is printed on standard error.
TEST(GameProcess, AFolderWithoutDataExitsWithOne) {
    const std::string executable = BuiltGame();
    if (executable.empty()) GTEST_SKIP() << "the Game executable is not built";
    TempFolder folder;
    const pid_t pid = StartGame(folder, executable);
    ASSERT_GT(pid, 0);
    EXPECT_EQ(WaitForExit(pid, std::chrono::seconds(20)), 1);
    EXPECT_NE(folder.Read("stderr.txt").find("[Error!]"), std::string::npos);
}

// A start-up failure that ends the process says why: in the error log and on
// screen (headless: standard error), before the exit with code 1. Without a
// display nobody could close a report that waits for the player once the
// window is up: it is printed and taken as acknowledged, so the run ends too.
TEST(GameProcess, AFailedStartSaysWhyInTheErrorLogAndOnScreen) {
    const std::string executable = BuiltGame();
    if (executable.empty()) GTEST_SKIP() << "the Game executable is not built";
    struct Case {
        const char* name;
        const char* file;
        std::function<void(std::vector<uint8_t>&)> damage;
        const char* said;  // in the error log and on standard error
        bool renamed;      // the file is renamed ".broken"
    } cases[] = {
        // A key byte switches the sum test on; the stored sum is then wrong.
        {"database with a wrong sum", "Data/BasicData/DataBase.dat",
         [](std::vector<uint8_t>& bytes) {
             bytes[0] = 1;
             bytes[2] ^= 0xFF;
         },
         "may be corrupted", true},
        {"common events with a bad version byte", "Data/BasicData/CommonEvent.dat",
         [](std::vector<uint8_t>& bytes) { bytes[10] = 0; }, "Data version may be different", false},
        // Read when the first scene runs: its report is the panel that waits for a key.
        {"tile sets with a wrong sum", "Data/BasicData/TileSetData.dat",
         [](std::vector<uint8_t>& bytes) {
             bytes[0] = 1;
             bytes[2] ^= 0xFF;
         },
         "may be corrupted", true},
        // The start map is read by the first frame; its loader's box says why.
        {"a truncated start map", "Data/MapData/Map000.mps",
         [](std::vector<uint8_t>& bytes) { bytes.resize(bytes.size() / 2); }, "Failed to load map data",
         false},
    };
    for (const Case& c : cases) {
        TempFolder folder;
        WriteSmallGame(folder.Path(), SmallGameOptions{});
        const std::string text = folder.Read(c.file);
        std::vector<uint8_t> bytes(text.begin(), text.end());
        c.damage(bytes);
        WriteFileBytes(folder.Path() + c.file, bytes);
        const pid_t pid = StartGame(folder, executable);
        ASSERT_GT(pid, 0);
        EXPECT_EQ(WaitForExit(pid, std::chrono::seconds(30)), 1) << c.name;
        EXPECT_NE(folder.Read("Game_ErrorLog.txt").find(c.said), std::string::npos) << c.name;
        EXPECT_NE(folder.Read("stderr.txt").find(c.said), std::string::npos) << c.name;
        EXPECT_EQ(folder.Exists(std::string(c.file) + ".broken"), c.renamed) << c.name;
        EXPECT_EQ(folder.Exists(c.file), !c.renamed) << c.name;
    }
}
