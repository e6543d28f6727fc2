// The built Game, headless, on small games whose data or scripts ask for
// sizes past the engine's ceilings. Each once crashed, froze or exhausted
// the process; now the game starts and ends by itself, or reports the
// ceiling (the report then waits for the player) and lives on.
#include <gtest/gtest.h>

#include <climits>
#include <string>

#include "support/common_event_writer.h"
#include "support/database_writer.h"
#include "support/game_process_fixture.h"
#include "support/image_writer.h"
#include "support/script_writer.h"
#include "support/small_game_writer.h"
#include "support/temp_folder.h"

namespace {

constexpr auto kLimit = std::chrono::seconds(60);

class SizeCeilingsProcess : public GameProcessTest {
  protected:
    pid_t Start(const std::vector<std::string>& arguments = {}) {
        WriteSmallGame(folder.Path(), game);
        return StartGame(folder, executable, arguments);
    }
    TempFolder folder;
    SmallGameOptions game;
};

}  // namespace

// No common events at all, and a map event calls one relative to its own.
TEST_F(SizeCeilingsProcess, RelativeCallWithNoCommonEventsEndsTheGame) {
    game.extraFiles = {{"BasicData/CommonEvent.dat", MakeCommonEventFile({})}};
    game.firstMapEvents = {MapEventWithPages(0, {Page({Line(210, {600101, 0}), EndGame()}, 1)})};
    const pid_t pid = Start();
    ASSERT_GT(pid, 0);
    EXPECT_EQ(WaitForExit(pid, kLimit), 0) << folder.Read("stderr.txt");
}

// A CSV read two billion entries down the variable database.
TEST_F(SizeCeilingsProcess, CsvReadAtAFarDataNumberIsReported) {
    folder.Write("in.csv", std::string("N\n1\n"));
    game.commonEvents = {AutoRunCommonEvent(
        {SetVar(Var(5), 200000, 10000, 0, 2), Line(251, {0, Var(5), 0, 0, 1}, {"in.csv"}), EndGame()})};
    const pid_t pid = Start();
    ASSERT_GT(pid, 0);
    EXPECT_TRUE(WaitForReportThenStop(pid, folder, "100000", kLimit)) << folder.Read("stderr.txt");
}

// A range operation over INT32_MAX targets.
TEST_F(SizeCeilingsProcess, AHugeRangeIsReported) {
    game.commonEvents = {AutoRunCommonEvent({Line(121, {Var(1), 1, 0, 1 << 16, INT32_MAX}), EndGame()})};
    const pid_t pid = Start();
    ASSERT_GT(pid, 0);
    EXPECT_TRUE(WaitForReportThenStop(pid, folder, "999999", kLimit)) << folder.Read("stderr.txt");
}

// A string doubled forty times.
TEST_F(SizeCeilingsProcess, AStringDoubledFortyTimesIsReported) {
    game.commonEvents = {
        AutoRunCommonEvent({StringOp(StrVar(1), 0, "a"), CountedLoop(40),
                            Line(122, {StrVar(1), 1 | (1 << 8), StrVar(1)}), LoopEnd(), EndGame()})};
    const pid_t pid = Start();
    ASSERT_GT(pid, 0);
    EXPECT_TRUE(WaitForReportThenStop(pid, folder, "33554432", kLimit)) << folder.Read("stderr.txt");
}

