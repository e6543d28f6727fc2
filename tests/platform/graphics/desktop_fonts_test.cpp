// Japanese text on desktops of other fonts: each case starts a process of its
// own whose fontconfig sees only the font folders of the case (as a desktop
// that has only those), and reads what it draws: the faces of the original
// platform, the fallbacks of a face no desktop has, the characters a face
// lacks, the engine's own boxes.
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
#include "platform/headless/headless.h"
#include "platform/text/unicode.h"
#include "platform/window/message_box.h"
#include "platform/window/message_box_layout.h"
#include "platform/window/win.h"
#include "support/desktop_fonts.h"
#include "support/headless_platform.h"
#include "support/temp_folder.h"
#include "support/virtual_display.h"

namespace {

// Japanese faces a game names, and one that no desktop has, which the
// fallbacks draw.
const char* const kFaces[] = {"MS Gothic",    "MS UI Gothic", "Meiryo",
                              "Yu Gothic UI", "ＭＳ 明朝",    "HG丸ｺﾞｼｯｸM-PRO"};
const char* const kUnknownFace = "HG丸ｺﾞｼｯｸM-PRO";

const char kBoxText[] = "Game.iniに書き込めませんでした。\r\nアクセス権限などをご確認下さい。";
const char kBoxCaption[] = "書き込みエラー";
const char kEnglishText[] = "Cannot write to Game.ini \r\nCheck Access Permission settings.";
const char kEnglishCaption[] = "Writing Error";

// What the report draws besides, one request a line of the variable: "same",
// a face, another face and a text (tab apart) draws the text in both faces
// and tells whether they look alike; "measure", a face and a text tells the
// text's width and the rows its ink takes.
constexpr char kRequests[] = "ENGINE_DESKTOP_REQUESTS";
constexpr int kRequestSize = 24;

// Two kanji drawn apart: "drawn" when both have ink and they differ, "blank"
// when they look alike (the empty square of a face that has neither), "none"
// when nothing draws.
template <typename Draw>
std::string glyphsOf(const Draw& draw) {
    const std::vector<uint32_t> one = draw("書"), other = draw("込");
    if (one.empty() || other.empty()) return "none";
    int ink = 0;
    for (uint32_t p : one)
        ink += (p & 0xFFFFFF) != 0;
    return ink > 20 && one != other ? "drawn" : "blank";
}

// Run only by the test below, in a process of its own: one line for each face
// ("face NAME exists=0|1 glyphs=drawn|blank|none"), one for the engine's
// windows' face, and where a display is given one for the box, the words it
// shows ("box english", "box japanese").
TEST(DesktopFonts, DISABLED_Report) {
    {
        Win_SetScreenMode(400, 64, 32, 60);
        HeadlessPlatform platform;
        ASSERT_TRUE(platform.Started());
        const auto drawn = [](const std::string& face, const std::string& text) {
            const KitHandle font = Fnt_CreateHandle(face.c_str(), kRequestSize, -1, 0);
            Gfx_SetBlendMode(0, 255);
            Gfx_ClearDrawScreen();
            Fnt_DrawStringHandle(4, 4, text, Gfx_GetColor(255, 255, 255), font);
            const int width = Fnt_GetStringWidthHandle(text, font);
            Fnt_DeleteHandle(font);
            int w = 0, h = 0;
            std::vector<uint32_t> pixels = Gfx_ReadScreenPixels(&w, &h);
            int top = h, bottom = -1;
            for (int y = 0; y < h; ++y)
                for (int x = 0; x < w; ++x)
                    if (pixels[static_cast<size_t>(y * w + x)] & 0xFFFFFF) {
                        top = std::min(top, y - 4);
                        bottom = std::max(bottom, y - 4);
                    }
            return std::make_pair(
                pixels, std::to_string(width) + "," + std::to_string(top) + "," + std::to_string(bottom));
        };
        std::istringstream requests(std::getenv(kRequests) ? std::getenv(kRequests) : "");
        for (std::string line; std::getline(requests, line);) {
            std::vector<std::string> words;
            std::istringstream split(line);
            for (std::string word; std::getline(split, word, '\t');)
                words.push_back(word);
            if (words.size() == 4 && words[0] == "same")
                PrintDesktopLine(
                    "same " + words[1] + "|" + words[2] + "|" + words[3],
                    drawn(words[1], words[3]).first == drawn(words[2], words[3]).first ? "yes" : "no");
            if (words.size() == 3 && words[0] == "measure")
                PrintDesktopLine("measure " + words[1] + "|" + words[2], drawn(words[1], words[2]).second);
        }
        for (const char* face : kFaces) {
            const KitHandle font = Fnt_CreateHandle(face, 24, -1, 0);
            const std::string glyphs = font <= 0 ? "none" : glyphsOf([font](const char* text) {
                Gfx_SetBlendMode(0, 255);
                Gfx_ClearDrawScreen();
                Fnt_DrawStringHandle(4, 4, text, Gfx_GetColor(255, 255, 255), font);
                int w = 0, h = 0;
                return Gfx_ReadScreenPixels(&w, &h);
            });
            std::printf("desktop: face %s exists=%d glyphs=%s\n", face, Fnt_FaceExists(face, -1) ? 1 : 0,
                        glyphs.c_str());
        }
    }
    const std::string window = glyphsOf([](const char* text) {
        std::vector<uint32_t> pixels(32 * 32, 0xFF000000u);
        if (Fnt_DrawWindowText(pixels.data(), 32, 32, 4, 4, text, 0xFFFFFF, 16) != 0)
            return std::vector<uint32_t>{};
        return pixels;
    });
    std::printf("desktop: window glyphs=%s\n", window.c_str());
    PrintDesktopLine("window lacks", std::to_string(Fnt_WindowFacesLack(kBoxText, 16)));

    const char* display = std::getenv("DISPLAY");
    if (!display || !*display) return;
    platform::Headless_Force(false);
    MessageBox_SetEnglishWords([](const std::string& words) -> std::string {
        if (words == kBoxText) return kEnglishText;
        if (words == kBoxCaption) return kEnglishCaption;
        return "";
    });
    DisplayClient client(display);
    ASSERT_TRUE(client.Connected());
    std::vector<uint32_t> shown;
    std::string caption;
    MessageBox_SetWaitHook([&](const MessageBoxView& view) {
        if (shown.empty()) {
            shown = *view.pixels;
            caption = view.caption;
        }
        client.PressKey("Escape");
    });
    ShowMessageBox(kBoxText, kBoxCaption, MessageBoxButtons::OkCancel);
    MessageBox_SetWaitHook(nullptr);
    const auto painted = [](const char* text, bool japanese) {
        MessageBoxLayout layout;
        std::vector<uint32_t> pixels;
        if (LayOutMessageBox(text, MessageBoxButtons::OkCancel, 4000, 4000, japanese, &layout))
            PaintMessageBox(layout, 0, -1, &pixels);
        return pixels;
    };
    const char* words = shown == painted(kEnglishText, false) && caption == kEnglishCaption ? "english"
                        : shown == painted(kBoxText, true) && caption == kBoxCaption        ? "japanese"
                                                                                            : "neither";
    std::printf("desktop: box %s\n", words);
    HeadlessPlatform release;
}

// The characters of the box and its buttons, and those "M PLUS 1 Code" lacks.
std::u32string boxCharacters() {
    std::u32string characters = Utf8ToCodePoints(std::string(kBoxText) + kBoxCaption + "キャンセル");
    std::erase_if(characters, [](char32_t c) { return c < 0x80; });
    return characters + U"！ＡＢＣ１２３ｶﾀｶﾅ";
}

// A desktop whose Japanese face is IPA's, VL Gothic (a family the engine
// names), Misaki (one it does not: fontconfig finds it for Japanese), each
// beside DejaVu, draws the game's Japanese text in every face a game names
// and in the fallbacks, and the engine's box in Japanese; a Mincho takes
// Misaki's Mincho. So does a desktop whose Japanese face lacks some of
// fontconfig's Japanese set (as M+ does), which no name finds: each
// character comes from a face that has it. A face the engine names that
// lacks a character has it drawn by another face (as "M PLUS 1 Code" lacks
// "！"), and the box stays Japanese. A desktop of DejaVu alone has no face
// for it: the box shows its English words.
TEST(DesktopFonts, JapaneseTextDrawsWithTheDesktopsJapaneseFace) {
    const std::string ipa = "/usr/share/fonts/opentype/ipafont-gothic";
    const std::string ipaMincho = "/usr/share/fonts/opentype/ipafont-mincho";
    const std::string dejavu = "/usr/share/fonts/truetype/dejavu";
    const std::string vl = "/usr/share/fonts/truetype/vlgothic";
    const std::string misaki = "/usr/share/fonts/truetype/misaki";
    TempFolder faces;
    std::u32string lacking = boxCharacters();
    std::erase_if(lacking, [](char32_t c) { return c == U'確' || c >= 0xFF00; });
    const std::string kana = DesktopFaceFolder(faces, "Test Kana", boxCharacters());
    const std::string lackingOne = DesktopFaceFolder(faces, "IPAPGothic", lacking);
    const std::string extra = DesktopFaceFolder(faces, "Test Extra", U"確！ＡＢＣ１２３ｶﾀｶﾅ");
    struct Case {
        const char* name;
        std::vector<std::string> folders;
        bool japanese;
        std::string rules = "";
        // Faces of the original platform that no installed face stands in for.
        std::vector<std::string> missing = {kUnknownFace};
        // Faces and a text ("face\tface\ttext") that draw alike, and that do not.
        std::vector<std::string> alike = {};
        std::vector<std::string> unlike = {};
    };
    const std::vector<std::string> allMissing(std::begin(kFaces), std::end(kFaces));
    const Case cases[] = {
        {"IPA", {ipa, ipaMincho, dejavu}, true},
        {"VL Gothic", {vl, dejavu}, true},
        {"Misaki",
         {misaki, dejavu},
         true,
         "",
         {kUnknownFace},
         // Misaki's Gothic and Mincho have the same kanji, not the same kana.
         {"ＭＳ 明朝\tMisakiMincho\tあいう", "游明朝\tMisakiMincho\tあいう",
          "MS Gothic\tMisakiGothic\tあいう"}},
        // fontconfig's match then takes DejaVu Sans even for Japanese, and
        // for any family named.
        {"Misaki where DejaVu Sans is bound first",
         {misaki, dejavu},
         true,
         "  <match><edit name=\"family\" mode=\"prepend\" binding=\"strong\"><string>DejaVu "
         "Sans</string></edit></match>\n",
         {kUnknownFace},
         {},
         {"ＭＳ 明朝\tMS Gothic\tあいう"}},
        {"a Japanese face no name or language finds", {kana, dejavu}, true, "", allMissing},
        {"a Japanese face that lacks a character",
         {lackingOne, extra, dejavu},
         true,
         "",
         {"ＭＳ 明朝", kUnknownFace},
         {"MS UI Gothic\tTest Extra\t確", "MS Gothic\tTest Extra\t！ＡＢＣ１２３ｶﾀｶﾅ"}},
        {"DejaVu alone", {dejavu}, false, "", allMissing},
    };
    VirtualDisplay display;
    if (display.Name().empty()) std::printf("Xvfb is not installed: the boxes are not tried\n");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (const std::string& f : c.folders)
            ASSERT_TRUE(std::filesystem::is_directory(f))
                << f << " is not installed (scripts/setup installs it)";
        std::string requests;
        for (const auto& pairs : {c.alike, c.unlike})
            for (const std::string& a : pairs)
                requests += "same\t" + a + "\n";
        const std::map<std::string, std::string> report =
            ReportOnDesktop("DesktopFonts.DISABLED_Report", c.folders, c.rules, display.Name(),
                            {kRequests + ("=" + requests)});
        const std::string glyphs = c.japanese ? "glyphs=drawn" : "glyphs=blank";
        for (const char* face : kFaces) {
            const bool exists = std::find(c.missing.begin(), c.missing.end(), face) == c.missing.end();
            const std::string line = std::string("face ") + face + " exists=" + (exists ? "1" : "0");
            ASSERT_EQ(report.count(line), 1u) << line;
            EXPECT_EQ(report.at(line), glyphs) << line;
        }
        ASSERT_EQ(report.count("window"), 1u);
        EXPECT_EQ(report.at("window"), glyphs);
        ASSERT_EQ(report.count("window lacks"), 1u);
        EXPECT_EQ(report.at("window lacks") == "0", c.japanese) << report.at("window lacks");
        for (const auto& [pairs, same] : {std::pair(c.alike, "yes"), std::pair(c.unlike, "no")})
            for (const std::string& a : pairs) {
                std::string key = "same " + a;
                std::replace(key.begin(), key.end(), '\t', '|');
                ASSERT_EQ(report.count(key), 1u) << key;
                EXPECT_EQ(report.at(key), same) << key;
            }
        if (!display.Name().empty()) {
            ASSERT_EQ(report.count("box"), 1u);
            EXPECT_EQ(report.at("box"), c.japanese ? "japanese" : "english");
        }
    }
}

