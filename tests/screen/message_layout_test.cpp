/*
 * Tests how message text is laid out. MakeText builds a MessageText from source containing tokens
 * written by Tok. DrawMessageText lays it out and records each line's width, top and height.
 * MeasureMessageText reports the widest line and the lowest bottom. Further tests cover legacy
 * data versions, pen-move tokens under a scaled font, and line alignment.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "screen/font_table.h"
#include "screen/message_renderer.h"
#include "state/system_state.h"
#include "support/message_fixture.h"
#include "support/message_token_writer.h"

namespace {

// One layout case: the expected line widths, the font size that sets the last line's glyph width,
// and the expected tops and heights.
struct LayoutRow {
    std::string name;
    std::string source;
    std::vector<int32_t> widths;  // in glyphs of the fixed face
    int32_t lastLineSize = 22;    // font size of the last line's glyphs
    std::vector<int32_t> tops;
    std::vector<int32_t> heights;
};

// The default font is 22 units; the basic data puts 6 units between lines.
TEST_F(MessageTest, LayoutRecordsEveryLine) {
    // Tops step by line height plus 6: 22 + 6 = 28, a 40-high line gives 46, and spacing 10 gives
    // 22 + 10 = 32. A smaller font keeps the line at 22. An empty first line has height 0 yet puts
    // the next top at 22, and an empty middle line puts the third at 2 × 28 = 56.
    const LayoutRow rows[] = {
        {"two lines", "AB\nCDE", {2, 3}, 22, {0, 28}, {22, 22}},
        {"bigger font on line 2", "AB\n" + Tok(3, 30) + "C", {2, 1}, 30, {0, 28}, {22, 30}},
        {"smaller font on line 2", "AB\n" + Tok(3, 12) + "C", {2, 1}, 12, {0, 28}, {22, 22}},
        {"line height token", Tok(4, 40) + "A\nB", {1, 1}, 22, {0, 46}, {40, 22}},
        {"line spacing override", Tok(18, 10) + "A\nB", {1, 1}, 22, {0, 32}, {22, 22}},
        {"empty line in between", "A\n\nB", {1, 0, 1}, 22, {0, 0, 56}, {22, 22, 22}},
        {"empty first line", "\nA", {0, 1}, 22, {0, 22}, {0, 22}},
        {"carriage returns are skipped", "A\r\nB\r", {1, 1}, 22, {0, 28}, {22, 22}},
        {"a literal backslash is a glyph", Tok(1) + "A", {2}, 22, {0}, {22}},
        {"tokens alone lay out nothing", Tok(2, 1) + Tok(5), {}, 22, {}, {}},
    };
    const int32_t w = GlyphWidth();
    ASSERT_GT(w, 0);
    for (const LayoutRow& row : rows) {
        SCOPED_TRACE(row.name);
        MessageText text = MakeText(row.source);
        DrawMessageText(text, false);
        std::vector<int32_t> widths;
        // In these rows only the last line can carry a font token, so only its width uses the
        // glyph width at lastLineSize.
        for (size_t i = 0; i < row.widths.size(); ++i)
            widths.push_back(row.widths[i] *
                             (i + 1 == row.widths.size() ? GlyphWidth("A", row.lastLineSize) : w));
        EXPECT_EQ(text.LineWidths, widths);
        EXPECT_EQ(text.LineTops, row.tops);
        // A line break leaves the next line's height in place before any item pushes it.
        std::vector<int32_t> heights = text.LineHeights;
        // Only as many heights as the row lists are compared.
        heights.resize(row.heights.size());
        EXPECT_EQ(heights, row.heights);
    }
}

TEST_F(MessageTest, MeasureGivesTheWidestLineAndTheLowestBottom) {
    const int32_t w = GlyphWidth();
    MessageText text = MakeText("AB\nCDE\nF");
    int32_t width = 0, height = 0;
    // The width is the three glyphs of CDE; the height is the last top, 56, plus its 22-unit line.
    MeasureMessageText(text, &width, &height);
    EXPECT_EQ(width, 3 * w);
    EXPECT_EQ(height, 56 + 22);
    MessageText empty = MakeText(Tok(2, 1));
    // Text with no lines measures 0 by 0.
    MeasureMessageText(empty, &width, &height);
    EXPECT_EQ(width, 0);
    EXPECT_EQ(height, 0);
}

TEST_F(MessageTest, LegacyDataGivesNoHeightToEmptyLinesBeforeTheFirstItem) {
    MessageGameOptions legacy;
    // Data version 202 gives the empty first line no height, so A stays at top 0; version 231
    // moves it to 22.
    legacy.dataVersion = 202;
    LoadGame(legacy);
    MessageText old = MakeText("\nA");
    DrawMessageText(old, false);
    EXPECT_EQ(old.LineTops, (std::vector<int32_t>{0, 0}));

    MessageGameOptions current;
    current.dataVersion = 231;
    LoadGame(current);
    MessageText now = MakeText("\nA");
    DrawMessageText(now, false);
    EXPECT_EQ(now.LineTops, (std::vector<int32_t>{0, 22}));
}

TEST_F(MessageTest, PenTokensMoveByTheTextScale) {
    // At normal scale the pen tokens move the pen by their arguments.
    MessageText text = MakeText(Tok(24, 10) + Tok(25, -4));
    DrawMessageText(text, false);
    EXPECT_EQ(text.PenX, 10);
    EXPECT_EQ(text.PenY, -4);

    MessageGameOptions halfSize;
    // Font mode 2 sets the scale to 200 percent, which halves the moves: 10 becomes 5 and 7
    // becomes 3.
    halfSize.fontMode = 2;
    LoadGame(halfSize);
    EXPECT_EQ(TextScalePercent, 200);
    MessageText scaled = MakeText(Tok(24, 10) + Tok(30, 7));
    DrawMessageText(scaled, false);
    EXPECT_EQ(scaled.PenX, 5);
    EXPECT_EQ(scaled.PenY, 3);
    EXPECT_EQ(scaled.TextScale, 1);
}

TEST_F(MessageTest, AlignmentShiftsALineByItsShortfallFromTheWidest) {
    const int32_t w = GlyphWidth();
    const struct {
        int32_t kind;
        int32_t shiftInGlyphs;
    } rows[] = {{19, 0}, {20, 1}, {21, 2}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.kind);
        ClearScreen();
        // Tok(2, 1) gives the second line the colour found as 0xFF0000, so its left edge can be
        // told apart from the white first line.
        MessageText text = MakeText("ABCD\n" + Tok(row.kind) + Tok(2, 1) + "AB", 1000000.0, 20.0f, 20.0f);
        DrawMessageText(text, false);
        AdvanceMessageReveal(text);
        DrawMessageText(text, true);
        const InkBox first = InkOfColour(0xFFFFFF);
        const InkBox second = InkOfColour(0xFF0000);
        ASSERT_GT(first.count, 0);
        ASSERT_GT(second.count, 0);
        EXPECT_EQ(second.minX - first.minX, row.shiftInGlyphs * w);
    }
}

}  // namespace
