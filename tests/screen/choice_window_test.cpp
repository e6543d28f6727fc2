/*
 * Tests the choice window that the show-choices command opens. The fixture writes the runtime
 * state that command leaves, feeds one frame of input at a time through FrameInput, updates and
 * draws the window, and reads the branch result the owning interpreter receives. The window takes
 * input only after its opening frames. Deciding writes the cursor plus 2 into the owner's result
 * slot and releases the owner, while cancel, the left and right keys and a forced close give their
 * own results. Other tests cover disabled lines, start cursors, mouse input, skins and owners that
 * end while the window is open.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "interpreter/game_event_interpreter.h"
#include "screen/choice_window.h"
#include "screen/window_input.h"
#include "screen/window_owner.h"
#include "shell/engine_globals.h"
#include "state/game_runtime_state.h"
#include "state/system_state.h"
#include "support/image_writer.h"
#include "support/message_fixture.h"
#include "support/message_token_writer.h"

namespace {

// Input for one frame; the mouse starts at -100, -100, off the window, so no hover moves the
// cursor unless a test places the mouse there.
struct Keys {
    bool up = false, down = false, left = false, right = false;
    bool decide = false, cancel = false, click = false, rightClick = false;
    int mouseX = -100, mouseY = -100;
};

class ChoiceWindowTest : public MessageTest {
  protected:
    void TearDown() override {
        // The window is closed before the base fixture tears down, which lets each test end with a
        // window still open.
        CloseChoiceWindow(window);
        MessageTest::TearDown();
    }

    // What the show-choices command leaves for the window; results land at indent 3.
    void showChoices(const std::string& lines, int32_t count, int32_t cancelIndex, int32_t specialKeys = 0) {
        RuntimeStateRecord& rs = Game_RuntimeState;
        rs.PendingChoiceText = lines;
        rs.ChoiceCount = count;
        rs.ChoiceCancelIndex = cancelIndex;
        rs.ChoiceSpecialKeys = specialKeys;
        rs.ChoiceResultSlot = 3;
        rs.ChoiceOwner = &owner;
        // The owner waits while waitMessage is 1, and slot 3 is preset to -7 so a test can tell
        // that no result was written.
        owner.waitMessage = 1;
        owner.branchResults[3] = -7;
    }

    void frame(const Keys& keys = {}) {
        WindowInputRecord& in = FrameInput();
        // Vertical input uses 8 for up and 2 for down, as on a numeric keypad.
        in.vertical = keys.up ? 8 : keys.down ? 2 : 0;
        in.leftNew = keys.left;
        in.rightNew = keys.right;
        in.decideNew = keys.decide;
        in.cancelNew = keys.cancel;
        in.mouseLeftNew = keys.click;
        in.mouseRightNew = keys.rightClick;
        in.mouseX = keys.mouseX;
        in.mouseY = keys.mouseY;
        UpdateChoiceWindow(window);
        in = WindowInputRecord{};
        ClearScreen();
        DrawChoiceWindow(window);
    }

    // Opens the choice and runs the frames before it takes input.
    void open(const std::string& lines, int32_t count, int32_t cancelIndex, int32_t specialKeys = 0) {
        showChoices(lines, count, cancelIndex, specialKeys);
        // Five idle frames cover the opening delay; the assertion stops the test if the window
        // still would not take input.
        for (int i = 0; i < 5; ++i)
            frame();
        ASSERT_EQ(window.OpenDelay, 0);
    }

    // The branch result the owner got, or -7 while it still waits.
    int32_t result() const { return owner.waitMessage ? -7 : owner.branchResults[3]; }

    Game_ChoiceWindow window;
    Game_EventInterpreter owner;
};

TEST_F(ChoiceWindowTest, DecideGivesTheChoiceNumberPlusTwo) {
    open("Yes\nNo\nMaybe\n", 3, -1);
    EXPECT_EQ(Game_RuntimeState.WindowActive, 1);
    frame();
    EXPECT_EQ(Game_RuntimeState.ChoiceCursor, 0);
    frame({.down = true});
    EXPECT_EQ(Game_RuntimeState.ChoiceCursor, 1);
    EXPECT_EQ(result(), -7);
    frame({.decide = true});
    // Choice 1 gives 1 + 2 = 3.
    EXPECT_EQ(result(), 3);
    EXPECT_EQ(window.Open, 0);
    EXPECT_EQ(Game_RuntimeState.ChoiceCursor, 1);  // the frame of the close keeps it
    EXPECT_EQ(Game_RuntimeState.ChoiceOwner, nullptr);
    EXPECT_TRUE(Game_RuntimeState.PendingChoiceText.empty());
    frame();
    // One frame after the close, the shared cursor resets to -1.
    EXPECT_EQ(Game_RuntimeState.ChoiceCursor, -1);
}

TEST_F(ChoiceWindowTest, TheCursorWrapsAndSkipsDisabledChoices) {
    open("A\nB\nC\n", 3, -1);
    // Up from the first of three lines wraps to the third, and down from there wraps back to the
    // first.
    frame({.up = true});
    EXPECT_EQ(window.Cursor, 2);
    frame({.down = true});
    EXPECT_EQ(window.Cursor, 0);
    CloseChoiceWindow(window);

    // The second line has no height: \ay[0] leaves its line empty.
    open("A\n" + MessageTokenBytes(30, 0) + "\nC\n", 3, -1);
    ASSERT_EQ(window.Text.LineHeights[1], 0);
    // Moving across the zero-height line skips it in both directions.
    frame({.down = true});
    EXPECT_EQ(window.Cursor, 2);
    frame({.up = true});
    EXPECT_EQ(window.Cursor, 0);
    CloseChoiceWindow(window);

    // An empty first choice is disabled and the cursor starts past it.
    open("\nB\nC\n", 3, -1);
    EXPECT_EQ(window.Cursor, 1);
}

TEST_F(ChoiceWindowTest, CancelAndTheSpecialKeysGiveTheirResults) {
    // Each row opens two choices and presses one key. The result is the cancel index plus 2 for
    // cancel, 100 for left with special keys 1, 101 for right with special keys 2, or -7 where the
    // key does nothing.
    const struct {
        const char* name;
        int32_t cancelIndex;
        int32_t specialKeys;
        Keys keys;
        int32_t result;
    } rows[] = {
        {"cancel not allowed", -1, 0, {.cancel = true}, -7},
        {"right click without cancel", -1, 0, {.rightClick = true}, -7},
        {"cancel takes its index", 1, 0, {.cancel = true}, 3},
        {"cancel setting 2 acts like the first choice", 0, 0, {.cancel = true}, 2},
        {"left key without its bit", -1, 0, {.left = true}, -7},
        {"left key", -1, 1, {.left = true}, 100},
        {"right key", -1, 2, {.right = true}, 101},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        open("Yes\nNo\n", 2, row.cancelIndex, row.specialKeys);
        frame(row.keys);
        EXPECT_EQ(result(), row.result);
        CloseChoiceWindow(window);
    }
}

TEST_F(ChoiceWindowTest, AForcedCloseGivesTheCursorOr102) {
    // With special keys 4, a forced close gives 102; without it, the result is the cursor plus 2,
    // here 1 + 2 = 3. The close flag is cleared once it is handled.
    open("Yes\nNo\n", 2, -1, 4);
    frame({.down = true});
    Game_RuntimeState.ChoiceForceClose = 1;
    frame();
    EXPECT_EQ(result(), 102);
    EXPECT_EQ(Game_RuntimeState.ChoiceForceClose, 0);

    open("Yes\nNo\n", 2, -1, 0);
    frame({.down = true});
    Game_RuntimeState.ChoiceForceClose = 1;
    frame();
    EXPECT_EQ(result(), 3);
}

TEST_F(ChoiceWindowTest, TheStartCursorIsLimitedAndUsedOnce) {
    // A start cursor of 5 on three lines is limited to 2 and reset to 0 once used.
    SystemState.ChoiceStartCursor = 5;
    open("A\nB\nC\n", 3, -1);
    EXPECT_EQ(window.Cursor, 2);
    EXPECT_EQ(SystemState.ChoiceStartCursor, 0);
}

TEST_F(ChoiceWindowTest, TheMouseMovesOverEnabledLinesAndClicks) {
    SystemState.MessageMouseInput = 1;
    // Mouse input needs MessageMouseInput. Hovering the third line moves the cursor there,
    // hovering the disabled empty first line leaves it, and a click decides the cursor line, 2 + 2
    // = 4.
    open("\nB\nC\n", 3, 0);
    EXPECT_EQ(window.Cursor, 1);
    const ChoiceRect third = ChoiceLineRect(window, 2);
    const ChoiceRect first = ChoiceLineRect(window, 0);
    frame({.mouseX = (third.left + third.right) / 2, .mouseY = (third.top + third.bottom) / 2});
    EXPECT_EQ(window.Cursor, 2);
    frame({.mouseX = (first.left + first.right) / 2, .mouseY = (first.top + first.bottom) / 2});
    EXPECT_EQ(window.Cursor, 2);
    frame({.click = true});
    EXPECT_EQ(result(), 4);

    open("A\nB\n", 2, 1);
    // A right click acts as cancel when a cancel index is set: 1 + 2 = 3.
    frame({.rightClick = true});
    EXPECT_EQ(result(), 3);
}

TEST_F(ChoiceWindowTest, OddCountsNeverIndexPastTheLaidOutLines) {
    // No choices counted: the cursor cannot move and nothing divides by zero.
    open("A\nB\n", 0, -1);
    frame({.down = true});
    frame({.up = true});
    EXPECT_EQ(window.Cursor, 0);
    // Deciding with no choices counted gives cursor 0 plus 2.
    frame({.decide = true});
    EXPECT_EQ(result(), 2);

    // More choices counted than lines laid out: the cursor stays on the lines.
    open("A\nB\n", 9, -1);
    for (int i = 0; i < 5; ++i)
        frame({.down = true});
    EXPECT_LT(window.Cursor, 2);
    // A start cursor of 8 is limited by the two laid-out lines, not by the count of 9, so it lands
    // on 1.
    SystemState.ChoiceStartCursor = 8;
    CloseChoiceWindow(window);
    open("A\nB\n", 9, -1);
    EXPECT_EQ(window.Cursor, 1);
}

TEST_F(ChoiceWindowTest, AChoiceTextWithoutLinesClosesAtOnceWithTheCancelResult) {
    // The token alone lays out no line, so the window closes on its first frame with the cancel
    // result 1 + 2 = 3 and the shared cursor set to the cancel index.
    showChoices(MessageTokenBytes(2, 1), 2, 1);
    frame();
    EXPECT_EQ(window.Open, 0);
    EXPECT_EQ(result(), 3);
    EXPECT_EQ(Game_RuntimeState.ChoiceCursor, 1);
}

TEST_F(ChoiceWindowTest, ChoicesWaitUntilTheirMessageIsShown) {
    // When a message comes with the choices, the window stays closed and ignores decide until the
    // message is fully shown. It then opens with its delay taken from MessageStartDelay, counts
    // down two frames before taking input, and its decide also asks for the message to close.
    Game_RuntimeState.MessageWithChoice = 1;
    SystemState.MessageStartDelay = 2;
    showChoices("A\nB\n", 2, -1);
    frame();
    frame({.decide = true});
    EXPECT_EQ(window.Open, 0);
    EXPECT_EQ(Game_RuntimeState.ChoiceCursor, -1);
    Game_RuntimeState.MessageFullyShown = 1;
    frame();
    EXPECT_EQ(window.Open, 1);
    EXPECT_EQ(window.OpenDelay, 2);
    frame();
    frame();
    frame({.decide = true});
    EXPECT_EQ(result(), 2);
    EXPECT_EQ(Game_RuntimeState.CloseMessageAfterChoice, 1);
}

// A skin of nine 4 x 4 pieces in one colour, and a cursor of two frames in another.
void writeSkins(const TempFolder& folder) {
    // The 12 x 12 skin holds three rows of 4 x 4 pieces; the 12 x 24 cursor image, split into two
    // frames, gives cursor pieces 4 high.
    folder.Write("Data/System/Window.png", MakeTga(12, 12, std::vector<uint32_t>(144, 0xFF884400u), true));
    std::vector<uint32_t> cursor(12 * 24, 0xFF0000FFu);
    folder.Write("Data/System/Cursor.png", MakeTga(12, 24, cursor, true));
}

TEST_F(ChoiceWindowTest, FadeMode0ShowsTextAndCursorWithoutAFrame) {
    writeSkins(folder);
    MessageGameOptions options;
    options.windowImages = {{"", 1}, {"System/Window.png", 1}, {"System/Cursor.png", 2}};
    for (int32_t fade : {0, 1}) {
        SCOPED_TRACE(fade);
        LoadGame(options);
        LoadWindowSkin(window);
        ASSERT_EQ(window.Skin.CursorLoaded, 1);
        EXPECT_EQ(window.Skin.CursorPieceHeight, 4);
        SystemState.ChoiceFadeMode = static_cast<uint8_t>(fade);
        SystemState.ChoiceCursorBlend = -1;  // drawn with copy: exact colours
        open("Yes\nNo\n", 2, -1);
        for (int i = 0; i < 4; ++i)
            frame();
        // Fade mode 0 draws no frame colour but still draws the cursor and the white text; fade 1
        // draws the frame starting at ChoiceFrameRect's left edge.
        EXPECT_EQ(InkOfColour(0x884400).count > 0, fade == 1);
        EXPECT_GT(InkOfColour(0x0000FF).count, 0);
        EXPECT_GT(InkOfColour(0xFFFFFF).count, 0);
        const ChoiceRect frameRect = ChoiceFrameRect(window);
        if (fade == 1) {
            EXPECT_EQ(InkOfColour(0x884400).minX, frameRect.left);
        }
        CloseChoiceWindow(window);
    }
}

TEST_F(ChoiceWindowTest, AnOwnerThatEndedIsForgotten) {
    open("Yes\nNo\n", 2, -1);
    // Once the owner is forgotten, deciding writes nothing to it: it still waits and its slot
    // keeps -7.
    ForgetWindowOwner(&owner);
    frame({.decide = true});
    EXPECT_EQ(owner.waitMessage, 1);
    EXPECT_EQ(owner.branchResults[3], -7);
}

}  // namespace