// A face that stands in for a Japanese face of the original platform draws
// at the em that face has, a cell of one em as IPA's faces have: a line
// keeps its width and the rows of its ink whichever family the desktop has,
// also one of a cell of 1.448 em (as Noto Sans CJK's) or of 1.27 em (as VL
// Gothic's), where the cell alone made the text a third smaller.
TEST(DesktopFonts, AFaceThatStandsInDrawsAtTheEmOfTheFaceItStandsFor) {
    TempFolder faces;
    const std::u32string characters = U"漢字かなカナ書込";
    const std::string line = "漢字かなカナ書込";
    struct Desktop {
        const char* name;
        std::vector<std::string> folders;
    };
    const Desktop desktops[] = {
        {"IPA's cell",
         {DesktopFaceFolder(faces, "IPAGothic", characters),
          DesktopFaceFolder(faces, "IPAPGothic", characters)}},
        {"Noto Sans CJK's cell",
         {DesktopFaceFolder(faces, "Noto Sans Mono CJK JP", characters, 1160, -288),
          DesktopFaceFolder(faces, "Noto Sans CJK JP", characters, 1160, -288)}},
        {"VL Gothic's cell", {DesktopFaceFolder(faces, "VL Gothic", characters, 1000, -270)}},
        {"a cell no name finds", {DesktopFaceFolder(faces, "Test Kana", characters, 1160, -288)}},
    };
    const std::vector<std::string> names = {"MS Gothic", "MS UI Gothic", "Meiryo", kUnknownFace};
    std::string requests;
    for (const std::string& name : names)
        requests += "measure\t" + name + "\t" + line + "\n";
    std::map<std::string, std::string> reference;
    for (const Desktop& d : desktops) {
        SCOPED_TRACE(d.name);
        const std::map<std::string, std::string> report = ReportOnDesktop(
            "DesktopFonts.DISABLED_Report", d.folders, "", "", {kRequests + ("=" + requests)});
        for (const std::string& name : names) {
            const std::string key = "measure " + name + "|" + line;
            ASSERT_EQ(report.count(key), 1u) << key;
            int width = 0, top = 0, bottom = 0;
            ASSERT_EQ(std::sscanf(report.at(key).c_str(), "%d,%d,%d", &width, &top, &bottom), 3);
            // The glyphs' ink fills the em: eight of them, each an em wide.
            EXPECT_EQ(width, 8 * kRequestSize) << name;
            EXPECT_NEAR(bottom - top + 1, kRequestSize, 1) << name;
            if (reference.count(name) == 0) reference[name] = report.at(key);
            int refWidth = 0, refTop = 0, refBottom = 0;
            std::sscanf(reference[name].c_str(), "%d,%d,%d", &refWidth, &refTop, &refBottom);
            EXPECT_NEAR(top, refTop, 2) << name;
            EXPECT_NEAR(bottom, refBottom, 2) << name;
        }
    }
}

}  // namespace
