/*
 * Tests that draw message text and window graphics onto the screen and check the result pixel by
 * pixel. Each test loads a game through the MessageTest fixture, builds a text with MakeText and
 * token bytes from Tok, lays it out and draws it, then measures the box and count of pixels of one
 * colour with InkOfColour. Colour codes, outlines, shadows, text icons, inline images, ruby and
 * the nine-slice window skin are all checked this way. Global state that a test changes, such as
 * SystemState.TextShadowDistance, PixelScale or a registered font file, is set back by that test.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "platform/graphics/fnt.h"
#include "platform/graphics/gfx.h"
#include "screen/message_inline_items.h"
#include "screen/message_renderer.h"
#include "screen/text_icons.h"
#include "screen/window_skin.h"
#include "shell/engine_globals.h"
#include "state/system_state.h"
#include "support/font_writer.h"
#include "support/image_writer.h"
#include "support/message_fixture.h"
#include "support/message_token_writer.h"
#include "support/temp_folder.h"
#include "texts/localized_text.h"

namespace {

// Colours are written as 0xRRGGBB, the form InkOfColour takes; screen pixels are masked with
// 0xFFFFFF before they are compared.
constexpr uint32_t kWhite = 0xFFFFFF;
constexpr uint32_t kRed = 0xFF0000;
constexpr uint32_t kGreen = 0x00FF00;
constexpr uint32_t kBlue = 0x0000FF;
constexpr uint32_t kMagenta = 0xFF00FF;

// Lays the text out and draws it fully revealed.
void drawWhole(MessageText& text) {
    DrawMessageText(text, false);
    // 1e6 reveal units are more than any text here holds, so the draw pass below shows every
    // glyph; the value stays under the 5e7 reveal limit.
    text.RevealPos = 1e6;
    DrawMessageText(text, true);
}

std::vector<uint32_t> solid(int w, int h, uint32_t rgb) {
    // Every pixel is opaque: alpha 0xFF is ORed over the colour. Casting to size_t keeps w * h out
    // of int arithmetic.
    return std::vector<uint32_t>(static_cast<size_t>(w) * h, 0xFF000000u | rgb);
}

// With entry 0 white and entry 1 red, the token asks for index 2 of a two-entry table. A stays
// white in the first glyph cell, [40, 40 + w), and B is red in the next cell, [40 + w, 40 + 2w).
TEST_F(MessageTest, AColourCodeColoursWhatFollowsFromTheTable) {
    MessageGameOptions twoColours;
    twoColours.colours = {{255, 255, 255}, {255, 0, 0}};
    LoadGame(twoColours);
    const int32_t w = GlyphWidth();
    MessageText text = MakeText("A" + Tok(2, 2) + "B", 30.0, 40.0f, 30.0f);
    drawWhole(text);
    const InkBox a = InkOfColour(kWhite);
    const InkBox b = InkOfColour(kRed);
    ASSERT_GT(a.count, 0);
    ASSERT_GT(b.count, 0);
    EXPECT_GE(a.minX, 40);
    EXPECT_LT(a.maxX, 40 + w);
    EXPECT_GE(b.minX, 40 + w);
    EXPECT_LT(b.maxX, 40 + 2 * w);
    EXPECT_EQ(text.ColourIndex, 1);  // index 2 clamped to the last entry
}

TEST_F(MessageTest, AnEmptyColourTableDrawsBlackAndIndexesNothing) {
    MessageGameOptions none;
    none.colours = {};
    LoadGame(none);
    // The blue box gives the glyph pixels a ground that is not black, so black ink can be counted
    // against it.
    Gfx_SetBlendMode(0, 255);
    Gfx_DrawBox(0, 0, 640, 480, Gfx_GetColor(0, 0, 200), 1);
    // The colour token indexes an empty table, so the table stays empty and the glyphs come out
    // black.
    MessageText text = MakeText(Tok(2, 3) + "AB", 30.0, 40.0f, 30.0f);
    drawWhole(text);
    EXPECT_TRUE(text.ColourTable.empty());
    EXPECT_GT(InkOfColour(0x000000).count, 0);
}

TEST_F(MessageTest, OutlinesSurroundTheGlyphByTheirWidth) {
    // Width 1 uses the one-token form and width 3 the token with a width. In both cases the red
    // edge's box must be the white ink's box grown by exactly that width on every side.
    for (int32_t width : {1, 3}) {
        SCOPED_TRACE(width);
        ClearScreen();
        const std::string outline = width == 1 ? Tok(5) : Tok(35, width);
        MessageText text = MakeText(outline + Tok(33, 1) + "I", 30.0, 50.0f, 50.0f);
        drawWhole(text);
        const InkBox ink = InkOfColour(kWhite);
        const InkBox edge = InkOfColour(kRed);
        ASSERT_GT(ink.count, 0);
        ASSERT_GT(edge.count, 0);
        EXPECT_EQ(edge.minX, ink.minX - width);
        EXPECT_EQ(edge.maxX, ink.maxX + width);
        EXPECT_EQ(edge.minY, ink.minY - width);
        EXPECT_EQ(edge.maxY, ink.maxY + width);
    }
}

TEST_F(MessageTest, ShadowsFallBehindTheTextByTheirDistance) {
    // The shadow lies below and to the right, so only the far edges are compared: each is 3 pixels
    // past the ink.
    SystemState.TextShadowDistance = 3;
    MessageText text = MakeText(Tok(36, 2) + "I", 30.0, 50.0f, 50.0f);
    drawWhole(text);
    const InkBox ink = InkOfColour(kWhite);
    const InkBox shadow = InkOfColour(kGreen);
    ASSERT_GT(ink.count, 0);
    EXPECT_EQ(shadow.maxX, ink.maxX + 3);
    EXPECT_EQ(shadow.maxY, ink.maxY + 3);

    // Switched off by its token, and on again at distance 1 when the game has none.
    ClearScreen();
    MessageText off = MakeText(Tok(36, 2) + Tok(41) + "I", 30.0, 50.0f, 50.0f);
    drawWhole(off);
    EXPECT_EQ(InkOfColour(kGreen).count, 0);
    // With the game's distance at 0, the on token still draws a shadow, offset by 1 pixel.
    SystemState.TextShadowDistance = 0;
    ClearScreen();
    MessageText on = MakeText(Tok(36, 2) + Tok(40) + "I", 30.0, 50.0f, 50.0f);
    drawWhole(on);
    EXPECT_EQ(InkOfColour(kGreen).maxX, InkOfColour(kWhite).maxX + 1);
}

// A shadow is the shape of the glyphs in the shadow's colour, a colour
// glyph's (an emoji's) too: it drew its own colours as its shadow, a second
// emoji behind it.
TEST_F(MessageTest, AColourGlyphsShadowIsInTheShadowsColour) {
    // The face draws its A from a 16-pixel orange colour bitmap with no outlines, so orange pixels
    // are the glyph and green pixels can only be its shadow.
    constexpr uint32_t kOrange = 0xFF8000;
    TempFolder folder;
    TestFaceDesign design{.family = "Game Font A", .characters = U"A"};
    design.strikes = TestFaceDesign::Strikes::ColourPng;
    design.strikeSizes = {16};
    design.strikeColour = 0xFF000000u | kOrange;
    design.outlines = false;
    const std::string path = folder.Write("colour.ttf", TestFace(design));
    // The private font has to be registered (return value 1) before LoadGame selects it by family
    // name.
    ASSERT_EQ(Fnt_AddPrivateFontFile(path.c_str()), 1);
    MessageGameOptions options;
    options.face = "Game Font A";
    LoadGame(options);
    SystemState.TextShadowDistance = 3;
    MessageText text = MakeText(Tok(36, 2) + "A", 30.0, 50.0f, 50.0f);
    drawWhole(text);
    const InkBox glyph = InkOfColour(kOrange);
    const InkBox shadow = InkOfColour(kGreen);
    ASSERT_GT(glyph.count, 0);
    EXPECT_GT(shadow.count, 0);
    EXPECT_EQ(shadow.maxX, glyph.maxX + 3);
    EXPECT_EQ(shadow.maxY, glyph.maxY + 3);
    // Both the shadow distance and the registered font are global, so they are set back before the
    // test ends.
    SystemState.TextShadowDistance = 0;
    Fnt_RemovePrivateFontFile(path.c_str());
}

// A 12 x 12 skin of nine 4 x 4 pieces, one colour each.
const uint32_t kPieceColours[9] = {0x110000, 0x220000, 0x330000, 0x440000, 0x550000,
                                   0x660000, 0x770000, 0x880000, 0x990000};

// The piece index is (y / 4) * 3 + x / 4. For example, pixel (5, 9) is in row 2 and column 1,
// which is piece 7 and colour 0x880000.
std::vector<uint32_t> nineColourSkin() {
    std::vector<uint32_t> pixels(144);
    for (int y = 0; y < 12; ++y)
        for (int x = 0; x < 12; ++x)
            pixels[static_cast<size_t>(y) * 12 + x] = 0xFF000000u | kPieceColours[(y / 4) * 3 + x / 4];
    return pixels;
}

TEST_F(MessageTest, TheSkinKeepsItsCornersAndStretchesItsEdges) {
    WriteImage("System/Window.png", 12, 12, nineColourSkin());
    MessageGameOptions options;
    // The skin goes in the second window-image slot; the other two slots are left empty.
    options.windowImages = {{"", 1}, {"System/Window.png", 1}, {"", 1}};
    LoadGame(options);
    Game_WindowSkin skin;
    LoadWindowSkin(skin);
    ASSERT_EQ(skin.WindowLoaded, 1);
    EXPECT_EQ(skin.WindowPieceWidth, 4);
    EXPECT_EQ(skin.WindowPieceHeight, 4);
    Gfx_SetFilterMode(0);
    for (int32_t scale : {1, 2}) {
        SCOPED_TRACE(scale);
        PixelScale = scale;
        ClearScreen();
        Gfx_SetBlendMode(0, 255);
        // The rectangle runs from (10, 20) to (50, 45) in game pixels with 4 x 4 corners. Corners
        // are copied as they are, and the bands 14..46 and 24..41 are stretched.
        DrawNineSlice(skin.WindowPieces, 1, 4, 4, 10, 20, 50, 45);
        // Column and row bands of the rectangle in screen pixels.
        const int xs[4] = {10 * scale, 14 * scale, 46 * scale, 50 * scale};
        const int ys[4] = {20 * scale, 24 * scale, 41 * scale, 45 * scale};
        for (int row = 0; row < 3; ++row)
            for (int column = 0; column < 3; ++column)
                for (int y = ys[row]; y < ys[row + 1]; y += 1)
                    for (int x = xs[column]; x < xs[column + 1]; x += 1)
                        ASSERT_EQ(Gfx_GetScreenPixel(x, y) & 0xFFFFFF, kPieceColours[row * 3 + column])
                            << x << "," << y;
        // One pixel just left of the rectangle and one just right of it stay black, so the drawing
        // does not spill past its edges.
        EXPECT_EQ(Gfx_GetScreenPixel(xs[0] - 1, ys[0]) & 0xFFFFFF, 0u);
        EXPECT_EQ(Gfx_GetScreenPixel(xs[3], ys[3] - 1) & 0xFFFFFF, 0u);
    }
    PixelScale = 1;
    ReleaseWindowSkin(skin);
    // Releasing the skin empties its pieces.
    EXPECT_TRUE(skin.WindowPieces.empty());
}

TEST_F(MessageTest, ACursorTallerThanItsFramesIsReported) {
    // A 12 x 4 image is asked to give three cursor frames.
    WriteImage("System/Cursor.png", 12, 4, solid(12, 4, kBlue));
    MessageGameOptions options;
    options.windowImages = {{"", 1}, {"", 1}, {"System/Cursor.png", 3}};
    LoadGame(options);
    // Language 0 makes the report text the Japanese phrase checked below.
    LanguageIndex = 0;
    reportsExpected = true;
    Game_WindowSkin skin;
    LoadWindowSkin(skin);
    EXPECT_EQ(skin.CursorLoaded, 1);
    // The cursor still counts as loaded, but its piece height stays 0 and a report is written.
    EXPECT_EQ(skin.CursorPieceHeight, 0);
    EXPECT_NE(Reports().find("ウィンドウ画像"), std::string::npos);
}

TEST_F(MessageTest, TextIconsDrawAtThePenAndAdvanceIt) {
    // icon005.png fills slot 5. icon0042.png has four digits but a number below 1000, so it is not
    // an icon and the table stays at most 42 entries long.
    folder.Write("Data/BasicData/icon005.png", MakeTga(8, 8, solid(8, 8, kBlue), true));
    folder.Write("Data/BasicData/icon0042.png", MakeTga(8, 8, solid(8, 8, kBlue), true));
    LoadTextIcons();
    ASSERT_GT(TextIconTable.IconHandles.size(), 5u);
    EXPECT_GT(TextIconTable.IconHandles[5], 0);
    EXPECT_EQ(TextIconTable.IconWidths[5], 8);
    EXPECT_LE(TextIconTable.IconHandles.size(), 42u);  // a four-digit name below 1000 is no icon

    const int32_t w = GlyphWidth();
    // Icon 5 sits between A and B. All 64 pixels of the 8 x 8 icon are drawn from x 20 + w, and
    // the line is two glyphs plus 8 pixels wide.
    MessageText text = MakeText("A" + Tok(22, 5) + "B", 30.0, 20.0f, 20.0f);
    drawWhole(text);
    const InkBox icon = InkOfColour(kBlue);
    EXPECT_EQ(icon.count, 64);
    EXPECT_EQ(icon.minX, 20 + w);
    EXPECT_EQ(text.LineWidths[0], 2 * w + 8);

    ClearScreen();
    // Token 37 with 50 halves the icon to 4 x 4, which is 16 blue pixels.
    MessageText half = MakeText(Tok(37, 50) + Tok(22, 5), 30.0, 20.0f, 20.0f);
    drawWhole(half);
    EXPECT_EQ(InkOfColour(kBlue).count, 16);

    ClearScreen();
    // Icons 7 and 9999 have no files, so they draw nothing and take no width; the line is only as
    // wide as A.
    MessageText missing = MakeText(Tok(22, 7) + Tok(22, 10000 - 1) + "A", 30.0, 20.0f, 20.0f);
    drawWhole(missing);
    EXPECT_EQ(InkOfColour(kBlue).count, 0);
    EXPECT_EQ(missing.LineWidths[0], w);
}

TEST_F(MessageTest, AnIconListNamesTheIconsByTheDigitsAfterIcon) {
    // The list names icon0042.png, so slot 42 is filled and the table has 43 entries. The list
    // also holds a CRLF line ending and a line that is no icon name. The loaded icon is 6 x 4.
    folder.Write("Data/BasicData/icon0042.png", MakeTga(6, 4, solid(6, 4, kBlue), true));
    folder.Write("Data/BasicData/EncodedIconList.xxxxx", std::string("icon0042.png\r\nabc\n"));
    folder.Write("Data/BasicData/icon003.png", MakeTga(8, 8, solid(8, 8, kBlue), true));
    LoadTextIcons();
    ASSERT_EQ(TextIconTable.IconHandles.size(), 43u);
    EXPECT_GT(TextIconTable.IconHandles[42], 0);
    EXPECT_EQ(TextIconTable.IconWidths[42], 6);
    EXPECT_EQ(TextIconTable.IconHeights[42], 4);

    // A list that opens but is too large to hold (a hole past what a 32-bit
    // size holds) names no icons, and the icon files are not searched for.
    const std::string list =
        folder.Write("Data/BasicData/EncodedIconList.xxxxx", std::string("icon0042.png\n"));
    // 3 << 30 bytes is 3 GiB, more than a signed 32-bit size holds. truncate grows the file as a
    // hole, so nothing is written to disk.
    ASSERT_EQ(::truncate(list.c_str(), int64_t{3} << 30), 0);
    LoadTextIcons();
    // After the reload the earlier table is gone, not kept.
    EXPECT_TRUE(TextIconTable.IconHandles.empty());
}

// Plain names keep all four values at 0. CUT reads X and Y ranges, with a missing upper end read
// as 0. ANIME raises 0 and negative values to 1. A name with no closing '>', too few fields or an
// unknown word stays Plain with the whole name as its file.
TEST(InlineImageOptions, ParseTable) {
    const struct {
        std::string name;
        InlineImageOptions::Form form;
        std::vector<int32_t> values;
        std::string file;
    } rows[] = {
        {"Pic/a.png", InlineImageOptions::Plain, {0, 0, 0, 0}, "Pic/a.png"},
        {"<CUT/X4-12/Y2-10>Pic/a.png", InlineImageOptions::Cut, {4, 12, 2, 10}, "Pic/a.png"},
        {"<CUT/X4/Y2>Pic/a.png", InlineImageOptions::Cut, {4, 0, 2, 0}, "Pic/a.png"},
        {"<ANIME/X4/Y1/5>a.png", InlineImageOptions::Anime, {4, 1, 5, 0}, "a.png"},
        {"<ANIME/X0/Y-2/0>a.png", InlineImageOptions::Anime, {1, 1, 1, 0}, "a.png"},
        {"<DIV/X4/Y2/99>a.png", InlineImageOptions::Div, {4, 2, 99, 0}, "a.png"},
        {"<DIV/X4/Y2/3a.png", InlineImageOptions::Plain, {0, 0, 0, 0}, "<DIV/X4/Y2/3a.png"},
        {"<DIV/X4>a", InlineImageOptions::Plain, {0, 0, 0, 0}, "<DIV/X4>a"},
        {"<ZOOM/X4/Y2/1>a.png", InlineImageOptions::Plain, {0, 0, 0, 0}, "<ZOOM/X4/Y2/1>a.png"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const InlineImageOptions options = ParseInlineImageOptions(row.name);
        EXPECT_EQ(options.form, row.form);
        EXPECT_EQ(std::vector<int32_t>(options.values, options.values + 4), row.values);
        EXPECT_EQ(options.fileName, row.file);
    }
}

// A 16 x 8 image of eight 4 x 4 pieces, four across, each its own colour.
std::vector<uint32_t> eightPieces() {
    // Piece colour is 0x10 * (piece + 1) in the blue byte: 0x10..0x40 across the top row and
    // 0x50..0x80 across the bottom.
    std::vector<uint32_t> pixels(128);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 16; ++x)
            pixels[static_cast<size_t>(y) * 16 + x] = 0xFF000000u | (0x10 * ((y / 4) * 4 + x / 4 + 1));
    return pixels;
}

TEST_F(MessageTest, InlineImagesDrawTheChosenPiece) {
    WriteImage("Pic/d.png", 16, 8, eightPieces());
    // DIV counts pieces from 1 across and then down. Piece 1 is 0x10, piece 6 is 0x60, and 99 is
    // held to the last piece, 0x80.
    const struct {
        std::string option;
        int32_t frameCounter;
        uint32_t colour;    // a piece that is drawn, 16 pixels
        uint32_t notDrawn;  // a piece that is not
    } rows[] = {
        {"", 0, 0x10, 0},
        {"<DIV/X4/Y2/1>", 0, 0x10, 0x20},
        {"<DIV/X4/Y2/99>", 0, 0x80, 0x10},
        {"<DIV/X4/Y2/6>", 0, 0x60, 0x50},
        {"<ANIME/X4/Y1/5>", 0, 0x10, 0x20},
        {"<ANIME/X4/Y1/5>", 14, 0x30, 0x10},
        {"<ANIME/X4/Y1/5>", 20, 0x10, 0x30},
        {"<CUT/X4-8/Y4-8>", 0, 0x60, 0x20},
        {"<CUT/X-50-900/Y0-4>", 0, 0x10, 0x50},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.option + " " + std::to_string(row.frameCounter));
        // ANIME with 5 frames per piece over the 4 pieces of one row gives piece (counter / 5) mod
        // 4. At 14 that is piece 2 (0x30); at 20 it is 4 mod 4 = 0 (0x10). CUT X4-8/Y4-8 is the
        // piece at row 1, column 1 (0x60). X-50-900/Y0-4 is clipped to the top row, so 0x10 is
        // drawn and 0x50 is not.
        SystemState.FrameCounter = row.frameCounter;
        ClearScreen();
        // Token 23 opens an inline image whose options and file name run up to ']'.
        MessageText text = MakeText(Tok(23) + row.option + "Pic/d.png]A", 30.0, 20.0f, 20.0f);
        drawWhole(text);
        // Each piece is 4 x 4, which is 16 pixels. A notDrawn of 0 means there is nothing to
        // check.
        EXPECT_EQ(InkOfColour(row.colour).count, 16);
        if (row.notDrawn) {
            EXPECT_EQ(InkOfColour(row.notDrawn).count, 0);
        }
    }
}

TEST_F(MessageTest, AMissingInlineImageIsReportedWithTheCommandLocation) {
    LanguageIndex = 0;
    reportsExpected = true;
    MessageText text = MakeText(Tok(23) + "Pic/none.png]A");
    // The map event and line are the command location that the report must name.
    text.SourceMapEvent = 4;
    text.SourceLine = 12;
    // The layout pass alone is enough to report the missing file.
    DrawMessageText(text, false);
    EXPECT_NE(Reports().find("Pic/none.png"), std::string::npos);
    EXPECT_NE(Reports().find("マップEv 4"), std::string::npos);
    // Reported once, not again at every walk that meets it.
    const std::string once = Reports();
    text.RevealPos = 1e6;
    DrawMessageText(text, true);
    EXPECT_EQ(Reports(), once);
    // The missing image takes no width, so the line is one glyph wide.
    EXPECT_EQ(text.LineWidths[0], GlyphWidth());
}

MessageGameOptions rubyColours() {
    MessageGameOptions options;
    // All entries are grey except 0 (white) and 13 (magenta), so only the base and the ruby are
    // counted as those colours.
    options.colours.assign(14, {128, 128, 128});
    options.colours[0] = {255, 255, 255};
    options.colours[13] = {255, 0, 255};
    return options;
}

TEST_F(MessageTest, RubySpreadsOverAWiderBase) {
    LoadGame(rubyColours());
    // Token 9 takes the base, a comma, the ruby and ']'. The ruby must sit above the base, stay
    // within its x span give or take 2 pixels, and spread over more than half of it.
    MessageText text = MakeText(Tok(9) + "漢字,かんじ]", 30.0, 40.0f, 60.0f);
    drawWhole(text);
    const InkBox base = InkOfColour(kWhite);
    const InkBox ruby = InkOfColour(kMagenta);
    ASSERT_GT(base.count, 0);
    ASSERT_GT(ruby.count, 0);
    EXPECT_LT(ruby.maxY, base.minY + 2);
    EXPECT_GE(ruby.minX, base.minX - 2);
    EXPECT_LE(ruby.maxX, base.maxX + 2);
    EXPECT_GT(ruby.maxX - ruby.minX, (base.maxX - base.minX) / 2);
}

TEST_F(MessageTest, RubyLongerThanItsBaseIsCentredOnIt) {
    LoadGame(rubyColours());
    // Six ruby characters over a one-letter base must be wider than the base, with centres at most
    // 3 pixels apart.
    MessageText text = MakeText(Tok(9) + "A,かんじがき]", 30.0, 100.0f, 60.0f);
    drawWhole(text);
    const InkBox base = InkOfColour(kWhite);
    const InkBox ruby = InkOfColour(kMagenta);
    ASSERT_GT(ruby.count, 0);
    EXPECT_GT(ruby.maxX - ruby.minX, base.maxX - base.minX);
    EXPECT_NEAR((ruby.minX + ruby.maxX) / 2.0, (base.minX + base.maxX) / 2.0, 3.0);
    EXPECT_EQ(text.LineWidths[0], GlyphWidth());  // the pen moves by the base alone
}

TEST_F(MessageTest, RubyWaitsForItsWholeBase) {
    LoadGame(rubyColours());
    // At speed 90, 3 units are shown per frame. The base is two Japanese characters of two units
    // each, 4 units in all, so the first frame shows only part of it and no ruby. After three more
    // frames the base is whole and the ruby is drawn.
    MessageText text = MakeText(Tok(9) + "漢字,かんじ]", 90.0, 40.0f, 60.0f);
    DrawMessageText(text, false);
    AdvanceMessageReveal(text);
    DrawMessageText(text, true);
    const int partBase = InkOfColour(kWhite).count;
    EXPECT_GT(partBase, 0);
    EXPECT_EQ(InkOfColour(kMagenta).count, 0);
    for (int i = 0; i < 3; ++i) {
        ClearScreen();
        AdvanceMessageReveal(text);
        DrawMessageText(text, true);
    }
    EXPECT_GT(InkOfColour(kWhite).count, partBase);
    EXPECT_GT(InkOfColour(kMagenta).count, 0);
}

}  // namespace
