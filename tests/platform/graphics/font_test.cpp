#include <fontconfig/fontconfig.h>
#include <gtest/gtest.h>
#include <malloc.h>

#include <algorithm>
#include <cmath>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "base/size_limits.h"
#include "platform/graphics/fnt.h"
#include "platform/graphics/font_character_map.h"
#include "platform/graphics/font_counts.h"
#include "platform/graphics/gfx.h"
#include "platform/window/win.h"
#include "support/desktop_fonts.h"
#include "support/font_writer.h"
#include "support/headless_platform.h"
#include "support/temp_folder.h"

namespace {

using platform::gfx::fonts::CharacterMapCounts;
using platform::gfx::fonts::CharacterMapCountsNow;

struct Ink {
    int count = 0, minX = 1 << 30, minY = 1 << 30, maxX = -1, maxY = -1;
    bool grey = false;
    int coloured = 0;  // pixels that are neither black nor grey
};

Ink inkOnScreen() {
    int w = 0, h = 0;
    std::vector<uint32_t> px = Gfx_ReadScreenPixels(&w, &h);
    Ink ink;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            uint32_t p = px[y * w + x] & 0xFFFFFF;
            if (!p) continue;
            uint32_t r = p >> 16, g = (p >> 8) & 255, b = p & 255;
            if (r != g || g != b) {
                ++ink.coloured;
                continue;
            }
            ++ink.count;
            ink.grey = ink.grey || (r != 255);
            ink.minX = std::min(ink.minX, x);
            ink.maxX = std::max(ink.maxX, x);
            ink.minY = std::min(ink.minY, y);
            ink.maxY = std::max(ink.maxY, y);
        }
    return ink;
}

