/*
 * Checks how Game_Variables maps a 32-bit ID to storage by decimal ranges. IDs below 1000000 read
 * as themselves; above them come map-event and common-event self variables, numbered variable
 * sets, string variables, random numbers, system variables and character cells; from 1000000000 up
 * come the user, variable and system databases. The VariableIds fixture loads a game and plants
 * known values, so each case expects a planted value, a default, or reports drained through
 * TakeReports. Further tests cover string access, telling numeric IDs from string IDs, pointer
 * resolution, the one-call map override, database overrides and the test-play watch log.
 */
#include <gtest/gtest.h>

#include <climits>

#include "data/game_basic_data.h"
#include "map/game_map.h"
#include "map/game_player.h"
#include "shell/engine_globals.h"
#include "state/system_state.h"
#include "variables/database.h"
#include "variables/game_variables.h"
#include "variables/variable_ids.h"
#include "variables_fixture.h"

namespace {

class VariableIds : public VariablesTest {
  protected:
    // The base fixture is set up before LoadGame. The planted cells give known reads: set 0 index
    // 3 is 33 and set 1 index 4 is 14. The player sits at half-tile x 9 and follower 5 at 13. The
    // final TakeReports clears anything these writes reported, so each test starts with an empty
    // list.
    void SetUp() override {
        VariablesTest::SetUp();
        LoadGame();
        Variables.variableSets[0][3] = 33;
        Variables.variableSets[1][4] = 14;
        Variables.SetVariable(1000023, 77);  // map 1, event 2, slot 3
        Variables.SetVariable(15000112, 5);  // common event 1, slot 12
        CurrentPlayer.x = 9;
        CurrentPlayer.followers[4].x = 13;
        TakeReports();
    }
};

TEST_F(VariableIds, EveryRangeReadsItsValueOrItsDefault) {
    struct Case {
        int32_t id;
        int32_t expected;
        size_t reports;
    };
    // Layouts traced from these rows: 2000000 + set * 100000 + index, so 2100004 is set 1 index 4.
    // 9180000 + member * 10 + field, where member 0 is the player and field 0 halves the half-tile
    // X, so 9 / 2 = 4 and 13 / 2 = 6. 15000000 + common event * 100 + slot. Databases add type *
    // 1000000 + entry * 100 + field, so 1314000500 is system type 14, entry 5, field 0.
    const Case cases[] = {
        {INT_MIN, INT_MIN, 0}, {-5, -5, 0},        {0, 0, 0},
        {999999, 999999, 0},   {1000023, 77, 0},  // map-event self variable
        {1000024, 0, 0},                          // a slot never written
        {1099999, 0, 0},                          // an event never written
        {1100023, 77, 0},                         // the relative form, unrewritten, names the same cell
        {1499999, 0, 0},       {1500000, 0, 1},   // old common self area
        {1599999, 0, 1},       {1600000, 0, 0},   // relative common self, unrewritten
        {1999999, 0, 0},       {2000003, 33, 0},  // normal variables
        {2000019, 0, 0},                          // last index of set 0
        {2000020, 0, 0},                          // past set 0
        {2100004, 14, 0},                         // spare set 1
        {2300000, 0, 0},                          // an empty spare set
        {2999999, 0, 0},       {3000000, -1, 1},  // a string ID read as a number
        {3999999, -1, 1},      {4000000, 0, 0},    {7999999, 0, 0},
        {8000000, 0, 0},                                                  // a random number from 0 to 0
        {9000009, 120, 0},                                                // system variable 9
        {9000149, -1, 0},                                                 // a system variable without meaning
        {9100000, 0, 0},                                                  // an event not on the map
        {9180000, 4, 0},                                                  // the player's X in tiles
        {9180050, 6, 0},                                                  // follower 5's X in tiles
        {9180060, -1, 0},                                                 // no sixth follower
        {9190000, 0, 0},       {9899999, 0, 0},    {9900001, 0, 0},       // system strings read as numbers
        {10000000, 0, 0},      {14999999, 0, 0},   {15000112, 5, 0},      // common event 1, slot 12
        {15000105, 0, 0},                                                 // a string slot read as a number
        {15000500, 0, 0},                                                 // a common event without a row
        {16000000, 0, 0},      {999999999, 0, 0},  {1000000101, 101, 0},  // user database: Hero 1, HP
        {1100000200, 9, 0},                                               // variable database: Flags 2, A
        {1200000000, 0, 0},    {1314000500, 5, 0},                        // system database: type 14, data 5
        {1400000000, 0, 0},    {INT_MAX, 0, 0},
    };
    // Reports are drained after each read, so each count belongs to one ID. Only the old common
    // self area and string IDs read as numbers report, once each.
    for (const Case& c : cases) {
        EXPECT_EQ(Variables.GetVariable(c.id), c.expected) << c.id;
        EXPECT_EQ(TakeReports().size(), c.reports) << c.id;
    }
}

TEST_F(VariableIds, RandomNumbersStayInTheirRange) {
    // In all 200 draws, 8000009 stays within 0 to 9 and 8000000 gives 0. The ID minus 8000000 is
    // the largest value the checks allow.
    for (int k = 0; k < 200; ++k) {
        const int32_t v = Variables.GetVariable(8000009);
        EXPECT_GE(v, 0);
        EXPECT_LE(v, 9);
        EXPECT_EQ(Variables.GetVariable(8000000), 0);
    }
    const int32_t wide = Variables.GetVariable(8999999);
    EXPECT_GE(wide, 0);
    EXPECT_LE(wide, 999999);
}

TEST_F(VariableIds, WritesLandOrAreReportedOrIgnored) {
    struct Case {
        int32_t id;
        int32_t value;
        int32_t readBack;    // GetVariable of the ID afterwards; INT_MIN: not checked
        const char* report;  // a piece of the report's text, or null for none
    };
    // Rows run in order with reports drained after each, so a later readBack sees earlier writes.
    // The size named in a report is one more than the index written: set 0 index 20 asks for 21,
    // set 1 index 5 for 6, and set 3 index 0 for 1.
    const Case cases[] = {
        {5, 9, 5, nullptr},
        {-7, 9, -7, nullptr},
        {1000031, 4, 4, nullptr},
        {1500000, 4, 0, nullptr},  // the old area ignores writes silently (the read reports)
        {1600001, 4, 0, nullptr},
        {2000019, 8, 8, nullptr},
        {2000020, 8, 0, "通常変数のサイズを21個"},
        {2100005, 8, 0, "予備変数1のサイズを6個"},
        {2300000, 8, 0, "予備変数3のサイズを1個"},
        {3000000, 8, -1, nullptr},
        {8000005, 8, INT_MIN, nullptr},
        {9000000, 8, 8, nullptr},
        {15000005, 8, 0, "整数をコモンセルフの文字列域"},
        {15000199, 8, 8, nullptr},
        {15000500, 8, 0, nullptr},  // no row: nothing, no growth
        {16000000, 8, 0, nullptr},
        {1000000002, 9, 9, nullptr},
        {1000001001, 6, 6, nullptr},  // past the last Hero: the type grows
        {1000000000, 6, 0, "ユーザDBの「変数」を格納すべき場所に「文字列変数」"},
        {1100000002, 6, 0, "可変DBの「変数」を格納すべき場所に「文字列変数」"},
        {1300000000, 6, 0, "システムDBの「変数」を格納すべき場所に「文字列変数」"},
        {1200000000, 6, 0, "変数処理:エラー"},
        {1400000000, 6, 0, "変数処理:エラー"},
    };
    for (const Case& c : cases) {
        Variables.SetVariable(c.id, c.value);
        const std::vector<CollectedReport> got = TakeReports();
        if (c.report) {
            ASSERT_EQ(got.size(), 1u) << c.id;
            const std::string all = got[0].line1 + got[0].line2 + got[0].line3;
            EXPECT_NE(all.find(c.report), std::string::npos) << c.id << ": " << all;
        } else {
            EXPECT_TRUE(got.empty()) << c.id;
        }
        if (c.readBack != INT_MIN) {
            EXPECT_EQ(Variables.GetVariable(c.id), c.readBack) << c.id;
        }
        TakeReports();
    }
    // The common-event write to entry 5 added no row, leaving three. The write to Hero entry 10
    // grew type 0 to 11 entries, and entry 9, never written, holds the field default of 100.
    EXPECT_EQ(Variables.commonSelfInts.size(), 3u);
    EXPECT_EQ(UserDb.DataCount(0), 11);
    EXPECT_EQ(UserDb.GetNumber(0, 9, 1), 100);  // grown entries take the field defaults
}

TEST_F(VariableIds, SetTooSmallReportPutsTheLocationFirst) {
    Variables.SetVariable(2000020, 1);
    const std::vector<CollectedReport> got = TakeReports();
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].line2,
              "エラー：以下の変数の保存領域が確保されていません、通常変数のサイズを21個に増やしてください");
    EXPECT_EQ(got[0].line3, "2000020");
}

