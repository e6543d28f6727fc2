// Glyphs of strikes of bitmaps (colour emoji, bitmap fonts): drawn at the
// size asked, in their own colours, in a line of another face as a desktop
// draws them; a Windows bitmap font's looked up in its code page; composite
// ones held to the ceilings of their pieces, the counting of which keeps
// nothing for a simple glyph, and found within the entries of an index a
// real font needs; large ones kept at the size drawn, or at their strike's
// where drawn larger, their outlines compact, so that a text of them draws
// no glyph again but for what the cache cannot hold; texts composed once
// while their renderings are kept, and those off the target not looked for.
#include <gtest/gtest.h>
#include <malloc.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "base/size_limits.h"
#include "data/game_basic_data.h"
#include "platform/graphics/fnt.h"
#include "platform/graphics/font_counts.h"
#include "platform/graphics/gfx.h"
#include "platform/graphics/graphics_internal.h"
#include "platform/text/unicode.h"
#include "platform/window/win.h"
#include "support/desktop_fonts.h"
#include "support/font_writer.h"
#include "support/headless_platform.h"
#include "support/picture_command_writer.h"
#include "support/screen_game.h"
#include "support/script_writer.h"
#include "support/temp_folder.h"

namespace {

using platform::gfx::fonts::GlyphCountsNow;

// The pixels that are not black: their box, and how many are coloured (not
// grey).
struct Ink {
    int count = 0, coloured = 0;
    int minX = 1 << 30, minY = 1 << 30, maxX = -1, maxY = -1;
    int width() const { return count ? maxX - minX + 1 : 0; }
    int height() const { return count ? maxY - minY + 1 : 0; }
    void add(int x, int y) {
        ++count;
        minX = std::min(minX, x);
        maxX = std::max(maxX, x);
        minY = std::min(minY, y);
        maxY = std::max(maxY, y);
    }
};

bool grey(uint32_t p) {
    const uint32_t r = (p >> 16) & 255, g = (p >> 8) & 255, b = p & 255;
    return r == g && g == b;
}

Ink inkOf(const std::vector<uint32_t>& pixels, int width) {
    Ink ink;
    for (size_t i = 0; i < pixels.size(); ++i)
        if (pixels[i] & 0xFFFFFF) {
            ink.add(static_cast<int>(i % width), static_cast<int>(i / width));
            ink.coloured += grey(pixels[i]) ? 0 : 1;
        }
    return ink;
}

constexpr uint32_t kOrange = 0xFFFF8000u;
// The ops a draw list holds before it is drawn.
constexpr size_t kDrawListOps = size_t{1} << 16;

class FontStrikes : public ::testing::Test {
  protected:
    void SetUp() override {
        Win_SetScreenMode(200, 100, 32, 60);
        platform_ = std::make_unique<HeadlessPlatform>();
        ASSERT_TRUE(platform_->Started());
    }
    void TearDown() override { platform_.reset(); }
    std::unique_ptr<HeadlessPlatform> platform_;
};

TestFaceDesign strikesOf(TestFaceDesign::Strikes kind, std::vector<int> sizes, int side = 0,
                         int bitDepth = 8) {
    TestFaceDesign design{.family = "Game Font A", .characters = U"AB"};
    design.strikes = kind;
    design.strikeSizes = std::move(sizes);
    design.strikeSide = side;
    design.strikeBitDepth = bitDepth;
    design.strikeColour = 0xFFFFFFFFu;
    design.outlines = false;
    return design;
}

// The 62 letters and digits, and an orange "sbix" face of them.
const std::string kLettersAndDigits = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
TestFaceDesign orangeLettersAndDigits(int strike, int side) {
    TestFaceDesign design = strikesOf(TestFaceDesign::Strikes::Sbix, {strike}, side);
    design.characters = U"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    design.strikeColour = kOrange;
    return design;
}

// A text drawn in white on black pixels of `side` a side, at (8, top), in the
// font "Game Font A" of the file given (registered under the name given for
// the while), at the size and of the type given; and its width as measured.
struct DrawnText {
    std::vector<uint32_t> pixels;
    Ink ink;
    int width = -1;
};
DrawnText drawnIn(TempFolder& folder, const std::string& name, const std::vector<uint8_t>& file, int size,
                  int type, const char* text, int side = 64, int top = 8) {
    DrawnText drawn;
    drawn.pixels.assign(static_cast<size_t>(side) * side, 0xFF000000u);
    const std::string path = folder.Write(name, file);
    EXPECT_EQ(Fnt_AddPrivateFontFile(path.c_str()), 1);
    const KitHandle font = Fnt_CreateHandle("Game Font A", size, -1, type);
    EXPECT_GT(font, 0);
    EXPECT_EQ(Fnt_DrawStringToPixels(drawn.pixels.data(), side, side, 8, top, text, 0xFFFFFFFFu, font), 0);
    drawn.ink = inkOf(drawn.pixels, side);
    drawn.width = Fnt_GetStringWidthHandle(text, font);
    Fnt_DeleteHandle(font);
    Fnt_RemovePrivateFontFile(path.c_str());
    return drawn;
}

// A face of strikes alone is drawn at the size asked, from the strike a
// desktop takes for it: fontconfig's nearest (the first of two as near),
// scaled by the size over the strike's, a strike of grey within a fifth of
// the size as it is, a colour one always. Noto Color Emoji's one strike of
// 109 pixels drew "A" of 24 pixels about 120 tall and grey, and Terminus
// asked for 48 drew its strike of 12 though it has one of 32. The glyph
// advances as far as it is drawn wide, and a colour glyph keeps its colours;
// in a font of two levels a scaled grey glyph keeps two. Strikes of 2 and 4
// bits a pixel drew nothing. Every glyph here is a square drawn whole.
TEST_F(FontStrikes, AFaceOfStrikesIsDrawnAtTheSizeAsked) {
    using Strikes = TestFaceDesign::Strikes;
    TestFaceDesign emoji = strikesOf(Strikes::ColourPng, {109}, 128);
    emoji.strikeColour = kOrange;
    emoji.strikeDescent = 27;
    TestFaceDesign largeSbix = strikesOf(Strikes::Sbix, {2040});
    largeSbix.strikeColour = kOrange;
    const std::vector<uint8_t> grey = TestFace(strikesOf(Strikes::Grey, {12, 32}));
    struct Case {
        const char* what;
        std::vector<uint8_t> font;
        int size, type;
        int side;  // of the glyph drawn, wide and tall
        bool orange;
    };
    const Case cases[] = {
        {"colour emoji of one strike of 109 at 24", TestFace(emoji), 24, 2, 24, true},
        {"colour emoji in a font of two levels", TestFace(emoji), 24, 0, 24, true},
        {"an sbix strike of 2,040 at 24", TestFace(largeSbix), 24, 2, 24, true},
        {"strikes of 12 and 32 at 48", grey, 48, 2, 48, false},
        {"in a font of two levels", grey, 48, 0, 48, false},
        {"at 14, within a fifth of 12", grey, 14, 2, 12, false},
        {"at 22, as near 12 as 32", grey, 22, 2, 22, false},
        {"at 26, within a fifth of 32", grey, 26, 2, 32, false},
        {"at 12", grey, 12, 2, 12, false},
        {"a strike of 1 bit a pixel", TestFace(strikesOf(Strikes::Grey, {11}, 0, 1)), 11, 2, 11, false},
        {"of 2 bits", TestFace(strikesOf(Strikes::Grey, {11}, 0, 2)), 11, 2, 11, false},
        {"of 4 bits, at twice its size", TestFace(strikesOf(Strikes::Grey, {13}, 0, 4)), 26, 2, 26, false},
        {"a bitmap font (PCF) of 16 at 32",
         TestPcfFont({.family = "Game Font A", .characters = U"A", .glyphWidth = 16, .glyphHeight = 16}), 32,
         2, 32, false},
        {"a bitmap font whose strike states no size, as it is",
         TestPcfFont({.family = "Game Font A",
                      .characters = U"A",
                      .pixelSize = 0,
                      .glyphWidth = 16,
                      .glyphHeight = 16}),
         32, 2, 16, false},
    };
    TempFolder folder;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        constexpr int kSide = 160;
        const DrawnText drawn = drawnIn(folder, "game.ttf", c.font, c.size, c.type, "A", kSide, 40);
        const std::vector<uint32_t>& pixels = drawn.pixels;
        const Ink& ink = drawn.ink;
        EXPECT_NEAR(ink.width(), c.side, 1);
        EXPECT_NEAR(ink.height(), c.side, 1);
        EXPECT_NEAR(drawn.width, c.side, 1);
        EXPECT_EQ(ink.count, ink.width() * ink.height());
        if (ink.count > 0) {
            const uint32_t middle = pixels[static_cast<size_t>((ink.minY + ink.maxY) / 2) * kSide +
                                           static_cast<size_t>((ink.minX + ink.maxX) / 2)];
            EXPECT_EQ(middle, c.orange ? kOrange : 0xFFFFFFFFu);
        }
        if (c.type == 0 && !c.orange) {
            EXPECT_TRUE(std::all_of(pixels.begin(), pixels.end(),
                                    [](uint32_t p) { return p == 0xFF000000u || p == 0xFFFFFFFFu; }));
        }
    }
}

// A grey strike's pixels are drawn at the coverage they hold, whatever their
// bits a pixel (strikes of 2 and 4 drew nothing). A font of two levels draws
// them in two, as it draws outlines, at the strike's own size as when
// scaled: one drawn as it is kept its greys.
TEST_F(FontStrikes, AGreyStrikeIsDrawnAtItsCoverage) {
    struct Case {
        const char* what;
        int bits, level, strike, size, type;
        int grey;  // of the glyph's every pixel drawn on black; 0 for none
    };
    const Case cases[] = {
        {"2 bits, two thirds", 2, 170, 11, 11, 2, 170},
        {"4 bits, a third", 4, 85, 13, 13, 2, 85},
        {"8 bits, a half", 8, 128, 12, 12, 2, 128},
        {"4 bits, a third, at twice its size", 4, 85, 13, 26, 2, 85},
        {"2 bits, two thirds, in a font of two levels", 2, 170, 11, 11, 0, 255},
        {"4 bits, a third, in a font of two levels", 4, 85, 13, 13, 0, 0},
        {"8 bits, a half, in a font of two levels", 8, 128, 12, 12, 0, 255},
        {"8 bits, a half, in two levels at twice its size", 8, 128, 12, 24, 0, 255},
    };
    TempFolder folder;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TestFaceDesign design = strikesOf(TestFaceDesign::Strikes::Grey, {c.strike}, 0, c.bits);
        design.strikeGreyLevel = c.level;
        const DrawnText drawn = drawnIn(folder, "game.ttf", TestFace(design), c.size, c.type, "A");
        const Ink& ink = drawn.ink;
        const auto otherGrey = [&c](uint32_t p) {
            return (p & 0xFFFFFF) && (!grey(p) || std::abs(static_cast<int>(p & 255) - c.grey) > 1);
        };
        EXPECT_EQ(ink.count, c.grey ? c.size * c.size : 0);
        EXPECT_EQ(ink.width(), c.grey ? c.size : 0);
        EXPECT_EQ(std::count_if(drawn.pixels.begin(), drawn.pixels.end(), otherGrey), 0);
    }
}

// A game's Windows bitmap font (".fnt") draws its own glyphs: FreeType gives
// it no Unicode map, and every character was drawn by another face. Its
// characters are those of its character set's code page ("€" is 0x80 of
// 1252's), and it is sized by its cell, its pixel height, as any face of
// strikes: the leading outside the cell drew it smaller.
TEST_F(FontStrikes, AWindowsBitmapFontDrawsItsOwnGlyphsAtTheSizeAsked) {
    struct Case {
        const char* what;
        TestFntDesign design;
        const char* text;
        int size;
        int width, height;  // of the glyph drawn
    };
    const Case cases[] = {
        {"at its size", {.family = "Game Font A"}, "A", 16, 8, 16},
        {"at twice its size", {.family = "Game Font A"}, "B", 32, 16, 32},
        {"with leading outside its cell", {.family = "Game Font A", .externalLeading = 4}, "A", 16, 8, 16},
        {"a character of its code page",
         {.family = "Game Font A", .firstChar = 0x80, .lastChar = 0x80, .glyphWidth = 12},
         "\u20AC",
         16,
         12,
         16},
    };
    TempFolder folder;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const DrawnText drawn = drawnIn(folder, "game.fnt", TestFntFont(c.design), c.size, 2, c.text);
        EXPECT_EQ(drawn.ink.width(), c.width);
        EXPECT_EQ(drawn.ink.height(), c.height);
        EXPECT_EQ(drawn.ink.count, drawn.ink.width() * drawn.ink.height());
        EXPECT_EQ(drawn.width, c.width);
    }
}

