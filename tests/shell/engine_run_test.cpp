// End to end through the harness: start-up on written game folders, the
// frame loop with the virtual clock, the function keys and the ways out.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <filesystem>
#include <string>
#include <vector>

#include "base/paths.h"
#include "map/game_map.h"
#include "map/game_player.h"
#include "platform/headless/headless.h"
#include "platform/system/sys.h"
#include "platform/window/win.h"
#include "shell/engine_globals.h"
#include "shell/game_ini.h"
#include "shell/scene_object.h"
#include "state/game_runtime_state.h"
#include "state/system_state.h"
#include "support/archive_writer.h"
#include "support/game_harness.h"
#include "support/scan_codes.h"
#include "support/small_game_writer.h"
#include "support/temp_folder.h"
#include "texts/localized_text.h"

namespace {

// Collects the caption of each message box the headless platform has recorded, so tests can count
// the boxes and compare the first caption with a localized text.
std::vector<std::string> boxCaptions() {
    std::vector<std::string> captions;
    for (const auto& box : platform::Headless_MessageBoxes())
        captions.push_back(box.caption);
    return captions;
}

// Formats every recorded box as "[caption] text" on its own line; tests stream this after a failed
// assertion so the failure shows what the engine reported.
std::string allBoxes() {
    std::string text;
    for (const auto& box : platform::Headless_MessageBoxes())
        text += "[" + box.caption + "] " + box.text + "\n";
    return text;
}

}  // namespace

// The three ways the small game is written: loose files in the data folder, the whole data folder
// in one archive, or one archive for each folder inside it.
enum class Layout { Folder, WholeArchive, PerFolderArchives };

class StartsOnEveryLayout : public ::testing::TestWithParam<Layout> {};

// Each layout must reach the same state, so the checks below do not depend on the parameter except
// in how the game was written.
TEST_P(StartsOnEveryLayout, RunsTheTitleMapAndClosesCleanly) {
    TempFolder folder;
    SmallGameOptions game;
    game.title = "題名";
    game.titlePlus = " plus";
    if (GetParam() == Layout::Folder) WriteSmallGame(folder.Path(), game);
    if (GetParam() == Layout::WholeArchive)
        WriteSmallGameArchived(folder.Path(), game, ArchiveLayout::WholeDataFolder);
    if (GetParam() == Layout::PerFolderArchives)
        WriteSmallGameArchived(folder.Path(), game, ArchiveLayout::PerFolder);

    GameHarness h(folder.Path());
    ASSERT_TRUE(h.Start()) << allBoxes();
    // RunFrames returns how many frames ran, so getting 10 back means no frame ended the game
    // early.
    EXPECT_EQ(h.RunFrames(10), 10);
    EXPECT_TRUE(platform::Headless_MessageBoxes().empty()) << allBoxes();
    EXPECT_EQ(Game_RuntimeState.SceneIndex, 1);
    EXPECT_EQ(CurrentMap.MapId, 0);
    EXPECT_EQ(CurrentMap.Width(), 20);
    EXPECT_EQ(CurrentMap.Events.size(), 2u);
    // The player's position is kept in half tiles, so 10 and 8 here are half-tile units.
    EXPECT_EQ(CurrentPlayer.x, 10);  // half tiles
    EXPECT_EQ(CurrentPlayer.y, 8);
    EXPECT_EQ(h.Run().scene->eventSprites.size(), 2u);
    EXPECT_EQ(h.Run().scene->followerSprites.size(), 5u);
    // rfind with a start position of 0 only matches at the front, so this is a prefix check: the
    // window title may carry more after "題名 plus".
    EXPECT_EQ(Win_GetTitle().rfind("題名 plus", 0), 0u) << Win_GetTitle();
    EXPECT_EQ(GameFolder, folder.Path());

    // Closing the window must end the run with exit code 0, stop the platform, and leave Start=0
    // written back to Game.ini.
    h.CloseWindow();
    EXPECT_TRUE(h.Exited());
    EXPECT_EQ(h.ExitCode(), 0);
    EXPECT_FALSE(Sys_IsRunning());
    EXPECT_NE(folder.Read("Game.ini").find("Start=0"), std::string::npos);
}