TEST_F(VariableIds, StringsReadAndWriteByRange) {
    // Writing string 5 grows the store to six entries, so string 2 reads empty. For common event
    // 5, string slot 7 grows the table to six rows and row 5 to three strings; slots 5 to 9 are
    // the string slots, so 7 is the third. The same slot read as a number gives 0.
    EXPECT_EQ(Variables.GetVariableString(3000000), "");
    Variables.SetVariableString(3000005, nullptr, "x");
    EXPECT_EQ(Variables.stringVariables.size(), 6u);
    EXPECT_EQ(Variables.GetVariableString(3000005), "x");
    EXPECT_EQ(Variables.GetVariableString(3000002), "");
    Variables.SetVariableString(15000507, nullptr, "s");
    EXPECT_EQ(Variables.commonSelfStrings.size(), 6u);
    EXPECT_EQ(Variables.commonSelfStrings[5].size(), 3u);
    EXPECT_EQ(Variables.GetVariableString(15000507), "s");
    EXPECT_EQ(Variables.GetVariableString(15000105), "");
    EXPECT_EQ(Variables.GetVariable(15000507), 0);
    // Database text fields read and write through their cells: user type 0 entry 0 field 0,
    // variable type 0 entry 1 field 2, and variable entry 3 field 2 takes the write.
    EXPECT_EQ(Variables.GetVariableString(1000000000), "Name0");
    EXPECT_EQ(Variables.GetVariableString(1100000102), "Note1");
    Variables.SetVariableString(1100000302, nullptr, "n");
    EXPECT_EQ(VariableDb.GetString(0, 3, 2), "n");
    // Field 9 of the player's character cells holds the chip file.
    Variables.SetVariableString(9180009, nullptr, "a.png");
    EXPECT_EQ(CurrentPlayer.chipFile, "a.png");
    EXPECT_EQ(Variables.GetVariableString(9180009), "a.png");
    EXPECT_TRUE(TakeReports().empty());

    struct Case {
        int32_t id;
        const char* read;
        const char* writeReport;  // piece of the report a write gets, or null
    };
    // Every read here gives <<ERROR>> without a report. Text written to number cells is reported
    // as a string operation, naming the target and value. Other character fields, missing members
    // and missing events report nothing.
    const Case cases[] = {
        {-1, "<<ERROR>>", "文字列操作"},
        {5, "<<ERROR>>", "格納先 5 代入値「t」  文字列操作"},
        {1000023, "<<ERROR>>", "文字列操作"},
        {2000000, "<<ERROR>>", "文字列操作"},
        {9000000, "<<ERROR>>", "文字列操作"},
        {9180001, "<<ERROR>>", nullptr},  // other fields of a character: nothing
        {9180069, "<<ERROR>>", nullptr},  // no such member: nothing
        {9100009, "<<ERROR>>", nullptr},  // no such event: nothing
        {15000010, "<<ERROR>>", "文字列をコモンセルフの整数域"},
        {1000000001, "101", nullptr},  // replaced below by the number-cell case
        {1200000000, "<<ERROR>>", "文字列操作"},
        {1400000000, "<<ERROR>>", "文字列操作"},
    };
    for (const Case& c : cases) {
        // 1000000001 reads its number 101 as text and reports its write differently, so it is
        // checked after the loop.
        if (c.id == 1000000001) continue;
        EXPECT_EQ(Variables.GetVariableString(c.id), c.read) << c.id;
        EXPECT_TRUE(TakeReports().empty()) << c.id;
        Variables.SetVariableString(c.id, nullptr, "t");
        const std::vector<CollectedReport> got = TakeReports();
        if (c.writeReport) {
            ASSERT_EQ(got.size(), 1u) << c.id;
            EXPECT_NE(got[0].line1.find(c.writeReport), std::string::npos) << c.id << ": " << got[0].line1;
        } else {
            EXPECT_TRUE(got.empty()) << c.id;
        }
    }
    Variables.SetVariableString(1000000001, nullptr, "t");
    std::vector<CollectedReport> got = TakeReports();
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].line1, "ユーザDBの「変数」を格納すべき場所に「文字列」を代入しようとしました");
    EXPECT_EQ(got[0].line3, "格納先 1000000001");

    // The old common self area reports on both read and write.
    EXPECT_EQ(Variables.GetVariableString(1500000), "<<ERROR>>");
    EXPECT_EQ(TakeReports().size(), 1u);
    Variables.SetVariableString(1500000, nullptr, "t");
    got = TakeReports();
    ASSERT_EQ(got.size(), 1u);
    EXPECT_NE(got[0].line1.find("格納できません"), std::string::npos);
}

