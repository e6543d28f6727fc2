// Message boxes: printed to standard error, one per cause and run; headless
// answered OK; on a display drawn by the engine in a window of its own, with
// the fonts it draws the game with, and answered by its keys and buttons.
#include "platform/window/message_box.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/graphics/fnt.h"
#include "platform/headless/headless.h"
#include "platform/window/message_box_layout.h"
#include "support/hang_guard.h"
#include "support/headless_platform.h"
#include "support/scoped_environment.h"
#include "support/virtual_display.h"

namespace {

TEST(Platform, MessageBoxesGoToStderrAndAnswerOk) {
    HeadlessPlatform platform;
    EXPECT_EQ(ShowMessageBox("本文", "エラー", MessageBoxButtons::OkCancel), MessageBoxResult::Ok);
    ASSERT_EQ(platform::Headless_MessageBoxes().size(), 1u);
    EXPECT_EQ(platform::Headless_MessageBoxes()[0].caption, "エラー");
    EXPECT_EQ(platform::Headless_MessageBoxes()[0].text, "本文");
}

MessageBoxResult showFromOnePlace(const char* text, const char* caption) {
    return ShowMessageBox(text, caption);
}

// The same box from the same place (a file written twice at the start) comes
// once per run; a box of another text, caption or place is a cause of its own,
// and so is every box the game shows itself.
TEST(Platform, ABoxOfOneCauseIsShownOncePerRun) {
    HeadlessPlatform platform;
    const char* const unwritable = "Game.iniに書き込めませんでした。\r\nアクセス権限などをご確認下さい。";
    showFromOnePlace(unwritable, "書き込みエラー");
    showFromOnePlace(unwritable, "書き込みエラー");
    showFromOnePlace("Data.zerkに書き込めませんでした。", "書き込みエラー");
    showFromOnePlace(unwritable, "Writing Error");
    ShowMessageBox(unwritable, "書き込みエラー");
    ShowGameMessageBox("ゲームの箱", "Message");
    ShowGameMessageBox("ゲームの箱", "Message");
    // A cause named by its caller is one whatever its words.
    ShowMessageBoxForCause("Game.ini", unwritable, "書き込みエラー");
    ShowMessageBoxForCause("Game.ini", "Cannot write to Game.ini", "Writing Error");
    std::vector<std::string> shown;
    for (const platform::HeadlessMessageBox& box : platform::Headless_MessageBoxes())
        shown.push_back(box.caption + "|" + box.text);
    const std::string once = std::string("書き込みエラー|") + unwritable;
    EXPECT_EQ(shown, (std::vector<std::string>{once, "書き込みエラー|Data.zerkに書き込めませんでした。",
                                               std::string("Writing Error|") + unwritable, once,
                                               "Message|ゲームの箱", "Message|ゲームの箱", once}));
}

// The pixels of the text area that are not its background.
int inkIn(const MessageBoxLayout& layout, const std::vector<uint32_t>& pixels, int top, int bottom) {
    int ink = 0;
    for (int y = top; y < bottom; ++y)
        for (int x = 0; x < layout.width; ++x)
            if ((pixels[static_cast<size_t>(y) * layout.width + x] & 0xFFFFFF) < 0x808080) ++ink;
    return ink;
}

std::vector<uint32_t> paintedText(const std::string& text, MessageBoxLayout* layout) {
    EXPECT_TRUE(LayOutMessageBox(text, MessageBoxButtons::Ok, 1000, 700, true, layout));
    std::vector<uint32_t> pixels;
    PaintMessageBox(*layout, 0, -1, &pixels);
    return pixels;
}

// Japanese text is drawn with a face that has it: every line has ink, and two
// characters differ (a face without them would draw one blank box for both).
TEST(Platform, BoxTextIsDrawnWithTheEnginesFonts) {
    MessageBoxLayout layout;
    const std::vector<uint32_t> pixels =
        paintedText("Game.iniに書き込めませんでした。\r\nアクセス権限などをご確認下さい。", &layout);
    ASSERT_EQ(layout.lines, (std::vector<std::string>{"Game.iniに書き込めませんでした。",
                                                      "アクセス権限などをご確認下さい。"}));
    for (int line = 0; line < 2; ++line) {
        const int top = layout.textTop + line * layout.lineHeight;
        EXPECT_GT(inkIn(layout, pixels, top, top + layout.lineHeight), 100) << line;
    }
    MessageBoxLayout one, other;
    const std::vector<uint32_t> write = paintedText("書", &one);
    const std::vector<uint32_t> include = paintedText("込", &other);
    ASSERT_EQ(one.width, other.width);
    EXPECT_GT(inkIn(one, write, one.textTop, one.stripTop), 20);
    EXPECT_NE(write, include);
}

// Long lines break between characters (Japanese) or at blanks (English) to fit
// the box; a text taller than the display ends in an ellipsis; the buttons
// stand at the right of their band, each answer once.
TEST(Platform, BoxTextFitsTheDisplay) {
    std::string japanese;
    for (int i = 0; i < 80; ++i)
        japanese += "書";
    MessageBoxLayout layout;
    ASSERT_TRUE(LayOutMessageBox(japanese, MessageBoxButtons::OkCancel, 500, 700, true, &layout));
    EXPECT_LE(layout.width, 500);
    EXPECT_GE(layout.lines.size(), 3u);
    for (const std::string& line : layout.lines)
        EXPECT_LE(Fnt_GetWindowTextWidth(line, 16), layout.width - 2 * layout.textLeft) << line;
    ASSERT_EQ(layout.buttons.size(), 2u);
    EXPECT_EQ(layout.buttons[0].label, "OK");
    EXPECT_EQ(layout.buttons[1].label, "キャンセル");
    EXPECT_LT(layout.buttons[0].rect.right, layout.buttons[1].rect.left);
    EXPECT_GT(layout.buttons[1].rect.right, layout.width - 30);
    EXPECT_GE(layout.buttons[0].rect.top, layout.stripTop);

    ASSERT_TRUE(LayOutMessageBox("one two three four five six seven eight nine ten eleven twelve",
                                 MessageBoxButtons::YesNo, 330, 700, false, &layout));
    EXPECT_GE(layout.lines.size(), 2u);
    for (const std::string& line : layout.lines) {
        EXPECT_NE(line.front(), ' ') << line;
        EXPECT_NE(line.back(), ' ') << line;
    }
    EXPECT_EQ(layout.buttons[0].label, "Yes");
    EXPECT_EQ(layout.buttons[1].label, "No");

    std::string tall;
    for (int i = 0; i < 200; ++i)
        tall += "line\r\n";
    ASSERT_TRUE(LayOutMessageBox(tall, MessageBoxButtons::Ok, 800, 400, false, &layout));
    EXPECT_LE(layout.height, 400);
    EXPECT_EQ(layout.lines.back(), "line…");

    // A text of megabytes (a game's own box) is laid out as far as it shows.
    const std::string huge(8 << 20, 'x');
    ASSERT_TRUE(LayOutMessageBox(huge, MessageBoxButtons::Ok, 800, 400, false, &layout));
    EXPECT_LE(layout.height, 400);
    EXPECT_EQ(layout.lines.back().substr(layout.lines.back().size() - 3), "…");
}

// Under a real X server the box is a window of its own, above the others
// with the keyboard, whose pixels are the box's own image; Enter, Esc, Tab,
// the arrows, Y and N and the mouse answer it.
class BoxWindow : public ::testing::Test {
  protected:
    void SetUp() override {
        if (display.Name().empty()) GTEST_SKIP() << "Xvfb is not installed";
        std::vector<std::string> variables = DisplayVariables(display.Name(), DisplayRenderer::Software);
        variables.insert(variables.end(), {"LANG=ja_JP.UTF-8", "LC_ALL", "LC_MESSAGES"});
        onTheDisplay.emplace(variables);
        platform::Headless_Force(false);
    }

