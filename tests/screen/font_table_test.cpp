/*
 * Tests the font table. SelectDefaultFonts picks the default face, the face names and the text
 * scale from the loaded basic data. GetFontHandle creates platform font handles once per face,
 * style and size, and FontHandleAt reads them back. The table is emptied once more than a hundred
 * handles have been made, or when the platform can make no more. SetFontFace records in
 * SystemState the face a save asks for.
 */
#include <gtest/gtest.h>

#include "data/game_basic_data.h"
#include "platform/graphics/fnt.h"
#include "screen/font_table.h"
#include "state/system_state.h"
#include "support/message_fixture.h"

namespace {

TEST_F(MessageTest, TheCodePageClassChoosesTheDefaultFace) {
    const struct {
        int8_t codePage;
        const char* face;  // with the IPA and DejaVu faces installed
    } rows[] = {
        {0, "Yu Gothic UI"}, {-5, "Yu Gothic UI"}, {101, "Yu Gothic UI"},
        {5, "Tahoma"},       {6, "Segoe UI"},      {107, "Segoe UI"},
    };
    // Each class sets both the table's default face and the one kept in SystemState.
    for (const auto& row : rows) {
        SCOPED_TRACE(static_cast<int>(row.codePage));
        LoadedBasicData.CodePageSetting = static_cast<uint8_t>(row.codePage);
        SelectDefaultFonts();
        EXPECT_EQ(FontTable.DefaultFace, row.face);
        EXPECT_EQ(SystemState.CurrentDefaultFace, row.face);
    }
    // Class 8 and above keep the face they had.
    LoadedBasicData.CodePageSetting = 8;
    // The last row left Segoe UI, so class 8 keeps that face.
    SelectDefaultFonts();
    EXPECT_EQ(FontTable.DefaultFace, "Segoe UI");
}

TEST_F(MessageTest, EmptyFaceSlotsTakeTheDefaultFace) {
    // Empty slots 0 and 1 take the default face; slot 2, which is named, keeps its name.
    LoadedBasicData.FontFaces[0] = "";
    LoadedBasicData.FontFaces[2] = "DejaVu Serif";
    SelectDefaultFonts();
    EXPECT_EQ(FontTable.FaceNames[0], FontTable.DefaultFace);
    EXPECT_EQ(FontTable.FaceNames[1], FontTable.DefaultFace);
    EXPECT_EQ(FontTable.FaceNames[2], "DejaVu Serif");
    EXPECT_EQ(FontTable.CharSets[3], 7);
}

TEST_F(MessageTest, TheFontModeChoosesKindAndScale) {
    const struct {
        int32_t mode;
        int32_t kind;
        int32_t plainType;
        int32_t percent;
    } rows[] = {{0, 1, 34, 100}, {1, 0, 0, 100}, {2, 0, 0, 200}};
    // Mode 0 picks kind 1 with plain type 34, while modes 1 and 2 pick kind 0; only mode 2 doubles
    // the text scale to 200 percent.
    for (const auto& row : rows) {
        SCOPED_TRACE(row.mode);
        LoadedBasicData.FontModeSetting = static_cast<uint8_t>(row.mode);
        SelectDefaultFonts();
        EXPECT_EQ(FontTable.ConfiguredKind, row.kind);
        EXPECT_EQ(FontTable.ConfiguredPlainType, row.plainType);
        EXPECT_EQ(TextScalePercent, row.percent);
    }
}

TEST_F(MessageTest, HandlesAreMadeOnceAndTheTableEmptiesAfterAHundredCreations) {
    // A repeated request for the same face, style and size reuses the handle. FontHandleAt takes
    // the face, the two style arguments and then the size.
    GetFontHandle(0, 20, 5, 0, 0);
    const KitHandle first = FontHandleAt(0, 0, 0, 20);
    EXPECT_GT(first, 0);
    EXPECT_EQ(FontTable.CreatedCount, 1);
    GetFontHandle(0, 20, 5, 0, 0);
    EXPECT_EQ(FontTable.CreatedCount, 1);
    EXPECT_EQ(FontHandleAt(0, 0, 0, 20), first);

    // Creating sizes 21 and up until the count passes 100 leaves 101 handles, with the first still
    // cached. The next new handle empties the table first, so only it remains and the count
    // restarts at 1.
    for (int32_t size = 21; FontTable.CreatedCount <= 100; ++size)
        GetFontHandle(0, size, 5, 0, 0);
    EXPECT_EQ(FontTable.CreatedCount, 101);
    EXPECT_EQ(FontHandleAt(0, 0, 0, 20), first);
    GetFontHandle(0, 300, 5, 2, 1);
    EXPECT_EQ(FontTable.CreatedCount, 1);
    EXPECT_EQ(FontHandleAt(0, 0, 0, 20), 0);
    EXPECT_GT(FontHandleAt(0, 2, 1, 300), 0);
}

TEST_F(MessageTest, SizesOutsideWhatThePlatformMakesAreBroughtIntoRange) {
    // A size of -40 becomes 1, 100000 becomes 512, face 7 becomes 3 and style 99 becomes 9.
    GetFontHandle(0, -40, 5, 0, 0);
    GetFontHandle(0, 100000, 5, 0, 0);
    GetFontHandle(7, 20, 5, 99, 0);
    EXPECT_GT(FontHandleAt(0, 0, 0, 1), 0);
    EXPECT_GT(FontHandleAt(0, 0, 0, 512), 0);
    EXPECT_GT(FontHandleAt(3, 9, 0, 20), 0);
}

TEST_F(MessageTest, APlatformOutOfHandlesGetsTheTableEmptiedAndTriesAgain) {
    GetFontHandle(0, 20, 5, 0, 0);
    ASSERT_GT(FontHandleAt(0, 0, 0, 20), 0);
    // Uses up the platform's handles so the next creation fails. GetFontHandle then empties its
    // table, dropping the size-20 handle, and makes the size-21 one on a second try.
    while (Fnt_CreateHandle("DejaVu Sans", 12, 5, 0) > 0) {
    }
    GetFontHandle(0, 21, 5, 0, 0);
    EXPECT_GT(FontHandleAt(0, 0, 0, 21), 0);
    EXPECT_EQ(FontHandleAt(0, 0, 0, 20), 0);
    EXPECT_EQ(FontTable.CreatedCount, 1);
}

TEST_F(MessageTest, SetFontFaceRecordsWhatASaveAskedFor) {
    LoadedBasicData.FontFaces[1] = "DejaVu Serif";
    // A face that exists is used and recorded with status 1. An unknown face falls back to the
    // basic data face with status -1, and an empty name gives status 0; all three calls return
    // true.
    EXPECT_TRUE(SetFontFace(1, "DejaVu Sans"));
    EXPECT_EQ(FontTable.FaceNames[1], "DejaVu Sans");
    EXPECT_EQ(SystemState.FaceStatus[1], 1);
    EXPECT_EQ(SystemState.RequestedFaces[1], "DejaVu Sans");

    EXPECT_TRUE(SetFontFace(1, "No Such Face"));
    EXPECT_EQ(FontTable.FaceNames[1], "DejaVu Serif");
    EXPECT_EQ(SystemState.FaceStatus[1], -1);

    EXPECT_TRUE(SetFontFace(1, ""));
    EXPECT_EQ(SystemState.FaceStatus[1], 0);

    // Slot 4 sets the current default face without creating handles; slot 5 is refused.
    EXPECT_TRUE(SetFontFace(4, "DejaVu Sans"));
    EXPECT_EQ(SystemState.CurrentDefaultFace, "DejaVu Sans");
    EXPECT_EQ(FontTable.CreatedCount, 0);
    EXPECT_FALSE(SetFontFace(5, "DejaVu Sans"));
}

}  // namespace
