// Messages and choices shown by scripts of a small game in the harness: the
// frames they take, the keys and the mouse that answer them, the results the
// scripts get, and the clipboard copies.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "interpreter/game_event_interpreter.h"
#include "platform/headless/headless.h"
#include "platform/system/system_services.h"
#include "screen/choice_window.h"
#include "screen/message_window.h"
#include "shell/scene_object.h"
#include "state/game_runtime_state.h"
#include "support/database_writer.h"
#include "support/game_harness.h"
#include "support/message_fixture.h"
#include "support/scan_codes.h"
#include "support/script_writer.h"
#include "support/small_game_writer.h"
#include "support/temp_folder.h"
#include "variables/game_variables.h"

namespace {

// Base number of system variables. Offset 0 receives an @ line's number, and offset 73 set to 1
// lets the mouse choose.
constexpr int32_t kSystemVariable = 9000000;

EventCommand Message(const std::string& text, uint8_t indent = 0) {
    return Line(101, {}, {text}, indent);
}

// flags: bits 0-3 the count, 4-7 the cancel result, 8 left key, 9 right key, 10 close gives 102.
EventCommand Choices(int32_t flags, std::vector<std::string> texts, uint8_t indent = 0) {
    // Example: 3 | (1 << 4) = 19 shows three choices, with cancel result 1.
    return Line(102, {flags}, std::move(texts), indent);
}

// The cases of a choice: each result stores itself in variable 1.
std::vector<EventCommand> ResultCases(const std::vector<int32_t>& results) {
    // Each Case is followed by its SetVar at indent 1, and one BranchEnd closes them all. Results
    // count from 2 for the first choice; 100, 101 and 102 are the left, right and close exits.
    std::vector<EventCommand> lines;
    for (int32_t result : results) {
        lines.push_back(Case(result));
        lines.push_back(SetVar(Var(1), result, 0, 0, 0, 0, 1));
    }
    lines.push_back(BranchEnd());
    return lines;
}

// Flattens the parts in order, so a message, its choices and their cases form one script.
std::vector<EventCommand> Join(std::vector<std::vector<EventCommand>> parts) {
    std::vector<EventCommand> lines;
    for (auto& part : parts)
        lines.insert(lines.end(), part.begin(), part.end());
    return lines;
}

class MessageScenario : public ::testing::Test {
  protected:
    MessageScenario() {
        // Twenty normal variables cover the variables the tests read. The map has no events, so
        // only the common events run.
        game.normalVariables = 20;
        game.eventsPerMap = 0;
        // White and red message colours.
        game.editDatabases = [](SmallGameDatabases& dbs) {
            dbs.system.types[12] = MakeTextColourType({{255, 255, 255}, {255, 0, 0}});
        };
    }

    // The script runs as an auto-run common event until variable 0 is set;
    // more common events follow it.
    void Start(std::vector<EventCommand> script, std::vector<CommonEvent> more = {},
               const std::string& gameIni = "") {
        // Variable 0 marks the end of the script and stops the auto-run event.
        script.push_back(SetVar(Var(0), 1));
        game.commonEvents = {AutoRunCommonEvent(std::move(script))};
        for (CommonEvent& event : more)
            game.commonEvents.push_back(std::move(event));
        WriteSmallGame(folder->Path(), game);
        // The ini is written after the game files and before the harness starts, so the run reads
        // it.
        if (!gameIni.empty()) folder->Write("Game.ini", gameIni);
        harness = std::make_unique<GameHarness>(folder->Path());
        ASSERT_TRUE(harness->Start());
    }

    // A new game folder for the next Start.
    void Fresh() {
        // The harness is released before its folder is replaced, as the member order also ensures
        // on destruction.
        harness.reset();
        folder = std::make_unique<TempFolder>();
    }
    void Frames(int count) { harness->RunFrames(count); }
    void Tap(int key) { harness->TapKey(key); }
    // Runs frames until the choice window takes input; false when it never does.
    bool UntilChoiceReacts(int limit = 60) {
        for (int i = 0; i < limit; ++i) {
            Frames(1);
            // The cursor stays negative until the choice window takes input.
            if (Game_RuntimeState.ChoiceCursor >= 0) return true;
        }
        return false;
    }
    bool UntilMessageShown(int limit = 60) {
        for (int i = 0; i < limit; ++i) {
            Frames(1);
            if (Game_RuntimeState.MessageFullyShown) return true;
        }
        return false;
    }