    void TearDown() override {
        MessageBox_SetWaitHook(nullptr);
        onTheDisplay.reset();
        // A start that goes headless lets go of the display before its server ends.
        HeadlessPlatform release;
    }

    VirtualDisplay display;
    std::optional<ScopedVariables> onTheDisplay;
};

TEST_F(BoxWindow, ShowsTheBoxAndTakesItsAnswer) {
    DisplayClient client(display.Name());
    ASSERT_TRUE(client.Connected());
    struct Case {
        const char* name;
        MessageBoxButtons buttons;
        std::function<void(const DisplayWindow&, const MessageBoxView&)> answer;
        MessageBoxResult expected;
    };
    const auto keys = [&client](std::vector<const char*> names, bool shift = false) {
        return [&client, names, shift](const DisplayWindow&, const MessageBoxView&) {
            for (const char* name : names)
                client.PressKey(name, shift);
        };
    };
    const auto click = [&client](int button) {
        return [&client, button](const DisplayWindow& window, const MessageBoxView& view) {
            const MonitorRect& r = view.buttons[static_cast<size_t>(button)];
            client.Click(window.left + (r.left + r.right) / 2, window.top + (r.top + r.bottom) / 2);
        };
    };
    const Case cases[] = {
        {"OK, Enter", MessageBoxButtons::Ok, keys({"Return"}), MessageBoxResult::Ok},
        {"OK, Esc", MessageBoxButtons::Ok, keys({"Escape"}), MessageBoxResult::Ok},
        {"OK and Cancel, Enter", MessageBoxButtons::OkCancel, keys({"KP_Enter"}), MessageBoxResult::Ok},
        {"OK and Cancel, Esc", MessageBoxButtons::OkCancel, keys({"Escape"}), MessageBoxResult::Cancel},
        {"OK and Cancel, Tab and Enter", MessageBoxButtons::OkCancel, keys({"Tab", "Return"}),
         MessageBoxResult::Cancel},
        {"OK and Cancel, Shift+Tab twice and Space", MessageBoxButtons::OkCancel,
         keys({"Tab", "Tab", "space"}, true), MessageBoxResult::Ok},
        {"OK and Cancel, Right and Space", MessageBoxButtons::OkCancel, keys({"Right", "space"}),
         MessageBoxResult::Cancel},
        {"OK and Cancel, a click on Cancel", MessageBoxButtons::OkCancel, click(1), MessageBoxResult::Cancel},
        {"OK and Cancel, a click on OK", MessageBoxButtons::OkCancel, click(0), MessageBoxResult::Ok},
        {"Yes and No, N", MessageBoxButtons::YesNo, keys({"n"}), MessageBoxResult::No},
        {"Yes and No, Y", MessageBoxButtons::YesNo, keys({"y"}), MessageBoxResult::Yes},
        {"Yes and No, Esc", MessageBoxButtons::YesNo, keys({"Escape"}), MessageBoxResult::No},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string caption = std::string("書き込みエラー ") + c.name;
        int waits = 0;
        std::optional<HangGuard> sinceTheAnswer;
        MessageBox_SetWaitHook([&](const MessageBoxView& view) {
            ++waits;
            const std::optional<DisplayWindow> window = client.FindWindow(caption);
            ASSERT_TRUE(window.has_value());
            if (waits == 1) {
                EXPECT_TRUE(window->viewable);
                ASSERT_EQ(window->width, view.width);
                ASSERT_EQ(window->height, view.height);
                // What the server shows is the box's own image, text and all.
                EXPECT_EQ(client.Capture(*window), *view.pixels);
            } else if (waits == 2) {
                // As a player does, some time after the box took the keyboard: SDL takes a click
                // within moments of that for the one that gave the focus, and drops it.
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
                c.answer(*window, view);
                sinceTheAnswer.emplace(std::chrono::seconds(10));
            } else if (!sinceTheAnswer->Waiting()) {
                ADD_FAILURE() << "the box did not take its answer";
                client.PressKey("Escape");
            }
        });
        const MessageBoxResult answer =
            ShowMessageBox("Game.iniに書き込めませんでした。\r\nアクセス権限などをご確認下さい。",
                           caption.c_str(), c.buttons);
        EXPECT_EQ(answer, c.expected);
        EXPECT_GE(waits, 2);
        EXPECT_FALSE(client.FindWindow(caption).has_value());
    }
}

// A box whose Japanese words the faces draw stays Japanese when only a value
// in it (a path with a character of a name that no face has) cannot be drawn:
// its English would show that character no better and the words worse.
TEST_F(BoxWindow, StaysJapaneseWhereOnlyAValueLacksItsCharacters) {
    // A kanji of Extension G, beyond every face here (a character a face
    // lacks is drawn by any installed face that has it: VL Gothic has 𠮷).
    const std::string rare = "\U00030000";
    const std::string words = "マップファイル  がありません読み込みエラー";
    if (MessageBoxFacesHave(rare) || !MessageBoxFacesHave(words))
        GTEST_SKIP() << "the faces here have that character, or lack the box's Japanese";
    const std::string text = "マップファイル Data/MapData/" + rare + "野.mps がありません";
    const std::string caption = "読み込みエラー";
    MessageBox_SetEnglishWords([&](const std::string& japanese) -> std::string {
        if (japanese == text) return "Map file Data/MapData/" + rare + "野.mps not found";
        if (japanese == caption) return "Read Error";
        return "";
    });
    DisplayClient client(display.Name());
    ASSERT_TRUE(client.Connected());
    std::string shown;
    MessageBox_SetWaitHook([&](const MessageBoxView& view) {
        shown = view.caption;
        client.PressKey("Escape");
    });
    ShowMessageBox(text.c_str(), caption.c_str());
    MessageBox_SetEnglishWords(nullptr);
    EXPECT_EQ(shown, caption);
}

}  // namespace
