// The error report drawn in the game's window, as a player reads a file name
// in it to copy: its every character leaves ink that a reader sees.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "base/error_report.h"
#include "platform/graphics/fnt.h"
#include "platform/graphics/gfx.h"
#include "platform/headless/headless.h"
#include "support/desktop_fonts.h"
#include "support/picture_command_writer.h"
#include "support/script_game_fixture.h"

namespace {

using ErrorPanelInk = ScriptGame;

constexpr char kName[] = "missing_moon_x.png";

// In percent, of the report's line that names the file (its first three
// lines are drawn from rows 200, 234 and 260, from column 10), the least
// share of the columns of one of the name's underscores that one row of the
// panel covers in clear ink (white at least half covering); -1 when no line
// names it.
int underscoreInk() {
    std::vector<std::string> lines;
    std::istringstream text(LastErrorText);
    for (std::string line; std::getline(text, line);)
        lines.push_back(line);
    const int rows[] = {200, 234, 260};
    int w = 0, h = 0;
    const std::vector<uint32_t> pixels = Gfx_ReadScreenPixels(&w, &h);
    for (size_t l = 0; l < lines.size() && l < 3; ++l) {
        const size_t name = lines[l].find(kName);
        if (name == std::string::npos) continue;
        int least = 100;
        for (size_t at = lines[l].find('_', name); at < name + sizeof kName - 1;
             at = lines[l].find('_', at + 1)) {
            const int left = 10 + Fnt_GetStringWidth(lines[l].substr(0, at));
            const int right = left + Fnt_GetStringWidth("_");
            int most = 0;
            for (int y = rows[l]; y < rows[l] + 24 && y < h; ++y) {
                int covered = 0;
                for (int x = left; x < right && x < w; ++x)
                    if ((pixels[static_cast<size_t>(y) * w + x] & 255) >= 128) ++covered;
                most = std::max(most, covered);
            }
            least = std::min(least, right > left ? most * 100 / (right - left) : 0);
        }
        return least;
    }
    return -1;
}

// Run only by the test below, on a desktop of the fonts it gives: a game
// shows a picture whose file it lacks; while the report of it waits, prints
// what underscoreInk() reads of the panel ("desktop: underscores 100").
TEST_F(ErrorPanelInk, DISABLED_TheUnderscoresOfAMissingFilesName) {
    int ink = -1;
    platform::Headless_SetPumpHook([&ink] {
        if (ink < 0 && LastErrorText.find(kName) != std::string::npos) ink = underscoreInk();
    });
    Start({AutoRunCommonEvent({ShowImage(1, kName, 0, 0).Build(), Wait(600)})});
    Frames(2);
    platform::Headless_SetPumpHook(nullptr);
    EXPECT_NE(ErrorLog().find(kName), std::string::npos) << ErrorLog();
    PrintDesktopLine("underscores", std::to_string(ink));
}

// The report of a missing "missing_moon_x.png" read "missing moon x.png" in
// the game's window on a desktop of IPA's faces or of the machine's default
// ones: IPA Gothic's underscore at the panel's 11 pixels was left without a
// pixel. In English and in Japanese, on desktops of each face that may draw
// the report, every underscore of the name is drawn along its width (the
// most of its columns in one row, at least by half).
TEST(ErrorPanelInkOnADesktop, EveryUnderscoreOfAFileNameIsDrawn) {
    const std::string fonts = "/usr/share/fonts";
    const std::string ipaGothic = fonts + "/opentype/ipafont-gothic";
    const std::string ipaMincho = fonts + "/opentype/ipafont-mincho";
    const std::string vlGothic = fonts + "/truetype/vlgothic";
    const std::string misaki = fonts + "/truetype/misaki";
    const std::string dejaVu = fonts + "/truetype/dejavu";
    for (const std::string& folder : {ipaGothic, ipaMincho, vlGothic, misaki, dejaVu})
        ASSERT_TRUE(std::filesystem::is_directory(folder)) << folder << " is not installed (scripts/setup)";
    struct Case {
        std::vector<std::string> folders;
        bool english;
    };
    const Case cases[] = {{{fonts}, true},      {{fonts}, false},     {{ipaGothic}, true},
                          {{ipaGothic}, false}, {{ipaMincho}, false}, {{vlGothic}, false},
                          {{misaki}, false},    {{dejaVu}, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.folders.front() + (c.english ? " English" : " Japanese"));
        std::vector<std::string> variables;
        if (c.english) variables.push_back("LC_ALL=C.UTF-8");
        const std::map<std::string, std::string> report = ReportOnDesktop(
            "ErrorPanelInk.DISABLED_TheUnderscoresOfAMissingFilesName", c.folders, "", "", variables);
        ASSERT_EQ(report.count("underscores"), 1u);
        EXPECT_GE(std::stoi(report.at("underscores")), 50);
    }
}

}  // namespace