// A Windows bitmap font looks a character up in the code page of its
// character set, whatever the set: only ANSI's (1252) was, and a Cyrillic
// font drew "А" from another face, an OEM one its box characters, Wine's
// Japanese "System" font its half-width katakana. A double-byte character
// of the code page is not the font's, which holds single bytes alone, and
// the symbol set and the system's default have no code page: ASCII alone.
TEST_F(FontStrikes, AWindowsBitmapFontLooksItsCharactersUpInItsCodePage) {
    struct Case {
        const char* what;
        uint8_t charset, byte;
        const char* text;
        bool own;  // drawn with the font's glyph of the byte
    };
    const Case cases[] = {
        {"ANSI (1252)", 0, 0x80, "\u20AC", true},
        {"Mac Roman", 77, 0x80, "\u00C4", true},
        {"Shift JIS (932), half-width katakana", 128, 0xB1, "\uFF71", true},
        {"Hangul (949)", 129, 0x41, "A", true},
        {"GB 2312 (936)", 134, 0x80, "\u20AC", true},
        {"Big5 (950)", 136, 0x41, "A", true},
        {"Greek (1253)", 161, 0xC1, "\u0391", true},
        {"Turkish (1254)", 162, 0xD0, "\u011E", true},
        {"Vietnamese (1258)", 163, 0xC3, "\u0102", true},
        {"Hebrew (1255)", 177, 0xE0, "\u05D0", true},
        {"Arabic (1256)", 178, 0xC1, "\u0621", true},
        {"Baltic (1257)", 186, 0xC0, "\u0104", true},
        {"Russian (1251)", 204, 0xC0, "\u0410", true},
        {"Thai (874)", 222, 0xA1, "\u0E01", true},
        {"Eastern European (1250)", 238, 0xA3, "\u0141", true},
        {"OEM (437), a box character", 255, 0xC4, "\u2500", true},
        {"Shift JIS, a double-byte character's lead byte", 128, 0x84, "\u0410", false},
        {"Russian, a character of another code page", 204, 0xC0, "\u00C0", false},
        {"symbol, no code page", 2, 0xC0, "\u00C0", false},
        {"the system's default, no code page", 1, 0xC0, "\u00C0", false},
    };
    TempFolder folder;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TestFntDesign design{.family = "Game Font A",
                             .firstChar = c.byte,
                             .lastChar = c.byte,
                             .glyphWidth = 12,
                             .charset = c.charset};
        const DrawnText drawn = drawnIn(folder, "game.fnt", TestFntFont(design), 16, 2, c.text);
        const bool own = drawn.width == 12 && drawn.ink.width() == 12 && drawn.ink.height() == 16 &&
                         drawn.ink.count == 12 * 16;
        EXPECT_EQ(own, c.own);
    }
}

// A strike's glyphs are scaled by the size asked over the strike's size, and
// a face of strikes alone sized by its cell is asked for the size whose cell
// is the pixels given: one whose strike of 255 pixels states a line of one
// scaled its glyphs of 127 pixels to 3,048 at 24, and to 65,024 at 512 (4 GB
// and most of a minute for one glyph), its em with them, so that a few ems
// of it held nothing. A scaled glyph stays within the side of any glyph.
TEST_F(FontStrikes, AScaledGlyphStaysWithinTheSideOfAGlyph) {
    TempFolder folder;
    TestFaceDesign design = strikesOf(TestFaceDesign::Strikes::Grey, {255}, 127);
    design.strikeLine = 1;
    const std::string path = folder.Write("game.ttf", TestFace(design));
    ASSERT_EQ(Fnt_AddPrivateFontFile(path.c_str()), 1);
    for (int size : {24, kMaxFontPixelSize}) {
        SCOPED_TRACE(size);
        const KitHandle font = Fnt_CreateHandle("Game Font A", size, -1, 2);
        ASSERT_GT(font, 0);
        const int width = Fnt_GetStringWidthHandle("A", font);
        EXPECT_GT(width, 0);
        EXPECT_LE(width, kMaxGlyphSide);
        std::vector<uint32_t> pixels(64 * 64, 0xFF000000u);
        EXPECT_EQ(Fnt_DrawStringToPixels(pixels.data(), 64, 64, 0, 0, "A", 0xFFFFFFFFu, font), 0);
        EXPECT_GT(inkOf(pixels, 64).count, 0);
        Fnt_DeleteHandle(font);
    }
    Fnt_RemovePrivateFontFile(path.c_str());
}

// A face with strikes and colour is loaded for its bitmaps' colours; one of
// outlines that are colour glyphs of layers ("COLR") and of a grey strike
// drew them in its palette's colours, layers that FreeType renders
// unchecked. Outlines keep the text's colour, as in any other face, whatever
// strikes the face has.
TEST_F(FontStrikes, OutlinesOfAFaceWithStrikesKeepTheTextColour) {
    TempFolder folder;
    TestFaceDesign design = strikesOf(TestFaceDesign::Strikes::Grey, {16});
    design.outlines = true;
    design.layerColour = 0xFFFF0000u;
    const std::string path = folder.Write("game.ttf", TestFace(design));
    ASSERT_EQ(Fnt_AddPrivateFontFile(path.c_str()), 1);
    const KitHandle font = Fnt_CreateHandle("Game Font A", 40, -1, 2);
    ASSERT_GT(font, 0);
    std::vector<uint32_t> pixels(64 * 64, 0xFF000000u);
    EXPECT_EQ(Fnt_DrawStringToPixels(pixels.data(), 64, 64, 0, 0, "A", 0xFFFFFFFFu, font), 0);
    const Ink ink = inkOf(pixels, 64);
    EXPECT_GT(ink.count, 0);
    EXPECT_EQ(ink.coloured, 0);
    Fnt_DeleteHandle(font);
    Fnt_RemovePrivateFontFile(path.c_str());
}

// Run only by the test below, on a desktop whose one face holds colour emoji
// of a strike of 109 pixels: a game whose font is its own copy of DejaVu Sans
// shows "Hello 🎮 world" at 24 pixels in a text picture at (20, 40); where
// the coloured ink and the grey ink fall ("desktop: emoji 4,20,28,60" as
// count, then left, right, top, bottom), the middle of the emoji's colour,
// and the first grey ink right of the emoji.
TEST(FontStrikesOnADesktop, DISABLED_EmojiLineReport) {
    ScreenGame game;
    game.options.editBasicData = [](GameBasicData& data) { data.FontFaces[0] = "Game Font A"; };
    game.AddFile("font.ttf", DejaVuSansNamed("Game Font A"));
    // On a black ground over the map.
    game.AddImage("ground.tga", 640, 480, std::vector<uint32_t>(640 * 480, 0xFF000000u));
    const PictureLine ground = ShowImage(1, "ground.tga", 0, 0);
    PictureLine line;
    line.source = 2;
    line.number = 2;
    line.x = 20;
    line.y = 40;
    line.text = "\\f[24]Hello \xF0\x9F\x8E\xAE world";
    game.options.commonEvents = {AutoRunCommonEvent({ground.Build(), line.Build()})};
    ASSERT_TRUE(game.Start());
    game.RunFrames(3);
    int w = 0, h = 0;
    const std::vector<uint32_t> pixels = Gfx_ReadScreenPixels(&w, &h);
    Ink emoji, text;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const uint32_t p = pixels[static_cast<size_t>(y) * w + x] & 0xFFFFFF;
            if (p) (grey(p) ? text : emoji).add(x, y);
        }
    const auto box = [](const Ink& ink) {
        return std::to_string(ink.count) + "," + std::to_string(ink.minX) + "," + std::to_string(ink.maxX) +
               "," + std::to_string(ink.minY) + "," + std::to_string(ink.maxY);
    };
    PrintDesktopLine("emoji", box(emoji));
    PrintDesktopLine("text", box(text));
    if (emoji.count)
        PrintDesktopLine("middle",
                         std::to_string(pixels[static_cast<size_t>((emoji.minY + emoji.maxY) / 2) * w +
                                               (emoji.minX + emoji.maxX) / 2] &
                                        0xFFFFFF));
    int after = -1;
    for (int y = 0; y < h; ++y)
        for (int x = emoji.maxX + 1; x < w && emoji.count; ++x) {
            const uint32_t p = pixels[static_cast<size_t>(y) * w + x] & 0xFFFFFF;
            if (p && grey(p) && (after < 0 || x < after)) after = x;
        }
    PrintDesktopLine("after", std::to_string(after));
}

// A character the game's font lacks is drawn from the face the desktop has
// for it: colour emoji of one strike of 109 pixels, as Noto Color Emoji's,
// beside a line of 24 pixels. 🎮 drew about 120 pixels tall and grey, over
// the lines above, and pushed the rest of the line 100 pixels right. It
// stands in the line's cell, about as tall as the line, in its colours, and
// the text after it follows at a space's distance.
TEST(FontStrikesOnADesktop, ColourEmojiStandInTheLineOfTheText) {
    TempFolder folder;
    TestFaceDesign design{.family = "Test Colour Emoji", .characters = U"\U0001F3AE"};
    design.strikes = TestFaceDesign::Strikes::ColourPng;
    design.strikeSizes = {109};
    design.strikeSide = 128;
    design.strikeDescent = 27;
    design.strikeColour = kOrange;
    design.outlines = false;
    const std::string face = folder.Write("emoji/TestColourEmoji.ttf", TestFace(design));
    const std::map<std::string, std::string> report =
        ReportOnDesktop("FontStrikesOnADesktop.DISABLED_EmojiLineReport",
                        {std::filesystem::path(face).parent_path().string()});
    ASSERT_EQ(report.count("emoji"), 1u);
    const auto numbers = [](const std::string& text) {
        std::vector<int> values;
        for (size_t at = 0; at <= text.size();) {
            const size_t comma = std::min(text.find(',', at), text.size());
            values.push_back(std::stoi(text.substr(at, comma - at)));
            at = comma + 1;
        }
        return values;
    };
    const std::vector<int> emoji = numbers(report.at("emoji")), text = numbers(report.at("text"));
    ASSERT_GT(emoji[0], 200);
    ASSERT_GT(text[0], 100);
    const int top = emoji[3], bottom = emoji[4];
    EXPECT_GE(bottom - top + 1, 20);
    EXPECT_LE(bottom - top + 1, 28);
    // Within the line's cell of 24 pixels from y = 40, a descender's depth below.
    EXPECT_GE(top, 40 - 1);
    EXPECT_LE(bottom, 40 + 24 + 4);
    EXPECT_EQ(report.at("middle"), std::to_string(kOrange & 0xFFFFFF));
    // "Hello " before it, "world" a space after it.
    EXPECT_GT(emoji[1], text[1] + 40);
    const int after = std::stoi(report.at("after"));
    EXPECT_GE(after - emoji[2], 2);
    EXPECT_LE(after - emoji[2], 14);
    EXPECT_LE(text[2] - emoji[2], 90);
}

// A desktop face of outlines that are colour layers ("COLR") and of grey
// strikes draws 🎮 for the line of 24 (whose em, DejaVu Sans's, is about 21
// pixels) from a strike: the glyph was loaded with colour asked, for its
// bitmap, and FreeType then rendered the layers over the bitmap and freed
// memory it did not own (the game crashed). The strike's glyph is drawn in
// the text's colour, as a grey strike's is.
TEST(FontStrikesOnADesktop, AStrikeOfAFaceOfColourLayersIsDrawnInTheTextColour) {
    TempFolder folder;
    TestFaceDesign design{.family = "Test Colour Layers", .characters = U"\U0001F3AE"};
    design.strikes = TestFaceDesign::Strikes::Grey;
    design.strikeSizes = {20, 21, 22};
    design.layerColour = 0xFFFF0000u;
    const std::string face = folder.Write("layers/TestColourLayers.ttf", TestFace(design));
    const std::map<std::string, std::string> report =
        ReportOnDesktop("FontStrikesOnADesktop.DISABLED_EmojiLineReport",
                        {std::filesystem::path(face).parent_path().string()});
    ASSERT_EQ(report.count("text"), 1u);
    EXPECT_EQ(report.at("emoji").substr(0, 2), "0,");
    // "Hello world" and the strike's square, taller than the letters.
    int count = 0, left = 0, right = 0, top = 0, bottom = 0;
    ASSERT_EQ(std::sscanf(report.at("text").c_str(), "%d,%d,%d,%d,%d", &count, &left, &right, &top, &bottom),
              5);
    EXPECT_GT(count, 20 * 20 + 200);
    EXPECT_GE(bottom - top + 1, 20);
    EXPECT_LE(bottom - top + 1, 24);
}

// The big-endian number of n bytes at `at`.
uint32_t bigEndianAt(const std::vector<uint8_t>& bytes, size_t at, int n) {
    uint32_t value = 0;
    for (int i = 0; i < n; ++i)
        value = value << 8 | bytes[at + i];
    return value;
}

// A face made by the writer whose composites' pieces (the strike's second
// range, an index of offsets) state no metrics: bit-aligned data (format 5)
// in a grey strike, a PNG without its metrics (format 19) in a colour one.
void makePiecesMetricsLess(std::vector<uint8_t>& face, bool colour) {
    const uint32_t tables = bigEndianAt(face, 4, 2);
    size_t index = 0;
    for (uint32_t t = 0; t < tables; ++t) {
        const size_t record = 12 + 16 * size_t{t};
        if (std::string(face.begin() + record, face.begin() + record + 4) == (colour ? "CBLC" : "EBLC"))
            index = bigEndianAt(face, record + 8, 4);
    }
    ASSERT_NE(index, 0u);
    const size_t ranges = index + bigEndianAt(face, index + 8, 4);
    const size_t pieces = ranges + bigEndianAt(face, ranges + 8 + 4, 4);
    ASSERT_EQ(bigEndianAt(face, pieces, 2), 1u) << "an index of offsets";
    face[pieces + 3] = colour ? 19 : 5;
    // A PNG's data less the small metrics before it.
    if (colour) face[pieces + 8 + 3] = 5;
}

