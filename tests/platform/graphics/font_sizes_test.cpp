// Text sizes and faces as a player sees them on desktops and with the game's
// own fonts: the size a named face is drawn at, the face chosen among the
// styles of a family, and where the ink lands in the cell.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "platform/graphics/fnt.h"
#include "platform/graphics/gfx.h"
#include "platform/window/win.h"
#include "support/desktop_fonts.h"
#include "support/font_writer.h"
#include "support/headless_platform.h"
#include "support/temp_folder.h"
#include "support/text_ink.h"

namespace {

constexpr char kMeasures[] = "ENGINE_FONT_SIZES_MEASURES";

// Run by the tests below in a process of their own: for each line of the
// variable ("face<TAB>size<TAB>text"), "desktop: measure face|size|text"
// and the text's width, first and last row of ink.
TEST(FontSizes, DISABLED_Measure) {
    Win_SetScreenMode(1200, 160, 32, 60);
    HeadlessPlatform platform;
    ASSERT_TRUE(platform.Started());
    std::istringstream lines(std::getenv(kMeasures) ? std::getenv(kMeasures) : "");
    for (std::string line; std::getline(lines, line);) {
        std::vector<std::string> words;
        std::istringstream split(line);
        for (std::string word; std::getline(split, word, '\t');)
            words.push_back(word);
        if (words.size() != 3) continue;
        const KitHandle font = Fnt_CreateHandle(words[0].c_str(), std::stoi(words[1]), -1, 0);
        const TextInk ink = MeasureTextInk(font, words[2]);
        PrintDesktopLine(
            "measure " + words[0] + "|" + words[1] + "|" + words[2],
            std::to_string(ink.width) + "," + std::to_string(ink.top) + "," + std::to_string(ink.bottom));
        Fnt_DeleteHandle(font);
    }
}

struct Measure {
    int width = 0, top = 0, bottom = 0;
};

std::map<std::string, Measure> measureOnDesktop(const std::vector<std::string>& folders,
                                                const std::vector<std::string>& faces, int size,
                                                const std::string& text) {
    std::string requests;
    for (const std::string& face : faces)
        requests += face + "\t" + std::to_string(size) + "\t" + text + "\n";
    const std::map<std::string, std::string> report =
        ReportOnDesktop("FontSizes.DISABLED_Measure", folders, "", "", {kMeasures + ("=" + requests)});
    std::map<std::string, Measure> measures;
    for (const std::string& face : faces) {
        const auto found = report.find("measure " + face + "|" + std::to_string(size) + "|" + text);
        Measure m;
        if (found == report.end() ||
            std::sscanf(found->second.c_str(), "%d,%d,%d", &m.width, &m.top, &m.bottom) != 3)
            continue;
        measures[face] = m;
    }
    return measures;
}

// Chinese and Korean faces of the original platform whose cell is one em
// (SimSun, SimHei, MingLiU, PMingLiU, Gulim, Batang, as MS Gothic's) are
// drawn by Noto Sans or Serif CJK, whose cell is 1.448 em: the faces that
// stand in for them draw at the em of the face named, as the Japanese ones
// do, or a line of Chinese text comes out a third smaller than where no
// Noto face is installed.
TEST(FontSizes, ChineseAndKoreanFacesOfOneEmDrawAtTheirEm) {
    TempFolder faces;
    const std::u32string characters = U"汉字国王한국어용";
    const std::string line = "汉字国王한국어용";
    std::vector<std::string> folders;
    for (const char* family : {"Noto Sans CJK SC", "Noto Serif CJK SC", "Noto Sans CJK TC",
                               "Noto Serif CJK TC", "Noto Sans CJK KR", "Noto Serif CJK KR"})
        folders.push_back(DesktopFaceFolder(faces, family, characters, 1160, -288));
    const int size = 24;
    const std::vector<std::string> names = {"SimSun",   "宋体",  "SimHei", "MingLiU",
                                            "PMingLiu", "Gulim", "Batang"};
    const std::map<std::string, Measure> measures = measureOnDesktop(folders, names, size, line);
    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        ASSERT_EQ(measures.count(name), 1u);
        // Eight glyphs of an em each, their ink the em box.
        EXPECT_EQ(measures.at(name).width, 8 * size);
        EXPECT_NEAR(measures.at(name).bottom - measures.at(name).top + 1, size, 1);
    }
}

