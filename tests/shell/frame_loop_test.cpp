// The frame loop end to end: pacing on the virtual clock, the order of one
// game frame, the function keys, the graphics restore and the shutdown.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <filesystem>
#include <string>
#include <vector>

#include "data/game_basic_data.h"
#include "map/game_map.h"
#include "platform/graphics/gfx.h"
#include "platform/headless/headless.h"
#include "platform/system/sys.h"
#include "platform/window/win.h"
#include "shell/engine_globals.h"
#include "shell/game_ini.h"
#include "shell/window_state.h"
#include "state/game_runtime_state.h"
#include "state/system_state.h"
#include "support/game_harness.h"
#include "support/scan_codes.h"
#include "support/small_game_writer.h"
#include "support/temp_folder.h"
#include "variables/game_variables.h"

namespace {

// Counts how often a step name was recorded, so a test can check how many turns took a path, such
// as 60 "Draw" steps in 60 frames.
int countOf(const std::vector<std::string>& steps, const std::string& step) {
    return static_cast<int>(std::count(steps.begin(), steps.end(), step));
}

// The steps after the last occurrence of `from`.
std::vector<std::string> stepsAfter(const std::vector<std::string>& steps, const std::string& from) {
    // Searching from the back finds the last occurrence, and its base() is the element just after
    // it: for {A, P, B, P, C} and from P the result is {C}. With no occurrence the result is
    // empty, not the whole list.
    auto it = std::find(steps.rbegin(), steps.rend(), from);
    if (it == steps.rend()) return {};
    return std::vector<std::string>(it.base(), steps.end());
}

// The updates of the last frame: between its poll and its function keys.
std::vector<std::string> lastFrameUpdates(const std::vector<std::string>& steps) {
    // The frame's updates run from its last "PollInput" up to "HandleHotkeys". A frame left before
    // the function keys, as after a loaded save, yields everything recorded after the poll.
    std::vector<std::string> updates;
    for (const std::string& s : stepsAfter(steps, "PollInput")) {
        if (s == "HandleHotkeys") break;
        // Draw is left out, so the expected orders list updates alone.
        if (s != "Draw") updates.push_back(s);
    }
    return updates;
}

// A game on disk with a harness pointed at it. The folder is declared first, so it exists before
// the harness takes its path. The game and any Game.ini are written in the body, before a test
// calls Start. A non-empty ini gets the "[DEFAULT]" section line in front of it, and an empty one
// leaves Game.ini unwritten.
struct Game {
    TempFolder folder;
    GameHarness harness;
    explicit Game(const SmallGameOptions& game = {}, const std::string& ini = "") : harness(folder.Path()) {
        WriteSmallGame(folder.Path(), game);
        if (!ini.empty()) folder.Write("Game.ini", "[DEFAULT]\r\n" + ini);
    }
};

}  // namespace

// At 60 frames per second the loop moves from adaptive pacing to the steady path once a rate has
// been measured. After 120 frames of warm-up, each of the 60 measured turns paces steadily and
// draws.
TEST(FramePacing, SixtyFramesPerSecondSettlesOnTheSteadyPath) {
    Game g;
    ASSERT_TRUE(g.harness.Start());
    g.harness.RunFrames(40);
    EXPECT_GT(countOf(g.harness.Steps(), "PaceAdaptive"), 30);  // the first second measures no rate
    g.harness.RunFrames(80);
    g.harness.ClearSteps();
    const int64_t start = Sys_GetMicroseconds();
    ASSERT_EQ(g.harness.RunFrames(60), 60);
    // These are virtual microseconds per turn. At 60 frames per second this is about 1000000 / 60
    // = 16667, which the bounds below bracket.
    const int64_t perTurn = (Sys_GetMicroseconds() - start) / 60;
    EXPECT_EQ(countOf(g.harness.Steps(), "PaceSteady"), 60);
    EXPECT_EQ(countOf(g.harness.Steps(), "Draw"), 60);
    EXPECT_GE(SystemState.MeasuredFps, 54);
    EXPECT_LE(SystemState.MeasuredFps, 61);
    EXPECT_GT(perTurn, 16650);
    EXPECT_LT(perTurn, 17500);
}