// An installed DejaVu Sans copied into the game's font folder; empty when
// it is not installed.
std::string gameFontFile(TempFolder& folder) {
    const char* installed = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
    if (!std::filesystem::exists(installed)) return "";
    std::ifstream in(installed, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return folder.Write("Data/Fonts/game.ttf", bytes);
}

class Fonts : public ::testing::Test {
  protected:
    void SetUp() override {
        Win_SetScreenMode(200, 100, 32, 60);
        platform_ = std::make_unique<HeadlessPlatform>();
        ASSERT_TRUE(platform_->Started());
        Clear();
    }
    void TearDown() override { platform_.reset(); }
    static void Clear() {
        Gfx_SetBlendMode(0, 255);
        Gfx_ClearDrawScreen();
    }
    std::unique_ptr<HeadlessPlatform> platform_;
};

TEST_F(Fonts, FacesOfTheOriginalPlatformMapToInstalledFaces) {
    for (const char* face :
         {"MS Gothic", "ＭＳ ゴシック", "MS UI Gothic", "Meiryo", "Yu Gothic UI", "ＭＳ 明朝", "Arial",
          "Times New Roman", "DejaVu Sans", "IPAGothic", "ipagothic"})
        EXPECT_TRUE(Fnt_FaceExists(face, -1)) << face;
    EXPECT_FALSE(Fnt_FaceExists("No Such Face 123", -1));
    EXPECT_FALSE(Fnt_FaceExists("", -1));
    EXPECT_FALSE(Fnt_FaceExists(nullptr, -1));
}

TEST_F(Fonts, LatinAndJapaneseTextInkLandsInTheCell) {
    struct Case {
        const char* face;
        const char* text;
        int size;
        int minWidth, maxWidth;
    };
    const Case cases[] = {
        {"Arial", "Hello", 20, 35, 70},
        {"MS Gothic", "日本語", 20, 50, 64},
    };
    for (const Case& c : cases) {
        Clear();
        KitHandle font = Fnt_CreateHandle(c.face, c.size, -1, 0);
        ASSERT_GT(font, 0) << c.face;
        int width = Fnt_GetStringWidthHandle(c.text, font);
        EXPECT_GE(width, c.minWidth) << c.face;
        EXPECT_LE(width, c.maxWidth) << c.face;
        ASSERT_EQ(Fnt_DrawStringHandle(20, 30, c.text, Gfx_GetColor(255, 255, 255), font), 0);
        Ink ink = inkOnScreen();
        EXPECT_GT(ink.count, 40) << c.face;
        EXPECT_FALSE(ink.grey) << "type 0 draws without anti-aliasing";
        EXPECT_GE(ink.minX, 20);
        EXPECT_LT(ink.maxX, 20 + width);
        EXPECT_GE(ink.minY, 30);
        EXPECT_LT(ink.maxY, 30 + c.size);
        // Ink spreads over the whole string, not one glyph.
        EXPECT_GT(ink.maxX - ink.minX, width * 2 / 3) << c.face;
        EXPECT_EQ(Fnt_DeleteHandle(font), 0);
    }
}

TEST_F(Fonts, AntiAliasingAndOutlines) {
    KitHandle smooth = Fnt_CreateHandle("Arial", 24, 5, 2);
    Fnt_DrawStringHandle(10, 10, "Ag", Gfx_GetColor(255, 255, 255), smooth);
    EXPECT_TRUE(inkOnScreen().grey);
    Clear();
    KitHandle outlined = Fnt_CreateHandle("MS Gothic", 24, 5, 1, -1, 2);
    Fnt_DrawStringHandle(10, 10, "口", Gfx_GetColor(255, 255, 255), outlined, Gfx_GetColor(255, 0, 0));
    Ink ink = inkOnScreen();
    EXPECT_GT(ink.count, 20);
    EXPECT_GT(ink.coloured, ink.count / 2);  // red outline around white strokes
    Clear();
    KitHandle bold = Fnt_CreateHandle("Arial", 24, 9, 0);
    Fnt_DrawStringHandle(10, 10, "l", Gfx_GetColor(255, 255, 255), bold);
    int boldInk = inkOnScreen().count;
    Clear();
    KitHandle thin = Fnt_CreateHandle("Arial", 24, 5, 0);
    Fnt_DrawStringHandle(10, 10, "l", Gfx_GetColor(255, 255, 255), thin);
    EXPECT_GT(boldInk, inkOnScreen().count);
}

TEST_F(Fonts, ScaledAndRotatedText) {
    KitHandle font = Fnt_CreateHandle("Arial", 16, -1, 0);
    int width = Fnt_GetStringWidthHandle("MMM", font);
    Fnt_DrawStringScaledHandle(10, 10, 2.0, 2.0, "MMM", Gfx_GetColor(255, 255, 255), font);
    Ink scaled = inkOnScreen();
    EXPECT_GT(scaled.maxX - scaled.minX, width * 3 / 2);
    EXPECT_LT(scaled.maxX, 10 + 2 * width + 2);
    EXPECT_GE(scaled.minY, 10);
    Clear();
    // A quarter turn about the cell's top-left runs the text downwards, left of x.
    Fnt_DrawStringRotatedHandle(100, 20, 1.0, 1.0, 0, 0, M_PI / 2, "MMM", Gfx_GetColor(255, 255, 255), font);
    Ink turned = inkOnScreen();
    EXPECT_GT(turned.count, 20);
    EXPECT_LE(turned.maxX, 100);
    EXPECT_GE(turned.minX, 100 - 17);
    EXPECT_GE(turned.minY, 19);
    EXPECT_GT(turned.maxY - turned.minY, width * 2 / 3);
}

TEST_F(Fonts, DefaultFontFormatAndBlendState) {
    Fnt_SetDefaultFace("Meiryo", -1);
    Fnt_SetDefaultSize(12);
    Fnt_SetDefaultType(0);
    int width = Fnt_GetStringWidth("12-ab");
    EXPECT_GT(width, 10);
    ASSERT_EQ(Fnt_DrawFormatString(5, 5, Gfx_GetColor(255, 255, 255), "%d-%s", 12, "ab"), 0);
    Ink ink = inkOnScreen();
    EXPECT_GT(ink.count, 10);
    EXPECT_LT(ink.maxX, 5 + width);
    // Text obeys the blend mode: at half opacity white ink is half grey.
    Clear();
    Gfx_SetBlendMode(1, 128);
    Fnt_DrawString(5, 5, "12-ab", Gfx_GetColor(255, 255, 255));
    EXPECT_TRUE(inkOnScreen().grey);
    EXPECT_EQ(Fnt_GetStringWidth(""), 0);
}

TEST_F(Fonts, HandleLimitAndDeletion) {
    std::vector<KitHandle> fonts;
    for (int i = 0; i < 256; ++i) {
        KitHandle f = Fnt_CreateHandle("Arial", 8 + i % 4, -1, 0);
        ASSERT_GT(f, 0) << i;
        fonts.push_back(f);
    }
    EXPECT_EQ(Fnt_CreateHandle("Arial", 8, -1, 0), -1);
    EXPECT_EQ(Fnt_IsHandleValid(fonts[3]), 1);
    EXPECT_EQ(Fnt_GetHandleFlag(fonts[3]), 1);
    EXPECT_EQ(Fnt_InitAll(), 0);
    EXPECT_EQ(Fnt_IsHandleValid(fonts[3]), 0);
    EXPECT_GT(Fnt_CreateHandle("Unknown Face", 12, -1, 0), 0);  // drawn with the default face
    EXPECT_EQ(Fnt_CreateHandle("Arial", 0, -1, 0), -1);
    EXPECT_EQ(Fnt_DrawStringHandle(0, 0, "x", 0, fonts[0]), -1);
}

TEST_F(Fonts, PrivateFontFilesLoadForThisProcess) {
    TempFolder folder;
    const std::string path = gameFontFile(folder);
    if (path.empty()) GTEST_SKIP() << "DejaVu Sans is not installed";
    EXPECT_EQ(Fnt_AddPrivateFontFile(path.c_str()), 1);
    KitHandle font = Fnt_CreateHandle("DejaVu Sans", 14, -1, 2);
    ASSERT_GT(font, 0);
    EXPECT_GT(Fnt_GetStringWidthHandle("game", font), 10);
    EXPECT_EQ(Fnt_RemovePrivateFontFile(path.c_str()), 0);
    EXPECT_EQ(Fnt_RemovePrivateFontFile(path.c_str()), -1);
    EXPECT_GT(Fnt_GetStringWidthHandle("game", font), 10);  // a made font keeps its face
    EXPECT_EQ(Fnt_AddPrivateFontFile((folder / "missing.ttf").c_str()), -1);
    std::string junk = folder.Write("junk.ttf", "not a font");
    EXPECT_EQ(Fnt_AddPrivateFontFile(junk.c_str()), -1);
}

// A game's font is known by every family and full name its name table gives,
// in every language and in the records of each platform: the IPA Gothic face
// under another name, as "XYZGothic" and as "XYZゴシック" (Windows, Japanese).
// A name table that names one text of 64 KiB ten thousand times besides
// its family name gives that name.
TEST_F(Fonts, AGameFontIsKnownByTheNamesOfItsNameTable) {
    TempFolder folder;
    const std::vector<uint8_t> ipa =
        InstalledFontRenamed("/usr/share/fonts/opentype/ipafont-gothic/ipag.ttf", "IPA", "XYZ");
    const std::vector<uint8_t> dejaVu = DejaVuSansNamed("DejaVu Sans");
    if (ipa.empty() || dejaVu.empty()) GTEST_SKIP() << "IPA Gothic or DejaVu Sans is not installed";
    const std::string renamed = folder.Write("xyz.ttf", ipa);
    EXPECT_FALSE(Fnt_FaceExists("XYZゴシック", -1));
    ASSERT_EQ(Fnt_AddPrivateFontFile(renamed.c_str()), 1);
    for (const char* name : {"XYZGothic", "xyzgothic", "XYZゴシック"})
        EXPECT_TRUE(Fnt_FaceExists(name, -1)) << name;
    constexpr int kLicence = 13;
    const std::string names =
        folder.Write("names.ttf", WithManyLongNames(dejaVu, "Game Font A", 10922, 0x7FFF, kLicence));
    EXPECT_EQ(Fnt_AddPrivateFontFile(names.c_str()), 1);
    EXPECT_TRUE(Fnt_FaceExists("Game Font A", -1));
    EXPECT_EQ(Fnt_RemovePrivateFontFile(renamed.c_str()), 0);
    EXPECT_EQ(Fnt_RemovePrivateFontFile(names.c_str()), 0);
}

// A collection registers its faces up to the ceiling of one file, the game's
// files together up to the ceiling of all faces; once SIGTERM or SIGINT came,
// no face is registered, so that a start of many faces ends.
TEST_F(Fonts, FacesAreRegisteredUpToTheirCeilingsUntilTheGameIsToEnd) {
    const std::vector<uint8_t> font = DejaVuSansNamed("Game Font A");
    if (font.empty()) GTEST_SKIP() << "DejaVu Sans is not installed";
    TempFolder folder;
    const std::vector<uint8_t> collection = AsCollection(font, kMaxFontFileFaces + 1);
    std::vector<std::string> files;
    const auto add = [&] {
        files.push_back(folder.Write("c" + std::to_string(files.size()) + ".ttc", collection));
        return Fnt_AddPrivateFontFile(files.back().c_str());
    };
    for (int added = 0; added < kMaxFontFaces;) {
        const int faces = add();
        ASSERT_EQ(faces, std::min(kMaxFontFileFaces, kMaxFontFaces - added));
        added += faces;
    }
    EXPECT_EQ(add(), -1);
    for (const std::string& file : files)
        Fnt_RemovePrivateFontFile(file.c_str());
    EXPECT_FALSE(Fnt_FaceExists("Game Font A", -1));
    std::raise(SIGTERM);
    EXPECT_EQ(add(), -1);
    EXPECT_FALSE(Fnt_FaceExists("Game Font A", -1));
}

// FreeType checks a subtable of a face's character map once for each record
// that names it as it opens the face: records that name one subtable count
// once, and the face opens as if it had one. More subtables than the
// ceiling, or more bytes to check in them (variation selectors that each
// name one table of variations), leave the face out; a collection of faces
// that share one map registers them all. So does a subtable that maps more
// characters than the ceiling (here groups of one character each that map
// to no glyph), which FreeType's hinter walks through one by one from each
// script's ranges at the face's first glyph.
TEST_F(Fonts, ACharacterMapGetsEachSubtableCheckedOnceWithinItsCeilings) {
    struct Case {
        const char* what;
        TestFaceDesign design;
        int faces;  // in a collection of them
        bool registered;
    };
    const auto map = [](int records, int subtables, int selectors = 0, int ranges = 0, int groups = 2000) {
        TestFaceDesign design;
        design.family = "Game Font A";
        design.characters = U"AB";
        design.mapRecords = records;
        design.mapSubtables = subtables;
        design.paddingGroups = groups;
        design.variationSelectors = selectors;
        design.variationRanges = ranges;
        return design;
    };
    // Beside the two characters of the face.
    const int groupsAtTheCeiling = static_cast<int>(kMaxFontMappedCharacters) - 2;
    const int rangesPastTheCeiling = static_cast<int>(kMaxFontCharacterMapBytes / 4 / 1000 + 1);
    const Case cases[] = {
        {"a subtable named by 65,535 records", map(65535, 1), 1, true},
        {"in a collection of 8 faces", map(65535, 1), 8, true},
        {"as many subtables as the ceiling", map(kMaxFontCharacterMaps, kMaxFontCharacterMaps), 1, true},
        {"one subtable more", map(kMaxFontCharacterMaps + 1, kMaxFontCharacterMaps + 1), 1, false},
        {"variation selectors within the bytes", map(2, 1, 1000, rangesPastTheCeiling / 2), 1, true},
        {"variation selectors past the bytes", map(2, 1, 1000, rangesPastTheCeiling), 1, false},
        {"as many characters as the ceiling", map(2, 1, 0, 0, groupsAtTheCeiling), 1, true},
        {"one character more", map(2, 1, 0, 0, groupsAtTheCeiling + 1), 1, false},
    };
    TempFolder folder;
    const auto drawn = [](KitHandle font, const char* text) {
        std::vector<uint32_t> pixels(32 * 32, 0xFF000000u);
        Fnt_DrawStringToPixels(pixels.data(), 32, 32, 0, 0, text, 0xFFFFFFFFu, font);
        return pixels;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<uint8_t> face = TestFace(c.design);
        if (c.faces > 1) face = AsCollection(face, c.faces);
        const std::string path = folder.Write("map.ttc", face);
        EXPECT_EQ(Fnt_AddPrivateFontFile(path.c_str()), c.registered ? c.faces : -1);
        EXPECT_EQ(Fnt_FaceExists("Game Font A", -1), c.registered);
        if (c.registered) {
            // The face's own glyphs, not its .notdef.
            const KitHandle font = Fnt_CreateHandle("Game Font A", 24, -1, 0);
            EXPECT_NE(drawn(font, "A"), drawn(font, "B"));
            EXPECT_EQ(Fnt_DeleteHandle(font), 0);
        }
        Fnt_RemovePrivateFontFile(path.c_str());
    }
}

// The faces of a collection may share one character map, which the start
// read through once for each face, twice: four collections of 64 faces that
// share a map at the ceiling of the bytes FreeType checks held it for 14
// seconds. A map is read once to make its records one per subtable and once
// to check it, and a subtable once, however many faces share them: a map
// whose records become one, one of variation selectors as large as the
// ceiling allows, one of several subtables, and one of the most records,
// each naming a subtable of its own (a face past the ceiling of subtables).
TEST_F(Fonts, TheFacesOfACollectionThatShareACharacterMapReadItOnce) {
    struct Case {
        const char* what;
        int faces;
        TestFaceDesign design;
        uint64_t subtables;  // read
    };
    const TestFaceDesign twoRecords{.family = "Game Font A", .characters = U"AB"};
    TestFaceDesign threeSubtables = twoRecords;
    threeSubtables.mapRecords = 6;
    threeSubtables.mapSubtables = 3;
    // Beside the face's subtable of two characters, selectors of 11 bytes
    // (that FreeType refuses at the first, so that its own check takes no time).
    TestFaceDesign selectors = twoRecords;
    selectors.mapRecords = 1;
    selectors.zeroVariationSelectors = static_cast<int>((kMaxFontCharacterMapBytes - 16 - 24 - 10) / 11);
    TestFaceDesign mostRecords = twoRecords;
    mostRecords.mapRecords = 65535;
    mostRecords.mapSubtables = 65535;
    const Case cases[] = {
        {"one face", 1, twoRecords, 1},
        {"two faces", 2, twoRecords, 1},
        {"64 faces", kMaxFontFileFaces, twoRecords, 1},
        {"64 faces, three subtables", kMaxFontFileFaces, threeSubtables, 3},
        {"64 faces, selectors at the ceiling", kMaxFontFileFaces, selectors, 2},
        {"64 faces, the most records", kMaxFontFileFaces, mostRecords, 0},
    };
    TempFolder folder;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::vector<uint8_t> face = TestFace(c.design);
        const std::string path = c.faces == 1 ? folder.Write("one.ttf", face)
                                              : folder.Write("all.ttc", AsCollection(face, c.faces));
        const CharacterMapCounts before = CharacterMapCountsNow();
        EXPECT_EQ(Fnt_AddPrivateFontFile(path.c_str()), c.subtables > 0 ? c.faces : -1);
        const CharacterMapCounts after = CharacterMapCountsNow();
        EXPECT_EQ(after.mapReads - before.mapReads, 2u);
        EXPECT_EQ(after.subtableReads - before.subtableReads, c.subtables);
        Fnt_RemovePrivateFontFile(path.c_str());
    }
}