TEST_F(VariableIds, TheMapOverrideServesOneCallBelowTheDatabases) {
    // mapOverride names the map for the next self-variable call, and that call resets it to -1. So
    // the write lands in map 4, the plain read goes to map 1 and finds 0, and a renewed override
    // finds 5.
    CurrentMap.MapId = 1;
    Variables.mapOverride = 4;
    Variables.SetVariable(1000013, 5);
    EXPECT_EQ(Variables.mapOverride, -1);
    EXPECT_EQ(Variables.GetVariable(1000013), 0);  // map 1
    Variables.mapOverride = 4;
    EXPECT_EQ(Variables.GetVariable(1000013), 5);

    Variables.mapOverride = 4;
    // Calls with IDs below 1000000 also clear the override.
    EXPECT_EQ(Variables.GetVariable(999999), 999999);
    EXPECT_EQ(Variables.mapOverride, -1);
    Variables.mapOverride = 4;
    EXPECT_EQ(Variables.GetVariable(-5), -5);
    EXPECT_EQ(Variables.mapOverride, -1);

    // A database read, a database number write and a string-variable read leave the override at 4;
    // a string write to a user database field clears it.
    Variables.mapOverride = 4;
    Variables.GetVariable(1000000101);
    Variables.SetVariable(1000000102, 3);
    Variables.GetVariableString(3000000);
    EXPECT_EQ(Variables.mapOverride, 4);
    Variables.SetVariableString(1000000000, nullptr, "n");
    EXPECT_EQ(Variables.mapOverride, -1);
}

