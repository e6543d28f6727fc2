/*
 * Checks the engine's system variables through the shared Variables store of the VariablesTest
 * fixture: numeric cells at 9000000 plus an index, and strings at 9900000 plus an index. Most
 * tests set engine globals directly, then read or write through get and set, so each case shows
 * which owner a cell goes to: SystemState, the sound manager, the current map, the runtime state
 * or the platform. Writes are checked for clamping, wrapping, replacement and silent refusal.
 * Separate Game_Variables objects show that writes follow each object's own systemState pointer.
 */
#include <gtest/gtest.h>

#include "support/headless_platform.h"

#include "platform/headless/headless.h"

#include <climits>
#include <ctime>

#include "base/error_report.h"
#include "base/game_random.h"
#include "base/paths.h"
#include "data/game_basic_data.h"
#include "download/game_download.h"
#include "interpreter/game_event_interpreter.h"
#include "map/game_map.h"
#include "map/game_player.h"
#include "map/parallax_fog.h"
#include "platform/graphics/gfx.h"
#include "platform/system/sys.h"
#include "screen/font_table.h"
#include "shell/engine_globals.h"
#include "shell/game_ini.h"
#include "shell/system_variables.h"
#include "shell/window_state.h"
#include "sound/midi_player.h"
#include "sound/sound_manager.h"
#include "state/game_runtime_state.h"
#include "state/system_state.h"
#include "variables/game_variables.h"
#include "variables_fixture.h"

