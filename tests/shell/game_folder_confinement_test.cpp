// The built Game keeps a game inside its folder whatever links the folder
// ships: every file a game names or holds is opened beneath the folder, so a
// link leading out is refused or replaced, never followed. Each game here
// ships links to a second folder standing for the rest of the machine, and
// each test checks that nothing there was read, written or created.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <iostream>
#include <thread>

#include "support/game_process_fixture.h"
#include "support/hang_guard.h"
#include "support/script_writer.h"
#include "support/small_game_writer.h"
#include "support/temp_folder.h"

namespace fs = std::filesystem;

namespace {

constexpr char kSecret[] = "the player's own file";

class GameFolderConfinement : public GameProcessTest {
  protected:
    void SetUp() override {
        GameProcessTest::SetUp();
        if (IsSkipped()) return;
        outside_.Write("secret.txt", kSecret);
    }

    // Ships a link in the game folder (its folders made first).
    void link(const std::string& target, const std::string& relative) const {
        fs::create_directories(fs::path(game_ / relative).parent_path());
        fs::create_symlink(target, game_ / relative);
    }
    // Writes the game with one common event that runs the lines and ends the game.
    void writeGame(std::vector<EventCommand> lines) const {
        lines.push_back(EndGame());
        SmallGameOptions options;
        options.commonEvents = {AutoRunCommonEvent(std::move(lines))};
        WriteSmallGame(game_.Path(), options);
    }
    int run(std::chrono::seconds limit = std::chrono::seconds(30), uint64_t addressSpaceLimit = 0) const {
        const pid_t pid = StartGame(game_, executable, {}, addressSpaceLimit);
        const int exitCode = pid > 0 ? WaitForExit(pid, limit) : -3;
        if (exitCode != 0 && game_.Exists("stderr.txt")) std::cerr << game_.Read("stderr.txt");
        return exitCode;
    }
    void expectOutsideUntouched() const {
        EXPECT_EQ(outside_.Read("secret.txt"), kSecret);
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(outside_.Path()))
            names.push_back(entry.path().filename().string());
        EXPECT_EQ(names, std::vector<std::string>{"secret.txt"}) << "a file was created outside the game";
    }

    TempFolder game_;
    TempFolder outside_;
};

TEST_F(GameFolderConfinement, SettingsWrittenAtExitReplaceALinkedGameIni) {
    writeGame({});
    link(outside_ / "secret.txt", "Game.ini");
    EXPECT_EQ(run(), 0);
    expectOutsideUntouched();
    EXPECT_FALSE(fs::is_symlink(game_ / "Game.ini"));
    EXPECT_NE(game_.Read("Game.ini").find("[DEFAULT]"), std::string::npos);
}

TEST_F(GameFolderConfinement, ASaveIgnoresALinkShippedAtTheTemporaryName) {
    writeGame({Line(220, {0, 1})});  // save to slot 1
    link(outside_ / "secret.txt", "Save/SaveData01.sav.tmp");
    EXPECT_EQ(run(), 0);
    expectOutsideUntouched();
    ASSERT_TRUE(game_.Exists("Save/SaveData01.sav"));
    EXPECT_FALSE(fs::is_symlink(game_ / "Save/SaveData01.sav"));
    EXPECT_GT(fs::file_size(game_ / "Save/SaveData01.sav"), 100u);
}

TEST_F(GameFolderConfinement, DanglingLinksAreReplacedNotWrittenThrough) {
    game_.Write("source.txt", "copied");
    writeGame({
        StringOp(StrVar(1), 0, "written"),
        StringOp(StrVar(1), 6, "text.txt"),               // the string command's text write
        Line(10001, {17}, {"screen.jpg"}),                // the screen saved as JPEG
        Line(10001, {18}, {"source.txt>>copy.txt"}),      // a file copy
        Line(251, {2, 0, 0, 1 << 12, 1}, {"table.csv"}),  // a database type written as CSV
    });
    for (const char* name : {"text.txt", "screen.jpg", "copy.txt", "table.csv"})
        link(outside_ / (std::string("made-") + name), name);
    EXPECT_EQ(run(), 0);
    expectOutsideUntouched();
    EXPECT_EQ(game_.Read("text.txt"), "written");
    EXPECT_EQ(game_.Read("copy.txt"), "copied");
    EXPECT_FALSE(fs::is_symlink(game_ / "screen.jpg"));
    EXPECT_FALSE(fs::is_symlink(game_ / "table.csv"));
}