// The name generator turns each parameter into a readable test name; the default branch covers
// PerFolderArchives.
INSTANTIATE_TEST_SUITE_P(Layouts, StartsOnEveryLayout,
                         ::testing::Values(Layout::Folder, Layout::WholeArchive, Layout::PerFolderArchives),
                         [](const ::testing::TestParamInfo<Layout>& info) {
                             switch (info.param) {
                                 case Layout::Folder:
                                     return "DataFolder";
                                 case Layout::WholeArchive:
                                     return "DataArchive";
                                 default:
                                     return "ArchivesInTheDataFolder";
                             }
                         });

// Each row gives the game's settings (width, height, custom-size flag, tile, fps) and the expected
// engine values. For example, 0 x 0 with tile 16 means 20 x 15 tiles of 16, which is 320 x 240;
// that is doubled to 640 x 480 with PixelScale 2. Going by the rows, TicksPerFrame is 1 at 60 fps,
// 2 at 30 fps and 60 when the rate is 0, and a tile size of 7 falls back to 32.
TEST(EngineStart, ScreenSizeTileSizeAndFrameLength) {
    struct Case {
        int16_t width, height;
        uint8_t custom, tile, fps;
        int32_t screenWidth, screenHeight, pixelScale, ticks, tileSize;
    };
    const Case cases[] = {
        {320, 240, 1, 32, 60, 640, 480, 2, 1, 32},  // doubled
        {0, 0, 0, 16, 60, 640, 480, 2, 1, 16},      // 20 x 15 tiles of 16 is 320 x 240, doubled too
        {0, 0, 0, 48, 60, 960, 720, 1, 1, 48},      // 20 x 15 tiles of 48
        {800, 500, 1, 32, 60, 848, 480, 1, 1, 32},  // nearer to 848 x 480 than to 800 x 600
        {900, 540, 1, 32, 60, 960, 540, 1, 1, 32},
        {851, 480, 1, 32, 60, 848, 480, 1, 1, 32},    // a tie keeps the earlier size
        {330, 250, 1, 40, 60, 640, 480, 2, 1, 40},    // snapped to 320 x 240, then doubled
        {1280, 720, 1, 32, 30, 1280, 720, 1, 2, 32},  // 30 frames per second
        {640, 480, 1, 7, 0, 640, 480, 1, 60, 32},     // unknown tile size and no frame rate
    };
    // Every case gets its own folder and harness, so no state carries over from one case to the
    // next; the trace names the case in any failure.
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << "x" << c.height << " custom " << int(c.custom)
                                        << " tile " << int(c.tile) << " fps " << int(c.fps));
        TempFolder folder;
        SmallGameOptions game;
        game.screenWidth = c.width;
        game.screenHeight = c.height;
        game.customScreenSize = c.custom;
        game.tileSize = c.tile;
        game.frameRate = c.fps;
        WriteSmallGame(folder.Path(), game);
        GameHarness h(folder.Path());
        ASSERT_TRUE(h.Start()) << allBoxes();
        EXPECT_EQ(ScreenWidth, c.screenWidth);
        EXPECT_EQ(ScreenHeight, c.screenHeight);
        EXPECT_EQ(PixelScale, c.pixelScale);
        EXPECT_EQ(TicksPerFrame, c.ticks);
        EXPECT_EQ(TileSize, c.tileSize);
    }
}

