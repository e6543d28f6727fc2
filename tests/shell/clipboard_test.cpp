#include "shell/clipboard.h"

#include <gtest/gtest.h>

#include "platform/system_services.h"
#include "screen/game_runtime_state.h"
#include "shell/engine_globals.h"
#include "shell/shown_text_clipboard.h"
#include "support/headless_platform.h"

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

}  // namespace
