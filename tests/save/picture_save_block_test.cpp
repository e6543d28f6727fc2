/*
 * Checks the picture section of a save through ReadPicturesSave and WritePicturesSave. oldPicture
 * writes one record in the layout of a given save version, and section puts a 16-bit count before
 * such records and sets SaveVersion for the read. The tests check which parts each version yields.
 * They also check that pictures with nothing to show are dropped, that the writer's fields survive
 * a round trip (fractions truncated), and that damaged sections are refused with OverRead set. All
 * reads go through the shared SaveBuffer cursor.
 */
#include "screen/pictures/picture_save_block.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "base/save_buffer.h"
#include "base/token_conversion.h"
#include "screen/pictures/picture_list.h"
#include "variables/save_test_helpers.h"

namespace {

// One shared cursor serves every write and read here, so each read starts with its own BeginRead.
SaveBufferRecord& B = SaveBuffer;

// The literal is split so that the B is not taken into the hex escape (\x05B would be one
// character). The test at the end of the first case checks that UpgradeTextTokens changes this
// text.
const std::string kOldText =
    "A\x01\x05"
    "B";

// What the encoder below puts into each record; a text picture stores its text as the name.
struct StoredPicture {
    // Number 1 is the default, so any record that needs a different number sets it.
    int32_t number = 1;
    bool text = false;
    std::string name = "pic.png";
    int32_t specialSource = 0;
    // These are written only from version 137: a filter count, then min(count, 4) filters of
    // filterLength values each.
    int32_t filterCount = 1;
    int32_t filterLength = 5;
};

// One record as an engine of the given save version wrote it. Every value
// differs from its field's initial one, so that a part read or skipped shows.
void oldPicture(uint16_t v, const StoredPicture& s) {
    B.WriteI32(s.number), B.WriteU8(0), B.WriteU8(0), B.WriteI16(2), B.WriteU8(s.text ? 1 : 0), B.WriteU8(0);
    B.WriteShortString(s.name);
    // Placement and move values chosen distinct, so a shifted read shows, for example -30 and 40
    // as the x and y targets.
    for (int32_t x : {-30, 40, 2, 1, 2, 200, 1, 12, 20, 150, 75, 900})
        B.WriteI32(x);
    // Tone target, then tone start.
    for (int32_t x : {10, -20, 30, 5, 6, 7})
        B.WriteI32(x);
    // Each optional block counts up from its own base (1000, 2000, ...), so a value read shows its
    // block and offset: 1017 is the last of these 18.
    if (v >= 105)
        for (int32_t i = 0; i < 18; ++i)
            B.WriteI32(1000 + i);
    if (v >= 107) B.WriteU8(1);
    // The eight values are -7 * i, so the eighth, -49, is the last corner y target.
    if (v >= 114) {
        B.WriteU8(1), B.WriteU8(1);
        for (int32_t i = 0; i < 8; ++i)
            B.WriteI32(-7 * i);
    }
    if (v >= 115)
        for (int32_t i = 0; i < 4; ++i)
            B.WriteI32(2000 + i);
    if (v >= 116)
        for (int32_t i = 0; i < 5; ++i)
            B.WriteI32(3000 + i);
    if (v >= 117)
        for (int32_t i = 0; i < 6; ++i)
            B.WriteI32(4000 + i);
    // A second 115 block is written after the 116 and 117 blocks: the file order does not follow
    // the version order.
    if (v >= 115)
        for (int32_t i = 0; i < 6; ++i)
            B.WriteI32(5000 + i);
    // The first of these three values, 2, is the shape kind.
    if (v >= 118) B.WriteI32(2), B.WriteI32(3), B.WriteI32(0);
    // In this 6000 block, 6000 is the local shift x target, 6011 the extra zoom's remaining
    // frames, 6016 the nearest filter and 6020 the extra opacity's remaining frames.
    if (v >= 129)
        for (int32_t i = 0; i < 21; ++i)
            B.WriteI32(6000 + i);
    if (v >= 135)
        for (int32_t x : {1500, 0, 1, 80, 120})
            B.WriteI32(x);
    if (v >= 137) {
        B.WriteI32(s.filterCount);
        // The cap keeps the writer finite: a count of 0x7FFFFFFF writes four filters, and a count
        // of -1 writes none.
        for (int32_t f = 0; f < std::min(s.filterCount, 4); ++f) {
            B.WriteI32(s.filterLength);
            for (int32_t i = 0; i < s.filterLength; ++i)
                B.WriteI32(10 * f + i);
        }
        // specialSource is the second of these seven values, and 500 becomes the cut height.
        for (int32_t x : {1, s.specialSource, 1, 0, 3, 0, 500})
            B.WriteI32(x);
    }
    if (v >= 143) B.WriteI32(-4);
    if (v >= 145) B.WriteI32(6);
}

// The count is written as given and not taken from the records, so a section can claim more or
// fewer records than it holds.
std::vector<uint8_t> section(uint16_t version, int16_t count, const std::vector<StoredPicture>& pictures) {
    std::vector<uint8_t> bytes = WriteSaveSection([&] {
        B.WriteI16(count);
        for (const StoredPicture& p : pictures)
            oldPicture(version, p);
    });
    SaveVersion = version;
    return bytes;
}

bool readSection(const std::vector<uint8_t>& bytes, PictureListRecord& list) {
    B.BeginRead(bytes.data(), static_cast<int32_t>(bytes.size()), true);
    return ReadPicturesSave(list, false);
}

TEST(PictureSaveBlock, EachVersionTakesOnlyItsOwnParts) {
    // 104 comes before every optional block, 144 lies between the 143 and 145 additions, and 142
    // and 146 bracket them.
    for (uint16_t version : {104, 142, 144, 146}) {
        SCOPED_TRACE(version);
        StoredPicture text;
        text.number = 9;
        text.text = true;
        text.name = kOldText;
        const std::vector<uint8_t> bytes = section(version, 2, {StoredPicture{}, text});
        PictureListRecord list;
        ASSERT_TRUE(readSection(bytes, list));
        EXPECT_EQ(B.Position, static_cast<int32_t>(bytes.size()));
        EXPECT_FALSE(B.OverRead);
        ASSERT_EQ(list.pictures.size(), 2u);
        const Game_Picture& p = list.pictures[0];
        // A default picture supplies the expected value of each field whose block the version
        // lacks.
        const Game_Picture fresh;

        // Every version: placement, move and tone.
        EXPECT_EQ(p.number, 1);
        EXPECT_EQ(p.fileName, "pic.png");
        EXPECT_EQ(p.anchorTarget, 2);
        EXPECT_EQ(p.anchorStart, 2);
        EXPECT_EQ(p.xTarget, -30.0);
        EXPECT_EQ(p.yTarget, 40.0);
        EXPECT_EQ(p.splitX, 2);
        EXPECT_EQ(p.patternTarget, 2);
        EXPECT_EQ(p.opacityTarget, 200);
        EXPECT_EQ(p.moveCounter, 12);
        EXPECT_EQ(p.moveTotal, 20);
        EXPECT_EQ(p.zoomXTarget, 150.0);
        EXPECT_EQ(p.zoomYTarget, 75.0);
        EXPECT_EQ(p.angleTarget, 900);
        EXPECT_EQ(p.toneTarget, (std::array<int32_t, 3>{10, -20, 30}));
        EXPECT_EQ(p.toneStart, (std::array<int32_t, 3>{5, 6, 7}));
        // Start values are not saved: a move resumes from the initial ones.
        EXPECT_EQ(p.xStart, 0.0);
        EXPECT_EQ(p.zoomXStart, 100.0);
        EXPECT_EQ(p.opacityStart, 0);

        // Only 104 is below 105, and every other version here is at least 142, so the blocks from
        // 105 to 137 are either all present or all absent.
        const bool effects = version >= 105;
        EXPECT_EQ(p.toneEffect.target, effects ? 1000 : fresh.toneEffect.target);
        EXPECT_EQ(p.pointZoom.zoomStart, effects ? 1017 : fresh.pointZoom.zoomStart);
        EXPECT_EQ(p.scrollWithMap, effects ? 1 : 0);
        EXPECT_EQ(p.fourCorner, effects ? 1 : 0);
        EXPECT_EQ(p.cornerYTarget[3], effects ? -49.0 : 0.0);
        EXPECT_EQ(p.colourCycle.colour, effects ? 2000 : 0);
        EXPECT_EQ(p.breathing.pause, effects ? 3004 : 0);
        EXPECT_EQ(p.patternAnimation.current, effects ? 4005 : 0);
        EXPECT_EQ(p.moveOrigin.line, effects ? 5005 : -1);
        EXPECT_EQ(p.shapeKind, effects ? 2 : -1);
        EXPECT_EQ(p.localShift.xTarget, effects ? 6000 : 0);
        EXPECT_EQ(p.extraZoom.left, effects ? 6011 : 0);
        EXPECT_EQ(p.nearestFilter, effects ? 6016 : 0);
        EXPECT_EQ(p.extraOpacity.left, effects ? 6020 : 0);
        EXPECT_EQ(p.moviePosition, effects ? 1500 : -1);
        EXPECT_EQ(p.movieReapply, effects ? 1 : 0);
        const std::vector<std::vector<int32_t>> filters = {{0, 1, 2, 3, 4}};
        EXPECT_EQ(p.filters, effects ? filters : std::vector<std::vector<int32_t>>());
        EXPECT_EQ(p.maskFlag, effects ? 1 : 0);
        EXPECT_EQ(p.cutFlag, effects ? 1 : 0);
        EXPECT_EQ(p.cutHeight, effects ? 500 : 0);
        EXPECT_EQ(p.drawPriority, version >= 143 ? -4 : 0);
        EXPECT_EQ(p.lineThickness, version >= 145 ? 6 : 1);

        const Game_Picture& t = list.pictures[1];
        EXPECT_EQ(t.textFlag, 1);
        // A text picture's stored name becomes its text, and its file name stays empty.
        EXPECT_TRUE(t.fileName.empty());
        // Text from before 125 is passed through UpgradeTextTokens; later text is kept as stored.
        EXPECT_EQ(t.text.SourceText, version < 125 ? UpgradeTextTokens(kOldText) : kOldText);
    }
    // Check that the upgrade really changes this text, so the check above tells the two paths
    // apart.
    EXPECT_NE(UpgradeTextTokens(kOldText), kOldText);
}

// Pictures 2 (no name) and 3 (the screenshot name with special source 2) are dropped. The empty
// text picture, 4, is kept, and the list count follows the kept pictures.
TEST(PictureSaveBlock, PicturesWithNothingToShowAreDropped) {
    StoredPicture unnamed;
    unnamed.number = 2;
    unnamed.name = "";
    StoredPicture screenshot;
    screenshot.number = 3;
    screenshot.name = "<SCREENSHOT>";
    screenshot.specialSource = 2;
    StoredPicture emptyText;
    emptyText.number = 4;
    emptyText.text = true;
    emptyText.name = "";
    const std::vector<uint8_t> bytes = section(146, 4, {StoredPicture{}, unnamed, screenshot, emptyText});
    PictureListRecord list;
    ASSERT_TRUE(readSection(bytes, list));
    ASSERT_EQ(list.pictures.size(), 2u);
    EXPECT_EQ(list.pictures[0].number, 1);
    EXPECT_EQ(list.pictures[1].number, 4);
    EXPECT_EQ(list.count, 2);
}

TEST(PictureSaveBlock, TheWriterKeepsEverySavedField) {
    PictureListRecord list;
    list.pictures.resize(2);
    Game_Picture& p = list.pictures[0];
    // A large negative number checks that the number round-trips with its sign.
    p.number = -100001;
    p.fileName = "Picture/a.png";
    p.xTarget = 12.75;
    p.yTarget = -3.5;
    p.zoomXTarget = 250.9;
    p.moveCounter = 7;
    p.moveTotal = 30;
    p.toneEffect = {1, 2, 3, 4};
    p.slide = {5, 6, 7, 8, 9, 10};
    p.pointZoom = {11, 12, 13, 14, 15, 16, 17, 18};
    p.fourCorner = 1;
    p.cornerXTarget = {1.9, 2, 3, 4};
    p.cornerYTarget = {5, 6, 7, -8.9};
    p.colourCycle = {0x10203, 20, 5, 1};
    p.breathing = {3, 4, 50, 25, 2};
    p.patternAnimation = {1, 4, 2, 6, 2, 3};
    p.localShift = {1, 2, 3, 4, 5, 6};
    p.extraZoom = {150, 100, 50, 100, 30, 10};
    p.extraAngle = {900, 0, 60, 20};
    p.extraOpacity = {0, 255, 60, 59};
    p.filters = {{3, 0, 0, 0, 0}, {5, 10, 200, 0, 255}};
    p.cutFlag = 1;
    p.cutWidth = 4;
    p.cutHeight = 2;
    p.drawPriority = 3;
    p.lineThickness = 4;
    Game_Picture& t = list.pictures[1];
    t.number = 5;
    t.textFlag = 1;
    t.text.SourceText = "line one\nline two";
    const std::vector<uint8_t> bytes = WriteSaveSection([&] { WritePicturesSave(list); });
    // The read that follows uses SaveVersion, so it is set to the written version first.
    SaveVersion = kSaveVersionWritten;

    PictureListRecord read;
    ASSERT_TRUE(readSection(bytes, read));
    EXPECT_EQ(B.Position, static_cast<int32_t>(bytes.size()));
    ASSERT_EQ(read.pictures.size(), 2u);
    const Game_Picture& r = read.pictures[0];
    EXPECT_EQ(r.number, -100001);
    EXPECT_EQ(r.fileName, p.fileName);
    EXPECT_EQ(r.xTarget, 12.0);  // truncated toward 0
    EXPECT_EQ(r.yTarget, -3.0);
    EXPECT_EQ(r.zoomXTarget, 250.0);
    EXPECT_EQ(r.moveCounter, 7);
    EXPECT_EQ(r.toneEffect.total, 3);
    EXPECT_EQ(r.toneEffect.left, 4);
    EXPECT_EQ(r.slide.yStart, 8);
    EXPECT_EQ(r.pointZoom.zoomStart, 16);
    EXPECT_EQ(r.pointZoom.left, 18);
    EXPECT_EQ(r.cornerXTarget, (std::array<double, 4>{1, 2, 3, 4}));
    // -8.9 becomes -8, truncated toward zero like the x target.
    EXPECT_EQ(r.cornerYTarget, (std::array<double, 4>{5, 6, 7, -8}));
    EXPECT_EQ(r.colourCycle.mode, 1);
    EXPECT_EQ(r.breathing.pause, 2);
    EXPECT_EQ(r.patternAnimation.current, 3);
    EXPECT_EQ(r.localShift.left, 6);
    EXPECT_EQ(r.extraZoom.total, 30);
    EXPECT_EQ(r.extraAngle.left, 20);
    EXPECT_EQ(r.extraOpacity.start, 255);
    EXPECT_EQ(r.filters, p.filters);
    // The cut caps the piece size, which an image reload fills in.
    EXPECT_EQ(r.pieceWidthTarget, 0);
    EXPECT_EQ(r.drawPriority, 3);
    EXPECT_EQ(r.lineThickness, 4);
    EXPECT_EQ(read.pictures[1].text.SourceText, "line one\nline two");
}

// Damaged sections are refused before anything is allocated for their counts.
TEST(PictureSaveBlock, DamagedSectionsAreRefused) {
    StoredPicture hugeFilters;
    // The writer caps the filters at four, so the count claims far more than the bytes hold; the
    // reader must refuse the count before it allocates for it.
    hugeFilters.filterCount = 0x7FFFFFFF;
    StoredPicture negativeFilters;
    negativeFilters.filterCount = -1;
    StoredPicture shortFilter;
    // A filter of four or six values, against the five that each filter of the round trip holds.
    shortFilter.filterLength = 4;
    StoredPicture longFilter;
    longFilter.filterLength = 6;
    StoredPicture second;
    second.number = 2;
    StoredPicture same;
    const struct {
        const char* name;
        std::vector<uint8_t> bytes;
    } cases[] = {
        {"negative count", section(146, -1, {})},
        {"count past the end", section(146, 32767, {StoredPicture{}})},
        {"filter count past the end", section(146, 1, {hugeFilters})},
        {"negative filter count", section(146, 1, {negativeFilters})},
        {"filter of four values", section(146, 1, {shortFilter})},
        {"filter of six values", section(146, 1, {longFilter})},
        {"numbers out of order", section(146, 2, {second, StoredPicture{}})},
        {"number twice", section(146, 2, {StoredPicture{}, same})},
        {"cut record",
         [] {
             // Three bytes are removed from the end of the one record.
             auto b = section(146, 1, {StoredPicture{}});
             b.resize(b.size() - 3);
             return b;
         }()},
        {"one byte", {1}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SaveVersion = 146;
        PictureListRecord list;
        EXPECT_FALSE(readSection(c.bytes, list));
        EXPECT_TRUE(B.OverRead);
        // At most two pictures may have been kept before the refusal, so nothing was sized by a
        // claimed count.
        EXPECT_LE(list.pictures.size(), 2u);
    }
}

}  // namespace