TEST(EngineStart, TheWindowScaleFitsTheDisplayKnownBeforeThePlatformStarts) {
    struct Case {
        int16_t width, height;
        float scale;
    };
    const Case cases[] = {
        {640, 480, 1.0f},   // fits: the scale stays 1
        {1280, 960, 0.8f},  // the smaller of 1024 / 1280 and 768 / 960
    };
    // The monitor work area must be set before Start, because the window scale is fitted to it.
    // For 1280 x 960, min(1024/1280, 768/960) = min(0.8, 0.8) = 0.8.
    platform::Headless_SetMonitorWorkAreas({{0, 0, 1024, 768}});
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << "x" << c.height);
        TempFolder folder;
        SmallGameOptions game;
        game.screenWidth = c.width;
        game.screenHeight = c.height;
        WriteSmallGame(folder.Path(), game);
        GameHarness h(folder.Path());
        ASSERT_TRUE(h.Start()) << allBoxes();
        EXPECT_FLOAT_EQ(static_cast<float>(Win_GetWindowScale()), c.scale);
    }
    // Clears the work areas so later tests do not start on this small monitor.
    platform::Headless_SetMonitorWorkAreas({});
}

TEST(EngineStart, StartFlagIsOneOnlyWhileThePlatformStarts) {
    TempFolder folder;
    WriteSmallGame(folder.Path(), SmallGameOptions{});
    std::string duringStart;
    {
        GameHarness h(folder.Path());
        // The step hook copies Game.ini at the "Sys_Init" step, which lets the test see the file
        // as it is while the platform is starting.
        h.onStep = [&](const std::string& step) {
            if (step == "Sys_Init") duringStart = folder.Read("Game.ini");
        };
        ASSERT_TRUE(h.Start());
        EXPECT_NE(duringStart.find("Start=1\r\n"), std::string::npos) << duringStart;
        EXPECT_NE(folder.Read("Game.ini").find("Start=0\r\n"), std::string::npos);
        EXPECT_TRUE(platform::Headless_MessageBoxes().empty()) << allBoxes();
    }

    // A start that died in the platform start leaves 1 behind: the next one
    // opens in a window after its advice.
    folder.Write("Game.ini", "[DEFAULT]\r\nStart=1\r\nWindowModeFlag=0\r\n");
    // A Game.ini left at Start=1 with WindowModeFlag=0 stands for a start that died. The engine
    // must force windowed mode, show exactly one advisory box, and keep WindowModeFlag=1 when the
    // game closes.
    GameHarness h(folder.Path());
    ASSERT_TRUE(h.Start());
    EXPECT_EQ(WindowModeFlag, 1);
    EXPECT_TRUE(Win_IsWindowed());
    ASSERT_EQ(boxCaptions().size(), 1u);
    EXPECT_EQ(boxCaptions()[0], LocalizedText("起動中です、初期化処理を行っています"));
    h.CloseWindow();
    EXPECT_NE(folder.Read("Game.ini").find("WindowModeFlag=1"), std::string::npos);
}