// A game set to 30 frames per second never takes the steady path, yet it still draws every turn at
// about 33333 microseconds each.
TEST(FramePacing, ThirtyFramesPerSecondStaysAdaptive) {
    SmallGameOptions game;
    game.frameRate = 30;
    Game g(game);
    ASSERT_TRUE(g.harness.Start());
    g.harness.RunFrames(90);
    g.harness.ClearSteps();
    const int64_t start = Sys_GetMicroseconds();
    ASSERT_EQ(g.harness.RunFrames(60), 60);
    const int64_t perTurn = (Sys_GetMicroseconds() - start) / 60;
    EXPECT_EQ(countOf(g.harness.Steps(), "PaceSteady"), 0);
    EXPECT_EQ(countOf(g.harness.Steps(), "Draw"), 60);
    EXPECT_NEAR(SystemState.MeasuredFps, 30, 1);
    EXPECT_NEAR(perTurn, 33333, 500);  // three turns padded to 100 ms
}

// FrameSkip 0, 1 and 2 draw every turn, every second turn and every fourth: 40, 20 and 10 draws
// out of 40 turns.
TEST(FramePacing, FrameSkipModesDrawEverySecondAndFourthFrame) {
    struct Case {
        const char* ini;
        int drawnOfForty;
    };
    for (const Case& c :
         {Case{"FrameSkip=0\r\n", 40}, Case{"FrameSkip=1\r\n", 20}, Case{"FrameSkip=2\r\n", 10}}) {
        SCOPED_TRACE(c.ini);
        Game g({}, c.ini);
        ASSERT_TRUE(g.harness.Start());
        // The 100 turns before the count pass more than a second of the virtual clock, so a full
        // second under the mode has been measured.
        g.harness.RunFrames(100);
        g.harness.ClearSteps();
        g.harness.RunFrames(40);
        // For FrameSkip=1, 20 drawn of 40 makes 20 * 60 / 40 = 30 a second, the value expected
        // from the system variable within 2.
        EXPECT_EQ(countOf(g.harness.Steps(), "Draw"), c.drawnOfForty);
        // Scripts read the frames drawn in the last full second as system variable 32.
        EXPECT_NEAR(Variables.GetVariable(9000032), c.drawnOfForty * 60 / 40, 2);
    }
}

// Each main interpreter step adds 30000 microseconds to the virtual clock, so a turn outlasts the
// 16667 microseconds of a 60-frame turn. The loop then draws only every second turn and never
// paces steadily.
TEST(FramePacing, SlowFramesDrawEverySecondTurn) {
    Game g;
    g.harness.onStep = [](const std::string& step) {
        if (step == "MainInterpreter") platform::Headless_AdvanceClock(30000);
    };
    ASSERT_TRUE(g.harness.Start());
    g.harness.RunFrames(40);
    g.harness.ClearSteps();
    g.harness.RunFrames(40);
    EXPECT_EQ(countOf(g.harness.Steps(), "PaceSteady"), 0);
    EXPECT_EQ(countOf(g.harness.Steps(), "Draw"), 20);
}