    static int32_t V(int32_t n) { return Variables.GetVariable(Var(n)); }
    static Game_MessageWindow& MessageWindow() { return *SceneMessageWindow; }
    static Game_ChoiceWindow& ChoiceWindow() { return *SceneChoiceWindow; }
    std::string ErrorLog() const {
        // A missing log reads as empty, so an equality test with "" means nothing was reported.
        return folder->Exists("Game_ErrorLog.txt") ? folder->Read("Game_ErrorLog.txt") : std::string();
    }

    std::unique_ptr<TempFolder> folder = std::make_unique<TempFolder>();
    SmallGameOptions game;
    // Declared after folder, so it is destroyed first.
    std::unique_ptr<GameHarness> harness;  // ends before its folder goes
};

TEST_F(MessageScenario, AMessageHoldsItsScriptUntilTheDecideKeyClosesIt) {
    Start({Message("Hello"), SetVar(Var(1), 1)});
    ASSERT_TRUE(UntilMessageShown());
    EXPECT_EQ(MessageWindow().Open, 1);
    const InkBox ink = InkOfColour(0xFFFFFF);
    EXPECT_GT(ink.count, 0);
    // The text's white ink lies at row 304 or lower, in the bottom part of the screen.
    EXPECT_GE(ink.minY, 304);
    EXPECT_EQ(Game_RuntimeState.WindowActive, 1);
    Frames(5);
    // Five more frames and the line after the message has not run: the message holds the script.
    EXPECT_EQ(V(1), 0);
    Tap(kEnter);
    EXPECT_EQ(MessageWindow().Open, 0);
    EXPECT_EQ(V(1), 1);
    EXPECT_EQ(ErrorLog(), "");
}

TEST_F(MessageScenario, AMessageAndItsChoicesArriveTogetherAndTheKeysChoose) {
    Start(Join({{Message("Which?"), Choices(3 | (1 << 4), {"A", "B", "C"})}, ResultCases({2, 3, 4})}));
    Frames(1);
    // Waits up to 10 frames for the message text. The choice text must already be pending with it,
    // both arriving in the same step.
    for (int i = 0; i < 10 && Game_RuntimeState.PendingMessageText.empty(); ++i)
        Frames(1);
    EXPECT_FALSE(Game_RuntimeState.PendingChoiceText.empty());
    EXPECT_EQ(Game_RuntimeState.MessageWithChoice, 1);
    ASSERT_TRUE(UntilChoiceReacts());
    EXPECT_EQ(MessageWindow().Open, 1);
    EXPECT_EQ(MessageWindow().CursorVisible, 0);
    // The cursor wraps: from 0, two downs give 2, a third gives 0, and up gives 2 again.
    Tap(kDown);
    Tap(kDown);
    EXPECT_EQ(Game_RuntimeState.ChoiceCursor, 2);
    Tap(kDown);
    EXPECT_EQ(Game_RuntimeState.ChoiceCursor, 0);
    Tap(kUp);
    EXPECT_EQ(Game_RuntimeState.ChoiceCursor, 2);
    EXPECT_EQ(V(1), 0);
    Tap(kEnter);
    // The third choice gives result 4, since results count from 2.
    EXPECT_EQ(V(1), 4);
    EXPECT_EQ(MessageWindow().Open, 0);
    EXPECT_EQ(ChoiceWindow().Open, 0);
}

TEST_F(MessageScenario, CancelAndTheExtraExitsGiveTheirResults) {
    const struct {
        const char* name;
        int32_t flags;
        int key;
        int32_t result;  // 0: the key did nothing
    } rows[] = {
        {"cancel result 5", 2 | (5 << 4), kEsc, 5},
        {"cancel setting 1 does nothing", 2 | (1 << 4), kEsc, 0},
        {"left key", 2 | (1 << 4) | (1 << 8), kLeft, 100},
        {"left key not allowed", 2 | (1 << 4), kLeft, 0},
        {"right key", 2 | (1 << 4) | (1 << 9), kRight, 101},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        Fresh();
        Start(Join({{Choices(row.flags, {"A", "B"})}, ResultCases({2, 3, 5, 100, 101})}));
        ASSERT_TRUE(UntilChoiceReacts());
        Tap(row.key);
        Frames(1);
        EXPECT_EQ(V(1), row.result);
        // Keys that did nothing leave the choice window open; the others close it.
        EXPECT_EQ(ChoiceWindow().Open, row.result == 0 ? 1 : 0);
    }
}

TEST_F(MessageScenario, ChoicesThatAllExpandToNothingAreDecidedAtOnce) {
    // "\s[5]" names an empty string variable.
    Start(Join({{Message("Shown"), Choices(2 | (3 << 4), {"", "\\s[5]"})},
                ResultCases({2, 3}),
                {SetVar(Var(2), 1)}}));
    Frames(3);
    EXPECT_EQ(V(1), 3);
    EXPECT_EQ(V(2), 1);
    EXPECT_EQ(ChoiceWindow().Visible, 0);
    // The message stays while the script has gone on.
    EXPECT_EQ(MessageWindow().Open, 1);
    EXPECT_EQ(Game_RuntimeState.ChoiceOwner, nullptr);
    ASSERT_TRUE(UntilMessageShown());
    Tap(kEnter);
    EXPECT_EQ(MessageWindow().Open, 0);
}

TEST_F(MessageScenario, TheMouseChoosesWhenTheGameAllowsIt) {
    // System variable 73 set to 1 turns on mouse choosing before the choices appear.
    Start(Join({{SetVar(kSystemVariable + 73, 1), Choices(3, {"A", "B", "C"})}, ResultCases({2, 3, 4})}));
    ASSERT_TRUE(UntilChoiceReacts());
    const ChoiceRect second = ChoiceLineRect(ChoiceWindow(), 1);
    // Centre of the second line's rectangle. Two frames let the cursor follow the pointer.
    platform::Headless_SetMousePos((second.left + second.right) / 2, (second.top + second.bottom) / 2);
    Frames(2);
    EXPECT_EQ(Game_RuntimeState.ChoiceCursor, 1);
    // Press then release over two frames; the second choice gives result 3.
    platform::Headless_SetMouseButtons(1);
    Frames(1);
    platform::Headless_SetMouseButtons(0);
    Frames(1);
    EXPECT_EQ(V(1), 3);
}

TEST_F(MessageScenario, CloseCommandsFromAnotherScriptCloseTheWindows) {
    // A parallel common event waits a second, then asks the window to close.
    auto closer = [](int32_t code) {
        return ParallelCommonEventRecord({Wait(60), Line(code), SetVar(Var(5), 1)}, false, 5, 2, 0);
    };
    // Flag 1 << 10 makes the close command 104 give 102. Without it, in the next run, the closed
    // choice gives the first choice's result, 2.
    Start(Join({{Choices(2 | (1 << 4) | (1 << 10), {"A", "B"})}, ResultCases({2, 3, 102})}), {closer(104)});
    Frames(90);
    EXPECT_EQ(V(1), 102);

    Fresh();
    Start(Join({{Choices(2 | (1 << 4), {"A", "B"})}, ResultCases({2, 3, 102})}), {closer(104)});
    Frames(90);
    EXPECT_EQ(V(1), 2);

    Fresh();
    // Command 105 closes a plain message, and the script goes on to set variable 1.
    Start({Message("Closed by a script"), SetVar(Var(1), 1)}, {closer(105)});
    Frames(90);
    EXPECT_EQ(V(1), 1);
    EXPECT_EQ(MessageWindow().Open, 0);
}

TEST_F(MessageScenario, TwoMessagesInARowShowOneAfterTheOther) {
    Start({Message("One"), Message("Two"), SetVar(Var(1), 1)});
    ASSERT_TRUE(UntilMessageShown());
    // Only the first message is shown until Enter closes it; the second follows.
    EXPECT_EQ(Game_RuntimeState.LastMessageText, "One");
    Tap(kEnter);
    ASSERT_TRUE(UntilMessageShown());
    EXPECT_EQ(Game_RuntimeState.LastMessageText, "Two");
    EXPECT_EQ(V(1), 0);
    Tap(kEnter);
    EXPECT_EQ(V(1), 1);
}

TEST_F(MessageScenario, AnAtLineGoesToSystemVariable0AndIsNotShown) {
    // The @7 line sets system variable 0 to 7 and is dropped from the shown text.
    Start({Message("@7\nHello")});
    ASSERT_TRUE(UntilMessageShown());
    EXPECT_EQ(Variables.GetVariable(kSystemVariable + 0), 7);
    EXPECT_EQ(MessageWindow().Text.SourceText, "Hello");
}

TEST_F(MessageScenario, ShownMessagesGoToTheClipboardWhenTheSettingsSaySo) {
    const std::string on = "[DEFAULT]\r\nClipBoard_Use=1\r\nMainText_to_ClipBoard=1\r\n";
    // The colour code is stripped and the escaped backslash becomes one backslash in the copy.
    Start({Message("\\c[1]Hello \\\\ there")}, {}, on);
    Clip_SetText("before");
    ASSERT_TRUE(UntilMessageShown());
    EXPECT_EQ(Clip_GetText(), "Hello \\ there");

    // Each ini leaves out one of the two settings, and then the clipboard keeps "before".
    for (const std::string ini : {"[DEFAULT]\r\nClipBoard_Use=1\r\nMainText_to_ClipBoard=0\r\n",
                                  "[DEFAULT]\r\nClipBoard_Use=0\r\nMainText_to_ClipBoard=1\r\n"}) {
        Fresh();
        Start({Message("Hello")}, {}, ini);
        Clip_SetText("before");
        ASSERT_TRUE(UntilMessageShown());
        EXPECT_EQ(Clip_GetText(), "before");
    }
}

TEST_F(MessageScenario, F2CopiesTheHighlightedChoice) {
    const std::string on = "[DEFAULT]\r\nClipBoard_Use=1\r\nSelectedText_to_ClipBoard_F2=1\r\n";
    Start(Join({{Choices(2 | (1 << 4), {"\\c[1]はい", "いいえ"})}, ResultCases({2, 3})}), {}, on);
    ASSERT_TRUE(UntilChoiceReacts());
    Clip_SetText("before");
    Tap(kF2);
    // The colour code is stripped from the copied choice text.
    EXPECT_EQ(Clip_GetText(), "はい");
    Tap(kDown);
    Tap(kF2);
    EXPECT_EQ(Clip_GetText(), "いいえ");
    Tap(kEnter);
    Frames(2);
    // With no choice open F2 looks for a text picture, and finds none.
    Clip_SetText("before");
    Tap(kF2);
    EXPECT_EQ(Clip_GetText(), "before");
}

TEST_F(MessageScenario, AMessageWhoseScriptStoppedClosesWithoutWritingIntoIt) {
    // A parallel common event shows a message; the main script then stops it.
    CommonEvent talker = ParallelCommonEventRecord({Message("From a parallel event")}, false, 9, 2, 0);
    Start({Wait(60), SetVar(Var(9), 1), Wait(30)}, {talker});
    ASSERT_TRUE(UntilMessageShown());
    Frames(60);
    EXPECT_EQ(MessageWindow().Open, 1);
    // The owner is gone, yet the window stays open until Enter closes it, with nothing written to
    // the log.
    EXPECT_EQ(Game_RuntimeState.MessageOwner, nullptr);
    Tap(kEnter);
    EXPECT_EQ(MessageWindow().Open, 0);
    EXPECT_EQ(ErrorLog(), "");
}

}  // namespace
