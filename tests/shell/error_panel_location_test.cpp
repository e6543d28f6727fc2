// The location line of a report of a place transfer that lands outside the
// map, drawn in the game's window where no installed face has Japanese.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>

#include "base/error_location.h"
#include "platform/window/message_box.h"
#include "report_fixture.h"
#include "support/desktop_fonts.h"

namespace {

using ErrorPanelLocation = ReportFixture;

// A place transfer is carried out frames after its command, when another
// command runs: its report names the transfer command's place, not the
// running one. Prints whether that report is drawn as the same report in
// English ("desktop: panel english") or not.
TEST_F(ErrorPanelLocation, DISABLED_ReportOfATransfersPlaceOnADesktop) {
    MessageBox_SetEnglishWords(EnglishTextOf);
    const std::string message = "同じエラーが繰り返されています。以後の繰り返しは記録しません";
    const CommandLocation transfer{-1, 3, 5}, running{-1, 7, 2};
    const auto locationOf = [](const CommandLocation& at) {
        RunningCommandLocation = at;
        return ErrorLocationText();
    };
    LanguageIndex = 1;
    const std::string englishLocation = locationOf(transfer);
    LanguageIndex = 0;
    const std::string japaneseLocation = locationOf(transfer);
    RunningCommandLocation = running;
    const auto panel = [](const std::string& line1, const std::string& location) {
        Gfx_SetBlendMode(0, 255);
        Gfx_DrawBox(0, 0, ScreenWidth, ScreenHeight, Gfx_GetColor(0, 0, 0), 1);
        AcknowledgedReport(line1, location, "");
        int w = 0, h = 0;
        return Gfx_ReadScreenPixels(&w, &h);
    };
    const bool english = panel(message, japaneseLocation) == panel(EnglishTextOf(message), englishLocation);
    PrintDesktopLine("panel", english ? "english" : "japanese");
    MessageBox_SetEnglishWords(nullptr);
    RunningCommandLocation = CommandLocation{};
}

TEST(ErrorPanelLocationOnADesktop, ATransfersLocationLineIsShownInEnglishWhereNoFaceHasItsJapanese) {
    const std::string dejavu = "/usr/share/fonts/truetype/dejavu";
    ASSERT_TRUE(std::filesystem::is_directory(dejavu));
    const std::map<std::string, std::string> report =
        ReportOnDesktop("ErrorPanelLocation.DISABLED_ReportOfATransfersPlaceOnADesktop", {dejavu});
    ASSERT_EQ(report.count("panel"), 1u);
    EXPECT_EQ(report.at("panel"), "english");
}

}  // namespace
