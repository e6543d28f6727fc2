/*
 * Checks Game_Variables, the store behind the game's variable lists: how LoadGame sizes it from
 * the system database and the common event list, and how its save section round-trips, random seed
 * included. It also checks how a load fits saved lists to the current game, which counts are
 * refused and whether that sets the over-read flag, what survives a cut section, and an older save
 * form with 16-bit lengths and code-page texts.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "base/game_random.h"
#include "base/save_buffer.h"
#include "base/size_limits.h"
#include "base/text_encoding.h"
#include "data/common_event.h"
#include "save_test_helpers.h"
#include "state/system_state.h"
#include "support/byte_writer.h"
#include "variables/database.h"
#include "variables/game_variables.h"
#include "variables_fixture.h"

namespace {

using GameVariables = VariablesTest;

// Copies the small game with the system database cut or grown to count types. Each type t from 14
// on gets t - 10 entries and no data names, so types 14 to 19 hold 4 to 9 entries.
SmallGameDatabases withSystemTypes(int32_t count) {
    SmallGameDatabases dbs = MakeSmallGameDatabases();
    dbs.system.types.resize(static_cast<size_t>(count));
    for (size_t t = 14; t < dbs.system.types.size(); ++t) {
        dbs.system.types[t].entries.resize(t - 10);
        dbs.system.types[t].dataNames.clear();
    }
    return dbs;
}

TEST_F(GameVariables, ResetSizesTheStoreFromTheData) {
    // With 15 system types every set is empty, and there are ten sets either way.
    LoadGame(withSystemTypes(15));
    for (const auto& set : Variables.variableSets)
        EXPECT_TRUE(set.empty());
    ASSERT_EQ(Variables.variableSets.size(), 10u);

    LoadGame(withSystemTypes(20));
    // With 20 types, sets 0 to 5 take the entry counts of types 14 to 19; sets 6 to 9 have no type
    // and stay empty.
    const size_t expected[10] = {4, 5, 6, 7, 8, 9, 0, 0, 0, 0};
    for (size_t k = 0; k < 10; ++k)
        EXPECT_EQ(Variables.variableSets[k].size(), expected[k]) << k;
    // There is one self-variable row per common event, each with 100 numbers and 5 texts. The
    // string and map lists start empty, and mapOverride starts at -1.
    EXPECT_EQ(Variables.commonSelfInts.size(), CommonEventList.size());
    EXPECT_EQ(Variables.commonSelfInts[2].size(), 100u);
    EXPECT_EQ(Variables.commonSelfStrings[2].size(), 5u);
    EXPECT_TRUE(Variables.stringVariables.empty());
    EXPECT_TRUE(Variables.mapSelfVariables.empty());
    EXPECT_EQ(Variables.mapOverride, -1);
    EXPECT_EQ(Variables.systemState, &SystemState);
}

// A store with something in every list.
void fill(Game_Variables& v) {
    v.SetVariable(1000023, 77);
    v.mapOverride = 3;
    v.SetVariable(1000110, -4);
    v.SetVariable(2000005, 5);
    v.SetVariable(2100004, -1);
    v.SetVariableString(3000002, nullptr, "二");
    v.SetVariable(15000299, 99);
    v.SetVariableString(15000106, nullptr, "c1s1");
}

TEST_F(GameVariables, SaveSectionRoundTrip) {
    LoadGame();
    fill(Variables);
    // GameRandom(2, n) sets the value that GameRandom(1, 0) returns. The save carries 4242:
    // Load(true) puts it back over the 1 set before, while Load(false) leaves the 1.
    GameRandom(2, 4242);
    const std::vector<uint8_t> bytes = WriteSaveSection([] { Variables.Save(); });

    GameRandom(2, 1);
    Game_Variables loaded;
    SaveBuffer.BeginRead(bytes.data(), static_cast<int32_t>(bytes.size()), true);
    ASSERT_TRUE(loaded.Load(true));
    EXPECT_EQ(SaveBuffer.Position, static_cast<int32_t>(bytes.size()));
    EXPECT_EQ(GameRandom(1, 0), 4242u);
    EXPECT_EQ(loaded.mapSelfVariables, Variables.mapSelfVariables);
    EXPECT_EQ(loaded.variableSets, Variables.variableSets);
    EXPECT_EQ(loaded.stringVariables, Variables.stringVariables);
    EXPECT_EQ(loaded.commonSelfInts, Variables.commonSelfInts);
    EXPECT_EQ(loaded.commonSelfStrings, Variables.commonSelfStrings);

    GameRandom(2, 1);
    SaveBuffer.BeginRead(bytes.data(), static_cast<int32_t>(bytes.size()), true);
    ASSERT_TRUE(loaded.Load(false));
    EXPECT_EQ(GameRandom(1, 0), 1u);
}

// A load fits saved lists to the current store. Shorter saved lists fill its front and the rest is
// cleared, while longer ones grow it. Common event rows follow the current list when it is longer,
// but all 40 saved rows are kept when it is shorter.
TEST_F(GameVariables, LoadAdaptsToTheCurrentGame) {
    LoadGame();
    // The save: 40 common events, set 0 with 3 values, 2 strings.
    CommonEventList.assign(40, CommonEvent());
    Game_Variables saved;
    saved.variableSets[0] = {1, 2, 3};
    saved.stringVariables = {"a", "b"};
    saved.commonSelfInts[39][1] = 39;
    const std::vector<uint8_t> bytes = WriteSaveSection([&] { saved.Save(); });

    // With fifty events, rows 40 to 49 are new and hold 100 numbers and 5 texts each.
    CommonEventList.assign(50, CommonEvent());
    Game_Variables more;
    more.variableSets[0].assign(10, 9);
    more.stringVariables.assign(5, "old");
    SaveBuffer.BeginRead(bytes.data(), static_cast<int32_t>(bytes.size()), true);
    ASSERT_TRUE(more.Load(false));
    EXPECT_EQ(more.variableSets[0], (std::vector<int32_t>{1, 2, 3, 0, 0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(more.stringVariables, (std::vector<std::string>{"a", "b", "", "", ""}));
    ASSERT_EQ(more.commonSelfInts.size(), 50u);
    EXPECT_EQ(more.commonSelfInts[39][1], 39);
    EXPECT_EQ(more.commonSelfInts[45].size(), 100u);
    EXPECT_EQ(more.commonSelfStrings[49].size(), 5u);

    CommonEventList.assign(30, CommonEvent());
    Game_Variables fewer;
    SaveBuffer.BeginRead(bytes.data(), static_cast<int32_t>(bytes.size()), true);
    ASSERT_TRUE(fewer.Load(false));
    EXPECT_EQ(fewer.commonSelfInts.size(), 40u);
    EXPECT_EQ(fewer.commonSelfStrings.size(), 40u);

    Game_Variables bigger;
    bigger.variableSets[0].assign(10, 0);
    saved.variableSets[0].assign(12, 1);
    const std::vector<uint8_t> twelve = WriteSaveSection([&] { saved.Save(); });
    SaveBuffer.BeginRead(twelve.data(), static_cast<int32_t>(twelve.size()), true);
    ASSERT_TRUE(bigger.Load(false));
    EXPECT_EQ(bigger.variableSets[0].size(), 12u);
}

// Each body starts with the seed and then gives a count that is negative or above its limit; Load
// returns false and OverRead stays 0.
TEST_F(GameVariables, CountsOutOfRangeStopWithoutTheOverReadFlag) {
    struct Case {
        std::vector<uint8_t> bytes;
    };
    const Case cases[] = {
        {ByteWriter().Int32(1).Int32(-1).Data()},                                               // maps
        {ByteWriter().Int32(1).Int32(1).Int32(-3).Data()},                                      // events
        {ByteWriter().Int32(1).Int32(0).Int32(kMaxSavedVariableSets + 1).Data()},               // sets
        {ByteWriter().Int32(1).Int32(0).Int32(1).Int32(-1).Data()},                             // set size
        {ByteWriter().Int32(1).Int32(0).Int32(0).Int32(-1).Data()},                             // strings
        {ByteWriter().Int32(1).Int32(0).Int32(0).Int32(0).Int32(kMaxCommonEvents + 1).Data()},  // common rows
        {ByteWriter().Int32(1).Int32(0).Int32(0).Int32(0).Int32(0).Int32(-1).Data()},
    };
    for (const Case& c : cases) {
        Game_Variables v;
        SaveBuffer.BeginRead(c.bytes.data(), static_cast<int32_t>(c.bytes.size()), true);
        EXPECT_FALSE(v.Load(false));
        EXPECT_EQ(SaveBuffer.OverRead, 0);
    }
    // A count that its bytes cannot hold is an over-read, refused before anything grows.
    const std::vector<uint8_t> huge = ByteWriter().Int32(1).Int32(0x7FFFFFFF).Data();
    // The map list stays empty, so nothing grew for the huge count.
    Game_Variables v;
    SaveBuffer.BeginRead(huge.data(), static_cast<int32_t>(huge.size()), true);
    EXPECT_FALSE(v.Load(false));
    EXPECT_EQ(SaveBuffer.OverRead, 1);
    EXPECT_TRUE(v.mapSelfVariables.empty());
}

// A save holds the self variables of at most 10,000 common events, integer
// rows and text rows alike: 10,000 rows are read, 10,001 make the section
// refused (without the over-read flag: the count itself is out of range).
TEST_F(GameVariables, CommonEventRowsStopAtTenThousand) {
    // Builds a section with the given numbers of rows, each row written as a single zero byte.
    const auto section = [](int32_t intRows, int32_t textRows) {
        ByteWriter w;
        w.Int32(1).Int32(0).Int32(0).Int32(0);  // seed; no maps, sets or strings
        w.Int32(intRows);
        for (int32_t r = 0; r < intRows; ++r)
            w.Byte(0);
        w.Int32(textRows);
        for (int32_t r = 0; r < textRows; ++r)
            w.Byte(0);
        return w.Data();
    };
    struct Case {
        int32_t intRows;
        int32_t textRows;
        bool read;
    };
    // 10,000 rows of each kind load, while 10,001 of either kind is refused.
    for (const Case c : {Case{10000, 10000, true}, Case{10001, 0, false}, Case{0, 10001, false}}) {
        SCOPED_TRACE(std::to_string(c.intRows) + " " + std::to_string(c.textRows));
        const std::vector<uint8_t> bytes = section(c.intRows, c.textRows);
        Game_Variables v;
        SaveBuffer.BeginRead(bytes.data(), static_cast<int32_t>(bytes.size()), true);
        EXPECT_EQ(v.Load(false), c.read);
        EXPECT_EQ(SaveBuffer.OverRead, 0);
        if (c.read) {
            EXPECT_EQ(v.commonSelfInts.size(), 10000u);
            EXPECT_EQ(v.commonSelfStrings.size(), 10000u);
        }
    }
}

TEST_F(GameVariables, TruncatedSaveSetsTheOverReadFlagAndKeepsWhatCameBefore) {
    LoadGame();
    fill(Variables);
    const std::vector<uint8_t> bytes = WriteSaveSection([] { Variables.Save(); });
    // Every strict cut fails with OverRead set. Once the cut falls in the last 4 bytes, the
    // strings and sets written before it are already whole.
    for (size_t length = 0; length < bytes.size(); ++length) {
        Game_Variables v;
        SaveBuffer.BeginRead(bytes.data(), static_cast<int32_t>(length), true);
        EXPECT_FALSE(v.Load(false)) << length;
        EXPECT_EQ(SaveBuffer.OverRead, 1) << length;
        // Every list that ends before the cut is whole.
        if (length >= bytes.size() - 4) {
            EXPECT_EQ(v.stringVariables, Variables.stringVariables) << length;
            EXPECT_EQ(v.variableSets, Variables.variableSets) << length;
        }
    }
}

TEST_F(GameVariables, AStringListCutInTheMiddleKeepsTheStringsBeforeTheCut) {
    LoadGame();
    Variables.stringVariables = {"the first string, read whole", "second"};
    const std::vector<uint8_t> bytes = WriteSaveSection([] { Variables.Save(); });
    const std::string second("second");
    const auto at = std::search(bytes.begin(), bytes.end(), second.begin(), second.end());
    ASSERT_NE(at, bytes.end());
    Game_Variables v;
    // The cut falls two bytes into the text "second", so the second string is cut short while the
    // list keeps both slots and the first string is whole.
    SaveBuffer.BeginRead(bytes.data(), static_cast<int32_t>(at - bytes.begin()) + 2, true);
    EXPECT_FALSE(v.Load(false));
    EXPECT_EQ(SaveBuffer.OverRead, 1);
    ASSERT_EQ(v.stringVariables.size(), 2u);
    EXPECT_EQ(v.stringVariables[0], "the first string, read whole");
}

// SaveVersion 110 selects 16-bit lengths, and BeginRead's last argument is false here. The body
// holds a seed of 7, no maps, one set holding 4 and 5, and two texts. The first text is converted
// to code page 932 and read back as UTF-8 with CodePageIndex 1; the second has its token upgraded.
TEST_F(GameVariables, OldSavesWithShortLengthsAndCodePageTexts) {
    CodePageIndex = 1;
    const std::string shiftJis = Utf8ToCodePage("かな", "jpn_jpn.932");
    ByteWriter w;
    w.Int32(7).Int32(0).Int32(1).Int32(2).Int32(4).Int32(5).Int32(2);
    for (const std::string& text : {shiftJis, std::string("b\x01\x01")}) {
        // Each length counts the text plus its closing zero byte.
        w.Int16(static_cast<int>(text.size() + 1)).Bytes(text).Byte(0);
    }
    // Zero rows of each common-event kind end the section.
    w.Int32(0).Int32(0);
    SaveVersion = 110;
    Game_Variables v;
    SaveBuffer.BeginRead(w.Data().data(), static_cast<int32_t>(w.Size()), false);
    ASSERT_TRUE(v.Load(false));
    EXPECT_EQ(v.variableSets[0], (std::vector<int32_t>{4, 5}));
    ASSERT_EQ(v.stringVariables.size(), 2u);
    EXPECT_EQ(v.stringVariables[0], "かな");
    EXPECT_EQ(v.stringVariables[1], std::string("b\x01\x02\x01", 4));  // upgraded token
    EXPECT_EQ(SaveBuffer.OverRead, 0);
}

}  // namespace
