/*
 * Tests loading common event records from BasicData/CommonEvent.dat and from extra ".common"
 * files. Each test builds a file image with MakeCommonEventFile or MakeExtraCommonEventFile, using
 * options for version, end byte, text encoding, key, scrambling and record depth. The fixture
 * writes that image into its data folder and calls the loader. Beyond the loaded records, the
 * tests check the return codes, the message boxes shown and the text added to Game_ErrorLog.txt.
 */
#include "data/common_event.h"

#include <gtest/gtest.h>

#include "data_test_fixture.h"
#include "support/common_event_writer.h"
#include "support/event_command_writer.h"

namespace {

// Sets every field to a value that differs from the defaults checked in DefaultsAndResize, so a
// field the loader skips shows up as a mismatch; variant changes only id and name.
CommonEvent fullRecord(int variant) {
    CommonEvent e;
    e.id = 100 + variant;
    e.name = "共通" + std::to_string(variant);
    e.condition = 0x31;
    e.conditionVariable = 2000005;
    e.conditionValue = -7;
    e.optionA = 3;
    e.optionB = 4;
    // Three commands, the last with ints {0}; expectSameRecord expects that last one back with a
    // first int of -1.
    e.commands = {MakeEventCommand({101}, {"文章"}), MakeEventCommand({121, 1600000, 0, 5}, {}, 1),
                  MakeEventCommand({0})};
    e.extraBytes = {1, 2};
    e.extraText = "メモ";
    // Sizes match the defaults: 11 argument texts, 10 argument bytes, 10 item lists and 5
    // defaults.
    e.argumentTexts = std::vector<std::string>(11);
    e.argumentTexts[0] = "引数1";
    e.argumentTexts[10] = "最後";
    e.argumentBytes = {1, 0, 2, 0, 0, 0, 0, 0, 0, 9};
    e.argumentItemTexts = std::vector<std::vector<std::string>>(10);
    e.argumentItemTexts[2] = {"甲", "乙"};
    e.argumentItemValues = std::vector<std::vector<int32_t>>(10);
    e.argumentItemValues[2] = {5, 6};
    e.argumentDefaults = {1, 2, 3, 4, 5};
    e.numberA = 77;
    // Every seventh of the 100 self-variable names is set (0, 7, … 98, 15 names) and the rest stay
    // empty.
    for (size_t i = 0; i < 100; ++i)
        e.selfVariableNames[i] = i % 7 == 0 ? "self" + std::to_string(i) : "";
    e.textA = "テキストA";
    e.returnText = "戻り値";
    e.returnSlot = 12;
    return e;
}

// Compares the id with the expected list index rather than with the stored id, because the loader
// numbers records by position.
void expectSameRecord(const CommonEvent& l, const CommonEvent& e, int32_t id) {
    EXPECT_EQ(l.id, id);
    EXPECT_EQ(l.name, e.name);
    EXPECT_EQ(l.condition, e.condition);
    EXPECT_EQ(l.conditionVariable, e.conditionVariable);
    EXPECT_EQ(l.conditionValue, e.conditionValue);
    EXPECT_EQ(l.optionA, e.optionA);
    EXPECT_EQ(l.optionB, e.optionB);
    ASSERT_EQ(l.commands.size(), e.commands.size());
    for (size_t i = 0; i < l.commands.size(); ++i) {
        EXPECT_EQ(l.commands[i].texts, e.commands[i].texts);
        EXPECT_EQ(l.commands[i].indent, e.commands[i].indent);
        std::vector<int32_t> ints = e.commands[i].ints;
        // The record's final command is expected to load with -1 as its first int in place of the
        // written 0.
        if (i + 1 == l.commands.size()) ints[0] = -1;
        EXPECT_EQ(l.commands[i].ints, ints);
    }
    EXPECT_EQ(l.extraBytes, e.extraBytes);
    EXPECT_EQ(l.extraText, e.extraText);
    EXPECT_EQ(l.argumentTexts, e.argumentTexts);
    EXPECT_EQ(l.argumentBytes, e.argumentBytes);
    EXPECT_EQ(l.argumentItemTexts, e.argumentItemTexts);
    EXPECT_EQ(l.argumentItemValues, e.argumentItemValues);
    EXPECT_EQ(l.argumentDefaults, e.argumentDefaults);
    EXPECT_EQ(l.numberA, e.numberA);
    EXPECT_EQ(l.selfVariableNames, e.selfVariableNames);
    EXPECT_EQ(l.textA, e.textA);
    EXPECT_EQ(l.returnText, e.returnText);
    EXPECT_EQ(l.returnSlot, e.returnSlot);
}

class CommonEventTest : public DataFileTest {
  protected:
    // Every call writes over the same path, so a load only sees the file built for it.
    int32_t Load(const std::vector<uint8_t>& file, std::vector<CommonEvent>& list) {
        WriteData("BasicData/CommonEvent.dat", file);
        return LoadCommonEvents(list, "BasicData/CommonEvent.dat");
    }
};

TEST_F(CommonEventTest, DefaultsAndResize) {
    CommonEvent e;
    EXPECT_EQ(e.id, 0);
    EXPECT_EQ(e.condition, 0x20);
    EXPECT_EQ(e.conditionVariable, 2000000);
    EXPECT_EQ(e.returnSlot, -1);
    ASSERT_EQ(e.commands.size(), 1u);
    EXPECT_EQ(e.commands[0].ints, std::vector<int32_t>{0});
    EXPECT_EQ(e.extraBytes, std::vector<uint8_t>{0});
    EXPECT_EQ(e.argumentTexts.size(), 11u);
    EXPECT_EQ(e.argumentBytes, std::vector<uint8_t>(10, 0));
    EXPECT_EQ(e.argumentDefaults, std::vector<int32_t>(5, 0));

    std::vector<CommonEvent> list(2);
    list[1].name = "kept";
    list[1].id = 55;
    // Growing to 4 keeps the name of record 1 and renumbers every id to its index, so the 55
    // becomes 1; shrinking to 1 drops the rest.
    ResizeCommonEventList(list, 4);
    ASSERT_EQ(list.size(), 4u);
    EXPECT_EQ(list[1].name, "kept");
    for (int32_t i = 0; i < 4; ++i)
        EXPECT_EQ(list[static_cast<size_t>(i)].id, i);
    ResizeCommonEventList(list, 1);
    EXPECT_EQ(list.size(), 1u);
}

// 5 versions × 3 protection levels × 2 encodings gives 30 files, each of which must load both
// records with no message box.
TEST_F(CommonEventTest, RoundTripsEveryVersionAndEncoding) {
    const std::vector<CommonEvent> records = {fullRecord(1), fullRecord(2)};
    const uint8_t versions[] = {0x8F, 0x90, 0x91, 0xC9, 0xCA};
    const uint8_t ends[] = {0x8F, 0x90, 0x91};
    for (size_t v = 0; v < std::size(versions); ++v) {
        for (int protection = 0; protection < 3; ++protection) {
            for (bool utf8 : {true, false}) {
                CommonEventFileOptions o;
                o.version = versions[v];
                // v % 3 pairs versions 0xC9 and 0xCA with end bytes 0x8F and 0x90.
                o.endByte = ends[v % 3];
                o.file.utf8 = utf8;
                // Protection 1 sets one key byte, and protection 2 also scrambles the file.
                if (protection > 0) o.file.keys[2] = 0x44;
                o.file.scramble = protection == 2;
                SCOPED_TRACE(testing::Message() << "version " << int(o.version) << " protection "
                                                << protection << " utf8 " << utf8);
                std::vector<CommonEvent> list;
                ASSERT_EQ(Load(MakeCommonEventFile(records, o), list), 1);
                ASSERT_EQ(list.size(), 2u);
                expectSameRecord(list[0], records[0], 0);
                expectSameRecord(list[1], records[1], 1);
            }
        }
    }
    EXPECT_TRUE(Boxes().empty());
}

TEST_F(CommonEventTest, ShortRecordsKeepWhatTheirMarkersDoNotReach) {
    CommonEvent stored = fullRecord(1);
    stored.argumentTexts = {"a", "b", "c"};
    stored.argumentBytes.clear();
    stored.extraBytes.clear();

    // Into fresh records: the reset argument lists and the defaults stay.
    CommonEventFileOptions o;
    // With depth 1 the writer stops early, and the fresh record keeps its defaults, such as 11
    // empty argument texts and a returnSlot of -1.
    o.recordDepth = 1;
    std::vector<CommonEvent> list;
    ASSERT_EQ(Load(MakeCommonEventFile({stored}, o), list), 1);
    const CommonEvent& fresh = list[0];
    EXPECT_EQ(fresh.argumentTexts, std::vector<std::string>(11));
    EXPECT_EQ(fresh.argumentBytes, std::vector<uint8_t>(10, 0));
    EXPECT_EQ(fresh.selfVariableNames, (std::array<std::string, 100>{}));
    EXPECT_EQ(fresh.numberA, 0);
    EXPECT_EQ(fresh.returnSlot, -1);
    EXPECT_EQ(fresh.extraBytes, std::vector<uint8_t>{0}) << "b = 0 leaves the one default byte";
    EXPECT_EQ(fresh.extraText, "");

    // Depth 2 reaches the argument texts, which are padded back to 11, while the empty argument
    // bytes stay empty.
    o.recordDepth = 2;
    ASSERT_EQ(Load(MakeCommonEventFile({stored}, o), list), 1);
    EXPECT_EQ(list[0].argumentTexts,
              (std::vector<std::string>{"a", "b", "c", "", "", "", "", "", "", "", ""}));
    EXPECT_TRUE(list[0].argumentBytes.empty());

    // Into a record that held a whole one: the later fields stay.
    const CommonEvent whole = fullRecord(2);
    // The same list is loaded again at each depth, so every short record is read over what the
    // previous load left in it.
    ASSERT_EQ(Load(MakeCommonEventFile({whole}), list), 1);
    for (int depth = 1; depth <= 4; ++depth) {
        o.recordDepth = depth;
        ASSERT_EQ(Load(MakeCommonEventFile({stored}, o), list), 1);
    }
    EXPECT_EQ(list[0].selfVariableNames, stored.selfVariableNames) << "depth 3 read them";
    EXPECT_EQ(list[0].textA, stored.textA);
    EXPECT_EQ(list[0].returnText, whole.returnText);
    EXPECT_EQ(list[0].returnSlot, whole.returnSlot);
    EXPECT_EQ(list[0].numberA, stored.numberA);
}

TEST_F(CommonEventTest, StoredIdsGiveWayToTheIndex) {
    std::vector<CommonEvent> records = {fullRecord(7), fullRecord(9)};
    records[0].id = 7;
    records[1].id = 9;
    std::vector<CommonEvent> list(5);
    // The list starts with 5 records and the file holds 2, so stored ids 7 and 9 become 0 and 1
    // and records 2 to 4 are left as they were.
    ASSERT_EQ(Load(MakeCommonEventFile(records), list), 1);
    ASSERT_EQ(list.size(), 5u) << "records past the file's count stay";
    EXPECT_EQ(list[0].id, 0);
    EXPECT_EQ(list[1].id, 1);
}

// A refused version or end byte ends the start, so it says why: in a box and
// in the error log.
TEST_F(CommonEventTest, RefusedVersionAndEndBytesSayWhy) {
    const std::string said =
        "コモンイベントファイルの読み込みに失敗しました。\r\nデータのバージョンが違う可能性があります、"
        "最新ツールでロードしてください。";
    std::vector<CommonEvent> list;
    CommonEventFileOptions o;
    // 0x92 is not among the accepted versions, so the load returns 0.
    o.version = 0x92;
    EXPECT_EQ(Load(MakeCommonEventFile({fullRecord(1)}, o), list), 0);
    // Each read as the first of a run: in one run the second cause of the same words brings no box.
    ShownMessageBoxes.clear();
    o.version = 0x91;
    // The version is accepted here, but an end byte of 0xC9 is refused.
    o.endByte = 0xC9;
    EXPECT_EQ(Load(MakeCommonEventFile({fullRecord(1)}, o), list), 0);
    EXPECT_EQ(list.size(), 1u) << "records read before the end byte stay";
    // Each refusal shows one box, and each appends the message, CRLF and a dashed line to the log.
    ASSERT_EQ(Boxes().size(), 2u);
    for (const platform::HeadlessMessageBox& box : Boxes()) {
        EXPECT_EQ(box.caption, "読み込み失敗");
        EXPECT_EQ(box.text, said);
    }
    EXPECT_EQ(folder_.Read("Game_ErrorLog.txt"),
              said + "\r\n--------------------\r\n" + said + "\r\n--------------------\r\n");
}

TEST_F(CommonEventTest, MissingFile) {
    std::vector<CommonEvent> list;
    // A file that does not exist gives its own caption and text and returns 0.
    EXPECT_EQ(LoadCommonEvents(list, "BasicData/none.dat"), 0);
    ASSERT_EQ(Boxes().size(), 1u);
    EXPECT_EQ(Boxes()[0].caption, "読み込みエラー");
    EXPECT_EQ(Boxes()[0].text, "コモンイベントデータの読み込みに失敗しました");
}

// Two records; the second one starts at 15 + the size of the first.
std::vector<uint8_t> oneRecordFile(const CommonEvent& e) {
    // The first record is always fullRecord(0), so the offset of the second record can be worked
    // out from its size.
    return MakeCommonEventFile({fullRecord(0), e});
}

TEST_F(CommonEventTest, DamagedRecordsGetTheDamageMessage) {
    CommonEvent noCommands = fullRecord(1);
    noCommands.commands.clear();
    std::vector<uint8_t> zeroLead = oneRecordFile(fullRecord(1));
    // The second record's lead byte: header 10, version 1, count 4, first record.
    ByteWriter first;
    WriteCommonEventRecord(first, fullRecord(0));
    // Sets the second record's lead byte to 0.
    zeroLead[15 + first.Size()] = 0;
    std::vector<uint8_t> zeroMarker = oneRecordFile(fullRecord(1));
    zeroMarker[zeroMarker.size() - 2] = 0;  // m5 of the last record is not damage, m4 is
    CommonEventFileOptions shortRecords;
    // Depth 4 makes m4 the last marker written, so the byte at size - 2 is m4.
    shortRecords.recordDepth = 4;
    std::vector<uint8_t> zeroM4 = MakeCommonEventFile({fullRecord(0), fullRecord(1)}, shortRecords);
    zeroM4[zeroM4.size() - 2] = 0;
    std::vector<uint8_t> truncated = oneRecordFile(fullRecord(1));
    // Cutting 40 bytes ends the file inside the second record.
    truncated.resize(truncated.size() - 40);

    const std::pair<const char*, std::vector<uint8_t>> cases[] = {
        {"no commands", oneRecordFile(noCommands)},
        {"lead byte 0", zeroLead},
        {"marker 0", zeroM4},
        {"truncated", truncated},
    };
    // Each damaged file returns 0 with one "Error" box naming the file's path; the list already
    // holds 2 records and keeps the first one as read.
    for (const auto& [what, file] : cases) {
        ForgetBoxes();
        std::vector<CommonEvent> list;
        EXPECT_EQ(Load(file, list), 0) << what;
        ASSERT_EQ(Boxes().size(), 1u) << what;
        EXPECT_EQ(Boxes()[0].caption, "Error");
        EXPECT_EQ(Boxes()[0].text, "コモンイベントファイル \"" + DataFolderName +
                                       "BasicData/CommonEvent.dat\"が破損しています。");
        ASSERT_EQ(list.size(), 2u) << what;
        EXPECT_EQ(list[0].name, fullRecord(0).name) << "the record before the damaged one stays";
    }
    // The last marker holds no damage: a 0 there is an unknown version.
    platform::Headless_ClearMessageBoxes();
    std::vector<CommonEvent> list;
    EXPECT_EQ(Load(zeroMarker, list), 1);
    ASSERT_EQ(Boxes().size(), 1u);
    EXPECT_EQ(Boxes()[0].caption, "読み込み失敗");
}

TEST_F(CommonEventTest, AnUnknownFirstMarkerWarnsAndReadsOn) {
    const CommonEvent stored = fullRecord(3);
    std::vector<uint8_t> file = MakeCommonEventFile({stored});
    ByteWriter head;
    WriteCommonEventRecord(head, stored, 1);
    // head is written only to depth 1, so its last byte is m1; 0x70 there warns with a box, and
    // the record still loads whole.
    file[15 + head.Size() - 1] = 0x70;  // m1
    std::vector<CommonEvent> list;
    EXPECT_EQ(Load(file, list), 1);
    ASSERT_EQ(Boxes().size(), 1u);
    EXPECT_EQ(Boxes()[0].caption, "読み込み失敗");
    EXPECT_EQ(Boxes()[0].text.rfind("コモンイベントファイルの読み込みに失敗しました。\r\n", 0), 0u);
    expectSameRecord(list[0], stored, 0);
}

TEST_F(CommonEventTest, ExtraFilesAppendAndSetTheTextForm) {
    std::vector<CommonEvent> list(3);
    const std::vector<CommonEvent> records = {fullRecord(1), fullRecord(2)};
    std::string utf8Path = folder_.Write("Data/a.common", MakeExtraCommonEventFile(records, true));
    std::string cpPath = folder_.Write("Data/b.common", MakeExtraCommonEventFile(records, false));
    // Records are placed from the given index, so the list grows from 3 to 5; the loader sets
    // DataReader::utf8 from the file and leaves it set.
    EXPECT_EQ(LoadExtraCommonEvents(list, utf8Path, 3), 2);
    EXPECT_EQ(DataReader::utf8, 1) << "the flag stays after the load";
    ASSERT_EQ(list.size(), 5u);
    expectSameRecord(list[3], records[0], 3);
    expectSameRecord(list[4], records[1], 4);

    // Loading at index 8 grows the list to 8 + 2 = 10 and sets utf8 to 0 for the code-page file.
    EXPECT_EQ(LoadExtraCommonEvents(list, cpPath, 8), 2);
    EXPECT_EQ(DataReader::utf8, 0);
    ASSERT_EQ(list.size(), 10u);
    expectSameRecord(list[9], records[1], 9);

    // A missing file, a changed magic byte or a count byte of 0x70 each return -1 with no box, and
    // the list stays at 10.
    EXPECT_EQ(LoadExtraCommonEvents(list, folder_ / "Data/none.common", 0), -1);
    std::vector<uint8_t> wrongMagic = MakeExtraCommonEventFile(records);
    wrongMagic[0] ^= 0x10;
    EXPECT_EQ(LoadExtraCommonEvents(list, folder_.Write("Data/c.common", wrongMagic), 0), -1);
    std::vector<uint8_t> hugeCount = MakeExtraCommonEventFile(records);
    hugeCount[7] = 0x70;
    EXPECT_EQ(LoadExtraCommonEvents(list, folder_.Write("Data/d.common", hugeCount), 0), -1);
    EXPECT_EQ(list.size(), 10u);
    EXPECT_TRUE(Boxes().empty());
}

// A game holds at most as many common events as a save holds the self
// variables of, 10,000, so that every game the reader takes loads its own
// saves: a file of more is damaged, and an inserted file that would carry
// the list past them is refused.
TEST_F(CommonEventTest, TheCountStopsWhereASaveStops) {
    CommonEvent plain;
    plain.commands = {MakeEventCommand({0})};
    std::vector<CommonEvent> list;
    // Exactly 10000 records load without a box, while 10001 are treated as damage and the box
    // names CommonEvent.dat.
    EXPECT_EQ(Load(MakeCommonEventFile(std::vector<CommonEvent>(10000, plain)), list), 1);
    EXPECT_EQ(list.size(), 10000u);
    EXPECT_TRUE(Boxes().empty());
    std::vector<CommonEvent> more;
    EXPECT_EQ(Load(MakeCommonEventFile(std::vector<CommonEvent>(10001, plain)), more), 0);
    ASSERT_EQ(Boxes().size(), 1u);
    EXPECT_NE(Boxes()[0].text.find("CommonEvent.dat"), std::string::npos);

    const std::string extra = folder_.Write("Data/two.common", MakeExtraCommonEventFile({plain, plain}));
    std::vector<CommonEvent> inserted(9998);
    // 9998 + 2 reaches 10000 and is taken; inserting at 10000 would make 10002 and is refused,
    // leaving the size at 10000.
    EXPECT_EQ(LoadExtraCommonEvents(inserted, extra, 9998), 2);
    EXPECT_EQ(LoadExtraCommonEvents(inserted, extra, 10000), -1);
    EXPECT_EQ(inserted.size(), 10000u);
}

}  // namespace