TEST_F(VariableIds, NoCurrentMapReadsZeroAndKeepsNoRow) {
    // With no current map, a self-variable write adds no row and the read gives 0. An override of
    // INT_MAX behaves the same.
    CurrentMap.MapId = -1;
    Variables.mapSelfVariables.clear();
    Variables.SetVariable(1000013, 5);
    EXPECT_TRUE(Variables.mapSelfVariables.empty());
    EXPECT_EQ(Variables.GetVariable(1000013), 0);
    // A map number that no map table reaches gets no row either.
    Variables.mapOverride = INT_MAX;
    Variables.SetVariable(1000013, 5);
    EXPECT_TRUE(Variables.mapSelfVariables.empty());
}

TEST_F(VariableIds, NumbersAndStringsAreToldApart) {
    struct Case {
        int32_t id;
        bool numeric;
    };
    const Case cases[] = {
        {-1, true},          {INT_MIN, true},    {5, true},           {1600004, true},     {1600005, false},
        {1600009, false},    {1600010, true},    {2999999, true},     {3000000, false},    {3999999, false},
        {4000000, true},     {9000000, true},    {9100009, false},    {9100008, true},     {9189999, false},
        {9199999, false},    {9900000, false},   {9999999, false},    {15000005, false},   {15000010, true},
        {15999999, true},    {16000000, true},   {16000001, true},    {1000000000, false}, {1000000001, true},
        {1100000002, false}, {1100000000, true}, {1300000000, false}, {1300000001, false}, {1200000000, true},
        {1099000000, false}, {INT_MAX, true},
    };
    // Self-area slots 5 to 9 hold strings, while 0 to 4 and 10 upward are numbers. Character IDs
    // ending in field 9 are strings, and so is every system string. Database cells follow their
    // field: user field 0 is text and field 1 a number; variable field 2 is text and field 0 a
    // number.
    for (const Case& c : cases)
        EXPECT_EQ(IsNumericVariableId(c.id), c.numeric) << c.id;
}