// A face's character map is found again once another's was rewritten, as
// that may move it: a collection whose second face's table directory ends
// in the first face's map gains its map as the first map's records are made
// one, and a face whose map was read where the directory first said had
// FreeType check 65,535 records of that map (a crafted collection: 8.8
// seconds where it once took 0.03). The map the face has once the first is
// rewritten is read and checked: its records made one and its subtable read,
// and a map past the ceiling of subtables leaves the face out.
TEST_F(Fonts, AFaceWhoseMapAnotherFacesRewriteMovesHasTheMapItMovedTo) {
    struct Case {
        const char* what;
        int records, subtables;  // of the moved map
        int faces;               // registered
        uint64_t subtableReads;  // the first map's three, and the moved map's
    };
    const Case cases[] = {
        {"a moved map that names one subtable 65,535 times", 65535, 1, 2, 3 + 1},
        {"a moved map past the ceiling of subtables", kMaxFontCharacterMaps + 1, kMaxFontCharacterMaps + 1, 1,
         3},
    };
    const std::vector<uint8_t> first = TestFace({.family = "Game Font A", .characters = U"AB"});
    TempFolder folder;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TestFaceDesign second{.family = "Game Font A", .characters = U"AB"};
        second.mapRecords = c.records;
        second.mapSubtables = c.subtables;
        const std::vector<uint8_t> collection = CollectionWithAMapThatMoves(first, TestFace(second));
        ASSERT_FALSE(collection.empty());
        const std::string path = folder.Write("moved.ttc", collection);
        const CharacterMapCounts before = CharacterMapCountsNow();
        EXPECT_EQ(Fnt_AddPrivateFontFile(path.c_str()), c.faces);
        const CharacterMapCounts after = CharacterMapCountsNow();
        EXPECT_EQ(after.mapReads - before.mapReads, 4u);
        EXPECT_EQ(after.subtableReads - before.subtableReads, c.subtableReads);
        const KitHandle font = Fnt_CreateHandle("Game Font A", 24, -1, 0);
        std::vector<uint32_t> a(32 * 32, 0xFF000000u), b = a;
        Fnt_DrawStringToPixels(a.data(), 32, 32, 0, 0, "A", 0xFFFFFFFFu, font);
        Fnt_DrawStringToPixels(b.data(), 32, 32, 0, 0, "B", 0xFFFFFFFFu, font);
        EXPECT_NE(a, b);  // the face's own glyphs, not its .notdef
        Fnt_DeleteHandle(font);
        Fnt_RemovePrivateFontFile(path.c_str());
    }
}