// A composite bitmap glyph whose components name composites again, copies
// over levels of them, draws within the ceiling of its pieces and draws
// nothing past it, in grey strikes and in colour ones: 300 copies over 3
// levels held one glyph 1.4 seconds (27 million bitmaps), in colour 58; 1,000
// over 8 held it for good. Its pieces are read once for the face: a font of
// the same size made again reads nothing.
//
// It is held to the pixels of its pieces too, as each piece's metrics state
// them: 255 copies of a colour glyph of 255 pixels a side passed the ceilings
// of pieces and lookups, and held a frame a quarter of a second a glyph. And
// to the bytes of its pieces' data: 255 copies of a PNG of a few pixels
// padded with a chunk that draws nothing passed every other ceiling, and
// held a glyph seconds. A piece whose metrics neither its data nor its index
// states is unpacked at the metrics read before it, the composite's: such
// pieces counted no pixels, and 255 copies of 127 pixels a side were drawn,
// 40 ms a glyph in colour.
//
// Its range is the first that holds it, as FreeType searches the ranges,
// also where they are out of order: a composite past the ceiling that a
// range before its own names as a bitmap is drawn as that bitmap.
TEST_F(FontStrikes, ACompositeBitmapGlyphIsHeldToTheCeilingOfItsPieces) {
    using Strikes = TestFaceDesign::Strikes;
    struct Case {
        const char* what;
        Strikes kind;
        int copies, levels;
        bool drawn;
        int side = 16;            // of the glyph and its pieces in the strike
        int padding = 0;          // bytes of each PNG that draw nothing
        bool strayRange = false;  // the index out of order, its first range the glyph as a bitmap
        bool metricsLess = false;  // the pieces state no metrics (makePiecesMetricsLess)
    };
    // Copies of a bitmap of 64 pixels a side that fill the ceiling of pixels.
    constexpr int kCopiesOf64 = static_cast<int>(kMaxBitmapGlyphPixels / (64 * 64));
    const Case cases[] = {
        {"2 copies over 3 levels", Strikes::Grey, 2, 3, true},
        {"pieces at the ceiling", Strikes::Grey, kMaxBitmapGlyphPieces - 1, 1, true},
        {"one piece more", Strikes::Grey, kMaxBitmapGlyphPieces, 1, false},
        {"300 copies over 3 levels", Strikes::Grey, 300, 3, false},
        {"colour, 2 copies over 3 levels", Strikes::ColourPng, 2, 3, true},
        {"colour, 20 copies over 3 levels", Strikes::ColourPng, 20, 3, false},
        {"pixels at the ceiling", Strikes::Grey, kCopiesOf64, 1, true, 64},
        {"one piece of pixels more", Strikes::Grey, kCopiesOf64 + 1, 1, false, 64},
        {"colour, pixels at the ceiling", Strikes::ColourPng, kCopiesOf64, 1, true, 64},
        {"colour, 255 copies of 127 pixels", Strikes::ColourPng, 255, 1, false, 127},
        // 16 KB a piece: their data within the ceiling, then past it.
        {"colour, 15 padded copies", Strikes::ColourPng, 15, 1, true, 16, 16 << 10},
        {"colour, 255 padded copies", Strikes::ColourPng, 255, 1, false, 16, 16 << 10},
        {"pieces at the ceiling, the index out of order", Strikes::Grey, kMaxBitmapGlyphPieces - 1, 1, true,
         16, 0, true},
        {"one piece more, but first a range of it as a bitmap", Strikes::Grey, kMaxBitmapGlyphPieces, 1, true,
         16, 0, true},
        {"255 copies of 127 pixels that state no metrics", Strikes::Grey, 255, 1, false, 127, 0, false, true},
        {"colour, 255 copies of 127 pixels that state no metrics", Strikes::ColourPng, 255, 1, false, 127, 0,
         false, true},
    };
    TempFolder folder;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TestFaceDesign design = strikesOf(c.kind, {16}, c.side);
        design.compositeCopies = c.copies;
        design.compositeLevels = c.levels;
        design.strikePngPadding = c.padding;
        design.strikeStrayRange = c.strayRange;
        std::vector<uint8_t> face = TestFace(design);
        if (c.metricsLess) makePiecesMetricsLess(face, c.kind == Strikes::ColourPng);
        const std::string path = folder.Write("game.ttf", face);
        ASSERT_EQ(Fnt_AddPrivateFontFile(path.c_str()), 1);
        // The face's cell, its glyphs' side, drawn at the size asked.
        constexpr int drawn = 16;
        std::vector<uint64_t> reads;
        for (int pass = 0; pass < 2; ++pass) {
            const KitHandle font = Fnt_CreateHandle("Game Font A", 16, -1, 2);
            ASSERT_GT(font, 0);
            std::vector<uint32_t> pixels(80 * 80, 0xFF000000u);
            ASSERT_EQ(Fnt_DrawStringToPixels(pixels.data(), 80, 80, 4, 4, "A", 0xFFFFFFFFu, font), 0);
            EXPECT_EQ(inkOf(pixels, 80).count, c.drawn ? drawn * drawn : 0);
            reads.push_back(GlyphCountsNow().compositeReads);
            Fnt_DeleteHandle(font);
        }
        // A composite's answer is kept; the stray range's bitmap is read again.
        if (!c.strayRange) {
            EXPECT_EQ(reads[1], reads[0]);
        }
        Fnt_RemovePrivateFontFile(path.c_str());
    }
}

// A glyph of a strike is found through its strike's index, which FreeType
// reads from its first entry for every glyph it loads: 1,000 glyphs each
// found after 4 million entries held their first showing 2.7 seconds. A
// glyph found within as many entries as a real index needs is drawn; one
// found after more draws nothing, and FreeType is not asked for it. "A" is
// found after the one range of the strike, then the entries of its list
// before it, then its own.
TEST_F(FontStrikes, AGlyphFoundPastTheEntriesARealIndexNeedsDrawsNothing) {
    struct Case {
        const char* what;
        int64_t entries;  // read to find "A"
        bool drawn;
    };
    const Case cases[] = {
        {"after 2,331, as many as the most of the real indexes", 2331, true},
        {"at the ceiling", kMaxBitmapGlyphLookups, true},
        {"one past the ceiling", kMaxBitmapGlyphLookups + 1, false},
        {"after 100,000", 100000, false},
    };
    TempFolder folder;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TestFaceDesign design = strikesOf(TestFaceDesign::Strikes::Grey, {16}, 16);
        design.strikeIndexPadding = c.entries - 2;
        const uint64_t drawnBefore = GlyphCountsNow().drawn;
        const DrawnText drawn = drawnIn(folder, "game.ttf", TestFace(design), 16, 2, "A", 64, 8);
        EXPECT_EQ(drawn.ink.count, c.drawn ? 16 * 16 : 0);
        EXPECT_EQ(GlyphCountsNow().drawn - drawnBefore, c.drawn ? 1u : 0u);
    }
}

// A strike's index read again for each range or strike: 2,000 one-glyph
// ranges that share one list of two million glyphs in order read the list
// once for each range, 2.5 seconds of a text of their glyphs where FreeType
// loads them in 0.04; strikes that share the ranges read it again each. An
// index too large to be held was mapped through the whole list once for
// each range that names it: 3.4 seconds for the first glyph. Each list is
// read at most once for the face, however many ranges and strikes name it,
// and a glyph reads no more of it than FreeType's scan would; the glyphs
// found are drawn.
TEST_F(FontStrikes, ListsOfGlyphsThatRangesAndStrikesShareAreReadOnceForTheFace) {
    struct Case {
        const char* what;
        uint32_t ranges, entries;  // the ranges, one glyph each, and the list they share
    };
    const Case cases[] = {
        {"a list held with the index, in order", 300, 100000},
        {"a list of an index too large to be held", 40, 2100000},
    };
    constexpr uint32_t kStrikes = 3;
    TempFolder folder;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string text;
        std::u32string characters;
        for (char32_t ch = 0x4E00; ch < 0x4E00 + c.ranges; ++ch) {
            characters += ch;
            text += static_cast<char>(0xE0 | (ch >> 12));
            text += static_cast<char>(0x80 | ((ch >> 6) & 0x3F));
            text += static_cast<char>(0x80 | (ch & 0x3F));
        }
        TestFaceDesign design = strikesOf(TestFaceDesign::Strikes::Grey, {16}, 2);
        design.characters = characters;
        std::vector<int> sizes;
        for (uint32_t s = 0; s < kStrikes; ++s)
            sizes.push_back(16 + static_cast<int>(s));
        const std::vector<uint8_t> file = WithSharedStrikeList(
            TestFace(design), {.ranges = c.ranges, .entries = c.entries, .strikes = kStrikes});
        const std::string path = folder.Write("game.ttf", file);
        ASSERT_EQ(Fnt_AddPrivateFontFile(path.c_str()), 1);
        const uint64_t before = GlyphCountsNow().indexEntriesRead;
        for (int size : sizes) {
            const KitHandle font = Fnt_CreateHandle("Game Font A", size, -1, 2);
            ASSERT_GT(font, 0);
            EXPECT_GT(Fnt_GetStringWidthHandle(text, font), static_cast<int>(c.ranges));
            Fnt_DeleteHandle(font);
        }
        // The list once, and for each glyph its range's place and a search.
        EXPECT_LE(GlyphCountsNow().indexEntriesRead - before,
                  uint64_t{c.entries} + 64u * c.ranges * kStrikes);
        Fnt_RemovePrivateFontFile(path.c_str());
    }
}

// A face's strike index read where it is not held: another face took the
// indexes' share of the glyph cache first, an index of as many bytes as
// that share holds (kMaxCachedGlyphBytes / 16, less a little). Glyph g of
// the face is the character U+4E00 + g - 1; each glyph is drawn alone, and
// what was drawn, read and copied is counted. The faces are opened from
// the file read whole, or through a stream FreeType reads with a function,
// as it reads a face the engine does not have in memory: such a face's
// index not held is read by windows copied from it.
struct IndexReading {
    std::vector<uint64_t> drawn;  // of each glyph
    uint64_t entries = 0, reads = 0, copied = 0;
    int64_t kept = 0;
};
IndexReading readingOf(TempFolder& folder, const std::string& name, const std::vector<uint8_t>& font,
                       const std::vector<uint32_t>& glyphs, bool held, bool throughAStream = false) {
    struct ThroughAStream {
        explicit ThroughAStream(bool through) { platform::gfx::fonts::ReadGameFacesThroughAStream(through); }
        ~ThroughAStream() { platform::gfx::fonts::ReadGameFacesThroughAStream(false); }
    } opened(throughAStream);
    IndexReading r;
    std::string shareTaker;
    KitHandle takerFont = 0;
    if (!held) {
        TestFaceDesign taker = strikesOf(TestFaceDesign::Strikes::Grey, {16}, 2);
        taker.family = "Game Font B";
        taker.characters = U"\u4E00";
        const uint32_t entries = static_cast<uint32_t>((kMaxCachedGlyphBytes / 16 - (16 << 10)) / 2);
        shareTaker =
            folder.Write("taker-" + name, WithSharedStrikeList(TestFace(taker), {.entries = entries}));
        EXPECT_EQ(Fnt_AddPrivateFontFile(shareTaker.c_str()), 1);
        takerFont = Fnt_CreateHandle("Game Font B", 16, -1, 2);
        EXPECT_GT(takerFont, 0);
        const int64_t kept = GlyphCountsNow().keptBytes;
        EXPECT_EQ(Fnt_DrawStringHandle(0, 0, "\xE4\xB8\x80", 0xFFFFFF, takerFont), 0);
        // Its index held.
        EXPECT_GE(GlyphCountsNow().keptBytes - kept, int64_t{2} * entries);
    }
    const std::string path = folder.Write(name, font);
    EXPECT_EQ(Fnt_AddPrivateFontFile(path.c_str()), 1);
    const KitHandle handle = Fnt_CreateHandle("Game Font A", 16, -1, 2);
    EXPECT_GT(handle, 0);
    const platform::gfx::fonts::GlyphCounts before = GlyphCountsNow();
    for (uint32_t g : glyphs) {
        std::string text;
        AppendUtf8(text, 0x4E00 + g - 1);
        const uint64_t drawn = GlyphCountsNow().drawn;
        EXPECT_EQ(Fnt_DrawStringHandle(0, 0, text, 0xFFFFFF, handle), 0);
        r.drawn.push_back(GlyphCountsNow().drawn - drawn);
    }
    const platform::gfx::fonts::GlyphCounts after = GlyphCountsNow();
    r.entries = after.indexEntriesRead - before.indexEntriesRead;
    r.reads = after.compositeReads - before.compositeReads;
    r.copied = after.tableBytesCopied - before.tableBytesCopied;
    r.kept = after.keptBytes - before.keptBytes;
    Gfx_Present();
    EXPECT_EQ(Fnt_DeleteHandle(handle), 0);
    Fnt_RemovePrivateFontFile(path.c_str());
    if (!held) {
        EXPECT_EQ(Fnt_DeleteHandle(takerFont), 0);
        Fnt_RemovePrivateFontFile(shareTaker.c_str());
    }
    return r;
}