// Each case prepares a folder and optional arguments, then names the expected box. An empty
// caption is not checked; inText must appear in the box's text. holdsGame says whether Game.ini is
// expected at all.
TEST(EngineStart, FailuresShowTheirBoxAndExitWithOne) {
    struct Case {
        const char* name;
        void (*prepare)(const TempFolder&);
        std::vector<std::string> arguments;
        std::string caption;  // empty: the caption of the loader's own box
        std::string inText;
        bool holdsGame = true;
    };
    const auto writeGame = [](const TempFolder& f) { WriteSmallGame(f.Path(), SmallGameOptions{}); };
    const Case cases[] = {
        {"no data", [](const TempFolder&) {}, {}, "Error!", "Data/", false},
        {"mixed archive kinds",
         [](const TempFolder& f) {
             // Two archives in one data folder with different variants (300 and 314); the report
             // must name the second one, MapData.zerk.
             ArchiveWriterOptions a, b;
             a.variant = 300;
             b.variant = 314;
             f.Write("Data/BasicData.zerk", WriteArchive(ArchiveEntries({{"x", "x"}}), a));
             f.Write("Data/MapData.zerk", WriteArchive(ArchiveEntries({{"y", "y"}}), b));
         },
         {},
         "Error!",
         "MapData.zerk"},
        {"unknown archive variant",
         [](const TempFolder& f) {
             ArchiveWriterOptions a;
             a.variant = 999;
             f.Write("Data.zerk", WriteArchive(ArchiveEntries({{"x", "x"}}), a));
         },
         {},
         "Error!",
         "Data.zerk"},
        {"bad -basic", writeGame, {"-basic", "../Other"}, "Error!", "[ ../Other/ ]"},
        {"bad -basic2", writeGame, {"-basic2", "C:Other"}, "Error!", "C:Other/"},
        {"missing common events",
         [](const TempFolder& f) {
             // With inText empty, find always matches at 0, so this case only requires that a
             // failure box appears and the exit code is 1.
             WriteSmallGame(f.Path(), SmallGameOptions{});
             std::filesystem::remove(f.Path() + "Data/BasicData/CommonEvent.dat");
         },
         {},
         "",
         ""},
        {"damaged common events",
         [](const TempFolder& f) {
             WriteSmallGame(f.Path(), SmallGameOptions{});
             const std::string whole = f.Read("Data/BasicData/CommonEvent.dat");
             // Cutting the file to half its length leaves it damaged rather than missing; this
             // time the box must name CommonEvent.dat.
             f.Write("Data/BasicData/CommonEvent.dat", whole.substr(0, whole.size() / 2));
         },
         {},
         "",
         "CommonEvent.dat"},
    };
    // Every case must fail Start, exit with 1, stop the platform, and show at least one box. The
    // first box must not contain the "<ERROR STRING>" placeholder.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempFolder folder;
        c.prepare(folder);
        GameHarness h(folder.Path());
        EXPECT_FALSE(h.Start(c.arguments));
        EXPECT_TRUE(h.Exited());
        EXPECT_EQ(h.ExitCode(), 1);
        EXPECT_FALSE(Sys_IsRunning());
        ASSERT_FALSE(platform::Headless_MessageBoxes().empty());
        const auto& box = platform::Headless_MessageBoxes().front();
        if (!c.caption.empty()) {
            EXPECT_EQ(box.caption, c.caption);
        }
        EXPECT_NE(box.text.find(c.inText), std::string::npos) << box.text;
        EXPECT_EQ(box.text.find("<ERROR STRING>"), std::string::npos);
        // A folder that holds no game is left as it was: no settings, no error log.
        if (c.holdsGame) {
            EXPECT_NE(folder.Read("Game.ini").find("Start=0"), std::string::npos);
        } else {
            EXPECT_FALSE(folder.Exists("Game.ini"));
            EXPECT_FALSE(folder.Exists("Game_ErrorLog.txt"));
        }
    }
}

TEST(EngineStart, APlatformThatDoesNotStartIsReportedAndWritesStartZero) {
    TempFolder folder;
    WriteSmallGame(folder.Path(), SmallGameOptions{});
    GameHarness h(folder.Path());
    // Makes the next platform start fail. The engine must still show one box with the localized
    // caption and write Start=0 back.
    platform::Headless_FailNextStart(true);
    EXPECT_FALSE(h.Start());
    EXPECT_EQ(h.ExitCode(), 1);
    ASSERT_EQ(boxCaptions().size(), 1u);
    EXPECT_EQ(boxCaptions()[0], LocalizedText("エラー"));
    EXPECT_EQ(platform::Headless_MessageBoxes()[0].text.find("<ERROR STRING>"), std::string::npos);
    EXPECT_NE(folder.Read("Game.ini").find("Start=0"), std::string::npos);
}

TEST(EngineStart, AFolderPathOfTwoHundredTenUnitsStopsAtOnce) {
    TempFolder root;
    // The folder with its trailing "/" is exactly 210 characters long.
    const std::string name(210 - root.Path().size() - 1, 'g');
    // root + name + "/" has length root + (210 − root − 1) + 1 = 210. Start must refuse this path
    // before any settings file is created.
    const std::string game = root.Path() + name + "/";
    WriteSmallGame(game, SmallGameOptions{});
    {
        GameHarness h(game);
        EXPECT_FALSE(h.Start());
        EXPECT_EQ(h.ExitCode(), 1);
        ASSERT_EQ(boxCaptions().size(), 1u);
        EXPECT_FALSE(root.Exists(name + "/Game.ini"));
    }

    // One character less starts.
    const std::string shorter = root.Path() + name.substr(1) + "/";
    // The same path with one character less (209 in total) must start.
    WriteSmallGame(shorter, SmallGameOptions{});
    GameHarness ok(shorter);
    EXPECT_TRUE(ok.Start()) << allBoxes();
}