TEST_F(Fonts, AFullGlyphCacheDrawsTextThatMeetsItHalfway) {
    // Fill the font's glyph cache with one text of every CJK character from
    // U+4E00, then draw a cached character followed by a new one: the new one
    // must not free the glyph that the text has already placed.
    KitHandle font = Fnt_CreateHandle("MS Gothic", 12, -1, 0);
    KitHandle fresh = Fnt_CreateHandle("MS Gothic", 12, -1, 0);
    ASSERT_GT(font, 0);
    ASSERT_GT(fresh, 0);
    std::string many;
    for (char32_t c = 0x4E00; c < 0x4E00 + 4096; ++c) {
        many += static_cast<char>(0xE0 | (c >> 12));
        many += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        many += static_cast<char>(0x80 | (c & 0x3F));
    }
    EXPECT_GT(Fnt_GetStringWidthHandle(many, font), 0);
    const std::string text =
        "\xE4\xB8\x80"
        "A";  // U+4E00, cached above, then a new glyph
    std::vector<uint32_t> drawn(64 * 32, 0xFF000000u), expected(64 * 32, 0xFF000000u);
    ASSERT_EQ(Fnt_DrawStringToPixels(drawn.data(), 64, 32, 0, 0, text, 0xFFFFFFFFu, font), 0);
    ASSERT_EQ(Fnt_DrawStringToPixels(expected.data(), 64, 32, 0, 0, text, 0xFFFFFFFFu, fresh), 0);
    EXPECT_EQ(drawn, expected);
    EXPECT_NE(drawn, std::vector<uint32_t>(64 * 32, 0xFF000000u));
}