// ENGINE_LOWER_CEILINGS lowers the ceilings it names for the run, in bytes or
// in KiB, MiB or GiB, and never raises one: an entry above the ceiling, or one
// that does not read as NAME=BYTES, changes nothing and is said once on
// standard error, while the other entries apply. Here a string doubled until
// it holds 2 MiB (or 64 MiB, past the real ceiling of 32 MiB) and then
// written to a file: the file holds what the ceiling in force let the string
// hold, and the report names that ceiling.
TEST_F(SizeCeilingsProcess, TheSettingLowersAStringsCeilingAndNeverRaisesIt) {
    constexpr size_t kMiB = size_t{1} << 20;
    struct Case {
        const char* setting;  // none: not set
        int doublings;
        size_t written;        // bytes of the string written
        const char* reported;  // the ceiling the report names, or none
        int said;              // lines on standard error about the setting
    } cases[] = {
        {nullptr, 21, 2 * kMiB, nullptr, 0},
        {"kMaxStringBytes=1MiB", 21, kMiB, "1048576", 0},
        {"kMaxHeldImageBytes=64MiB,kMaxStringBytes=1048576", 21, kMiB, "1048576", 0},
        {"kMaxStringBytes=512KiB,kMaxStringBytes=1MiB", 21, kMiB / 2, "524288", 0},
        {"kMaxStringBytes=64MiB", 26, 32 * kMiB, "33554432", 1},
        {"kMaxStringBytes=1MB", 21, 2 * kMiB, nullptr, 1},
        {"kMaxStringByte=1MiB", 21, 2 * kMiB, nullptr, 1},
        {"kMaxStringBytes=1MiB,kMaxStringBytes,=2", 21, kMiB, "1048576", 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.setting ? c.setting : "no setting");
        TempFolder here;
        game.commonEvents = {AutoRunCommonEvent({StringOp(StrVar(1), 0, "a"), CountedLoop(c.doublings),
                                                 Line(122, {StrVar(1), 1 | (1 << 8), StrVar(1)}), LoopEnd(),
                                                 StringOp(StrVar(1), 6, "string.txt"), EndGame()})};
        WriteSmallGame(here.Path(), game);
        std::vector<std::string> environment;
        if (c.setting) environment.push_back(std::string("ENGINE_LOWER_CEILINGS=") + c.setting);
        const pid_t pid = StartGame(here, executable, {}, 0, {}, environment);
        ASSERT_GT(pid, 0);
        EXPECT_EQ(WaitForExit(pid, kLimit), 0) << here.Read("stderr.txt");
        EXPECT_EQ(here.Read("string.txt").size(), c.written);
        if (c.reported)
            EXPECT_NE(here.Read("Game_ErrorLog.txt").find(c.reported), std::string::npos)
                << here.Read("Game_ErrorLog.txt");
        else
            EXPECT_FALSE(here.Exists("Game_ErrorLog.txt")) << here.Read("Game_ErrorLog.txt");
        const std::string errors = here.Read("stderr.txt");
        int said = 0;
        for (size_t at = errors.find("ENGINE_LOWER_CEILINGS"); at != std::string::npos;
             at = errors.find("ENGINE_LOWER_CEILINGS", at + 1))
            ++said;
        EXPECT_EQ(said, c.said) << errors;
    }
}

// A choice cursor of 120,000 frames once took more image handles than the
// engine has, and the game could not start.
TEST_F(SizeCeilingsProcess, AWindowCursorOfManyFramesStarts) {
    game.extraFiles = {{"System/Window.tga", MakeTga(48, 48, SolidPixels(48, 48, 0xFF2040A0), true)},
                       {"System/Cursor.tga", MakeTga(48, 48, SolidPixels(48, 48, 0xFFFFFFFF), true)}};
    game.editDatabases = [](SmallGameDatabases& dbs) {
        DbTypeSpec windows;
        windows.name = "Windows";
        windows.fields = {{"File", 2, 0}, {"Frames", 1, 1}};
        windows.entries = {{{120000}, {"System/Cursor.tga"}},
                           {{1}, {"System/Window.tga"}},
                           {{120000}, {"System/Cursor.tga"}}};
        dbs.system.types[10] = windows;
    };
    game.commonEvents = {AutoRunCommonEvent({Wait(2), EndGame()})};
    const pid_t pid = Start();
    ASSERT_GT(pid, 0);
    EXPECT_EQ(WaitForExit(pid, kLimit), 0) << folder.Read("stderr.txt");
}

// "Game.ini" asks for a debug window of 100,000 pixels square, and of
// INT32_MAX by 1: the window is kept within a display.
TEST_F(SizeCeilingsProcess, AHugeStoredDebugWindowStarts) {
    for (const char* size : {"DebugWindow_Width=100000\r\nDebugWindow_Height=100000\r\n",
                             "DebugWindow_Width=2147483647\r\nDebugWindow_Height=1\r\n"}) {
        SCOPED_TRACE(size);
        TempFolder here;
        game.commonEvents = {AutoRunCommonEvent({Wait(2), EndGame()})};
        WriteSmallGame(here.Path(), game);
        here.Write("Game.ini", std::string("[DEFAULT]\r\nWindowModeFlag=1\r\n") + size);
        const pid_t pid = StartGame(here, executable, {"Use_Debug_Window"});
        ASSERT_GT(pid, 0);
        EXPECT_EQ(WaitForExit(pid, kLimit), 0) << here.Read("stderr.txt");
    }
}
