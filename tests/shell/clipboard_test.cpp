#include "shell/clipboard.h"

#include <gtest/gtest.h>

#include "platform/headless/headless.h"
#include "platform/system/system_services.h"
#include "shell/engine_globals.h"
#include "shell/game_ini.h"
#include "shell/shown_text_clipboard.h"
#include "state/game_runtime_state.h"
#include "support/game_harness.h"
#include "support/headless_platform.h"
#include "support/picture_command_writer.h"
#include "support/scan_codes.h"
#include "support/screen_game.h"
#include "support/script_writer.h"
#include "support/small_game_writer.h"
#include "support/temp_folder.h"
#include "variables/game_variables.h"

namespace {

TEST(Clipboard, SetsUnicodeTextAndRefusesEmptyText) {
    HeadlessPlatform platform;
    ASSERT_TRUE(SetClipboardText("日本語"));
    EXPECT_EQ(Clip_GetText(), "日本語");
    EXPECT_FALSE(SetClipboardText(""));
    EXPECT_EQ(Clip_GetText(), "日本語");
}

TEST(Clipboard, F2CopiesTheHighlightedChoiceAsPlainText) {
    HeadlessPlatform platform;
    const struct {
        int32_t f2, use, index;
        std::string expected;
    } cases[] = {
        {1, 1, 1, "はい"}, {2, 1, 1, "はい"},                  // the routine itself takes any value from 1 on
        {0, 1, 1, ""},     {1, 0, 1, ""},     {1, 1, -1, ""},  // no choice window open
        {1, 1, 2, ""},  // a choice of no text leaves the clipboard alone
    };
    for (const auto& c : cases) {
        Clip_SetText("-");
        SelectedText_to_ClipBoard_F2 = c.f2;
        ClipBoard_Use = c.use;
        Game_RuntimeState.ChoiceCursor = c.index;
        Game_RuntimeState.ChoiceTexts[0] = "いいえ";
        // A colour code before the text: a token that decodes to nothing.
        Game_RuntimeState.ChoiceTexts[1] = std::string("\x01\x03\x10\x02") + "はい";
        Game_RuntimeState.ChoiceTexts[2] = "";
        CopyTextToClipboard();
        EXPECT_EQ(Clip_GetText(), c.expected.empty() ? "-" : c.expected) << c.f2 << c.use << c.index;
    }
}

constexpr int32_t kScriptDone = 19;

PictureLine textPicture(int32_t number, const std::string& text, int32_t x, int32_t y) {
    PictureLine line = ShowImage(number, text, x, y);
    line.source = 2;
    return line;
}

// Under (100, 100): text pictures 1 and 2, the image picture 3 above them
// and the fully transparent text picture 4 above that. Text picture 5 lies
// alone at (400, 300); nothing lies at (10, 450).
struct TextPictureGame {
    TempFolder folder;
    GameHarness harness;

    explicit TextPictureGame(const std::string& ini) : harness(folder.Path()) {
        SmallGameOptions game;
        game.extraFiles.push_back({"a.tga", TgaImage(40, 40, BlockPixels(1, 1, 40, 40, {kRed}))});
        PictureLine hidden = textPicture(4, "hidden", 90, 90);
        hidden.opacity = 0;
        game.commonEvents = {AutoRunCommonEvent(
            {textPicture(1, "lower", 90, 90).Build(), textPicture(2, "\\c[2]upper\nline", 90, 90).Build(),
             ShowImage(3, "a.tga", 80, 80).Build(), hidden.Build(),
             textPicture(5, "elsewhere", 390, 290).Build(), SetVar(Var(kScriptDone), 1)},
            kScriptDone)};
        WriteSmallGame(folder.Path(), game);
        folder.Write("Game.ini", ini);
    }
};

}  // namespace

TEST(Clipboard, F2CopiesTheTopmostShownTextPictureUnderTheMouse) {
    TextPictureGame g("[DEFAULT]\r\nSelectedText_to_ClipBoard_F2=1\r\n");
    ASSERT_TRUE(g.harness.Start());
    g.harness.RunFrames(3);
    ASSERT_EQ(Variables.GetVariable(Var(kScriptDone)), 1);
    const struct {
        int x, y;
        std::string expected;
    } cases[] = {
        // Picture 4 is transparent and 3 shows an image: the text of 2 is
        // copied as plain text, its colour code gone.
        {100, 100, "upper\nline"},
        {400, 300, "elsewhere"},
        {10, 450, "-"},  // no text picture there: the clipboard keeps its text
    };
    for (const auto& c : cases) {
        Clip_SetText("-");
        platform::Headless_SetMousePos(c.x, c.y);
        g.harness.TapKey(kF2);
        EXPECT_EQ(Clip_GetText(), c.expected) << c.x << "," << c.y;
    }
    // An open choice wins over the text picture under the mouse.
    Game_RuntimeState.ChoiceCursor = 0;
    Game_RuntimeState.ChoiceTexts[0] = "はい";
    platform::Headless_SetMousePos(100, 100);
    CopyTextToClipboard();
    EXPECT_EQ(Clip_GetText(), "はい");
}

TEST(Clipboard, F2CopiesNothingUnlessGameIniSwitchesItOnWithOne) {
    for (const char* ini : {"[DEFAULT]\r\nSelectedText_to_ClipBoard_F2=2\r\n",
                            "[DEFAULT]\r\nSelectedText_to_ClipBoard_F2=1\r\nClipBoard_Use=0\r\n", ""}) {
        TextPictureGame g(ini);
        ASSERT_TRUE(g.harness.Start());
        g.harness.RunFrames(3);
        Clip_SetText("-");
        platform::Headless_SetMousePos(400, 300);
        g.harness.TapKey(kF2);
        EXPECT_EQ(Clip_GetText(), "-") << ini;
    }
}