// The bytes that the process's allocations hold now.
int64_t allocatedBytes() {
    const struct mallinfo2 info = mallinfo2();
    return static_cast<int64_t>(info.uordblks + info.hblkhd);
}

// The glyphs that fonts keep to draw again hold at most their ceiling
// together, however many fonts draw however many large glyphs: 24 fonts of
// 128 pixels with outlines, each drawing 200 kanji, once kept 4,096 glyphs
// a font, about 30 KB each. A text drawn again past the ceiling draws as it
// did.
TEST_F(Fonts, TheGlyphsOfAllFontsHoldAtMostTheirCeiling) {
    std::vector<std::string> texts;
    for (char32_t first = 0x4E00; first < 0x4E00 + 200; first += 20) {
        std::string text;
        for (char32_t c = first; c < first + 20; ++c) {
            text += static_cast<char>(0xE0 | (c >> 12));
            text += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            text += static_cast<char>(0x80 | (c & 0x3F));
        }
        texts.push_back(text);
    }
    const auto drawn = [](KitHandle font, const std::string& text) {
        Clear();
        EXPECT_EQ(
            Fnt_DrawStringHandle(0, 0, text, Gfx_GetColor(255, 255, 255), font, Gfx_GetColor(255, 0, 0)), 0);
        int w = 0, h = 0;
        return Gfx_ReadScreenPixels(&w, &h);
    };
    std::vector<KitHandle> fonts;
    for (int i = 0; i < 24; ++i)
        fonts.push_back(Fnt_CreateHandle("MS Gothic", 128, -1, 1));
    ASSERT_GT(fonts.back(), 0);
    const std::vector<uint32_t> first = drawn(fonts.front(), texts.front());
    const int64_t before = allocatedBytes();
    int64_t most = 0;
    for (KitHandle font : fonts)
        for (const std::string& text : texts) {
            drawn(font, text);
            most = std::max(most, allocatedBytes() - before);
        }
    // Beside the glyphs, what drawing holds: the last text's rendering, the
    // kept renderings, the draw list.
    EXPECT_LE(most, kMaxCachedGlyphBytes + (int64_t{16} << 20));
    EXPECT_EQ(drawn(fonts.front(), texts.front()), first);
    for (KitHandle font : fonts)
        Fnt_DeleteHandle(font);
}

// A glyph past the ceiling of its side draws nothing, in no time: a game's
// face whose cell is one unit of its em once drew a glyph of 16,000 pixels a
// side at size 16, 256 MB in a second, and one of the sizes above it took
// gigabytes.
TEST_F(Fonts, AGlyphPastTheCeilingOfItsSideDrawsNothing) {
    TestFaceDesign design{.family = "Game Font A",
                          .characters = U"AB",
                          .ascender = 1,
                          .descender = 0,
                          .typoAscender = 880,
                          .typoDescender = -120};
    TempFolder folder;
    const std::string path = folder.Write("game.ttf", TestFace(design));
    ASSERT_EQ(Fnt_AddPrivateFontFile(path.c_str()), 1);
    const KitHandle font = Fnt_CreateHandle("Game Font A", 16, -1, 0);
    ASSERT_GT(font, 0);
    const int64_t before = allocatedBytes();
    EXPECT_EQ(Fnt_DrawStringHandle(0, 0, "A", Gfx_GetColor(255, 255, 255), font), 0);
    EXPECT_LT(allocatedBytes() - before, int64_t{16} << 20);
    EXPECT_EQ(inkOnScreen().count, 0);
    Fnt_DeleteHandle(font);
    Fnt_RemovePrivateFontFile(path.c_str());
}