// On a desktop whose Japanese face no name and no language finds (as M+,
// which lacks four characters of fontconfig's Japanese set), beside DejaVu
// Sans as every desktop has, a Japanese face's text keeps the rows of its
// ink within a pixel or two of IPA's, inside its cell.
TEST(FontSizes, JapaneseInkKeepsItsRowsWhereNoNameFindsTheDesktopsFace) {
    TempFolder faces;
    const std::u32string characters = U"漢字かなカナ書込";
    const std::string line = "漢字かなカナ書込";
    const std::string dejavu = "/usr/share/fonts/truetype/dejavu";
    ASSERT_TRUE(std::filesystem::is_directory(dejavu)) << "scripts/setup installs fonts-dejavu-core";
    const int size = 48;
    const std::vector<std::string> names = {"MS Gothic", "Meiryo"};
    const std::map<std::string, Measure> ipa =
        measureOnDesktop({DesktopFaceFolder(faces, "IPAGothic", characters, 880, -120),
                          DesktopFaceFolder(faces, "IPAPGothic", characters, 880, -120), dejavu},
                         names, size, line);
    const std::map<std::string, Measure> unnamed = measureOnDesktop(
        {DesktopFaceFolder(faces, "Test Kana", characters, 1160, -288), dejavu}, names, size, line);
    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        ASSERT_EQ(ipa.count(name), 1u);
        ASSERT_EQ(unnamed.count(name), 1u);
        EXPECT_EQ(unnamed.at(name).width, ipa.at(name).width);
        EXPECT_NEAR(unnamed.at(name).top, ipa.at(name).top, 2);
        EXPECT_NEAR(unnamed.at(name).bottom, ipa.at(name).bottom, 2);
        EXPECT_GE(unnamed.at(name).top, 0);
    }
}

class GameFontSizes : public ::testing::Test {
  protected:
    void SetUp() override {
        Win_SetScreenMode(400, 120, 32, 60);
        platform_ = std::make_unique<HeadlessPlatform>();
        ASSERT_TRUE(platform_->Started());
    }
    void TearDown() override { platform_.reset(); }
    std::unique_ptr<HeadlessPlatform> platform_;
};

// The offset of the directory entry of a table of a font's bytes (0 when it
// has none); the table's own offset stands in the entry's bytes 8 to 11.
size_t entryOf(const std::vector<uint8_t>& font, const char* tag) {
    const size_t tables = static_cast<size_t>(font[4] << 8 | font[5]);
    for (size_t t = 0; t < tables; ++t) {
        const uint8_t* entry = &font[12 + 16 * t];
        if (std::equal(entry, entry + 4, tag)) return 12 + 16 * t;
    }
    return 0;
}

size_t tableAt(const std::vector<uint8_t>& font, const char* tag) {
    const size_t entry = entryOf(font, tag);
    if (!entry) return 0;
    return static_cast<size_t>(font[entry + 8]) << 24 | font[entry + 9] << 16 | font[entry + 10] << 8 |
           font[entry + 11];
}