// A face of WithSharedStrikeList's strikes: a character for each glyph of
// its ranges, and four more.
std::vector<uint8_t> sharedListFace(const SharedStrikeList& list) {
    TestFaceDesign design = strikesOf(TestFaceDesign::Strikes::Grey, {16}, 2);
    design.characters.clear();
    for (uint32_t g = 1; g <= list.ranges * list.rangeGlyphs + 4; ++g)
        design.characters += static_cast<char32_t>(0x4E00 + g - 1);
    return WithSharedStrikeList(TestFace(design), list);
}

uint64_t rangeCountOf(const SharedStrikeList& list) {
    return uint64_t{list.ranges} + (list.compositeRange ? 1 : 0) + list.emptyRanges;
}

// The bytes of its index, its composite's subtable left out: a face's
// header and strike, the ranges, and the list's subtable.
uint64_t indexBytesOf(const SharedStrikeList& list) {
    return 8 + 48 + 8 * rangeCountOf(list) + 24 + 2 * uint64_t{list.entries};
}

// What a scan as FreeType's reads to find the glyph in such a face, each
// entry from the strike's first range and its range's list's first,
// within the entries a reading spends (kMaxBitmapGlyphPieces more than
// the ceiling of lookups), and whether it is drawn (found within the
// ceiling).
struct PlainScan {
    uint64_t entries = 0;
    bool drawn = false;
};
PlainScan plainScanOf(uint32_t glyph, const SharedStrikeList& list) {
    constexpr uint64_t kMost = kMaxBitmapGlyphPieces + kMaxBitmapGlyphLookups;
    const uint64_t rangeCount = rangeCountOf(list);
    if (glyph < 1 || glyph > list.ranges * list.rangeGlyphs) return {std::min(rangeCount, kMost), false};
    const uint64_t ranges = (glyph - 1) / list.rangeGlyphs + 1;
    uint64_t place = list.entries;  // entry i names glyph 1 + i * spread / entries
    for (uint64_t i = 0; i < list.entries; ++i) {
        const uint64_t named = 1 + i * list.spread / list.entries;
        if (named >= glyph) {
            if (named == glyph) place = i;
            break;
        }
    }
    const uint64_t found = place < list.entries ? place + 1 : list.entries;
    return {ranges + std::min(found, kMost - ranges),
            place < list.entries && ranges + found <= static_cast<uint64_t>(kMaxBitmapGlyphLookups)};
}

// Where a strike's index is not held, a glyph is looked for as FreeType
// scans the index: a list of 900,000 entries was mapped whole at the first
// glyph looked for in it, wherever the glyph stood (10 glyphs near its start
// read 900,065 entries where a scan reads 687), an array of more than 65,536
// ranges too, and each scan copied as much of the index as the most it may
// read (120 KB a glyph of a list of 60,000 entries, 512 KB of 70,040 ranges,
// whichever entry was the glyph's). The glyphs drawn are the same whether
// the index is held or not, and those a scan finds within the ceiling of
// lookups; these glyphs read no more entries than a scan reads, far fewer
// where enough are looked for that the list is mapped (once their scans
// have read as much as a map reads), and the bytes copied grow with the
// entries read: so where it is read in place, and where the face is read
// through a stream and the index by windows copied from it.
TEST_F(FontStrikes, AnIndexNotHeldIsReadNoMoreThanAScanReadsIt) {
    struct Case {
        const char* what;
        SharedStrikeList list;
        std::vector<uint32_t> glyphs;
        bool mapped = false;  // the list read whole once where not held
    };
    const SharedStrikeList longList{.ranges = 44, .entries = 900000, .spread = 40};
    std::vector<uint32_t> late, thousand;
    for (uint32_t g = 4; g <= 40; ++g)
        late.push_back(g);
    for (uint32_t g = 1; g <= 1000; ++g)
        thousand.push_back(g);
    const Case cases[] = {
        {"10 glyphs near the start of a list of 900,000",
         {.ranges = 10, .entries = 900000},
         {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}},
        {"1,000 glyphs near its start", {.ranges = 1000, .entries = 900000}, thousand, true},
        {"glyphs within its first 65,536 entries", longList, {1, 2, 3}},
        {"a glyph past them", longList, {4}},
        {"10 glyphs past them", longList, {4, 5, 6, 7, 8, 9, 10, 20, 30, 40}},
        {"37 glyphs past them", longList, late, true},
        {"glyphs the list lacks", longList, {41, 42, 43, 44}},
        {"some of each", longList, {3, 41, 1, 40, 2, 4}},
        {"a glyph past the ceiling within the entries FreeType reads",
         {.ranges = 2, .entries = 131200, .spread = 2},
         {1, 2}},
        {"10 glyphs of a list of 60,000, past its ranges a composite",
         {.ranges = 10, .entries = 60000, .spread = 60000, .compositeRange = true},
         {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}},
        {"glyphs of the first of 70,040 ranges, past them a composite",
         {.ranges = 40, .entries = 100, .spread = 100, .compositeRange = true, .emptyRanges = 70000},
         {1, 2, 3, 10, 40}},
        {"glyphs of none of 70,040 ranges",
         {.ranges = 40, .entries = 100, .spread = 100, .emptyRanges = 70000},
         {41, 42}},
    };
    TempFolder folder;
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::vector<uint8_t> font = sharedListFace(c.list);
        std::vector<uint64_t> plainDrawn;
        uint64_t plainEntries = 0;
        for (uint32_t g : c.glyphs) {
            const PlainScan plain = plainScanOf(g, c.list);
            plainDrawn.push_back(plain.drawn ? 1 : 0);
            plainEntries += plain.entries;
        }
        const std::string name = "face" + std::to_string(n++);
        const IndexReading held = readingOf(folder, name + "-held.ttf", font, c.glyphs, true);
        const uint64_t indexBytes = indexBytesOf(c.list);
        EXPECT_GE(held.kept, static_cast<int64_t>(indexBytes));
        EXPECT_EQ(held.drawn, plainDrawn);
        for (bool stream : {false, true}) {
            SCOPED_TRACE(stream ? "through a stream" : "in place");
            const IndexReading notHeld = readingOf(folder, name + (stream ? "-stream.ttf" : "-not-held.ttf"),
                                                   font, c.glyphs, false, stream);
            if (!c.mapped) EXPECT_LT(notHeld.kept, static_cast<int64_t>(indexBytes));
            EXPECT_EQ(notHeld.drawn, plainDrawn);
            EXPECT_EQ(notHeld.reads, c.glyphs.size());
            EXPECT_LE(notHeld.entries, plainEntries);
            // The map, once made, reads no entry for a glyph.
            if (c.mapped) EXPECT_LT(notHeld.entries, plainEntries * 4 / 5);
            EXPECT_LE(notHeld.copied,
                      c.glyphs.size() * (16 << 10) + 16 * notHeld.entries + (c.mapped ? indexBytes : 0));
            // Only windows copy the tables.
            if (stream) EXPECT_GT(notHeld.copied, 64u);
        }
    }
}

// Where a strike's index was not held, each glyph copied windows of the index
// anew (about 16 KB a glyph) and scanned them as FreeType does, so that the
// counter cost more than FreeType's whole load of the glyph (1,000 glyphs of
// a list of 60,000 entries took 2.6 times FreeType's loads of them). The
// index is read where FreeType reads it, in the face's bytes: across many
// glyphs nothing is copied but the few bytes that find where the tables lie,
// the glyphs read a fraction of the entries a scan of each reads, and the
// same glyphs are drawn. A face read through a stream still copies windows
// of it, no more bytes than before and no more entries than a scan reads,
// and draws the same glyphs.
TEST_F(FontStrikes, AnIndexNotHeldIsReadWhereItLiesGlyphAfterGlyph) {
    struct Case {
        const char* what;
        SharedStrikeList list;
        uint32_t glyphs;  // 1 on
    };
    const Case cases[] = {
        {"1,000 glyphs of a list of 60,000, past its ranges a composite",
         {.ranges = 1000, .entries = 60000, .spread = 60000, .compositeRange = true},
         1000},
        {"1,000 glyphs near the start of a list of 900,000", {.ranges = 1000, .entries = 900000}, 1000},
        {"40 glyphs of the first of 70,040 ranges, past them a composite",
         {.ranges = 40, .entries = 100, .spread = 100, .compositeRange = true, .emptyRanges = 70000},
         40},
    };
    TempFolder folder;
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::vector<uint8_t> font = sharedListFace(c.list);
        std::vector<uint32_t> glyphs;
        std::vector<uint64_t> plainDrawn;
        uint64_t plainEntries = 0;
        for (uint32_t g = 1; g <= c.glyphs; ++g) {
            glyphs.push_back(g);
            const PlainScan plain = plainScanOf(g, c.list);
            plainDrawn.push_back(plain.drawn ? 1 : 0);
            plainEntries += plain.entries;
        }
        const std::string name = "in-place" + std::to_string(n++);
        const IndexReading held = readingOf(folder, name + "-held.ttf", font, glyphs, true);
        const IndexReading notHeld = readingOf(folder, name + "-not-held.ttf", font, glyphs, false);
        EXPECT_EQ(notHeld.drawn, plainDrawn);
        EXPECT_EQ(notHeld.drawn, held.drawn);
        EXPECT_EQ(notHeld.reads, glyphs.size());
        EXPECT_LE(notHeld.copied, 64u);
        EXPECT_LE(notHeld.entries, plainEntries / 4);
        const IndexReading streamed = readingOf(folder, name + "-stream.ttf", font, glyphs, false, true);
        EXPECT_EQ(streamed.drawn, plainDrawn);
        EXPECT_EQ(streamed.reads, glyphs.size());
        EXPECT_LE(streamed.entries, plainEntries);
        EXPECT_GT(streamed.copied, 64u);
        EXPECT_LE(streamed.copied, glyphs.size() * (16 << 10) + 16 * streamed.entries + indexBytesOf(c.list));
    }
}

// A map of a strike's index reads no more entries than the index has, two
// bytes an entry: one whose ranges each named a list of its own, each an
// entry on from the one before, read every list whole (655 million entries
// for 10 glyphs of 2,000 such lists, in an index of 675 KB). Such an index
// is scanned instead, and draws what a scan finds, held, in place or read
// by windows through a stream; by windows, the attempt to map it moved the
// window from the ranges to each list's subtable and back (19 MB copied for
// these 10 glyphs), and now copies the subtables' fields alone.
TEST_F(FontStrikes, AMapOfAStrikesIndexReadsNoMoreEntriesThanTheIndexHas) {
    const SharedStrikeList list{.ranges = 2000, .overlappingLists = true};
    const std::vector<uint8_t> font = sharedListFace(list);
    std::vector<uint32_t> glyphs;
    for (uint32_t g = 1; g <= 11; ++g)
        if (g != 5) glyphs.push_back(g);  // 5 alone is in the lists
    uint64_t plainEntries = 0;
    for (uint32_t g : glyphs)
        plainEntries += g + std::min<uint64_t>(327685, kMaxBitmapGlyphPieces + kMaxBitmapGlyphLookups - g);
    TempFolder folder;
    struct Reading {
        const char* what;
        bool held, stream;
    };
    const Reading readings[] = {
        {"held", true, false}, {"in place", false, false}, {"through a stream", false, true}};
    for (const Reading& reading : readings) {
        SCOPED_TRACE(reading.what);
        const IndexReading r =
            readingOf(folder, std::string(reading.what) + ".ttf", font, glyphs, reading.held, reading.stream);
        EXPECT_EQ(r.drawn, std::vector<uint64_t>(glyphs.size(), 0));
        EXPECT_LE(r.entries, plainEntries + font.size() / 2);
        if (reading.stream) {
            EXPECT_GT(r.copied, 64u);
            EXPECT_LE(r.copied, glyphs.size() * (16 << 10) + 16 * r.entries);
        }
    }
}