// Registers the font file of family "Game Font A" and draws "A" from (0, y)
// at sizes 16 (anti-aliased) and 24 (in two levels), each twice, on a clear
// screen: at least leastInk pixels of ink, or none and nothing held of the
// glyph; a width of the text where it advances.
void expectGameFontA(TempFolder& folder, const std::vector<uint8_t>& bytes, int y, int leastInk,
                     bool advances) {
    const std::string path = folder.Write("game.ttf", bytes);
    ASSERT_EQ(Fnt_AddPrivateFontFile(path.c_str()), 1);
    const int64_t before = allocatedBytes();
    for (int size : {16, 24, 16, 24}) {
        const KitHandle font = Fnt_CreateHandle("Game Font A", size, -1, size == 16 ? 2 : 0);
        ASSERT_GT(font, 0);
        Gfx_SetBlendMode(0, 255);
        Gfx_ClearDrawScreen();
        EXPECT_EQ(Fnt_DrawStringHandle(0, y, "A", Gfx_GetColor(255, 255, 255), font), 0);
        const Ink ink = inkOnScreen();
        if (leastInk > 0) {
            EXPECT_GE(ink.count, leastInk) << size;
        } else {
            EXPECT_EQ(ink.count, 0) << size;
            EXPECT_LT(allocatedBytes() - before, int64_t{4} << 20);
        }
        EXPECT_EQ(Fnt_GetStringWidthHandle("A", font) > 0, advances);
        Fnt_DeleteHandle(font);
    }
    Fnt_RemovePrivateFontFile(path.c_str());
}

// A bitmap glyph is unpacked whole as FreeType loads it: a game's face of
// colour bitmaps whose PNG states 16,384 pixels a side took 1.3 GB and
// seconds for one glyph, at every size and, as no cache could keep it, every
// frame. A bitmap past the ceiling of a glyph's side draws nothing and holds
// nothing, however many sizes draw it; one at the ceiling, and strikes of
// the sizes of colour emoji and grey bitmaps, still draw (white here, so that
// colour glyphs show on the black screen). A face of strikes alone draws at
// any size.
TEST_F(Fonts, ABitmapGlyphPastTheCeilingOfItsSideIsLeftOutUnpacked) {
    using Strikes = TestFaceDesign::Strikes;
    struct Case {
        const char* what;
        Strikes strikes;
        int side;
        bool drawn;
    };
    const Case cases[] = {
        {"a colour PNG of an emoji's size", Strikes::Sbix, 24, true},
        {"a colour PNG at the ceiling", Strikes::Sbix, kMaxGlyphSide, true},
        {"a colour PNG one past it", Strikes::Sbix, kMaxGlyphSide + 1, false},
        {"a colour PNG far past it", Strikes::Sbix, 2 * kMaxGlyphSide, false},
        {"colour bitmaps", Strikes::ColourPng, 24, true},
        {"grey bitmaps", Strikes::Grey, 24, true},
    };
    TempFolder folder;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TestFaceDesign design{.family = "Game Font A", .characters = U"A"};
        design.strikes = c.strikes;
        design.strikeSizes = {16};
        design.strikeSide = c.side;
        design.strikeColour = 0xFFFFFFFFu;
        design.outlines = false;
        expectGameFontA(folder, TestFace(design), 0, c.drawn ? std::min(c.side, 200) : 0, c.drawn);
    }
}

// Every face of bitmaps has its glyph's size read before the glyph is
// unpacked. A bitmap font of X11 (PCF) states a glyph's size in 16-bit
// numbers, and FreeType makes room for the whole bitmap before it reads it:
// a file of 376 bytes whose glyph states 30,000 pixels a side had it clear
// 112 MB for each glyph at each size, and keep them; one that holds its bits
// past the ceiling drew them. A colour PNG (CBDT) larger than the metrics of its
// strike, which are bytes, is refused before it is unpacked, and advances by
// its metrics. A glyph left out draws nothing, not the face that stands in
// for characters a face lacks. One at the ceiling draws, within a few ems of
// the size. Colour emoji of the size real fonts ship (a strike of 109 pixels,
// as Noto Color Emoji has) draw, at the size asked.
TEST_F(Fonts, EveryKindOfBitmapGlyphIsHeldToTheCeilingOfItsSide) {
    struct Case {
        const char* what;
        std::vector<uint8_t> font;
        int drawn;  // pixels of ink at least, on a screen of 200 by 100 from 40 down; 0: none
        bool advances;
    };
    const auto pcf = [](int side, bool holdsBits) {
        return TestPcfFont({.family = "Game Font A",
                            .characters = U"A",
                            .glyphWidth = side,
                            .glyphHeight = side,
                            .holdsBits = holdsBits});
    };
    TestFaceDesign largerPng{.family = "Game Font A", .characters = U"A"};
    largerPng.strikes = TestFaceDesign::Strikes::ColourPng;
    largerPng.strikeSizes = {16};
    largerPng.strikeSide = 16;
    largerPng.strikePngSide = 2 * kMaxGlyphSide;
    largerPng.outlines = false;
    TestFaceDesign emoji = largerPng;
    emoji.strikeSizes = {109};
    emoji.strikeSide = 128;
    emoji.strikePngSide = 0;
    emoji.strikeColour = 0xFFFFFFFFu;
    const Case cases[] = {
        {"a bitmap font (PCF)", pcf(24, true), 24 * 24, true},
        {"a PCF glyph at the ceiling", pcf(kMaxGlyphSide, true), 64 * 50, true},
        {"a PCF glyph one past it", pcf(kMaxGlyphSide + 1, true), 0, false},
        {"a PCF glyph that states 30,000 pixels a side, without its bits", pcf(30000, false), 0, false},
        {"a colour PNG larger than its strike's metrics", TestFace(largerPng), 0, true},
        {"colour emoji of a real font's size", TestFace(emoji), 16 * 16, true},
    };
    TempFolder folder;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        expectGameFontA(folder, c.font, 40, c.drawn, c.advances);
    }
}

