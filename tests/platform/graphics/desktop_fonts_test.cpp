// Japanese text on desktops of other fonts: each case starts a process of its
// own whose fontconfig sees only the font folders of the case (as a desktop
// that has only those), and reads what it draws: the faces of the original
// platform, the fallbacks of a face no desktop has, the engine's own boxes.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "platform/graphics/fnt.h"
#include "platform/graphics/gfx.h"
#include "platform/headless/headless.h"
#include "platform/window/message_box.h"
#include "platform/window/message_box_layout.h"
#include "platform/window/win.h"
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
        Win_SetScreenMode(64, 40, 32, 60);
        HeadlessPlatform platform;
        ASSERT_TRUE(platform.Started());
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

// The lines of the report of a process that sees the font folders given.
std::map<std::string, std::string> reportOn(const std::vector<std::string>& folders, const std::string& rules,
                                            const std::string& display) {
    TempFolder folder;
    std::string config =
        "<?xml version=\"1.0\"?>\n<!DOCTYPE fontconfig SYSTEM \"urn:fontconfig:fonts.dtd\">\n<fontconfig>\n";
    for (const std::string& f : folders)
        config += "  <dir>" + f + "</dir>\n";
    config += rules;
    config += "  <cachedir>" + folder.Path() + "cache</cachedir>\n</fontconfig>\n";
    const std::string file = folder.Write("fonts.conf", config);
    std::error_code ec;
    const std::string self = std::filesystem::read_symlink("/proc/self/exe", ec).string();
    std::string command = "env -u LC_ALL -u LC_MESSAGES ";
    command += display.empty() ? std::string("DISPLAY= ") : "-u SDL_VIDEODRIVER DISPLAY=" + display + " ";
    command += "LANG=ja_JP.UTF-8 FONTCONFIG_FILE='" + file + "' '" + self +
               "' --gtest_also_run_disabled_tests --gtest_filter=DesktopFonts.DISABLED_Report 2>&1";
    std::map<std::string, std::string> report;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return report;
    char line[1024];
    while (std::fgets(line, sizeof line, pipe)) {
        std::string text(line);
        while (!text.empty() && text.back() == '\n')
            text.pop_back();
        if (text.rfind("desktop: ", 0) != 0) continue;
        text = text.substr(9);
        const size_t value = text.rfind(' ');
        report[text.substr(0, value)] = text.substr(value + 1);
    }
    pclose(pipe);
    return report;
}

// A desktop whose Japanese face is IPA's, VL Gothic (a family the engine
// names), Misaki (one it does not: fontconfig finds it for Japanese), each
// beside DejaVu, draws the game's Japanese text in every face a game names
// and in the fallbacks, and the engine's box in Japanese. A desktop of
// DejaVu alone has no face for it: the box shows its English words.
TEST(DesktopFonts, JapaneseTextDrawsWithTheDesktopsJapaneseFace) {
    const std::string ipa = "/usr/share/fonts/opentype/ipafont-gothic";
    const std::string ipaMincho = "/usr/share/fonts/opentype/ipafont-mincho";
    const std::string dejavu = "/usr/share/fonts/truetype/dejavu";
    const std::string vl = "/usr/share/fonts/truetype/vlgothic";
    const std::string misaki = "/usr/share/fonts/truetype/misaki";
    struct Case {
        const char* name;
        std::vector<std::string> folders;
        bool japanese;
        std::string rules = "";
    };
    const Case cases[] = {
        {"IPA", {ipa, ipaMincho, dejavu}, true},
        {"VL Gothic", {vl, dejavu}, true},
        {"Misaki", {misaki, dejavu}, true},
        // fontconfig's match then takes DejaVu Sans even for Japanese.
        {"Misaki where DejaVu Sans is bound first",
         {misaki, dejavu},
         true,
         "  <match><edit name=\"family\" mode=\"prepend\" binding=\"strong\"><string>DejaVu "
         "Sans</string></edit></match>\n"},
        {"DejaVu alone", {dejavu}, false},
    };
    VirtualDisplay display;
    if (display.Name().empty()) std::printf("Xvfb is not installed: the boxes are not tried\n");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (const std::string& f : c.folders)
            ASSERT_TRUE(std::filesystem::is_directory(f))
                << f << " is not installed (scripts/setup installs it)";
        const std::map<std::string, std::string> report = reportOn(c.folders, c.rules, display.Name());
        const std::string glyphs = c.japanese ? "glyphs=drawn" : "glyphs=blank";
        for (const char* face : kFaces) {
            const bool exists = c.japanese && std::string(face) != kUnknownFace;
            const std::string line = std::string("face ") + face + " exists=" + (exists ? "1" : "0");
            ASSERT_EQ(report.count(line), 1u) << line;
            EXPECT_EQ(report.at(line), glyphs) << line;
        }
        ASSERT_EQ(report.count("window"), 1u);
        EXPECT_EQ(report.at("window"), glyphs);
        if (!display.Name().empty()) {
            ASSERT_EQ(report.count("box"), 1u);
            EXPECT_EQ(report.at("box"), c.japanese ? "japanese" : "english");
        }
    }
}

}  // namespace