// A strike without composites or PNGs whose index finds every glyph within
// the ceiling of lookups is not read glyph by glyph, its index held or not:
// where not held, one of more than 256 ranges was (40 glyphs of one of 300
// ranges, 40 reads of 52,873 entries, where the face alone read none).
// Read by windows, through a stream, the ranges are copied once and each
// subtable's fields alone.
TEST_F(FontStrikes, AStrikeWhoseEveryGlyphFitsIsNotReadGlyphByGlyphHeldOrNot) {
    struct Case {
        const char* what;
        SharedStrikeList list;
    };
    const Case cases[] = {
        {"256 ranges", {.ranges = 256, .entries = 20000, .spread = 256}},
        {"300 ranges", {.ranges = 300, .entries = 20000, .spread = 300}},
        {"40 ranges, then 30,000 that hold no glyph",
         {.ranges = 40, .entries = 40, .spread = 40, .emptyRanges = 30000}},
    };
    std::vector<uint32_t> glyphs;
    for (uint32_t g = 1; g <= 40; ++g)
        glyphs.push_back(g);
    TempFolder folder;
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::vector<uint8_t> font = sharedListFace(c.list);
        const std::string name = "face" + std::to_string(n++);
        for (int how = 0; how < 3; ++how) {
            const bool held = how == 0, stream = how == 2;
            SCOPED_TRACE(held ? "held" : stream ? "not held, through a stream" : "not held");
            const IndexReading r = readingOf(folder,
                                             name + (held     ? "-held.ttf"
                                                     : stream ? "-stream.ttf"
                                                              : "-not-held.ttf"),
                                             font, glyphs, held, stream);
            if (held)
                EXPECT_GE(r.kept, static_cast<int64_t>(indexBytesOf(c.list)));
            else
                EXPECT_LT(r.kept, static_cast<int64_t>(indexBytesOf(c.list)));
            EXPECT_EQ(r.drawn, std::vector<uint64_t>(glyphs.size(), 1));
            EXPECT_EQ(r.reads, 0u);
            EXPECT_EQ(r.entries, 0u);
            if (stream) {
                EXPECT_GT(r.copied, 64u);
                EXPECT_LE(r.copied, 24 * rangeCountOf(c.list) + (16 << 10));
            }
        }
    }
}

// A text of 16 glyphs of colour bitmaps of 2,040 pixels a side (4 MB each
// unpacked) overflowed the glyph cache, and every frame unpacked them all
// again: about a frame a second while it showed. The glyphs are kept at the
// size drawn, whether their strike is of their size or states 24 pixels; once
// the message shows, the frames draw no glyph again.
TEST(FontStrikesInAGame, AMessageOfLargeBitmapGlyphsIsDrawnOnceAndKept) {
    for (int strike : {2040, 24}) {
        SCOPED_TRACE(strike);
        TestFaceDesign design{.family = "Game Font A", .characters = U"ABCDEFGHIJKLMNOP"};
        design.strikes = TestFaceDesign::Strikes::Sbix;
        design.strikeSizes = {strike};
        design.strikeSide = 2040;
        design.strikeColour = kOrange;
        design.outlines = false;
        ScreenGame game;
        game.options.editBasicData = [](GameBasicData& data) { data.FontFaces[0] = "Game Font A"; };
        game.AddFile("font.ttf", TestFace(design));
        game.options.commonEvents = {
            AutoRunCommonEvent({Line(101, {}, {"\\f[24]ABCDEFGHIJKLMNOP"}), Loop(), Wait(1, 1), LoopEnd()})};
        ASSERT_TRUE(game.Start());
        // Glyphs are drawn as the message reveals them, two characters a frame.
        game.RunFrames(12);
        const uint64_t drawn = GlyphCountsNow().drawn;
        game.RunFrames(4);
        EXPECT_EQ(GlyphCountsNow().drawn, drawn);
        int w = 0, h = 0;
        const std::vector<uint32_t> pixels = Gfx_ReadScreenPixels(&w, &h);
        EXPECT_GT(std::count(pixels.begin(), pixels.end(), kOrange), 16 * 16 * 16);
    }
}

// The bytes that the process's allocations hold now.
int64_t allocatedBytes() {
    const struct mallinfo2 info = mallinfo2();
    return static_cast<int64_t>(info.uordblks + info.hblkhd);
}

// The glyphs of a strike that are no composites keep nothing of the reading
// of composites: it kept an entry for every glyph and strike it looked at,
// for the life of the face (20,000 glyphs drawn at 120 sizes held 98 MB). A
// composite's answer is kept, and counted with the glyphs.
TEST_F(FontStrikes, TheGlyphsOfAStrikeKeepNothingButTheirCompositesAnswers) {
    constexpr int kCharacters = 10000;
    TestFaceDesign design = strikesOf(TestFaceDesign::Strikes::Grey, {8, 9, 10, 11, 12, 13, 14, 15}, 8);
    design.characters.clear();
    std::string text;
    for (char32_t c = 0x4E00; c < 0x4E00 + kCharacters; ++c) {
        design.characters += c;
        text += static_cast<char>(0xE0 | (c >> 12));
        text += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        text += static_cast<char>(0x80 | (c & 0x3F));
    }
    design.strikesShareImages = true;
    TempFolder folder;
    const std::string path = folder.Write("game.ttf", TestFace(design));
    ASSERT_EQ(Fnt_AddPrivateFontFile(path.c_str()), 1);
    // The face opened, and the reading's own state made, before counting.
    const KitHandle first = Fnt_CreateHandle("Game Font A", 8, -1, 2);
    ASSERT_GT(first, 0);
    EXPECT_GT(Fnt_GetStringWidthHandle("\xE4\xB8\x80", first), 0);
    Fnt_DeleteHandle(first);
    const uint64_t kept = GlyphCountsNow().compositesKept;
    const int64_t before = allocatedBytes();
    for (int size : design.strikeSizes) {
        const KitHandle font = Fnt_CreateHandle("Game Font A", size, -1, 2);
        ASSERT_GT(font, 0);
        EXPECT_GE(Fnt_GetStringWidthHandle(text, font), kCharacters * 8);
        std::vector<uint32_t> pixels(64 * 64, 0xFF000000u);
        for (size_t at = 0; at < text.size(); at += 3 * 50)
            EXPECT_EQ(Fnt_DrawStringToPixels(pixels.data(), 64, 64, 0, 0, text.substr(at, 3 * 50),
                                             0xFFFFFFFFu, font),
                      0);
        Fnt_DeleteHandle(font);
    }
    EXPECT_EQ(GlyphCountsNow().compositesKept, kept);
    EXPECT_LT(allocatedBytes() - before, int64_t{256} << 10);
    Fnt_RemovePrivateFontFile(path.c_str());

    TestFaceDesign composites = strikesOf(TestFaceDesign::Strikes::Grey, {16});
    composites.compositeCopies = 2;
    composites.compositeLevels = 3;
    const std::string compositePath = folder.Write("composites.ttf", TestFace(composites));
    ASSERT_EQ(Fnt_AddPrivateFontFile(compositePath.c_str()), 1);
    const KitHandle font = Fnt_CreateHandle("Game Font A", 16, -1, 2);
    ASSERT_GT(font, 0);
    EXPECT_EQ(Fnt_GetStringWidthHandle("AB", font), 32);
    // Each character's glyph and the composites of the three levels below.
    EXPECT_EQ(GlyphCountsNow().compositesKept, kept + 2 + 2);
    Fnt_DeleteHandle(font);
    Fnt_RemovePrivateFontFile(compositePath.c_str());
}

// A text of large glyphs drawn the same way each frame is not drawn again: a
// picture of 62 colour glyphs of an "sbix" strike of one pixel whose images
// are 64 pixels a side, at sizes 6, 24, 200 and 512 (128 pixels, the glyphs
// scaled to four ems, 512 pixels a side), drew all its glyphs again every
// frame, about four frames a second, as each glyph measured was drawn to be
// measured and each drawn dropped the one the frame needed next; kept at the
// size drawn (1.3 MB a glyph, more than the cache holds), it then drew 28
// again each frame. A glyph is measured from its metrics, and a colour glyph
// drawn larger than its strike keeps the strike's pixels.
TEST(FontStrikesInAGame, ATextOfMoreGlyphsThanTheCacheHoldsIsNotDrawnAgainEachFrame) {
    TestFaceDesign design{.family = "Game Font A",
                          .characters = U"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789"};
    design.strikes = TestFaceDesign::Strikes::Sbix;
    design.strikeSizes = {1};
    design.strikeSide = 64;
    design.strikeColour = kOrange;
    design.outlines = false;
    const std::string characters = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    PictureLine line;
    line.source = 2;
    line.number = 1;
    for (int size : {6, 24, 200, 512})
        line.text += "\\f[" + std::to_string(size) + "]" + characters + "\n";
    ScreenGame game;
    game.options.editBasicData = [](GameBasicData& data) { data.FontFaces[0] = "Game Font A"; };
    game.AddFile("font.ttf", TestFace(design));
    game.options.commonEvents = {AutoRunCommonEvent({line.Build(), Loop(), Wait(1, 1), LoopEnd()})};
    ASSERT_TRUE(game.Start());
    game.RunFrames(3);
    const uint64_t drawn = GlyphCountsNow().drawn;
    EXPECT_GT(drawn, 0u);
    game.RunFrames(4);
    // The glyphs at 128 pixels, advancing 8 pixels each, are all on screen
    // in two lines.
    EXPECT_EQ(GlyphCountsNow().drawn, drawn);
    int w = 0, h = 0;
    const std::vector<uint32_t> pixels = Gfx_ReadScreenPixels(&w, &h);
    EXPECT_GT(std::count(pixels.begin(), pixels.end(), kOrange), 512);
}

// Where the glyphs one frame draws cannot all be kept, those it drew first
// stay and the others are drawn for each use: 62 glyphs of 1.3 MB drawn each
// frame (colour glyphs of 512 pixels a side, at their strike's size), 81 MB
// in all, were each drawn again every frame, every glyph dropping the one
// the next frame needed first.
TEST_F(FontStrikes, GlyphsAFrameDrawsPastTheCacheKeepThoseDrawnFirst) {
    const std::string characters = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    TestFaceDesign design = strikesOf(TestFaceDesign::Strikes::Sbix, {128}, 512);
    design.characters = U"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    TempFolder folder;
    const std::string path = folder.Write("game.ttf", TestFace(design));
    ASSERT_EQ(Fnt_AddPrivateFontFile(path.c_str()), 1);
    const KitHandle font = Fnt_CreateHandle("Game Font A", 128, -1, 2);
    ASSERT_GT(font, 0);
    // Each glyph of 512 pixels a side: its coverage and its colours.
    constexpr int64_t kGlyphBytes = int64_t{512} * 512 * 5;
    ASSERT_GT(kGlyphBytes * static_cast<int64_t>(characters.size()), kMaxCachedGlyphBytes);
    // Measured, no glyph is drawn.
    const uint64_t before = GlyphCountsNow().drawn;
    EXPECT_EQ(Fnt_GetStringWidthHandle(characters, font), 128 * static_cast<int>(characters.size()));
    EXPECT_EQ(GlyphCountsNow().drawn, before);
    Gfx_Present();
    std::vector<uint64_t> drawnEachFrame;
    for (int frame = 0; frame < 4; ++frame) {
        const uint64_t before = GlyphCountsNow().drawn;
        for (char c : characters)
            EXPECT_EQ(Fnt_DrawStringHandle(0, 0, std::string(1, c), 0xFFFFFF, font), 0);
        Gfx_Present();
        drawnEachFrame.push_back(GlyphCountsNow().drawn - before);
    }
    EXPECT_EQ(drawnEachFrame[0], characters.size());
    const uint64_t kept = static_cast<uint64_t>(kMaxCachedGlyphBytes / kGlyphBytes) - 2;
    for (int frame = 1; frame < 4; ++frame) {
        SCOPED_TRACE(frame);
        EXPECT_LE(drawnEachFrame[frame], characters.size() - kept);
    }
    Fnt_DeleteHandle(font);
    Fnt_RemovePrivateFontFile(path.c_str());
}

// A text's glyphs that the cache cannot keep are each drawn once for its
// rendering: a string of 62 colour glyphs of 1.3 MB, of which about 51 fit,
// drew each of the others again as it was looked up to paint it (and its
// outline, in an outlined font), 22 or 33 a frame, and 73 in its first.
TEST_F(FontStrikes, AGlyphTheCacheCannotKeepIsDrawnOnceForAText) {
    struct Case {
        const char* what;
        int type;
        bool silhouette, scaled;
        int64_t glyphBytes;  // coverage and colours, and the outline
    };
    constexpr int64_t kGlyphBytes = int64_t{512} * 512 * 5;
    const Case cases[] = {
        {"drawn", 2, false, false, kGlyphBytes},
        {"drawn as a silhouette", 2, true, false, kGlyphBytes},
        {"drawn scaled", 2, false, true, kGlyphBytes},
        {"outlined", 3, false, false, kGlyphBytes + int64_t{514} * 514},
    };
    const std::string& text = kLettersAndDigits;
    TempFolder folder;
    const std::string path = folder.Write("game.ttf", TestFace(orangeLettersAndDigits(128, 512)));
    ASSERT_EQ(Fnt_AddPrivateFontFile(path.c_str()), 1);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const KitHandle font = Fnt_CreateHandle("Game Font A", 128, -1, c.type);
        ASSERT_GT(font, 0);
        ASSERT_GT(c.glyphBytes * static_cast<int64_t>(text.size()), kMaxCachedGlyphBytes);
        Gfx_Present();
        std::vector<uint64_t> drawnEachFrame;
        for (int frame = 0; frame < 3; ++frame) {
            const uint64_t before = GlyphCountsNow().drawn;
            if (c.scaled)
                EXPECT_EQ(Fnt_DrawStringScaledHandle(0, 0, 2.0, 2.0, text, 0xFFFFFF, font, 0, c.silhouette),
                          0);
            else
                EXPECT_EQ(Fnt_DrawStringHandle(0, 0, text, 0xFFFFFF, font, 0, c.silhouette), 0);
            Gfx_Present();
            drawnEachFrame.push_back(GlyphCountsNow().drawn - before);
        }
        EXPECT_EQ(drawnEachFrame[0], text.size());
        const uint64_t fit = static_cast<uint64_t>(kMaxCachedGlyphBytes / c.glyphBytes) - 1;
        for (int frame = 1; frame < 3; ++frame) {
            SCOPED_TRACE(frame);
            EXPECT_GT(drawnEachFrame[frame], 0u);
            EXPECT_LE(drawnEachFrame[frame], text.size() - fit);
        }
        EXPECT_EQ(Fnt_DeleteHandle(font), 0);
    }
    Fnt_RemovePrivateFontFile(path.c_str());
}