// Once SIGTERM or SIGINT came and the frame's grace is spent (at once
// before the first frame), a text's glyphs that the glyph cache does not
// hold are left out, so that a frame of many new glyphs ends; glyphs it
// holds still draw.
TEST_F(Fonts, GlyphsNotYetDrawnAreLeftOutOnceTheGameIsToEnd) {
    const KitHandle font = Fnt_CreateHandle("Arial", 24, -1, 0);
    ASSERT_GT(font, 0);
    EXPECT_EQ(Fnt_DrawStringHandle(0, 0, "A", Gfx_GetColor(255, 255, 255), font), 0);
    const Ink drawn = inkOnScreen();
    ASSERT_GT(drawn.count, 0);
    std::raise(SIGTERM);
    Clear();
    EXPECT_EQ(Fnt_DrawStringHandle(0, 0, "A", Gfx_GetColor(255, 255, 255), font), 0);
    EXPECT_EQ(inkOnScreen().count, drawn.count);
    Clear();
    EXPECT_EQ(Fnt_DrawStringHandle(0, 0, "B", Gfx_GetColor(255, 255, 255), font), 0);
    EXPECT_EQ(inkOnScreen().count, 0);
    EXPECT_EQ(Fnt_GetStringWidthHandle("B", font), 0);
    Fnt_DeleteHandle(font);
}

// A glyph whose strongest pixel stays below half coverage (thin strokes of
// a small size) is raised to half coverage, its other pixels in proportion,
// and no further, so that a light face's thin glyphs stay as light as its
// others beside them (it once had its strongest pixel made full, bold beside
// them); in two levels it draws its strongest pixels. A glyph of clear ink
// keeps the coverage FreeType gives, faint pixels and all.
TEST_F(Fonts, AFaintGlyphIsRaisedToHalfCoverageAndNoFurther) {
    struct Case {
        const char* what;
        int advance;  // of the em's 1000 units: the glyph's bars are as thin
        int size, type;
        uint32_t least, most;  // the strongest pixel's coverage
    };
    const Case cases[] = {
        {"a faint glyph", 40, 11, 2, 128, 128},
        {"a faint glyph of a larger size", 40, 16, 2, 128, 128},
        {"in two levels", 40, 11, 0, 255, 255},
        {"a thin glyph of clear ink", 40, 24, 2, 128, 254},
        {"a glyph of clear ink", 1000, 11, 2, 128, 254},
    };
    TempFolder folder;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string path = folder.Write(
            "thin.ttf", TestFace({.family = "Game Font A", .characters = U"A", .advance = c.advance}));
        ASSERT_EQ(Fnt_AddPrivateFontFile(path.c_str()), 1);
        const KitHandle font = Fnt_CreateHandle("Game Font A", c.size, -1, c.type);
        ASSERT_GT(font, 0);
        std::vector<uint32_t> pixels(64 * 64, 0xFF000000u);
        Fnt_DrawStringToPixels(pixels.data(), 64, 64, 8, 8, "A", 0xFFFFFFFFu, font);
        uint32_t strongest = 0;
        for (uint32_t p : pixels)
            strongest = std::max(strongest, p & 255);
        EXPECT_GE(strongest, c.least);
        EXPECT_LE(strongest, c.most);
        Fnt_DeleteHandle(font);
        Fnt_RemovePrivateFontFile(path.c_str());
    }
}

// The families of the installed faces, as fontconfig lists them.
std::vector<std::string> installedFamilies() {
    std::vector<std::string> families;
    FcPattern* pattern = FcPatternCreate();
    FcObjectSet* objects = FcObjectSetBuild(FC_FAMILY, nullptr);
    FcFontSet* listed = FcFontList(nullptr, pattern, objects);
    for (int i = 0; listed && i < listed->nfont; ++i) {
        FcChar8* family = nullptr;
        if (FcPatternGetString(listed->fonts[i], FC_FAMILY, 0, &family) == FcResultMatch)
            families.emplace_back(reinterpret_cast<const char*>(family));
    }
    if (listed) FcFontSetDestroy(listed);
    FcObjectSetDestroy(objects);
    FcPatternDestroy(pattern);
    std::sort(families.begin(), families.end());
    families.erase(std::unique(families.begin(), families.end()), families.end());
    return families;
}

// Run only by the test below, on a desktop of the fonts it gives: for each
// family fontconfig lists, at the sizes of the error report (11 pixels of
// thickness 5, and 22 of 8 where the report is drawn twice as large), in
// both kinds of ink, the printable ASCII characters whose strongest pixel a
// reader does not see ("desktop: faint IPAGothic|11|2 none").
TEST_F(Fonts, DISABLED_FaintCharactersOfEveryInstalledFace) {
    for (const std::string& family : installedFamilies())
        for (const auto& [size, thickness] : {std::pair(11, 5), std::pair(22, 8)})
            for (int type : {2, 0}) {
                const KitHandle font = Fnt_CreateHandle(family.c_str(), size, thickness, type);
                std::string faint;
                for (char c = '!'; c <= '~'; ++c) {
                    std::vector<uint32_t> pixels(64 * 64, 0xFF000000u);
                    Fnt_DrawStringToPixels(pixels.data(), 64, 64, 8, 8, std::string(1, c), 0xFFFFFFFFu, font);
                    uint32_t strongest = 0;
                    for (uint32_t p : pixels)
                        strongest = std::max(strongest, p & 255);
                    if (strongest < (type == 2 ? 128u : 255u)) faint += c;
                }
                PrintDesktopLine("faint " + family + "|" + std::to_string(size) + "|" + std::to_string(type),
                                 font <= 0       ? "unopened"
                                 : faint.empty() ? "none"
                                                 : faint);
                Fnt_DeleteHandle(font);
            }
}