TEST_F(GameFolderConfinement, TheStartUpMoveOfDownloadedDataFollowsNoLinkInTheData) {
    writeGame({});
    game_.Write("Data/_NetDownloadData/a.txt", "downloaded a");
    game_.Write("Data/_NetDownloadData/sub/y.txt", "downloaded y");
    link(outside_ / "secret.txt", "Data/a.txt");
    link(outside_.Path(), "Data/sub");
    run();
    expectOutsideUntouched();
    // A file moved in replaces the link that stood at its name.
    EXPECT_FALSE(fs::is_symlink(game_ / "Data/a.txt"));
    EXPECT_EQ(game_.Read("Data/a.txt"), "downloaded a");
}

TEST_F(GameFolderConfinement, AFolderLinkSwappedBetweenCheckAndOpenIsNeverFollowed) {
    constexpr int kReads = 2000;
    game_.Write("Data/real/f.txt", "inside");
    outside_.Write("f.txt", "outside");
    link("real", "Data/dir");
    writeGame({
        CountedLoop(kReads),
        StringOp(StrVar(1), 0, ""),
        StringOp(StrVar(1), 5, "Data/dir/f.txt"),  // read the file into string 1
        StringOp(StrVar(2), 1, "\\s[1]|"),
        LoopEnd(),
        StringOp(StrVar(2), 6, "reads.txt"),
    });
    // A second process's part: the folder link keeps turning between the
    // game's own folder and one outside it.
    std::atomic<bool> stop{false};
    std::thread swapper([&] {
        const std::string dir = game_ / "Data/dir";
        const std::string fresh = game_ / "Data/fresh";
        for (int turn = 0; !stop.load(); ++turn) {
            const std::string target = turn % 2 ? outside_.Path() : std::string("real");
            if (::symlink(target.c_str(), fresh.c_str()) == 0) ::rename(fresh.c_str(), dir.c_str());
        }
    });
    const int exitCode = run(std::chrono::seconds(120));
    stop.store(true);
    swapper.join();
    EXPECT_EQ(exitCode, 0);
    const std::string reads = game_.Read("reads.txt");
    EXPECT_NE(reads.find("inside|"), std::string::npos) << "no read got through at all";
    EXPECT_EQ(reads.find("outside"), std::string::npos) << "a read returned the file outside";
    EXPECT_EQ(outside_.Read("f.txt"), "outside");
}

TEST_F(GameFolderConfinement, ASoundByFileNameCannotLeaveTheFolderNorReadADevice) {
    // From Data/ up past the root, which stays the root.
    std::string up;
    for (int i = 0; i < 40; ++i)
        up += "../";
    // A sound effect played by file name: the load fails and its report waits
    // for the player, so the game stays up until it is asked to close.
    writeGame({Line(140, {0 | 2 << 4 | 2 << 24, 0, 0, 0, 0, 0}, {up + "dev/zero"})});
#if defined(__SANITIZE_ADDRESS__)
    const uint64_t limit = 0;  // the sanitizer reserves far more address space than it uses
#else
    // A game that reads the device without end runs out here, not on the machine.
    const uint64_t limit = uint64_t{3} << 30;
#endif
    const pid_t pid = StartGame(game_, executable, {}, limit);
    ASSERT_GT(pid, 0);
    HangGuard guard(std::chrono::seconds(30));
    while (!game_.Exists("Game_ErrorLog.txt") && ::kill(pid, 0) == 0 && guard.Waiting())
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    // The report came at once, and the game still answers a request to close.
    EXPECT_TRUE(game_.Exists("Game_ErrorLog.txt"));
    ::kill(pid, SIGTERM);
    EXPECT_EQ(WaitForExit(pid, std::chrono::seconds(20)), 0);
    if (game_.Exists("Game_ErrorLog.txt")) {
        EXPECT_NE(game_.Read("Game_ErrorLog.txt").find("dev/zero"), std::string::npos);
    }
}

}  // namespace