TEST_F(VariableIds, IntegerCellsResolveToPointers) {
    // Only integer cells get a pointer: set cells inside their set, database number fields, and
    // relative common self number slots when the second argument names a common event with a row.
    // Text fields, string slots, a common event of -1 or 7, the absolute common self form, string
    // IDs and the 1200000000 range give nullptr.
    EXPECT_EQ(Variables.ResolveIntSlot(2000003, -1), &Variables.variableSets[0][3]);
    EXPECT_EQ(Variables.ResolveIntSlot(2000020, -1), nullptr);
    EXPECT_EQ(Variables.ResolveIntSlot(2900000, -1), nullptr);
    EXPECT_EQ(Variables.ResolveIntSlot(1000000101, -1), UserDb.NumberCellRef(0, 1, 1));
    EXPECT_NE(Variables.ResolveIntSlot(1000000101, -1), nullptr);
    EXPECT_EQ(Variables.ResolveIntSlot(1000000100, -1), nullptr);  // a text field
    EXPECT_EQ(Variables.ResolveIntSlot(1100000200, -1), VariableDb.NumberCellRef(0, 2, 0));
    EXPECT_EQ(Variables.ResolveIntSlot(1600012, 1), &Variables.commonSelfInts[1][12]);
    EXPECT_EQ(Variables.ResolveIntSlot(1600007, 1), nullptr);
    EXPECT_EQ(Variables.ResolveIntSlot(1600012, -1), nullptr);
    EXPECT_EQ(Variables.ResolveIntSlot(1600012, 7), nullptr);
    EXPECT_EQ(Variables.ResolveIntSlot(15000112, 1), nullptr);
    EXPECT_EQ(Variables.ResolveIntSlot(3000000, 1), nullptr);
    EXPECT_EQ(Variables.ResolveIntSlot(1200000000, 1), nullptr);
}