// A colour glyph drawn larger than its strike keeps the strike's pixels, and
// the compositor scales them as it draws: 62 glyphs of an "sbix" strike of
// one pixel whose images are 64 pixels a side, at 128 pixels (512 a side),
// were kept at that size, 81 MB, more than the cache holds: each frame drew
// again those it could not keep and copied every glyph into the draw list.
// They keep 16 KB each, none is drawn again, and the draw list reads them
// where they are kept. Scaled, a glyph is drawn as a text's rendering holds
// it, in its colours.
TEST_F(FontStrikes, AColourGlyphDrawnLargerThanItsStrikeKeepsTheStrikesPixels) {
    const std::string& characters = kLettersAndDigits;
    TempFolder folder;
    const std::string path = folder.Write("game.ttf", TestFace(orangeLettersAndDigits(1, 64)));
    ASSERT_EQ(Fnt_AddPrivateFontFile(path.c_str()), 1);
    const KitHandle font = Fnt_CreateHandle("Game Font A", 128, -1, 2);
    ASSERT_GT(font, 0);
    const int64_t before = allocatedBytes();
    std::vector<uint64_t> drawnEachFrame;
    for (int frame = 0; frame < 4; ++frame) {
        const uint64_t drawnBefore = GlyphCountsNow().drawn;
        for (size_t i = 0; i < characters.size(); ++i)
            EXPECT_EQ(Fnt_DrawStringHandle(static_cast<int>(i), 0, characters.substr(i, 1), 0xFFFFFF, font),
                      0);
        Gfx_Present();
        drawnEachFrame.push_back(GlyphCountsNow().drawn - drawnBefore);
    }
    EXPECT_EQ(drawnEachFrame, (std::vector<uint64_t>{characters.size(), 0, 0, 0}));
    EXPECT_LE(GlyphCountsNow().keptBytes, static_cast<int64_t>(characters.size()) * (64 * 64 * 4 + 1024));
    EXPECT_LT(allocatedBytes() - before, int64_t{4} << 20);
    Fnt_DeleteHandle(font);
    Fnt_RemovePrivateFontFile(path.c_str());

    // A strike of 8 pixels drawn at 24, on the screen and into pixels.
    TestFaceDesign small = strikesOf(TestFaceDesign::Strikes::Sbix, {8}, 8);
    small.strikeColour = kOrange;
    const std::string smallPath = folder.Write("small.ttf", TestFace(small));
    ASSERT_EQ(Fnt_AddPrivateFontFile(smallPath.c_str()), 1);
    const KitHandle smallFont = Fnt_CreateHandle("Game Font A", 24, -1, 2);
    ASSERT_GT(smallFont, 0);
    Gfx_ClearDrawScreen();
    EXPECT_EQ(Fnt_DrawStringHandle(8, 8, "A", 0xFFFFFF, smallFont), 0);
    int w = 0, h = 0;
    const std::vector<uint32_t> screen = Gfx_ReadScreenPixels(&w, &h);
    std::vector<uint32_t> rendered(screen.size(), 0xFF000000u);
    EXPECT_EQ(Fnt_DrawStringToPixels(rendered.data(), w, h, 8, 8, "A", 0xFFFFFF, smallFont), 0);
    EXPECT_EQ(screen, rendered);
    const Ink ink = inkOf(screen, w);
    EXPECT_EQ(ink.width(), 24);
    EXPECT_EQ(ink.height(), 24);
    EXPECT_EQ(screen[static_cast<size_t>((ink.minY + ink.maxY) / 2) * w + (ink.minX + ink.maxX) / 2],
              kOrange);
    Fnt_DeleteHandle(smallFont);
    Fnt_RemovePrivateFontFile(smallPath.c_str());
}

// The draw list reads a large or scaled colour glyph, and its outline, where
// the font keeps them: a font deleted before the list is drawn has the list
// drawn first, so that its glyphs still show. So where the list was full as
// the glyph came and the glyph went into the next: the glyph was marked as
// read by the list drawn then, and the font's deletion freed what the next
// still read (a crash as it was drawn).
TEST_F(FontStrikes, AGlyphTheDrawListReadsIsDrawnBeforeItsFontGoes) {
    struct Case {
        const char* what;
        int strike, side, type, outline;
    };
    const Case cases[] = {
        {"kept at the size drawn, 512 pixels a side", 128, 512, 2, -1},
        {"kept at its strike's size, 64 pixels a side", 1, 64, 2, -1},
        {"outlined, kept at the size drawn", 128, 512, 3, 3},
        {"outlined, kept at its strike's size", 1, 64, 3, 3},
    };
    TempFolder folder;
    for (const Case& c : cases)
        for (bool fullList : {false, true}) {
            SCOPED_TRACE(testing::Message() << c.what << (fullList ? ", into a full draw list" : ""));
            TestFaceDesign design = strikesOf(TestFaceDesign::Strikes::Sbix, {c.strike}, c.side);
            design.strikeColour = kOrange;
            const std::string path = folder.Write("game.ttf", TestFace(design));
            ASSERT_EQ(Fnt_AddPrivateFontFile(path.c_str()), 1);
            const KitHandle font = Fnt_CreateHandle("Game Font A", 128, -1, c.type, -1, c.outline);
            ASSERT_GT(font, 0);
            Gfx_ClearDrawScreen();
            Gfx_Present();
            if (fullList) {
                // The list is drawn as the glyph comes, which goes into the next.
                while (platform::gfx::CurrentDrawList().ops.size() < kDrawListOps)
                    Gfx_DrawBox(0, 0, 1, 1, 0x102030, true);
                ASSERT_EQ(platform::gfx::CurrentDrawList().ops.size(), kDrawListOps);
            }
            // Over the whole screen: the glyph stands on the baseline, about a
            // line below the pen.
            EXPECT_EQ(Fnt_DrawStringHandle(0, 0, "A", 0xFFFFFF, font, 0x0000FF), 0);
            EXPECT_EQ(Fnt_DeleteHandle(font), 0);
            // What was freed is written over before the screen is drawn.
            std::vector<std::vector<uint32_t>> reuse;
            for (int i = 0; i < 8; ++i)
                reuse.emplace_back(size_t{1} << 18, 0xFFFFFFFFu);
            Gfx_Present();
            int w = 0, h = 0;
            const std::vector<uint32_t> pixels = Gfx_ReadScreenPixels(&w, &h);
            // Orange but where a scaled glyph's left edge blends into the ground.
            EXPECT_GT(std::count(pixels.begin(), pixels.end(), kOrange), static_cast<ptrdiff_t>(w) * (h - 8));
            Fnt_RemovePrivateFontFile(path.c_str());
        }
}

}  // namespace

namespace {

// The screen after the text is drawn at (10, 10), scaled by `scale`, with
// the draw state's filter given; as a silhouette (a shadow) in grey where
// `silhouette`.
std::vector<uint32_t> screenWith(KitHandle font, const std::string& text, double scale, int filter,
                                 bool silhouette = false) {
    Gfx_SetFilterMode(filter);
    Gfx_ClearDrawScreen();
    if (silhouette)
        EXPECT_EQ(Fnt_DrawStringHandle(10, 10, text, 0x806040, font, 0, true), 0);
    else if (scale == 1)
        EXPECT_EQ(Fnt_DrawStringHandle(10, 10, text, 0xFFFFFF, font), 0);
    else
        EXPECT_EQ(Fnt_DrawStringScaledHandle(10, 10, scale, scale, text, 0xFFFFFF, font), 0);
    int w = 0, h = 0;
    std::vector<uint32_t> pixels = Gfx_ReadScreenPixels(&w, &h);
    Gfx_SetFilterMode(0);
    return pixels;
}

// A colour glyph drawn larger than its strike is drawn alone as it is in a
// string (here with a control character, which draws nothing), whatever
// the filter and the text's scale: alone it was drawn bilinear, 894 pixels
// apart with the nearest filter at three times. Each pixel is the mean of
// the strike's area it covers, so that a square of one colour stays one
// colour to its edges at 24 and 20 pixels: bilinear blurred its edges. Its
// silhouette, as a shadow draws it, is the same alone as in a string too.
TEST_F(FontStrikes, AScaledColourGlyphIsDrawnAloneAsInAString) {
    TestFaceDesign design = strikesOf(TestFaceDesign::Strikes::Sbix, {8}, 8);
    design.strikeColour = kOrange;
    TempFolder folder;
    const std::string path = folder.Write("game.ttf", TestFace(design));
    ASSERT_EQ(Fnt_AddPrivateFontFile(path.c_str()), 1);
    for (int size : {24, 20}) {
        const KitHandle font = Fnt_CreateHandle("Game Font A", size, -1, 2);
        ASSERT_GT(font, 0);
        for (int filter : {0, 1})
            for (double scale : {1.0, 3.0, 2.5}) {
                SCOPED_TRACE(testing::Message()
                             << "size " << size << " filter " << filter << " scale " << scale);
                const std::vector<uint32_t> alone = screenWith(font, "A", scale, filter);
                const std::vector<uint32_t> inString =
                    screenWith(font, std::string("A") + '\x01', scale, filter);
                EXPECT_EQ(std::count(alone.begin(), alone.end(), kOrange),
                          std::count(inString.begin(), inString.end(), kOrange));
                int differing = 0;
                for (size_t i = 0; i < alone.size() && i < inString.size(); ++i)
                    differing += alone[i] != inString[i];
                EXPECT_EQ(differing, 0);
                if (scale == 1) {
                    const Ink ink = inkOf(alone, 200);
                    EXPECT_EQ(ink.width(), size);
                    EXPECT_EQ(ink.height(), size);
                    EXPECT_EQ(std::count(alone.begin(), alone.end(), kOrange), size * size);
                }
            }
        const std::vector<uint32_t> alone = screenWith(font, "A", 1, 0, true);
        const std::vector<uint32_t> inString = screenWith(font, std::string("A") + '\x01', 1, 0, true);
        EXPECT_EQ(alone, inString);
        EXPECT_EQ(std::count(alone.begin(), alone.end(), 0xFF806040u), size * size);
        Fnt_DeleteHandle(font);
    }
    Fnt_RemovePrivateFontFile(path.c_str());
}

}  // namespace

namespace {

// A large colour glyph drawn alone is not composed on the processor again
// in a frame after the first, plain, as a shadow's silhouette or in an
// outlined font: outlined, each of 62 glyphs of 64 pixels drawn 512 a side
// was scaled and composed with its outline every frame, about 2.5 ms a
// glyph. Nor is one kept at the size drawn, larger than a kept rendering.
TEST_F(FontStrikes, ALargeColourGlyphIsNotRenderedAgainInTheNextFrame) {
    struct Case {
        const char* what;
        int strike, side, glyphs, type;
        bool silhouette;
    };
    const Case cases[] = {
        {"scaled, plain", 1, 64, 62, 2, false},
        {"scaled, a silhouette", 1, 64, 62, 2, true},
        {"scaled, outlined", 1, 64, 62, 3, false},
        {"scaled, outlined, a silhouette", 1, 64, 62, 3, true},
        {"scaled, outlined two pixels wide", 1, 64, 62, 3, false},
        {"kept at the size drawn, outlined", 128, 512, 8, 3, false},
        {"kept at the size drawn, outlined, a silhouette", 128, 512, 8, 3, true},
    };
    TempFolder folder;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string path = folder.Write("game.ttf", TestFace(orangeLettersAndDigits(c.strike, c.side)));
        ASSERT_EQ(Fnt_AddPrivateFontFile(path.c_str()), 1);
        const int outline = std::string(c.what).find("two pixels") != std::string::npos ? 2 : -1;
        const KitHandle font = Fnt_CreateHandle("Game Font A", 128, -1, c.type, -1, outline);
        ASSERT_GT(font, 0);
        std::vector<uint64_t> renderedEachFrame, drawnEachFrame;
        for (int frame = 0; frame < 3; ++frame) {
            const uint64_t rendered = GlyphCountsNow().rendered, drawn = GlyphCountsNow().drawn;
            for (int i = 0; i < c.glyphs; ++i)
                EXPECT_EQ(Fnt_DrawStringHandle(i, 0, kLettersAndDigits.substr(i, 1), 0x202020, font, 0xFFFFFF,
                                               c.silhouette),
                          0);
            Gfx_Present();
            renderedEachFrame.push_back(GlyphCountsNow().rendered - rendered);
            drawnEachFrame.push_back(GlyphCountsNow().drawn - drawn);
        }
        EXPECT_EQ(renderedEachFrame, (std::vector<uint64_t>{0, 0, 0}));
        EXPECT_EQ(drawnEachFrame, (std::vector<uint64_t>{static_cast<uint64_t>(c.glyphs), 0, 0}));
        EXPECT_LE(GlyphCountsNow().keptBytes, kMaxCachedGlyphBytes);
        EXPECT_EQ(Fnt_DeleteHandle(font), 0);
        Fnt_RemovePrivateFontFile(path.c_str());
    }
}