// The data version picks the order of one frame's updates. From 231 the player's movement comes
// before the interpreter and its input after the parallel events. With 230 the player updates once
// after the events, and the parallax fog and the download poll move near the end. In both orders a
// transfer asked for during the interpreter is carried out in the same frame.
TEST(GameFrame, UpdateOrderFollowsTheDataVersion) {
    struct Case {
        int16_t dataVersion;
        std::vector<std::string> order;
    };
    const Case cases[] = {
        {231,
         {"Game_Map::Update", "Game_Player::Update(movement)", "ParallaxFog", "PollDownload",
          "MainInterpreter", "ParallelCommonEvents", "Game_Player::Update(input)", "TransferToMap", "Windows",
          "UpdatePictures", "SoundManager::Update", "ScreenEffects", "FlushPendingSaveWrites"}},
        {230,
         {"Game_Map::Update", "MainInterpreter", "ParallelCommonEvents",
          "Game_Player::Update(input, movement)", "TransferToMap", "Windows", "UpdatePictures",
          "SoundManager::Update", "ScreenEffects", "ParallaxFog", "PollDownload", "FlushPendingSaveWrites"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.dataVersion);
        SmallGameOptions game;
        game.dataVersion = c.dataVersion;
        game.mapCount = 2;
        Game g(game);
        ASSERT_TRUE(g.harness.Start());
        g.harness.RunFrames(3);
        // An event command asks for a transfer: it is carried out in the same frame.
        bool asked = false;
        // The hook is set after three frames, so the start is untouched, and the flag makes the
        // request only once.
        g.harness.onStep = [&](const std::string& step) {
            if (step != "MainInterpreter" || asked) return;
            asked = true;
            Game_RuntimeState.TransferPending = 1;
            Game_RuntimeState.TransferMapId = 1;
            Game_RuntimeState.TransferX = 2;
            Game_RuntimeState.TransferY = 4;
        };
        g.harness.RunFrames(1);
        EXPECT_EQ(lastFrameUpdates(g.harness.Steps()), c.order);
        // Map 1 being current shows the transfer was carried out, not left pending.
        EXPECT_EQ(CurrentMap.MapId, 1);
    }
}

// A save loaded during the interpreter ends that frame after the parallel common events, skipping
// the player, windows, pictures and the rest. The next frame begins by rebuilding the scene and
// clears both the loaded flag and the rebuild request.
TEST(GameFrame, ALoadedSaveEndsTheFrameAndTheNextOneRebuildsTheScene) {
    Game g;
    ASSERT_TRUE(g.harness.Start());
    g.harness.RunFrames(3);
    bool loaded = false;
    g.harness.onStep = [&](const std::string& step) {
        if (step != "MainInterpreter" || loaded) return;
        loaded = true;
        StateLoadedThisFrame = 1;
        Game_RuntimeState.RebuildSceneFlag = 1;
    };
    g.harness.RunFrames(1);
    EXPECT_EQ(lastFrameUpdates(g.harness.Steps()),
              (std::vector<std::string>{"Game_Map::Update", "Game_Player::Update(movement)", "ParallaxFog",
                                        "PollDownload", "MainInterpreter", "ParallelCommonEvents"}));
    g.harness.RunFrames(1);
    EXPECT_EQ(lastFrameUpdates(g.harness.Steps()).front(), "RebuildScene");
    EXPECT_EQ(Game_RuntimeState.RebuildSceneFlag, 0);
    EXPECT_EQ(StateLoadedThisFrame, 0);
}

TEST(GameFrame, CountersThatScriptsSetToTheirLimitWrapAtThirtyTwoBits) {
    Game g;
    ASSERT_TRUE(g.harness.Start());
    g.harness.RunFrames(3);
    // System variables 28 and 29 take any value a script writes.
    SystemState.FrameCounter = INT32_MAX;
    SystemState.PlayTimeSeconds = INT32_MAX;
    ASSERT_EQ(g.harness.RunFrames(70), 70);  // more than one second of play
    // C++ remainder keeps the dividend's sign, so INT32_MIN % 10000000 is -7483648 and the
    // expected counter is -7483648 + 69 = -7483579.
    EXPECT_EQ(SystemState.FrameCounter, INT32_MIN % 10000000 + 69);
    // More than a second passes in 70 turns, so play time steps once, from INT32_MAX to INT32_MIN.
    EXPECT_EQ(SystemState.PlayTimeSeconds, INT32_MIN);
}

// F12 returns to the title. A second reset pass runs after the start's own, variables are cleared,
// the scene index becomes 1 and no map is loaded.
TEST(FunctionKeys, F12ResetsToTheTitle) {
    Game g;
    ASSERT_TRUE(g.harness.Start());
    g.harness.RunFrames(5);
    Variables.SetVariable(2000000, 42);
    g.harness.TapKey(kF12);
    EXPECT_EQ(countOf(g.harness.Steps(), "ResetPass"), 2);
    EXPECT_EQ(TitleReturnKind, 1);
    EXPECT_EQ(Game_RuntimeState.SceneIndex, 1);
    EXPECT_EQ(Variables.GetVariable(2000000), 0);
    EXPECT_EQ(CurrentMap.MapId, 0);
    // The turn of the key leaves the frame loop at once for the reset pass.
    const std::vector<std::string>& steps = g.harness.Steps();
    // The first reset pass is the start's own; the second is the one the key caused.
    const auto first = std::find(steps.begin(), steps.end(), "ResetPass");
    ASSERT_NE(first, steps.end());
    const auto reset = std::find(first + 1, steps.end(), "ResetPass");
    ASSERT_NE(reset, steps.end());
    EXPECT_EQ(*(reset - 1), "HandleHotkeys");
}

// With F12_Reset=0 only the start's reset pass is recorded, and the return kind stays 0.
TEST(FunctionKeys, F12DoesNothingWhenGameIniSaysSo) {
    Game g({}, "F12_Reset=0\r\n");
    ASSERT_TRUE(g.harness.Start());
    g.harness.RunFrames(3);
    g.harness.TapKey(kF12);
    EXPECT_EQ(countOf(g.harness.Steps(), "ResetPass"), 1);
    EXPECT_EQ(TitleReturnKind, 0);
}

// Once allowed, F5 cycles the frame skip 1, 2, 0. F8 switches the window title to its bracketed
// form and back, and F4 raises the window scale by one each press.
TEST(FunctionKeys, F5F8AndF4) {
    Game g;
    ASSERT_TRUE(g.harness.Start());
    g.harness.RunFrames(3);
    EXPECT_EQ(Win_GetTitle().rfind("Small Game", 0), 0u) << Win_GetTitle();

    // The Game.dat reader forbids F5 whatever the file holds.
    g.harness.TapKey(kF5);
    EXPECT_EQ(SystemState.FrameSkipSetting, 0);
    // Setting entry 1 of the loaded permissions is what lets F5 change the frame skip in the taps
    // below.
    LoadedBasicData.HotkeyPermission[1] = uint8_t{1};
    for (int32_t expected : {1, 2, 0}) {
        g.harness.TapKey(kF5);
        EXPECT_EQ(SystemState.FrameSkipSetting, expected);
        EXPECT_EQ(FrameSkipMode, expected);
    }
    EXPECT_FLOAT_EQ(SystemState.DrawRatio, 1.0f);

    g.harness.TapKey(kF8);
    EXPECT_EQ(Game_RuntimeState.TitleInfoMode, 1);
    EXPECT_EQ(Win_GetTitle().rfind("[", 0), 0u) << Win_GetTitle();
    g.harness.TapKey(kF8);
    EXPECT_EQ(Win_GetTitle().rfind("Small Game", 0), 0u) << Win_GetTitle();

    EXPECT_DOUBLE_EQ(Win_GetWindowScale(), 1.0);
    g.harness.TapKey(kF4);
    EXPECT_DOUBLE_EQ(Win_GetWindowScale(), 2.0);
    g.harness.TapKey(kF4);
    EXPECT_DOUBLE_EQ(Win_GetWindowScale(), 3.0);
}

// F11 toggles maximised in a window. A full-screen start goes back to a window with exactly one
// graphics restore. In test play (the "Test_Of_Main" argument), F11 needs Shift held.
TEST(FunctionKeys, F11TogglesBetweenWindowAndMaximised) {
    {
        Game g;
        ASSERT_TRUE(g.harness.Start());
        g.harness.RunFrames(2);
        g.harness.TapKey(kF11);
        EXPECT_EQ(WindowMaximized, 1);
        g.harness.TapKey(kF11);
        EXPECT_EQ(WindowMaximized, 0);
        EXPECT_DOUBLE_EQ(Win_GetWindowScale(), 1.0);
    }
    {
        // From the full screen of start-up back to a window, with a graphics restore.
        Game full({}, "WindowModeFlag=0\r\n");
        ASSERT_TRUE(full.harness.Start());
        EXPECT_FALSE(Win_IsWindowed());
        full.harness.RunFrames(2);
        full.harness.TapKey(kF11);
        EXPECT_TRUE(Win_IsWindowed());
        EXPECT_EQ(WindowModeFlag, 1);
        EXPECT_EQ(countOf(full.harness.Steps(), "RestoreGraphicsAfterModeChange"), 1);
    }
    {
        // In test play F11 alone leaves the window alone; Shift + F11 changes it.
        Game test;
        ASSERT_TRUE(test.harness.Start({"Test_Of_Main"}));
        test.harness.RunFrames(2);
        test.harness.TapKey(kF11);
        EXPECT_EQ(WindowMaximized, 0);
        test.harness.PressKey(kLeftShift);
        test.harness.TapKey(kF11);
        EXPECT_EQ(WindowMaximized, 1);
    }
}

// Print Screen writes one ScreenShot_*.png into the game folder, then waits in a step of its own.
// While it waits, the title no longer starts with the game's name. The hook releases Print Screen
// and presses Esc, which ends the wait, and two frames later the title is back.
TEST(FunctionKeys, PrintScreenSavesTheScreenAndWaits) {
    Game g;
    g.harness.onStep = [&](const std::string& step) {
        if (step != "ScreenshotWait") return;
        EXPECT_NE(Win_GetTitle().find("Small Game"), 0u);
        g.harness.ReleaseKey(kPrintScreen);
        g.harness.PressKey(kEsc);
    };
    ASSERT_TRUE(g.harness.Start());
    g.harness.RunFrames(3);
    g.harness.TapKey(kPrintScreen);
    g.harness.ReleaseKey(kEsc);
    std::vector<std::string> shots;
    for (const auto& entry : std::filesystem::directory_iterator(g.folder.Path()))
        if (entry.path().filename().string().rfind("ScreenShot_", 0) == 0)
            shots.push_back(entry.path().string());
    ASSERT_EQ(shots.size(), 1u);
    EXPECT_EQ(shots[0].substr(shots[0].size() - 4), ".png");
    g.harness.RunFrames(2);
    EXPECT_EQ(Win_GetTitle().rfind("Small Game", 0), 0u) << Win_GetTitle();
}

// Running the restore callback restores images once, freezes the screen and requests a tileset
// reload, which the next frame carries out and clears.
TEST(GraphicsRestore, TheCallbackRestoresImagesAndTheTilesetFollows) {
    Game g;
    ASSERT_TRUE(g.harness.Start());
    g.harness.RunFrames(2);
    Gfx_RunRestoreCallback();
    EXPECT_EQ(countOf(g.harness.Steps(), "RestoreGraphics"), 1);
    EXPECT_EQ(Game_RuntimeState.TilesetReloadRequest, 1);
    EXPECT_GT(Game_RuntimeState.FrozenScreen, 0);
    g.harness.RunFrames(1);
    EXPECT_EQ(Game_RuntimeState.TilesetReloadRequest, 0);
}

// Closing the window, SIGTERM and a scene index of -1 all lead to the same shutdown steps in the
// same order. Each ends with exit code 0 and a Game.ini that records Start=0 and keeps the
// player's FrameSkip=2.
TEST(Shutdown, EveryWayOutTakesTheSameSteps) {
    enum class Way { Close, Sigterm, SceneQuit };
    const std::vector<std::string> order = {"FlushPendingSaveWrites",
                                            "DestroyDebugWindow",
                                            "MidiPlayer::Stop",
                                            "AbortDownload",
                                            "UnmountArchives",
                                            "ReleasePlatformObjects",
                                            "WriteGameIni",
                                            "RemovePrivateFonts",
                                            "Sys_End",
                                            "Exit"};
    for (Way way : {Way::Close, Way::Sigterm, Way::SceneQuit}) {
        SCOPED_TRACE(static_cast<int>(way));
        Game g({}, "FrameSkip=2\r\n");
        g.folder.Write("a.ttf", "not really a font");
        g.folder.Write("Data/b.TTC", "nor this");
        ASSERT_TRUE(g.harness.Start({"Use_Debug_Window"}));
        // Both files are listed as private fonts though neither holds a font, and the upper-case
        // extension in Data counts too.
        EXPECT_EQ(PrivateFontFiles, (std::vector<std::string>{"a.ttf", "Data/b.TTC"}));
        EXPECT_EQ(DebugWindowOpen, 1);
        g.harness.RunFrames(3);
        if (way == Way::Close) g.harness.CloseWindow();
        if (way == Way::Sigterm) g.harness.SendSigterm();
        if (way == Way::SceneQuit) {
            g.harness.onStep = [](const std::string& step) {
                // A scene index of -1, set while the interpreter runs, is how a scene quits.
                if (step == "MainInterpreter") Game_RuntimeState.SceneIndex = -1;
            };
            g.harness.RunFrames(2);
        }
        ASSERT_TRUE(g.harness.Exited());
        EXPECT_EQ(g.harness.ExitCode(), 0);
        EXPECT_EQ(stepsAfter(g.harness.Steps(), "ShutdownAndExit"), order);
        EXPECT_EQ(ExitInProgress, 1);
        EXPECT_FALSE(Sys_IsRunning());
        const std::string ini = g.folder.Read("Game.ini");
        EXPECT_NE(ini.find("Start=0\r\n"), std::string::npos);
        EXPECT_NE(ini.find("FrameSkip=2\r\n"), std::string::npos) << ini;
    }
}

// SIGTERM or SIGINT that ends the start (before the window opens, as while
// a box of the start waits, or while the game's fonts are added) still gives
// "Game.ini" back the player's frame skip, as when a signal ends the play.
TEST(Shutdown, ASignalThatEndsTheStartKeepsThePlayersFrameSkip) {
    for (const bool beforeTheWindow : {true, false}) {
        SCOPED_TRACE(beforeTheWindow ? "before the window opens" : "while the fonts are added");
        Game g({}, "FrameSkip=2\r\n");
        g.folder.Write("a.ttf", "not really a font");
        // What the signal's handler sets, before the start or as the platform
        // starts; the start hears it before the window or at the fonts.
        if (beforeTheWindow) platform::g_terminationSignal.store(true);
        // The hook is set in both cases. Before the window it never fires, as Sys_Init is not
        // reached, which the count below checks.
        g.harness.onStep = [](const std::string& step) {
            if (step == "Sys_Init") platform::g_terminationSignal.store(true);
        };
        // Start reports failure when a signal ends it, yet the shutdown runs once and still writes
        // the player's frame skip into Game.ini.
        EXPECT_FALSE(g.harness.Start());
        // The platform that never started forgets no signal by itself.
        platform::g_terminationSignal.store(false);
        ASSERT_TRUE(g.harness.Exited());
        EXPECT_EQ(g.harness.ExitCode(), 0);
        const std::vector<std::string>& steps = g.harness.Steps();
        EXPECT_EQ(std::count(steps.begin(), steps.end(), "Sys_Init"), beforeTheWindow ? 0 : 1);
        EXPECT_EQ(std::count(steps.begin(), steps.end(), "ShutdownAndExit"), 1);
        const std::string ini = g.folder.Read("Game.ini");
        EXPECT_NE(ini.find("Start=0\r\n"), std::string::npos);
        EXPECT_NE(ini.find("FrameSkip=2\r\n"), std::string::npos) << ini;
    }
}