TEST_F(VariableIds, CharacterInformationReadsAndWritesPositions) {
    CurrentMap.Events.resize(2);
    CurrentMap.Events[0].id = 3;
    CurrentMap.Events[0].eightDirSheet = 0;
    CurrentMap.Events[1].id = 5;
    CurrentPlayer.eightDirSheet = 0;

    // Field 0 takes X in tiles and stores it doubled in half tiles, so 3 becomes 6, which field 2
    // reads back directly. Field 3 takes Y in half tiles, and field 1 halves it: -3 / 2 = -1.
    Variables.SetVariable(9100030, 3);
    EXPECT_EQ(CurrentMap.Events[0].x, 6);
    EXPECT_EQ(Variables.GetVariable(9100030), 3);
    EXPECT_EQ(Variables.GetVariable(9100032), 6);
    Variables.SetVariable(9100033, -3);
    EXPECT_EQ(Variables.GetVariable(9100031), -1);  // truncated toward zero
    Variables.SetVariable(9100034, 12);
    EXPECT_EQ(Variables.GetVariable(9100034), 12);

    struct Direction {
        int32_t id;
        int32_t value;
        int32_t stored;
    };
    // Event 3 and the player have eightDirSheet 0 and fold the other values onto 2 or 8 as listed.
    // Event 5's sheet is left as constructed; there 7 stays 7 and -4 is raised to 1.
    const Direction directions[] = {
        {9100036, 7, 2}, {9100036, 8, 8}, {9100036, 5, 2},  {9100036, 0, 2},
        {9180006, 7, 8}, {9180006, 9, 8}, {9180006, 3, 2},  {9180006, 99, 8},
        {9100056, 7, 7}, {9100056, 5, 2}, {9100056, -4, 1},
    };
    for (const Direction& d : directions) {
        Variables.SetVariable(d.id, d.value);
        EXPECT_EQ(Variables.GetVariable(d.id), d.stored) << d.id << " " << d.value;
    }

    Variables.SetVariable(9180005, 7);
    // Field 5 sets page byte 0, which keeps only the low byte (300 & 0xFF = 44). The shadow number
    // in SystemState keeps 300, and the read returns the byte.
    EXPECT_EQ(CurrentPlayer.pageBytes[0], 7);
    EXPECT_EQ(SystemState.PlayerShadowNumber, 7);
    Variables.SetVariable(9180015, 300);
    EXPECT_EQ(CurrentPlayer.followers[0].pageBytes[0], 300 & 0xFF);
    EXPECT_EQ(SystemState.FollowerShadowNumbers[0], 300);
    EXPECT_EQ(Variables.GetVariable(9180015), 300 & 0xFF);

    // Pixel offsets slide the character across half tiles (16 pixels here)
    // on an open map, and stop at its edge.
    CurrentMap.UseTileSet(0);
    // With tile set 0, field 7 shifts the player by pixels: 10 stays as pixelX 10. Writing 30
    // passes a half tile of 16, moving x from 9 to 10 and leaving 30 - 16 = 14. Field 8 at -1
    // stops at the top edge, y 0.
    Variables.SetVariable(9180007, 10);
    EXPECT_EQ(CurrentPlayer.pixelX, 10);
    EXPECT_EQ(CurrentPlayer.x, 9);
    Variables.SetVariable(9180007, 30);
    EXPECT_EQ(CurrentPlayer.x, 10);
    EXPECT_EQ(CurrentPlayer.pixelX, 14);
    Variables.SetVariable(9180008, -1);
    EXPECT_EQ(CurrentPlayer.y, 0);
    EXPECT_EQ(Variables.GetVariable(9180008), 0);

    // Events that are not on the map read 0 and take no writes.
    Variables.SetVariable(9100070, 4);
    EXPECT_EQ(Variables.GetVariable(9100070), 0);
    Variables.SetVariable(9180069, 4);
    EXPECT_TRUE(TakeReports().empty());
}

// The player's cells take any integer: positions in half tiles wrap at 32
// bits, the direction of an eight-direction sheet is clamped to 1-9, and
// nothing is reported.
TEST_F(VariableIds, ExtremeValuesWrapOrClamp) {
    // X is doubled into half tiles with 32-bit wrap and halved on read: INT_MIN * 2 wraps to 0,
    // INT_MAX * 2 wraps to -2 and reads -1, and -1 gives -2, then -1. Field 1 behaves the same.
    // The direction goes to 1 for INT_MIN and -1, and to 9 for INT_MAX.
    struct Case {
        int32_t id;
        int32_t value;
        int32_t readBack;
    };
    const Case cases[] = {
        {9180000, INT_MIN, 0}, {9180000, -1, -1}, {9180000, INT_MAX, -1},
        {9180001, INT_MIN, 0}, {9180001, -1, -1}, {9180001, INT_MAX, -1},
        {9180006, INT_MIN, 1}, {9180006, -1, 1},  {9180006, INT_MAX, 9},
    };
    for (const Case& c : cases) {
        Variables.SetVariable(c.id, c.value);
        EXPECT_EQ(Variables.GetVariable(c.id), c.readBack) << c.id << " " << c.value;
    }
    // The pixel-offset fields get the same extremes only to check that no report follows.
    for (int32_t v : {INT_MIN, -1, INT_MAX}) {
        Variables.SetVariable(9180007, v);
        Variables.SetVariable(9180008, v);
    }
    EXPECT_TRUE(TakeReports().empty());
}