// An outlined colour glyph drawn alone is drawn as in a string (here with a
// control character, which draws nothing), its outline and colours as a
// text's rendering composes them: scaled larger than its strike (24 and 20
// pixels of an 8-pixel strike), and kept at the size drawn (80 pixels a
// side); plain and as a shadow's silhouette, outlined one and three pixels
// wide, in each of the blend modes copy, alpha and add, and cut by the
// screen's edges. Nor is it composed on the processor: a glyph of 58 to 64
// pixels a side, whose rendering (its cell and advance with it) was too
// large to keep though the glyph was not, was composed every frame; so one
// not outlined.
TEST_F(FontStrikes, AnOutlinedColourGlyphIsDrawnAloneAsInAString) {
    struct Case {
        const char* what;
        int strike, side, size, outline;
    };
    const Case cases[] = {
        {"scaled to 24", 8, 8, 24, 1},
        {"scaled to 20, outlined three wide", 8, 8, 20, 3},
        {"80 pixels, kept as drawn", 24, 80, 24, 1},
        {"58 pixels, outlined two wide", 58, 58, 58, 2},
        {"58 pixels, outlined three wide", 58, 58, 58, 3},
        {"60 pixels", 60, 60, 60, 1},
        {"60 pixels, outlined two wide", 60, 60, 60, 2},
        {"62 pixels", 62, 62, 62, 1},
        {"62 pixels, not outlined", 62, 62, 62, 0},
        {"63 pixels, not outlined", 63, 63, 63, 0},
        {"64 pixels, not outlined", 64, 64, 64, 0},
    };
    TempFolder folder;
    for (const Case& c : cases) {
        TestFaceDesign design = strikesOf(TestFaceDesign::Strikes::Sbix, {c.strike}, c.side);
        design.strikeColour = kOrange;
        const std::string path = folder.Write("game.ttf", TestFace(design));
        ASSERT_EQ(Fnt_AddPrivateFontFile(path.c_str()), 1);
        const KitHandle font =
            Fnt_CreateHandle("Game Font A", c.size, -1, c.outline ? 3 : 2, -1, c.outline ? c.outline : -1);
        ASSERT_GT(font, 0);
        for (bool silhouette : {false, true})
            for (int blend : {0, 1, 2}) {
                SCOPED_TRACE(testing::Message()
                             << c.what << (silhouette ? ", a silhouette" : "") << ", blend " << blend);
                const auto screen = [&](const std::string& text, int x, int y) {
                    Gfx_ClearDrawScreen();
                    Gfx_DrawBox(0, 0, 200, 100, 0x304050, true);
                    Gfx_SetBlendMode(blend, 200);
                    EXPECT_EQ(Fnt_DrawStringHandle(x, y, text, 0x806040, font, 0xE0FFC0, silhouette), 0);
                    Gfx_SetBlendMode(0, 255);
                    int w = 0, h = 0;
                    return Gfx_ReadScreenPixels(&w, &h);
                };
                // Within the screen, and cut by its edges.
                for (const auto& [x, y] : {std::pair{10, 10}, std::pair{-12, -14}, std::pair{185, 85}}) {
                    SCOPED_TRACE(testing::Message() << "at " << x << ", " << y);
                    const uint64_t rendered = GlyphCountsNow().rendered;
                    const std::vector<uint32_t> alone = screen("A", x, y);
                    EXPECT_EQ(GlyphCountsNow().rendered, rendered);
                    const std::vector<uint32_t> inString = screen(std::string("A") + '\x01', x, y);
                    ASSERT_EQ(alone.size(), inString.size());
                    int differing = 0;
                    for (size_t i = 0; i < alone.size(); ++i)
                        differing += alone[i] != inString[i];
                    EXPECT_EQ(differing, 0);
                    // The outline shows around the glyph (a disc grown from
                    // its square cuts the corners of the square grown from
                    // it); a part of both where the screen cuts them.
                    const int64_t drawn = std::count_if(alone.begin(), alone.end(),
                                                        [](uint32_t p) { return p != 0xFF304050u; });
                    const int side = c.size + 2 * c.outline;
                    EXPECT_GE(drawn,
                              x == 10 ? side * side - 4 * c.outline * c.outline + (c.outline ? 1 : 0) : 1);
                }
            }
        EXPECT_EQ(Fnt_DeleteHandle(font), 0);
        Fnt_RemovePrivateFontFile(path.c_str());
    }
}

}  // namespace

namespace {

// A large or scaled colour glyph drawn alone where a game places it near
// the ends of int lands off the screen and draws nothing, plain, outlined
// and as a silhouette, as does a string of it, on the screen or into pixels
// the game owns: its place, its outline's and the string's overflowed int.
TEST_F(FontStrikes, AColourGlyphPlacedNearTheEndsOfIntDrawsNothing) {
    TempFolder folder;
    const std::string path = folder.Write("game.ttf", TestFace(orangeLettersAndDigits(8, 8)));
    ASSERT_EQ(Fnt_AddPrivateFontFile(path.c_str()), 1);
    const int places[] = {INT_MIN,    INT_MIN + 1,   INT_MIN + 9, INT_MIN + 100, -1000000000,
                          1000000000, INT_MAX - 100, INT_MAX - 9, INT_MAX};
    for (int outline : {-1, 1, 9}) {
        const KitHandle font = Fnt_CreateHandle("Game Font A", 64, -1, outline < 0 ? 2 : 3, -1, outline);
        ASSERT_GT(font, 0);
        for (bool silhouette : {false, true})
            for (int x : places)
                for (int y : places) {
                    SCOPED_TRACE(testing::Message()
                                 << "outline " << outline << (silhouette ? ", a silhouette" : "") << " at "
                                 << x << ", " << y);
                    Gfx_ClearDrawScreen();
                    Gfx_DrawBox(0, 0, 200, 100, 0x304050, true);
                    for (const std::string& text : {std::string("A"), std::string("A") + '\x01'})
                        EXPECT_EQ(Fnt_DrawStringHandle(x, y, text, 0x806040, font, 0xE0FFC0, silhouette), 0);
                    int w = 0, h = 0;
                    const std::vector<uint32_t> pixels = Gfx_ReadScreenPixels(&w, &h);
                    EXPECT_EQ(std::count(pixels.begin(), pixels.end(), 0xFF304050u),
                              static_cast<ptrdiff_t>(w) * h);
                    // So into pixels the game owns.
                    std::vector<uint32_t> owned(64 * 64, 0xFF304050u);
                    for (const std::string& text : {std::string("A"), std::string("A") + '\x01'})
                        EXPECT_EQ(Fnt_DrawStringToPixels(owned.data(), 64, 64, x, y, text, 0xFF806040u, font),
                                  0);
                    EXPECT_EQ(std::count(owned.begin(), owned.end(), 0xFF304050u), 64 * 64);
                }
        EXPECT_EQ(Fnt_DeleteHandle(font), 0);
    }
    Fnt_RemovePrivateFontFile(path.c_str());
}

// The glyph cache holds no more than its ceiling while a frame draws more
// than it can keep: it held the newest glyph past the ceiling until the next
// was kept, 1.3 MB over at most. So in an outlined font, whose glyphs keep
// their outline too and those the cache has no room for are composed as a
// string of them is.
TEST_F(FontStrikes, TheGlyphCacheNeverHoldsMoreThanItsCeiling) {
    const std::string& characters = kLettersAndDigits;
    TempFolder folder;
    const std::string path = folder.Write("game.ttf", TestFace(orangeLettersAndDigits(128, 512)));
    ASSERT_EQ(Fnt_AddPrivateFontFile(path.c_str()), 1);
    for (int type : {2, 3}) {
        SCOPED_TRACE(testing::Message() << "type " << type);
        const KitHandle font = Fnt_CreateHandle("Game Font A", 128, -1, type);
        ASSERT_GT(font, 0);
        int64_t most = 0;
        for (int frame = 0; frame < 3; ++frame) {
            for (char c : characters) {
                EXPECT_EQ(Fnt_DrawStringHandle(0, 0, std::string(1, c), 0xFFFFFF, font), 0);
                most = std::max(most, GlyphCountsNow().keptBytes);
            }
            Gfx_Present();
            // Each glyph drawn, kept or not.
            int w = 0, h = 0;
            const std::vector<uint32_t> pixels = Gfx_ReadScreenPixels(&w, &h);
            EXPECT_GT(std::count(pixels.begin(), pixels.end(), kOrange), w * h / 2);
        }
        EXPECT_GT(most, kMaxCachedGlyphBytes / 2);
        EXPECT_LE(most, kMaxCachedGlyphBytes);
        Fnt_DeleteHandle(font);
    }
    Fnt_RemovePrivateFontFile(path.c_str());
}

// A strike's index held counts in the one ceiling with the glyphs kept: held
// once a frame's large colour glyphs had filled the cache, an index of
// 900,000 entries took the total 1.5 MB past the ceiling. The glyphs of a
// frame before go to make room for it; those of the frame being drawn stay,
// and the index is then read where it lies. Either way each glyph of the
// text is found and drawn.
TEST_F(FontStrikes, AStrikesIndexHeldStaysWithinTheCeilingOfTheGlyphCache) {
    struct Case {
        const char* what;
        bool frameShown;  // between the large glyphs and the text
    };
    const Case cases[] = {
        {"the cache filled by the frame being drawn", false},
        {"the cache filled by the frame before", true},
    };
    std::u32string characters;
    std::string text;
    for (char32_t c = 0x4E00; c < 0x4E00 + 40; ++c) {
        characters += c;
        text += static_cast<char>(0xE0 | (c >> 12));
        text += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        text += static_cast<char>(0x80 | (c & 0x3F));
    }
    TestFaceDesign design = strikesOf(TestFaceDesign::Strikes::Grey, {16}, 2);
    design.family = "Game Font B";
    design.characters = characters;
    const std::vector<uint8_t> strikes =
        WithSharedStrikeList(TestFace(design), {.ranges = 40, .entries = 900000, .strikes = 1});
    TempFolder folder;
    const std::string large = folder.Write("large.ttf", TestFace(orangeLettersAndDigits(128, 512)));
    ASSERT_EQ(Fnt_AddPrivateFontFile(large.c_str()), 1);
    std::vector<uint64_t> drawnByCase;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const KitHandle largeFont = Fnt_CreateHandle("Game Font A", 128, -1, 2);
        ASSERT_GT(largeFont, 0);
        Gfx_Present();
        for (char letter : kLettersAndDigits)
            EXPECT_EQ(Fnt_DrawStringHandle(0, 0, std::string(1, letter), 0xFFFFFF, largeFont), 0);
        EXPECT_GT(GlyphCountsNow().keptBytes, kMaxCachedGlyphBytes - (int64_t{2} << 20));
        if (c.frameShown) Gfx_Present();
        // The face of strikes opened anew, its index not held yet.
        const std::string path =
            folder.Write(std::string(c.frameShown ? "shown" : "drawn") + ".ttf", strikes);
        ASSERT_EQ(Fnt_AddPrivateFontFile(path.c_str()), 1);
        const KitHandle font = Fnt_CreateHandle("Game Font B", 16, -1, 2);
        ASSERT_GT(font, 0);
        const uint64_t before = GlyphCountsNow().drawn;
        EXPECT_EQ(Fnt_DrawStringHandle(0, 0, text, 0xFFFFFF, font), 0);
        drawnByCase.push_back(GlyphCountsNow().drawn - before);
        EXPECT_LE(GlyphCountsNow().keptBytes, kMaxCachedGlyphBytes);
        Gfx_Present();
        EXPECT_EQ(Fnt_DeleteHandle(font), 0);
        EXPECT_EQ(Fnt_DeleteHandle(largeFont), 0);
        Fnt_RemovePrivateFontFile(path.c_str());
    }
    EXPECT_EQ(drawnByCase[0], characters.size());
    EXPECT_EQ(drawnByCase[1], drawnByCase[0]);
    Fnt_RemovePrivateFontFile(large.c_str());
}

}  // namespace

