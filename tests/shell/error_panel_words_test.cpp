// The words of the error report drawn in the game's window on a Japanese
// system whose desktop has no face for Japanese.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>

#include "base/error_location.h"
#include "platform/window/message_box.h"
#include "report_fixture.h"
#include "support/desktop_fonts.h"

namespace {

using ErrorPanelWords = ReportFixture;

// Run only by the test below, on a desktop of the fonts it gives: whether a
// report whose location line the running command gives is drawn as the same
// report in English ("desktop: panel english") or not.
TEST_F(ErrorPanelWords, DISABLED_ReportOfALocationOnADesktop) {
    MessageBox_SetEnglishWords(EnglishTextOf);
    RunningCommandLocation = CommandLocation{-1, 3, 5};
    const std::string japanese = "同じエラーが繰り返されています。以後の繰り返しは記録しません";
    LanguageIndex = 1;
    const std::string englishLocation = ErrorLocationText();
    LanguageIndex = 0;
    const std::string japaneseLocation = ErrorLocationText();
    const auto panel = [](const std::string& message, const std::string& location) {
        Gfx_SetBlendMode(0, 255);
        Gfx_DrawBox(0, 0, ScreenWidth, ScreenHeight, Gfx_GetColor(0, 0, 0), 1);
        AcknowledgedReport(message, location, "");
        int w = 0, h = 0;
        return Gfx_ReadScreenPixels(&w, &h);
    };
    const bool english = panel(japanese, japaneseLocation) == panel(EnglishTextOf(japanese), englishLocation);
    PrintDesktopLine("panel", english ? "english" : "japanese");
    MessageBox_SetEnglishWords(nullptr);
    RunningCommandLocation = CommandLocation{};
}

// A report's location line, which names the running command in pieces of
// the message texts, falls back to its English words as the report's first
// line does where no installed face has its Japanese: it once kept its
// Japanese, drawn as empty squares under an English first line.
TEST(ErrorPanelWordsOnADesktop, TheLocationLineIsShownInEnglishWhereNoFaceHasItsJapanese) {
    const std::string dejavu = "/usr/share/fonts/truetype/dejavu";
    ASSERT_TRUE(std::filesystem::is_directory(dejavu)) << "scripts/setup installs fonts-dejavu-core";
    const std::map<std::string, std::string> report =
        ReportOnDesktop("ErrorPanelWords.DISABLED_ReportOfALocationOnADesktop", {dejavu});
    ASSERT_EQ(report.count("panel"), 1u);
    EXPECT_EQ(report.at("panel"), "english");
}

}  // namespace