TEST(EngineStart, DamagedGameDataIsReportedAndTheDefaultsRun) {
    TempFolder folder;
    WriteSmallGame(folder.Path(), SmallGameOptions{});
    // Overwrites Game.dat with 64 bytes. Start still succeeds, shows a box, and the frames run on
    // the defaults.
    folder.Write("Data/BasicData/Game.dat", std::string(64, '\x01'));
    GameHarness h(folder.Path());
    ASSERT_TRUE(h.Start());
    EXPECT_FALSE(platform::Headless_MessageBoxes().empty());
    EXPECT_EQ(h.RunFrames(5), 5);
}

TEST(EngineStart, AStartMapThatCannotBeReadEndsTheGame) {
    TempFolder folder;
    SmallGameOptions game;
    // Start succeeds, but the frame loop ends the game with exit code 1 before five frames have
    // run.
    game.startMap = 7;  // no such map
    WriteSmallGame(folder.Path(), game);
    GameHarness h(folder.Path());
    ASSERT_TRUE(h.Start());
    EXPECT_LT(h.RunFrames(5), 5);
    EXPECT_TRUE(h.Exited());
    EXPECT_EQ(h.ExitCode(), 1);
}

TEST(EngineStart, AStartPositionAtTheLimitOfItsFieldWrapsInHalfTiles) {
    // The start position is a database field, any 32-bit value; doubled
    // into half tiles it wraps at 32 bits as it always has.
    TempFolder folder;
    SmallGameOptions game;
    // Doubling wraps in 32 bits: 0x7FFFFFFF × 2 = 0xFFFFFFFE, which is −2, and 0x80000000 × 2
    // drops to 0. Those are the expected TransferX and TransferY.
    game.startX = INT32_MAX;
    game.startY = INT32_MIN;
    WriteSmallGame(folder.Path(), game);
    GameHarness h(folder.Path());
    ASSERT_TRUE(h.Start());
    EXPECT_EQ(Game_RuntimeState.TransferX, -2);
    EXPECT_EQ(Game_RuntimeState.TransferY, 0);
    EXPECT_EQ(h.RunFrames(5), 5);
}

// A damaged system database can name a start position far outside the map:
// the camera centres on it without overflowing and stays on the map.
TEST(EngineStart, AStartPositionFarOutsideTheMapKeepsTheCameraOnTheMap) {
    // The map is 40 × 30 tiles of 32 on a 640 × 480 screen. The expected scroll is either 0 or the
    // map's size in pixels less the screen's, times four (for example, (1280 − 640) × 4 = 2560): a
    // position far past an edge must clamp to that edge.
    struct Case {
        int32_t x, y;
        int32_t scrollX, scrollY;
    } cases[] = {
        {-150994944, -150994944, 0, 0},
        {100000000, 100000000, 40 * 32 * 4 - 640 * 4, 30 * 32 * 4 - 480 * 4},
        {100000000, -150994944, 40 * 32 * 4 - 640 * 4, 0},
    };
    for (const Case& c : cases) {
        TempFolder folder;
        SmallGameOptions game;
        game.mapWidth = 40;
        game.mapHeight = 30;
        game.startX = c.x;
        game.startY = c.y;
        WriteSmallGame(folder.Path(), game);
        GameHarness h(folder.Path());
        // The start coordinate is streamed into each message so a failure names its case, since
        // this loop has no SCOPED_TRACE.
        ASSERT_TRUE(h.Start()) << c.x;
        EXPECT_EQ(h.RunFrames(3), 3) << c.x;
        EXPECT_EQ(CurrentMap.ScrollX, c.scrollX) << c.x;
        EXPECT_EQ(CurrentMap.ScrollY, c.scrollY) << c.y;
    }
}