namespace {

// A text drawn the same way each frame is composed on the processor once:
// scaled or turned in an outlined font, each of 8 colour glyphs of 512
// pixels a side drawn alone was composed with its outline every frame, as
// was a colour glyph scaled from its strike and drawn scaled, and a string
// of outlined glyphs larger than a small rendering. Their renderings are
// kept in the glyph cache, and the frames after the first draw the same
// pixels from them.
TEST_F(FontStrikes, ATextDrawnTheSameWayEachFrameIsComposedOnce) {
    struct Case {
        const char* what;
        int type;
        double scale, angle;
        bool silhouette, string;
    };
    const Case cases[] = {
        {"outlined, scaled", 3, 1.5, 0, false, false},
        {"outlined, turned", 3, 1, 0.5, false, false},
        {"outlined, scaled and turned, a silhouette", 3, 0.75, -0.3, true, false},
        {"scaled from its strike, drawn scaled", 2, 1.5, 0, false, false},
        {"scaled from its strike, drawn turned, a silhouette", 2, 1, 0.5, true, false},
        {"a string of outlines, outlined", 3, 1, 0, false, true},
        {"a string of outlines, outlined, turned", 3, 1, 0.5, false, true},
    };
    TempFolder folder;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TestFaceDesign outlines{.family = "Game Font A", .characters = U"ABCDEFGH"};
        const std::string path =
            folder.Write("game.ttf", TestFace(c.string ? outlines : orangeLettersAndDigits(1, 64)));
        ASSERT_EQ(Fnt_AddPrivateFontFile(path.c_str()), 1);
        const KitHandle font = Fnt_CreateHandle("Game Font A", c.string ? 40 : 128, -1, c.type);
        ASSERT_GT(font, 0);
        const std::vector<std::string> texts =
            c.string ? std::vector<std::string>{"ABCDEFGH"}
                     : std::vector<std::string>{"A", "B", "C", "D", "E", "F", "G", "H"};
        std::vector<uint64_t> renderedEachFrame, drawnEachFrame;
        std::vector<std::vector<uint32_t>> screens;
        for (int frame = 0; frame < 3; ++frame) {
            const uint64_t rendered = GlyphCountsNow().rendered, drawn = GlyphCountsNow().drawn;
            Gfx_ClearDrawScreen();
            for (size_t i = 0; i < texts.size(); ++i) {
                const int x = static_cast<int>(i) * 20;
                if (c.angle != 0)
                    EXPECT_EQ(Fnt_DrawStringRotatedHandle(x, 0, c.scale, c.scale, 0, 0, c.angle, texts[i],
                                                          0x806040, font, 0xE0FFC0, c.silhouette),
                              0);
                else if (c.scale != 1)
                    EXPECT_EQ(Fnt_DrawStringScaledHandle(x, 0, c.scale, c.scale, texts[i], 0x806040, font,
                                                         0xE0FFC0, c.silhouette),
                              0);
                else
                    EXPECT_EQ(Fnt_DrawStringHandle(x, 0, texts[i], 0x806040, font, 0xE0FFC0, c.silhouette),
                              0);
            }
            int w = 0, h = 0;
            screens.push_back(Gfx_ReadScreenPixels(&w, &h));
            Gfx_Present();
            renderedEachFrame.push_back(GlyphCountsNow().rendered - rendered);
            drawnEachFrame.push_back(GlyphCountsNow().drawn - drawn);
        }
        EXPECT_EQ(renderedEachFrame, (std::vector<uint64_t>{texts.size(), 0, 0}));
        EXPECT_EQ(drawnEachFrame, (std::vector<uint64_t>{8, 0, 0}));
        EXPECT_EQ(screens[1], screens[0]);
        EXPECT_EQ(screens[2], screens[0]);
        const int64_t ground = std::count(screens[0].begin(), screens[0].end(), 0xFF000000u);
        EXPECT_GT(static_cast<int64_t>(screens[0].size()) - ground, 1000);
        EXPECT_LE(GlyphCountsNow().keptBytes, kMaxCachedGlyphBytes);
        EXPECT_EQ(Fnt_DeleteHandle(font), 0);
        Fnt_RemovePrivateFontFile(path.c_str());
    }
}

// Glyphs drawn wholly off the target are not looked for once their boxes
// are known: 62 colour glyphs of 512 pixels a side, more than the cache
// holds, all but two of them placed or turned off the screen each frame,
// had those the cache no longer held drawn again every frame (and turned or
// outlined, composed), to draw nothing. The two on the screen show as
// before.
TEST_F(FontStrikes, GlyphsOffTheTargetAreNotDrawnAgain) {
    struct Case {
        const char* what;
        int strike, side, type;
        bool turned;
    };
    const Case cases[] = {
        {"kept at the size drawn, placed", 128, 512, 2, false},
        {"kept at the size drawn, outlined, placed", 128, 512, 3, false},
        {"kept at the size drawn, outlined, turned", 128, 512, 3, true},
        {"scaled from its strike, outlined, turned", 1, 64, 3, true},
    };
    TempFolder folder;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string path = folder.Write("game.ttf", TestFace(orangeLettersAndDigits(c.strike, c.side)));
        ASSERT_EQ(Fnt_AddPrivateFontFile(path.c_str()), 1);
        const KitHandle font = Fnt_CreateHandle("Game Font A", 128, -1, c.type);
        ASSERT_GT(font, 0);
        // A frame shown first, so that the cache keeps what a frame draws
        // first (before any, the order of use alone decides).
        Gfx_Present();
        std::vector<uint64_t> renderedEachFrame, drawnEachFrame;
        std::vector<std::vector<uint32_t>> screens;
        for (int frame = 0; frame < 4; ++frame) {
            const uint64_t rendered = GlyphCountsNow().rendered, drawn = GlyphCountsNow().drawn;
            Gfx_ClearDrawScreen();
            for (size_t i = 0; i < kLettersAndDigits.size(); ++i) {
                const int x = i < 2 ? static_cast<int>(i) * 8 : 1000 + 600 * static_cast<int>(i);
                const std::string text = kLettersAndDigits.substr(i, 1);
                if (c.turned)
                    EXPECT_EQ(
                        Fnt_DrawStringRotatedHandle(x, 0, 1, 1, 0, 0, 0.5, text, 0x806040, font, 0xE0FFC0),
                        0);
                else
                    EXPECT_EQ(Fnt_DrawStringHandle(x, 0, text, 0x806040, font, 0xE0FFC0), 0);
            }
            int w = 0, h = 0;
            screens.push_back(Gfx_ReadScreenPixels(&w, &h));
            Gfx_Present();
            renderedEachFrame.push_back(GlyphCountsNow().rendered - rendered);
            drawnEachFrame.push_back(GlyphCountsNow().drawn - drawn);
        }
        EXPECT_EQ(drawnEachFrame[0], kLettersAndDigits.size());
        for (int frame = 1; frame < 4; ++frame) {
            SCOPED_TRACE(frame);
            EXPECT_EQ(drawnEachFrame[frame], 0u);
            EXPECT_EQ(renderedEachFrame[frame], 0u);
            EXPECT_EQ(screens[frame], screens[0]);
        }
        EXPECT_GT(std::count(screens[0].begin(), screens[0].end(), kOrange), 200 * 100 / 4);
        EXPECT_EQ(Fnt_DeleteHandle(font), 0);
        Fnt_RemovePrivateFontFile(path.c_str());
    }
}

}  // namespace

namespace {

// A turned text picture of large glyphs is not composed again each frame:
// 62 outlined colour glyphs of 512 pixels a side (an "sbix" strike of one
// pixel whose images are 64 pixels a side, at \f[512]), in lines of 8
// turned by 30 degrees, were each composed every frame though most lay off
// the screen; with 1,166 distinct emoji, more than the cache holds, those it
// no longer held were drawn again too, frames of a second and more. Those
// off the screen are not looked for, and those on it are kept as composed.
TEST(FontStrikesInAGame, ATurnedTextPictureOfLargeGlyphsIsNotComposedAgain) {
    TestFaceDesign design = orangeLettersAndDigits(1, 64);
    PictureLine line;
    line.source = 2;
    line.number = 1;
    line.angle = 30;
    line.text = "\\E\\f[512]";
    for (size_t i = 0; i < kLettersAndDigits.size(); ++i)
        line.text += kLettersAndDigits.substr(i, 1) + (i % 8 == 7 ? "\n" : "");
    ScreenGame game;
    game.options.editBasicData = [](GameBasicData& data) { data.FontFaces[0] = "Game Font A"; };
    game.AddFile("font.ttf", TestFace(design));
    game.options.commonEvents = {AutoRunCommonEvent({line.Build(), Loop(), Wait(1, 1), LoopEnd()})};
    ASSERT_TRUE(game.Start());
    game.RunFrames(3);
    const uint64_t drawn = GlyphCountsNow().drawn, rendered = GlyphCountsNow().rendered;
    EXPECT_GT(drawn, 0u);
    game.RunFrames(4);
    EXPECT_EQ(GlyphCountsNow().drawn, drawn);
    EXPECT_EQ(GlyphCountsNow().rendered, rendered);
    int w = 0, h = 0;
    const std::vector<uint32_t> pixels = Gfx_ReadScreenPixels(&w, &h);
    EXPECT_GT(std::count(pixels.begin(), pixels.end(), kOrange), w * h / 8);
}

}  // namespace

namespace {

// What an outlined glyph keeps does not grow with the square of the size it
// is drawn at: colour glyphs of an "sbix" strike of one pixel whose images
// are 64 pixels a side, drawn at 128 (512 pixels a side) in an outlined
// font, kept their outlines a byte a pixel, 264 KB a glyph beside the
// strike's 16 KB, so that 1,166 such glyphs overflowed the cache and were
// drawn again every frame. An outline keeps a few bytes a row where its
// rows are mostly full; 16 glyphs are drawn once, by the compositor.
TEST_F(FontStrikes, AnOutlinedColourGlyphKeepsItsOutlineCompact) {
    TempFolder folder;
    const std::string path = folder.Write("game.ttf", TestFace(orangeLettersAndDigits(1, 64)));
    ASSERT_EQ(Fnt_AddPrivateFontFile(path.c_str()), 1);
    const std::string characters = kLettersAndDigits.substr(0, 16);
    for (int outline : {1, 3}) {
        SCOPED_TRACE(testing::Message() << "outlined " << outline << " wide");
        const int64_t before = GlyphCountsNow().keptBytes;
        const KitHandle font = Fnt_CreateHandle("Game Font A", 128, -1, 3, -1, outline);
        ASSERT_GT(font, 0);
        Gfx_Present();
        std::vector<uint64_t> drawnEachFrame, renderedEachFrame;
        for (int frame = 0; frame < 3; ++frame) {
            const uint64_t drawn = GlyphCountsNow().drawn, rendered = GlyphCountsNow().rendered;
            for (size_t i = 0; i < characters.size(); ++i)
                EXPECT_EQ(Fnt_DrawStringHandle(static_cast<int>(i), 0, characters.substr(i, 1), 0x202020,
                                               font, 0xFFFFFF),
                          0);
            Gfx_Present();
            drawnEachFrame.push_back(GlyphCountsNow().drawn - drawn);
            renderedEachFrame.push_back(GlyphCountsNow().rendered - rendered);
        }
        EXPECT_EQ(drawnEachFrame, (std::vector<uint64_t>{characters.size(), 0, 0}));
        EXPECT_EQ(renderedEachFrame, (std::vector<uint64_t>{0, 0, 0}));
        // The strike's pixels, and about 64 bytes a row of the outline.
        const int64_t side = 512 + 2 * outline;
        EXPECT_LE(GlyphCountsNow().keptBytes - before,
                  static_cast<int64_t>(characters.size()) * (64 * 64 * 4 + 64 * side));
        EXPECT_EQ(Fnt_DeleteHandle(font), 0);
    }
    Fnt_RemovePrivateFontFile(path.c_str());
}

}  // namespace

namespace {

// Small colour glyphs drawn a text at a time, as a message draws them, each
// frame the same: composed once. Their renderings are small, and the slots
// that keep small ones are chosen by a hash of the text: texts that shared a
// slot put each other out, and of 60 such texts 14 were composed again every
// frame, of 200, 112. One whose slot a text of the frame holds is kept by
// the glyph cache's rules instead.
TEST_F(FontStrikes, SmallTextsThatShareASlotAreComposedOnce) {
    TestFaceDesign design = strikesOf(TestFaceDesign::Strikes::Sbix, {24}, 24);
    design.characters.clear();
    for (char32_t c = 0x4E00; c < 0x4E00 + 300; ++c)
        design.characters += c;
    design.strikeColour = kOrange;
    TempFolder folder;
    const std::string path = folder.Write("game.ttf", TestFace(design));
    ASSERT_EQ(Fnt_AddPrivateFontFile(path.c_str()), 1);
    const KitHandle font = Fnt_CreateHandle("Game Font A", 24, -1, 2);
    ASSERT_GT(font, 0);
    for (const int count : {20, 60, 100, 200}) {
        SCOPED_TRACE(count);
        std::vector<uint64_t> composed;
        for (int frame = 0; frame < 3; ++frame) {
            const uint64_t before = GlyphCountsNow().rendered;
            for (int i = 0; i < count; ++i) {
                std::string text;
                AppendUtf8(text, 0x4E00 + static_cast<char32_t>(i));
                EXPECT_EQ(Fnt_DrawStringHandle(i % 8 * 24, i / 8 % 4 * 24, text, 0xFFFFFF, font), 0);
            }
            Gfx_Present();
            composed.push_back(GlyphCountsNow().rendered - before);
        }
        EXPECT_EQ(composed[1], 0u);
        EXPECT_EQ(composed[2], 0u);
    }
    EXPECT_EQ(Fnt_DeleteHandle(font), 0);
    Fnt_RemovePrivateFontFile(path.c_str());
}

}  // namespace