namespace {

using SystemVariables = VariablesTest;

// Index 0 is ID 9000000, so get(9) reads the same cell as GetVariable(9000009).
int32_t get(int32_t index) {
    return Variables.GetVariable(9000000 + index);
}
void set(int32_t index, int32_t value) {
    Variables.SetVariable(9000000 + index, value);
}

TEST_F(SystemVariables, StartValuesOfANewSystemState) {
    struct Case {
        int32_t index;
        int32_t value;
    };
    // TileSize 32, a 640 x 480 screen at pixel scale 1, data version 340.
    const Case cases[] = {
        {0, 0},     {1, -1},       {2, -1},    {3, -1},       {4, -1},    {5, 320},  {6, 137},  {7, 0},
        {8, 22},    {9, 120},      {10, 1},    {11, 1000000}, {14, 1},    {15, 16},  {16, 5},   {17, -1},
        {18, -1},   {19, -1},      {21, 0},    {22, 0},       {23, 10},   {24, 0},   {25, -1},  {26, 14},
        {27, 14},   {28, 0},       {29, 0},    {33, 0},       {34, -1},   {36, 0},   {37, 2},   {38, -1},
        {39, 0},    {40, 150},     {41, 400},  {42, 1},       {49, 0},    {50, 0},   {51, 0},   {52, 144},
        {53, 145},  {54, 146},     {55, 301},  {56, 302},     {57, 303},  {58, -1},  {61, -1},  {65, 255},
        {66, -1},   {74, 1},       {75, 0},    {83, 0},       {84, 1},    {86, -1},  {87, -1},  {91, -1},
        {92, -1},   {99, -1},      {100, 100}, {101, 100},    {102, 100}, {103, -1}, {113, 0},  {114, 0},
        {116, 640}, {117, 480},    {119, 1},   {122, 0},      {123, 0},   {124, -1}, {125, 5},  {129, 100},
        {130, 100}, {134, 1},      {135, 1},   {143, 0},      {146, 1},   {147, -1}, {148, -1}, {149, -1},
        {-1, -1},   {INT_MAX, -1},
    };
    // Each index is read once from the fixture's fresh state. The last two rows show that a
    // negative index, or one far past the table, reads -1 rather than failing.
    for (const Case& c : cases)
        EXPECT_EQ(Variables.GetSystemVariable(c.index), c.value) << c.index;
}

// Rows run in order against one shared state, so later rows see earlier writes: index 1 first
// takes -1 and reads 16, then takes 5 and reads 5.
TEST_F(SystemVariables, WritesAreClampedOrReplaced) {
    struct Case {
        int32_t index;
        int32_t written;
        int32_t read;
    };
    // Worked cases: index 5 keeps the low 16 bits, so 70000 - 65536 = 4464. Index 14 keeps one
    // byte read back signed, so 257 gives 1 and 255 gives -1. Index 36 keeps 16 bits, so 65537
    // gives 1. Indices 131 and 132 stop at plus and minus 99999. In the rows from index 12 through
    // 149, the written value never appears: the read shows 0 or -1.
    const Case cases[] = {
        {1, -1, 16},
        {2, -1, 304},
        {3, -1, 320},
        {4, -1, 170},
        {1, 5, 5},
        {5, 70000, 4464},
        {6, -1, -1},
        {14, 257, 1},
        {14, 255, -1},
        {15, 0, 1},
        {15, -9, 1},
        {16, INT_MIN, 1},
        {16, 9, 9},
        {22, 7, 3},
        {22, -2, 0},
        {23, -5, 0},
        {36, 65537, 1},
        {37, -1, -1},
        {42, 9, 3},
        {42, -1, 0},
        {87, 4, 4},
        {91, -2, -2},
        {102, -3, 0},
        {120, 7, 2},
        {120, -1, 0},
        {122, 5, 1},
        {123, -5, 0},
        {125, 12, 10},
        {125, 0, 1},
        {127, 2, 1},
        {129, 20000, 10000},
        {130, -1, 0},
        {131, 200000, 99999},
        {132, -200000, -99999},
        {134, 3, 1},
        {135, -3, 0},
        {146, 2, 1},
        {148, 9000, 5000},
        {148, -7, -1},
        {12, 1, 0},
        {13, 1, 0},
        {31, 5, 0},
        {34, 5, -1},
        {39, 4, 0},
        {49, 4, 0},
        {50, 4, 0},
        {113, 4, 0},
        {149, 4, -1},
        {0, INT_MIN, INT_MIN},
    };
    for (const Case& c : cases) {
        set(c.index, c.written);
        EXPECT_EQ(get(c.index), c.read) << c.index << " <- " << c.written;
    }
}

TEST_F(SystemVariables, ChoicePaddingIsFixedInOldGameData) {
    // The version is lowered before SystemState is rebuilt, so the fresh record and every later
    // read fall under version 229. There index 26 reads -999 where the start table gives 14, and
    // writes to 26 and 27 are dropped.
    LoadedBasicData.DataVersion = 229;
    SystemState = SystemStateRecord();
    EXPECT_EQ(get(26), -999);
    set(26, 5);
    set(27, 5);
    EXPECT_EQ(get(26), -999);
    EXPECT_EQ(get(27), -999);
}

TEST_F(SystemVariables, FontThicknessRebuildsTheFontTableOnlyWhenItChanges) {
    // CreatedCount starts nonzero so that a rebuild shows as a drop to 0. Writing 5, which index
    // 125 already holds, leaves the count alone. Writing 12 clamps to 10, which is a change, so
    // the count is cleared.
    FontTable.CreatedCount = 4;
    set(125, 5);
    EXPECT_EQ(FontTable.CreatedCount, 4);
    set(125, 12);
    EXPECT_EQ(get(125), 10);
    EXPECT_EQ(FontTable.CreatedCount, 0);
}

TEST_F(SystemVariables, FrameSkipAndKeys) {
    set(33, 7);
    EXPECT_EQ(get(33), 2);  // the frame-skip mode keeps its clamped copy in SystemState
    EXPECT_EQ(FrameSkipMode, 2);
    // Mode 2 gives a draw ratio of one quarter.
    EXPECT_FLOAT_EQ(SystemState.DrawRatio, 0.25f);

    set(53, 144);  // cancel takes decide's key: the two swap
    // Index 52 started at 144 and 53 at 145, so after the swap 52 reads 145. Indices 55 and 57
    // swap the same way from their start values of 301 and 303.
    EXPECT_EQ(get(52), 145);
    EXPECT_EQ(get(53), 144);
    set(55, 303);
    EXPECT_EQ(get(55), 303);
    EXPECT_EQ(get(57), 301);
    set(52, 99);
    set(56, 321);
    // Both writes are refused: 99 leaves index 52 at 145, and 321 leaves index 56 at 302.
    EXPECT_EQ(get(52), 145);
    EXPECT_EQ(get(56), 302);
    // In a fresh state string 1 reads Z; here these names follow the keys as swapped above.
    EXPECT_EQ(Variables.GetSystemString(1), "X");
    EXPECT_EQ(Variables.GetSystemString(2), "Z");
    EXPECT_EQ(Variables.GetSystemString(3), "C");
    EXPECT_EQ(Variables.GetSystemString(4), "ボタン3");
}

TEST_F(SystemVariables, ReadOnlyValuesComeFromTheirOwners) {
    Game_RuntimeState.MessageOpen = 1;
    Game_RuntimeState.ChoiceCursor = 2;
    InterpreterStepCounter = 77;
    DownloadStatusValues[0] = 1234;
    DownloadStatusValues[1] = -1;
    DownloadStatusValues[5] = 1;
    Game_RuntimeState.LastHttpStatus = 404;
    EngineVersion = 336;
    TestPlay = 1;
    SystemState.MeasuredFps = 59;
    // Each read returns the value just given to its owner: 12 the open message, 20 the choice
    // cursor, 108 the step counter, 43 to 48 download status slots 0 to 5, 51 the last HTTP
    // status, 112 test play, 115 the engine version and 31 the measured rate.
    EXPECT_EQ(get(12), 1);
    EXPECT_EQ(get(20), 2);
    EXPECT_EQ(get(108), 77);
    EXPECT_EQ(get(43), 1234);
    EXPECT_EQ(get(44), -1);
    EXPECT_EQ(get(48), 1);
    EXPECT_EQ(get(51), 404);
    EXPECT_EQ(get(112), 1);
    EXPECT_EQ(get(115), 336);
    EXPECT_EQ(get(31), 59);
    // Index 13 reads 0 while the main interpreter has no command list and 1 once it points at one.
    // The pointer is cleared again so the local vector is not left referenced.
    EXPECT_EQ(get(13), 0);
    std::vector<EventCommand> running(1);
    SystemState.MainInterpreter.list = &running;
    EXPECT_EQ(get(13), 1);
    SystemState.MainInterpreter.list = nullptr;
    // The single byte 0xFE comes back as -2, so index 118 reads it as a signed byte.
    LoadedBasicData.byteBlock = {0xFE};
    EXPECT_EQ(get(118), -2);
}

TEST_F(SystemVariables, DrawModeReportsTheSoftwareModeTheSettingsChose) {
    Gfx_SetUseHardware(0);
    EXPECT_EQ(get(85), 1);
    Gfx_SetUseHardware(1);
    EXPECT_EQ(get(85), 0);
}

TEST_F(SystemVariables, ScreenSizeCode) {
    struct Case {
        int32_t width, height, scale, code;
    };
    const Case cases[] = {
        {640, 480, 2, 0}, {640, 480, 1, 1}, {800, 600, 1, 2}, {854, 480, 1, -1}, {1280, 720, 1, -1}};
    // Only 640 by 480 at scale 2 (code 0), 640 by 480 at scale 1 (code 1) and 800 by 600 (code 2)
    // have codes; any other size reads -1.
    for (const Case& c : cases) {
        ScreenWidth = c.width;
        ScreenHeight = c.height;
        PixelScale = c.scale;
        EXPECT_EQ(get(84), c.code) << c.width;
    }
}

TEST_F(SystemVariables, PlayTimeMillisecondsNeverPass1999) {
    // A start 5000 ms ago would give 5000 ms, but index 30 never reads above 1999. A write goes
    // straight into SystemState.PlayTimeMillis.
    Game_RuntimeState.PlaySecondStart = Sys_GetMilliseconds() - 5000;
    EXPECT_EQ(get(30), 1999);
    set(30, 12);
    EXPECT_EQ(SystemState.PlayTimeMillis, 12);
}

// The clock may pass an hour between two reads; either side of it counts.
std::tm utcIn(int64_t seconds) {
    // gmtime_r makes the parts UTC. Callers take one part set before a read and one after, so a
    // change of hour or day between them still matches.
    const std::time_t t = std::time(nullptr) + seconds;
    std::tm parts{};
    gmtime_r(&t, &parts);
    return parts;
}

// With index 75 at 1 and no offset, year, day and hour match UTC. Index 83 then adds 3600 seconds,
// and the hour matches UTC one hour ahead.
TEST_F(SystemVariables, ClockFollowsModeAndOffset) {
    set(75, 1);
    std::tm before = utcIn(0);
    int32_t year = get(77), day = get(79), hour = get(80);
    std::tm after = utcIn(0);
    EXPECT_TRUE(year == before.tm_year + 1900 || year == after.tm_year + 1900);
    EXPECT_TRUE(day == before.tm_mday || day == after.tm_mday);
    EXPECT_TRUE(hour == before.tm_hour || hour == after.tm_hour);
    set(83, 3600);
    before = utcIn(3600);
    hour = get(80);
    after = utcIn(3600);
    EXPECT_TRUE(hour == before.tm_hour || hour == after.tm_hour);
    // Index 76 is only checked to be 0 or 1.
    const int32_t dst = get(76);
    EXPECT_TRUE(dst == 0 || dst == 1);
}

TEST_F(SystemVariables, VolumesFadeAndTempos) {
    SoundManager& sm = GlobalSoundManager;
    SystemState.MasterVolumeBgm = 50;
    sm.Bgm.Volume = 80;
    set(95, 60);
    // Index 95 at 60 starts a 3-frame fade from the current 80 down to 60 * 50 / 100 = 30 under
    // the BGM master volume of 50, and keeps 60 as the base volume.
    EXPECT_EQ(sm.Bgm.FadeLeft, 3);
    EXPECT_EQ(sm.Bgm.FadeLength, 3);
    EXPECT_EQ(sm.Bgm.FadeFromVolume, 80);
    EXPECT_EQ(sm.Bgm.Volume, 30);
    EXPECT_EQ(Game_RuntimeState.BgmBaseVolume, 60);
    EXPECT_EQ(get(95), 60);
    sm.Bgm.FadeLeft = 2;
    set(95, 100);
    EXPECT_EQ(sm.Bgm.FadeLeft, 2);  // a running fade keeps its frames
    // The fade now starts from the 30 that the previous write left.
    EXPECT_EQ(sm.Bgm.FadeFromVolume, 30);

    sm.Bgs.FadeLeft = -1;
    Game_RuntimeState.BgsBaseVolume = 40;
    set(101, 50);
    EXPECT_EQ(get(101), 50);
    // With no BGS fade running (FadeLeft -1) the change applies at once: length 1, nothing left,
    // and a volume of 50 * 40 / 100 = 20.
    EXPECT_EQ(sm.Bgs.FadeLength, 1);
    EXPECT_EQ(sm.Bgs.FadeLeft, 0);
    EXPECT_EQ(sm.Bgs.Volume, 20);
    set(101, -5);
    EXPECT_EQ(get(101), 0);
    set(100, INT_MAX);  // large products stay within 32 bits
    EXPECT_EQ(get(100), INT_MAX);

    set(96, 150);
    // Index 96 holds 150 as written. With IsMidi set, the write of 80 also reaches the MIDI player
    // as a master tempo of 0.8.
    EXPECT_EQ(get(96), 150);
    sm.Bgm.IsMidi = true;
    set(96, 80);
    EXPECT_DOUBLE_EQ(MidiPlayer::Instance().MasterTempo(), 0.8);
    set(98, 70);
    EXPECT_EQ(get(98), 70);
}

TEST_F(SystemVariables, MapScrollWrapsAndClamps) {
    CurrentMap.Map.header.width = 40;
    CurrentMap.Map.header.height = 30;
    set(104, 5000);
    // Scroll is stored at four times its pixel value. The bound is (40 - 20) * 32 = 640 pixels, so
    // 5000 clamps to 640 and is stored as 2560.
    EXPECT_EQ(CurrentMap.ScrollX, (40 - 20) * 32 * 4);
    EXPECT_EQ(get(104), 640);
    set(104, -5);
    EXPECT_EQ(get(104), 0);
    set(105, 100000);
    // The vertical bound is (30 - 15) * 32 + 1 = 481 pixels, stored as 1924.
    EXPECT_EQ(CurrentMap.ScrollY, ((30 - 15) * 32 + 1) * 4);
    CurrentMap.LoopX = 1;
    set(104, -1000);
    // With horizontal looping, the lower bound becomes 1 - 10 * 32 = -319 pixels, stored as -1276.
    EXPECT_EQ(CurrentMap.ScrollX, (1 - 10 * 32) * 4);
    // Reads wrap back into the map: -319 lies left of the origin.
    EXPECT_EQ(get(104), -319);
    CurrentMap.ScrollX = (40 * 32 - 100) * 4;
    // A stored 1180 pixels reads as 1180 - 1280 = -100, since the map is 40 * 32 = 1280 pixels
    // wide.
    EXPECT_EQ(get(104), 40 * 32 - 100 - 40 * 32);
    CurrentMap.LoopY = 1;
    set(105, -1000);
    // With vertical looping, the lower bound is -240 - 1 = -241 pixels.
    EXPECT_EQ(CurrentMap.ScrollY, (-240 - 1) * 4);

    // A small map: the bound is negative, the scroll stays 0.
    CurrentMap.LoopX = 0;
    CurrentMap.Map.header.width = 10;
    set(104, 50);
    // Width 10 gives a bound of (10 - 20) * 32 = -320, and the write lands at 0.
    EXPECT_EQ(CurrentMap.ScrollX, 0);
    // No map at all reads the plain scroll.
    CurrentMap.Map.header.width = 0;
    CurrentMap.ScrollX = 44;
    // A stored 44 reads as 44 / 4 = 11.
    EXPECT_EQ(get(104), 11);
}

// This object's systemState points at its own record, so system writes go there. Index 0 lands in
// snapshotState, and the BGM volume is recorded in that record. The global SystemState, the map
// scroll and the playing BGM stay as they were.
TEST_F(SystemVariables, SnapshotStoresWriteTheirOwnStateAndLeaveTheMap) {
    SystemStateRecord snapshotState;
    Game_Variables snapshot;
    snapshot.systemState = &snapshotState;
    CurrentMap.Map.header.width = 40;
    snapshot.SetVariable(9000104, 300);
    EXPECT_EQ(CurrentMap.ScrollX, 0);
    snapshot.SetVariable(9000000, 9);
    EXPECT_EQ(snapshotState.SystemVar0, 9);
    EXPECT_EQ(SystemState.SystemVar0, 0);
    snapshot.SetVariable(9000100, 30);
    EXPECT_EQ(snapshotState.MasterVolumeBgm, 30);
    EXPECT_EQ(GlobalSoundManager.Bgm.FadeLeft, -1);  // the playing sound is not touched

    // With no systemState, index 9 reads 0 and a write is dropped, so the global message speed
    // keeps its start value of 120.
    Game_Variables unlinked;
    unlinked.systemState = nullptr;
    EXPECT_EQ(unlinked.GetVariable(9000009), 0);
    unlinked.SetVariable(9000009, 4);
    EXPECT_EQ(SystemState.MessageSpeed, 120);
}

TEST_F(SystemVariables, RandomSeedMouseAndDownload) {
    set(110, 12345);
    EXPECT_EQ(get(110), 12345);
    // Reseeding with the same value makes ID 8999999 return the first draw that GameRandom(0, 0)
    // gave after that seed, modulo 1000000.
    const uint32_t next = GameRandom(0, 0);
    set(110, 12345);
    EXPECT_EQ(static_cast<uint32_t>(Variables.GetVariable(8999999)), next % 1000000u);

    set(71, 40);
    set(72, 30);
    EXPECT_EQ(get(71), 40);
    EXPECT_EQ(get(72), 30);

    set(48, -1);  // nothing runs: nothing visible changes
    EXPECT_EQ(get(48), 0);
    set(48, 5);
    EXPECT_EQ(get(48), 0);
}

TEST_F(SystemVariables, FogAndParallaxReloadFromTheSystemDatabase) {
    // LoadGame fills the system database that the fog and parallax cells are reloaded from.
    LoadGame();
    FogLayer fog;
    Game_RuntimeState.SceneFogLayer = &fog;
    set(61, 1);
    EXPECT_EQ(get(61), 1);
    EXPECT_EQ(get(62), 1);  // entry 1 of type 13: fields 1 and 2 hold 1 and 1
    EXPECT_EQ(get(63), 1);
    Game_RuntimeState.SceneFogLayer = nullptr;
    set(66, 0);
    EXPECT_EQ(get(67), 0);
}

TEST_F(SystemVariables, WindowModeAndScale) {
    set(138, 2);
    // Index 138 keeps 0, 1 or 2, and 9 falls back to 0. Index 137 is only checked to be
    // nonnegative after 136 and 137 are written.
    EXPECT_EQ(get(138), 2);
    set(138, 1);
    EXPECT_EQ(get(138), 1);
    set(138, 0);
    EXPECT_EQ(get(138), 0);
    set(138, 9);
    EXPECT_EQ(get(138), 0);
    set(136, 50);
    set(137, 10);
    EXPECT_GE(get(137), 0);
}

TEST_F(SystemVariables, SystemStrings) {
    // Globals are set first so each string index can be traced to one owner: 20 and 21 the proxy,
    // 25 the last message, 40 to 49 the ten choice texts, 75 the command line and 76 the language.
    Proxy = "proxy.example";
    ProxyPort = "8080";
    Game_RuntimeState.LastMessageText = "hello";
    Game_RuntimeState.ChoiceTexts[0] = "yes";
    Game_RuntimeState.ChoiceTexts[9] = "tenth";
    CommandLineText = "Test_Of_Main";
    SystemLanguageName = "English";
    BasicDataFolderName = "BasicData/";
    LastErrorText = "a\nb\nc";
    struct Case {
        int32_t index;
        std::string text;
    };
    const Case cases[] = {
        {0, ""},
        {1, "Z"},
        {4, "ボタン1"},
        {6, "ボタン3"},
        {7, ""},
        {20, "proxy.example"},
        {21, "8080"},
        {25, "hello"},
        {40, "yes"},
        {49, "tenth"},
        {52, DataFolderName},
        {54, "a\nb\nc"},
        {70, ""},
        {71, ""},
        {73, "BasicData"},
        {75, "Test_Of_Main"},
        {76, "English"},
        {77, ""},
    };
    // Index 73 drops the folder's trailing slash, 70 and 71 read empty with no pad connected, and
    // 54 keeps the last error's line breaks.
    for (const Case& c : cases)
        EXPECT_EQ(Variables.GetVariableString(9900000 + c.index), c.text) << c.index;
    EXPECT_EQ(Variables.GetSystemString(-1), "");

    // The written file name is normalised before it reaches the player's chip file, and the read
    // returns the stored form, not the written text.
    Variables.SetVariableString(9900010, nullptr,
                                std::string("a\x01\x02\x01"
                                            "b//c.png"));
    EXPECT_EQ(CurrentPlayer.chipFile, "a/b/c.png");
    EXPECT_EQ(Variables.GetVariableString(9900010), "a/b/c.png");
    Variables.SetVariableString(9900015, nullptr, "f.png");
    EXPECT_EQ(CurrentPlayer.followers[4].chipFile, "f.png");
    Variables.SetVariableString(9900026, nullptr, "<pre>");
    EXPECT_EQ(SystemState.SystemString26, "<pre>");
    Variables.SetVariableString(9900030, nullptr, "bg.png");
    EXPECT_EQ(Game_RuntimeState.ParallaxByFileName, 1);
    Variables.SetVariableString(9900031, nullptr, "fog.png");
    EXPECT_EQ(Game_RuntimeState.FogByFileName, 1);
    EXPECT_EQ(Variables.GetVariableString(9900031), "fog.png");
    // Writes to 5 and 25 are refused without a report: 5 keeps its key name and 25 keeps the last
    // message.
    Variables.SetVariableString(9900005, nullptr, "x");
    Variables.SetVariableString(9900025, nullptr, "x");
    EXPECT_EQ(Variables.GetVariableString(9900005), "ボタン2");
    EXPECT_EQ(Variables.GetVariableString(9900025), "hello");
    EXPECT_TRUE(TakeReports().empty());
}

TEST_F(SystemVariables, PadStringsNameTheFirstPad) {
    // HeadlessPlatform lets the test connect a pad of kind 4. String 70 then gives its name and 71
    // its kind text. The pad is disconnected at the end so later tests see none.
    HeadlessPlatform platform;
    EXPECT_EQ(Variables.GetVariableString(9900070), "");
    EXPECT_EQ(Variables.GetVariableString(9900071), "");
    platform::Headless_ConnectPad(4, "Wireless Controller");
    EXPECT_EQ(Variables.GetVariableString(9900070), "Wireless Controller");
    EXPECT_EQ(Variables.GetVariableString(9900071), "PS_DUAL_SHOCK_4");
    platform::Headless_DisconnectPad();
}

TEST_F(SystemVariables, PadKindNames) {
    // Kinds past 9 and below 0 read as the fallback text.
    EXPECT_STREQ(PadKindName(2), "XBOX_ONE");
    EXPECT_STREQ(PadKindName(9), "SWITCH_HORI_PAD");
    EXPECT_STREQ(PadKindName(10), "?????");
    EXPECT_STREQ(PadKindName(-1), "?????");
}

TEST_F(SystemVariables, CallChainOfTheRunningEvent) {
    Game_EventInterpreter root;
    root.eventId = 2;
    root.commonId = -1;
    root.line = 6;
    root.children.resize(1);
    Game_EventInterpreter& middle = root.children[0];
    middle.eventId = -1;
    middle.commonId = 7;
    middle.line = 4;
    middle.parent = &root;
    middle.children.resize(1);
    Game_EventInterpreter& leaf = middle.children[0];
    leaf.eventId = -1;
    leaf.commonId = 9;
    leaf.line = 1;
    leaf.parent = &middle;
    RunningInterpreter = &leaf;
    EXPECT_EQ(Variables.GetVariableString(9900055), "Ev2  line5 -> \r\nCommon7 line3 -> \r\nCommon9 line1");
    RunningInterpreter = nullptr;
    EXPECT_EQ(Variables.GetVariableString(9900055), "");
}

}  // namespace