TEST_F(VariableIds, ReadsOfTheVariableDatabaseGrowItInOldGameData) {
    // At data version 318, reading entry 50 of variable type 0 gives 7 and grows the type to 51
    // entries. At 319, entry 90 also gives 7, but the type stays at 51. Neither read reports or
    // counts as out of range.
    LoadedBasicData.DataVersion = 318;
    EXPECT_EQ(Variables.GetVariable(1100005000), 7);
    EXPECT_EQ(VariableDb.DataCount(0), 51);
    LoadedBasicData.DataVersion = 319;
    EXPECT_EQ(Variables.GetVariable(1100009000), 7);
    EXPECT_EQ(VariableDb.DataCount(0), 51);
    EXPECT_TRUE(TakeReports().empty());
    EXPECT_EQ(DbReadOutOfRange, 0);
}

TEST_F(VariableIds, AnOverrideDatabaseStandsInForTheVariableDatabase) {
    // A Database passed as the last argument takes reads and writes in place of VariableDb. The
    // copy reads 55 where VariableDb reads 8, and 66 lands only in the copy. A number written into
    // the copy's text field 2 is reported as it would be for VariableDb.
    Database snapshot = VariableDb;
    snapshot.SetNumber(0, 1, 0, 55);
    EXPECT_EQ(Variables.GetVariable(1100000100, &snapshot), 55);
    EXPECT_EQ(Variables.GetVariable(1100000100), 8);
    Variables.SetVariable(1100000101, 66, &snapshot);
    EXPECT_EQ(snapshot.GetNumber(0, 1, 1), 66);
    EXPECT_EQ(VariableDb.GetNumber(0, 1, 1), 1);
    Variables.SetVariableString(1100000102, &snapshot, "z");
    EXPECT_EQ(Variables.GetVariableString(1100000102, &snapshot), "z");
    Variables.SetVariable(1100000102, 1, &snapshot);
    const std::vector<CollectedReport> got = TakeReports();
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].line1, "可変DBの「変数」を格納すべき場所に「文字列変数」を代入しようとしました");
}

TEST_F(VariableIds, TheWatchLogsWatchedWritesInTestPlay) {
    // The watch logs only with test play on, the debug window open and the ID in ValWatchList. A
    // location with a map event gives MapEv and the line; one with only a common event gives the
    // common-event form.
    TestPlay = 1;
    DebugWindowOpen = 1;
    ValWatchList = {2000003, 3000001, 2000020};
    RunningCommandLocation = {5, -1, 12};
    Variables.SetVariable(2000003, 42);
    EXPECT_EQ(DebugLogText, u"# ValWatch=>  2000003 = 42\r\n     -->[MapEv5/12行]\r\n");
    EXPECT_EQ(DebugLogChanged, 1);

    DebugLogText.clear();
    RunningCommandLocation = {-1, 7, 3};
    Variables.SetVariableString(3000001, nullptr,
                                std::string("a\x01\x02\x01"
                                            "b"));
    EXPECT_EQ(DebugLogText, u"# ValWatch=>  3000001 = a\\b\r\n     -->[ｺﾓﾝ7/3行]\r\n");

    DebugLogText.clear();
    Variables.SetVariable(2000020, 1);  // the write fails; the watch runs before it
    EXPECT_FALSE(DebugLogText.empty());

    DebugLogText.clear();
    Variables.SetVariable(2000004, 1);  // not watched
    DebugWindowOpen = 0;
    Variables.SetVariable(2000003, 1);  // no debug window
    EXPECT_TRUE(DebugLogText.empty());
}

}  // namespace