// A game's own face is drawn at the size of its cell as Windows takes it,
// its Windows ascent and descent (OS/2 usWinAscent and usWinDescent), which
// a face may state apart from its horizontal header's (as M+ 1 Code, the URW
// faces or a rounded face a game ships do). A face without an OS/2 table (as
// old Macintosh TrueType faces are) is sized by the ascent and descent of its
// horizontal header. Either way the cell here is 1.395 em: 1075 units above
// the baseline, 320 below, around an em box of 880 and -120.
TEST_F(GameFontSizes, AGameFaceIsSizedByItsWindowsCell) {
    const struct {
        const char* name;
        TestFaceDesign design;
        bool withoutOS2;
    } cases[] = {
        {"the Windows cell apart from the header's",
         {.family = "Game Font A", .characters = U"漢", .ascender = 880, .descender = -120},
         false},
        {"no OS/2 table",
         {.family = "Game Font A",
          .characters = U"漢",
          .ascender = 1075,
          .descender = -320,
          .typoAscender = 880,
          .typoDescender = -120},
         true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<uint8_t> font = TestFace(c.design);
        const size_t os2 = tableAt(font, "OS/2");
        ASSERT_NE(os2, 0u);
        if (c.withoutOS2) {
            // The table stays in the file under a tag no reader knows.
            font[entryOf(font, "OS/2")] = 'Z';
        } else {
            font[os2 + 74] = 1075 >> 8;
            font[os2 + 75] = 1075 & 255;
            font[os2 + 76] = 320 >> 8;
            font[os2 + 77] = 320 & 255;
        }
        TempFolder folder;
        const std::string path = folder.Write("game.ttf", font);
        ASSERT_EQ(Fnt_AddPrivateFontFile(path.c_str()), 1);
        const int size = 48;
        const KitHandle handle = Fnt_CreateHandle("Game Font A", size, -1, 0);
        ASSERT_GT(handle, 0);
        const TextInk ink = MeasureTextInk(handle, "漢");
        // The glyph fills the em box: an em of 48 / 1.395 pixels, its top
        // 1075 - 880 units below the cell's.
        const double em = size / 1.395;
        EXPECT_NEAR(ink.bottom - ink.top + 1, em, 1.0);
        EXPECT_NEAR(ink.top, (1075 - 880) / 1000.0 * em, 1.0);
        EXPECT_NEAR(ink.width, em, 1.0);
        Fnt_DeleteHandle(handle);
        Fnt_RemovePrivateFontFile(path.c_str());
    }
}

// A character the game's own face lacks is drawn by an installed face at the
// em the game's face has at that size, inside the cell: beside a face of a
// tall cell (1.448 em, as Noto Sans CJK's or M+'s) it once came out half as
// large again, its ink above the cell.
TEST_F(GameFontSizes, ACharacterTheGameFaceLacksIsDrawnAtTheGameFacesEm) {
    TestFaceDesign design{.family = "Game Font A",
                          .characters = U"漢字",
                          .ascender = 1160,
                          .descender = -288,
                          .typoAscender = 880,
                          .typoDescender = -120};
    TempFolder folder;
    const std::string path = folder.Write("game.ttf", TestFace(design));
    ASSERT_EQ(Fnt_AddPrivateFontFile(path.c_str()), 1);
    const KitHandle handle = Fnt_CreateHandle("Game Font A", 48, -1, 0);
    ASSERT_GT(handle, 0);
    const TextInk own = MeasureTextInk(handle, "漢");
    const TextInk lacked = MeasureTextInk(handle, "書");
    ASSERT_GE(lacked.bottom, 0) << "an installed face draws 書 (scripts/setup installs IPA's)";
    EXPECT_NEAR(lacked.width, own.width, 1);
    EXPECT_GE(lacked.top, 0);
    EXPECT_LT(lacked.bottom, 48);
    Fnt_DeleteHandle(handle);
    Fnt_RemovePrivateFontFile(path.c_str());
}

// A game that ships a family's regular and bold files, which the start adds
// in the order of their names (bold first), draws text of the usual
// thickness with the regular face, as Windows chooses the style nearest the
// weight asked for.
TEST_F(GameFontSizes, AFamilysRegularFaceDrawsTextOfTheUsualThickness) {
    const std::vector<uint8_t> regular =
        InstalledFontRenamed("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", "DejaVu Sans", "Game Font A");
    const std::vector<uint8_t> bold = InstalledFontRenamed(
        "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf", "DejaVu Sans", "Game Font A");
    ASSERT_FALSE(regular.empty() || bold.empty()) << "scripts/setup installs fonts-dejavu-core";
    TempFolder folder;
    const std::string boldPath = folder.Write("GameFont-Bold.ttf", bold);
    const std::string regularPath = folder.Write("GameFont-Regular.ttf", regular);
    ASSERT_GE(Fnt_AddPrivateFontFile(boldPath.c_str()), 1);
    ASSERT_GE(Fnt_AddPrivateFontFile(regularPath.c_str()), 1);
    const KitHandle game = Fnt_CreateHandle("Game Font A", 24, 5, 0);
    const KitHandle installed = Fnt_CreateHandle("DejaVu Sans", 24, 5, 0);
    ASSERT_GT(game, 0);
    ASSERT_GT(installed, 0);
    const std::string text = "Hero of the Lake";
    EXPECT_EQ(Fnt_GetStringWidthHandle(text, game), Fnt_GetStringWidthHandle(text, installed));
    EXPECT_EQ(MeasureTextInk(game, text).pixels, MeasureTextInk(installed, text).pixels);
    Fnt_DeleteHandle(game);
    Fnt_DeleteHandle(installed);
    Fnt_RemovePrivateFontFile(boldPath.c_str());
    Fnt_RemovePrivateFontFile(regularPath.c_str());
}

}  // namespace