// Every printable ASCII character leaves ink that a reader sees, whichever
// face that scripts/setup installs draws it: the hinter of IPA Gothic moved
// the edges of its underscore together at 11 pixels, and the report's file
// names read "missing moon x.png" where they read "missing_moon_x.png";
// others left a period, a comma or a quote a fraction of a pixel.
// Anti-aliased, a glyph's strongest pixel is covered at least by half; in
// two levels it draws a pixel. The faces are those of the folders of
// scripts/setup alone, as on a fresh machine: another machine's faces (colour
// emoji, which hold no ink of grey) are not the engine's to mend.
TEST_F(Fonts, EveryPrintableCharacterLeavesClearInkInEveryInstalledFace) {
    const std::string fonts = "/usr/share/fonts";
    const std::vector<std::string> folders = {
        fonts + "/opentype/ipafont-gothic", fonts + "/opentype/ipafont-mincho", fonts + "/truetype/vlgothic",
        fonts + "/truetype/misaki", fonts + "/truetype/dejavu"};
    for (const std::string& folder : folders)
        ASSERT_TRUE(std::filesystem::is_directory(folder)) << folder << " is not installed (scripts/setup)";
    // In English, where fontconfig lists each family by its English name.
    const std::map<std::string, std::string> report = ReportOnDesktop(
        "Fonts.DISABLED_FaintCharactersOfEveryInstalledFace", folders, "", "", {"LC_ALL=C.UTF-8"});
    for (const char* family :
         {"IPAGothic", "IPAPGothic", "IPAMincho", "IPAPMincho", "VL Gothic", "VL PGothic", "MisakiGothic",
          "MisakiGothic2nd", "MisakiMincho", "DejaVu Sans", "DejaVu Sans Mono", "DejaVu Serif"})
        EXPECT_EQ(report.count("faint " + std::string(family) + "|11|2"), 1u) << family;
    for (const auto& [key, faint] : report)
        EXPECT_EQ(faint, "none") << key;
}

TEST(FontLifetime, CallsOutsideTheRunningPlatformDoNothing) {
    EXPECT_EQ(Fnt_CreateHandle("Arial", 12, -1, 0), -1);
    EXPECT_EQ(Fnt_DrawString(0, 0, "x", 0), -1);
    EXPECT_EQ(Fnt_SetDefaultSize(10), -1);
    EXPECT_EQ(Fnt_InitAll(), -1);
    EXPECT_EQ(Fnt_GetStringWidth("x"), -1);
}

}  // namespace

// Texts drawn again come from kept renderings: each must still show its own
// font and colours, also for a font made where a deleted one lived.
TEST_F(Fonts, TextDrawnAgainMatchesItsFirstDrawing) {
    auto drawn = [](KitHandle font, uint32_t colour) {
        Clear();
        EXPECT_EQ(Fnt_DrawStringHandle(10, 10, "Ag", colour, font), 0);
        int w = 0, h = 0;
        return Gfx_ReadScreenPixels(&w, &h);
    };
    const uint32_t white = Gfx_GetColor(255, 255, 255), red = Gfx_GetColor(255, 0, 0);
    KitHandle small = Fnt_CreateHandle("Arial", 16, 5, 2);
    const std::vector<uint32_t> first = drawn(small, white);
    EXPECT_EQ(drawn(small, white), first);
    EXPECT_NE(drawn(small, red), first);
    EXPECT_EQ(drawn(small, white), first);
    EXPECT_EQ(Fnt_DeleteHandle(small), 0);
    for (int i = 0; i < 4; ++i) {
        KitHandle big = Fnt_CreateHandle("Arial", 24, 5, 2);
        EXPECT_NE(drawn(big, white), first);
        EXPECT_EQ(Fnt_DeleteHandle(big), 0);
    }
    KitHandle again = Fnt_CreateHandle("Arial", 16, 5, 2);
    EXPECT_EQ(drawn(again, white), first);
}

// A small rendering is kept with its text to be drawn again, a short text's
// in a thread's slots, a long text's by the glyph cache, its text counted in
// the cache's bytes: one letter among thousands of control characters renders
// as small as the letter alone, and each of the renderings a thread keeps
// held a copy of its whole text, outside any ceiling.
TEST_F(Fonts, ARenderingOfALongTextIsKeptWithinTheGlyphCache) {
    using platform::gfx::fonts::GlyphCountsNow;
    struct Case {
        const char* what;
        size_t controls;
        bool byTheGlyphCache;
    };
    const Case cases[] = {
        {"one letter", 0, false},
        {"a letter and 255 control characters", 255, false},
        {"a letter and 256 control characters", 256, true},
        {"a letter and 100,000 control characters", 100000, true},
    };
    const KitHandle font = Fnt_CreateHandle("Arial", 16, 5, 2);
    ASSERT_GT(font, 0);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string text = "A" + std::string(c.controls, '\x01');
        const int width = Fnt_GetStringWidthHandle("A", font);
        EXPECT_EQ(Fnt_GetStringWidthHandle(text, font), width);
        // Another colour each case, so that no case finds another's rendering.
        const uint32_t colour = Gfx_GetColor(255, 255, static_cast<int>(c.controls % 251));
        const uint64_t before = GlyphCountsNow().rendered;
        const int64_t keptBefore = GlyphCountsNow().keptBytes;
        EXPECT_EQ(Fnt_DrawStringHandle(10, 10, text, colour, font), 0);
        EXPECT_EQ(GlyphCountsNow().rendered, before + 1);
        const int64_t kept = GlyphCountsNow().keptBytes - keptBefore;
        if (c.byTheGlyphCache) EXPECT_GE(kept, static_cast<int64_t>(text.size()));
        EXPECT_EQ(Fnt_DrawStringHandle(10, 10, text, colour, font), 0);
        EXPECT_EQ(GlyphCountsNow().rendered, before + 1);
        Gfx_Present();
    }
    EXPECT_EQ(Fnt_DeleteHandle(font), 0);
}
