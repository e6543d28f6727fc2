/*
 * Tests the message window as the game loop drives it: a show-message command leaves text and an
 * owner in Game_RuntimeState, and each frame runs UpdateMessageWindow and then DrawMessageWindow.
 * The fixture sets the input presses of one frame, clears them after the update and redraws, so
 * the tests can follow opening, the start delay, reveal, key waits, closing and the release of the
 * owner. Closing clears the owner's waitMessage and the pending runtime fields. The last test
 * forgets a deleted owner with ForgetWindowOwner before the window would write through it.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "interpreter/game_event_interpreter.h"
#include "platform/graphics/gfx.h"
#include "screen/message_window.h"
#include "screen/window_input.h"
#include "screen/window_owner.h"
#include "shell/engine_globals.h"
#include "state/game_runtime_state.h"
#include "state/system_state.h"
#include "support/image_writer.h"
#include "support/message_fixture.h"
#include "support/message_token_writer.h"

namespace {

// SetUp loads the key-wait cursor into every test's window. TearDown closes the window before the
// base fixture tears down.
class MessageWindowTest : public MessageTest {
  protected:
    void SetUp() override {
        MessageTest::SetUp();
        LoadKeyWaitCursor(window);
    }
    void TearDown() override {
        CloseMessageWindow(window);
        MessageTest::TearDown();
    }

    // What the show-message command leaves for the window.
    void showMessage(const std::string& text) {
        RuntimeStateRecord& rs = Game_RuntimeState;
        // The show-message command's state: the text to show, the owner whose waitMessage is
        // cleared on close, and the start delay copied from the system settings.
        rs.PendingMessageText = text;
        rs.MessageWaitKind = 1;
        rs.MessageOwner = &owner;
        rs.PendingMessageDelay = SystemState.MessageStartDelay;
        rs.CloseMessageRequest = 0;
        owner.waitMessage = 1;
    }

    // One frame: the input of the frame, the update, the drawing.
    void frame(bool decide = false, bool cancel = false, bool click = false) {
        // Presses are marked new for this frame only and reset after the update, so a press is
        // acted on once and the draw sees no input.
        WindowInputRecord& in = FrameInput();
        in.decideNew = decide;
        in.cancelNew = cancel;
        in.mouseLeftNew = click;
        UpdateMessageWindow(window);
        in = WindowInputRecord{};
        ClearScreen();
        DrawMessageWindow(window);
    }

    Game_MessageWindow window;
    Game_EventInterpreter owner;
};

TEST_F(MessageWindowTest, OpensInTheFrameOfTheCommandAndClosesOnDecideWhenShown) {
    SystemState.MessageSpeed = 30;
    showMessage("Hi");
    // The window opens in the frame of the command with StartDelay 1 and draws no text yet.
    frame();
    EXPECT_EQ(window.Open, 1);
    EXPECT_EQ(Game_RuntimeState.WindowActive, 1);
    EXPECT_EQ(window.StartDelay, 1);
    EXPECT_EQ(window.Text.OriginX, 16.0f);
    EXPECT_EQ(window.Text.OriginY, 304.0f);
    EXPECT_EQ(InkOfColour(0xFFFFFF).count, 0);

    // The delay frame handles neither the reveal nor the input.
    frame(true);
    EXPECT_EQ(window.StartDelay, 0);
    EXPECT_EQ(window.Open, 1);

    // Decide while the text is still revealed does nothing.
    frame(true);
    EXPECT_EQ(window.Open, 1);
    EXPECT_GT(InkOfColour(0xFFFFFF).count, 0);
    // At speed 30, "Hi" is fully shown within at most four more frames.
    for (int i = 0; i < 4 && !Game_RuntimeState.MessageFullyShown; ++i)
        frame();
    EXPECT_EQ(Game_RuntimeState.MessageFullyShown, 1);
    EXPECT_EQ(window.CursorVisible, 1);
    // The owner keeps waiting until the window closes.
    EXPECT_EQ(owner.waitMessage, 1);

    // A cancel press closes the window once the text is shown. This releases the owner, sets
    // MessageWaitKind to -1 and empties the pending text.
    frame(false, true);
    EXPECT_EQ(window.Open, 0);
    EXPECT_EQ(owner.waitMessage, 0);
    EXPECT_EQ(Game_RuntimeState.MessageOwner, nullptr);
    EXPECT_EQ(Game_RuntimeState.MessageWaitKind, -1);
    EXPECT_TRUE(Game_RuntimeState.PendingMessageText.empty());
    // WindowActive and LaidOut are cleared one frame after the close.
    frame();
    EXPECT_EQ(Game_RuntimeState.WindowActive, 0);
    EXPECT_EQ(window.LaidOut, 0);
}

TEST_F(MessageWindowTest, TheMouseClosesOnlyWhenTheGameAllowsIt) {
    // At this speed the text shows at once, and four frames get past opening and the delay.
    SystemState.MessageSpeed = 1000000;
    showMessage("Hi");
    for (int i = 0; i < 4; ++i)
        frame();
    // The click is ignored while MessageMouseInput is 0.
    frame(false, false, true);
    EXPECT_EQ(window.Open, 1);
    SystemState.MessageMouseInput = 1;
    frame(false, false, true);
    EXPECT_EQ(window.Open, 0);
}

TEST_F(MessageWindowTest, AKeyWaitShowsTheCursorAndGoesOnWithAKey) {
    SystemState.MessageSpeed = 3000;
    showMessage("A" + MessageTokenBytes(15) + "B");
    for (int i = 0; i < 4; ++i)
        frame();
    EXPECT_EQ(window.Text.KeyWaitActive, 1);
    EXPECT_EQ(window.CursorVisible, 1);
    EXPECT_EQ(Game_RuntimeState.MessageFullyShown, 0);
    // Decide clears only the key wait. The next frame shows B and the text is fully shown, and a
    // second decide closes the window.
    frame(true);
    EXPECT_EQ(window.Text.KeyWaitActive, 0);
    EXPECT_EQ(window.Open, 1);
    frame();
    EXPECT_EQ(Game_RuntimeState.MessageFullyShown, 1);
    frame(true);
    EXPECT_EQ(window.Open, 0);
}

TEST_F(MessageWindowTest, AnAutoCloseTokenClosesWithoutAKey) {
    SystemState.MessageSpeed = 3000;
    showMessage("AB" + MessageTokenBytes(16));
    frame();
    // The window closes within five frames without a key and releases its owner.
    for (int i = 0; i < 4 && window.Open; ++i)
        frame();
    EXPECT_EQ(window.Open, 0);
    EXPECT_EQ(owner.waitMessage, 0);
}

TEST_F(MessageWindowTest, ACloseRequestClosesUnlessChoicesGoWithTheMessage) {
    showMessage("Hi");
    frame();
    frame();
    // While MessageWithChoice is 1 the close request is held; it takes effect once the flag is
    // cleared.
    Game_RuntimeState.MessageWithChoice = 1;
    Game_RuntimeState.CloseMessageRequest = 1;
    frame();
    EXPECT_EQ(window.Open, 1);
    Game_RuntimeState.MessageWithChoice = 0;
    frame();
    EXPECT_EQ(window.Open, 0);
}

TEST_F(MessageWindowTest, WithChoicesTheMessageStaysWithoutCursorUntilTheChoiceIsMade) {
    SystemState.MessageSpeed = 3000;
    showMessage("Hi");
    Game_RuntimeState.MessageWithChoice = 1;
    // Decide presses do not close a message that goes with choices, and no cursor is shown.
    // CloseMessageAfterChoice closes it and clears MessageWithChoice.
    for (int i = 0; i < 5; ++i)
        frame(true);
    EXPECT_EQ(window.Open, 1);
    EXPECT_EQ(window.CursorVisible, 0);
    EXPECT_EQ(Game_RuntimeState.MessageFullyShown, 1);
    Game_RuntimeState.CloseMessageAfterChoice = 1;
    frame();
    EXPECT_EQ(window.Open, 0);
    EXPECT_EQ(Game_RuntimeState.MessageWithChoice, 0);
}

TEST_F(MessageWindowTest, TwiceTheTicksRevealTwiceTheUnits) {
    SystemState.MessageSpeed = 30;
    showMessage("ABCDEF");
    frame();
    frame();
    frame();
    // RevealPos after three frames at one tick per frame; the same three frames at two ticks must
    // give exactly twice that.
    const double once = window.Text.RevealPos;
    CloseMessageWindow(window);
    TicksPerFrame = 2;
    owner.waitMessage = 1;
    showMessage("ABCDEF");
    frame();
    frame();
    frame();
    EXPECT_EQ(window.Text.RevealPos, 2 * once);
}

TEST_F(MessageWindowTest, TheKeyWaitCursorAnimatesThroughItsFrames) {
    // The top eight rows are green and the bottom eight blue. With two frames in the first slot,
    // each frame is 16 x 8.
    std::vector<uint32_t> cursor(16 * 16, 0xFF00FF00u);
    for (size_t i = 16 * 8; i < cursor.size(); ++i)
        cursor[i] = 0xFF0000FFu;
    WriteImage("System/Key.png", 16, 16, cursor);
    MessageGameOptions options;
    options.windowImages = {{"System/Key.png", 2}, {"", 1}, {"", 1}};
    LoadGame(options);
    LoadKeyWaitCursor(window);
    ASSERT_EQ(window.CursorLoaded, 1);
    EXPECT_EQ(window.CursorFrames, 2);
    SystemState.MessageSpeed = 1000000;
    showMessage("Hi");
    std::vector<uint32_t> shown;
    for (int i = 0; i < 12; ++i) {
        frame();
        // The sampled pixel (320, 455) lies inside the cursor as drawn at (312, 454).
        shown.push_back(Gfx_GetScreenPixel(320, 455) & 0xFFFFFF);
    }
    // Frame 0 for five updates, frame 1 for five, then frame 0 again.
    EXPECT_EQ(InkOfColour(0x00FF00).minX, 312);
    EXPECT_EQ(InkOfColour(0x00FF00).minY, 454);
    EXPECT_EQ(InkOfColour(0x00FF00).count, 16 * 8);
    int changes = 0;
    // At least two changes from the fourth sample on show that the frames alternated more than
    // once.
    for (size_t i = 3; i < shown.size(); ++i)
        if (shown[i] != shown[i - 1]) ++changes;
    EXPECT_GE(changes, 2);
}

TEST_F(MessageWindowTest, AnOwnerThatStoppedIsNeverWrittenThrough) {
    auto* gone = new Game_EventInterpreter();
    showMessage("Hi");
    Game_RuntimeState.MessageOwner = gone;
    frame();
    // The owner is forgotten before it is deleted, so closing afterwards writes through no stale
    // pointer and still closes the window.
    ForgetWindowOwner(gone);
    delete gone;
    SystemState.MessageSpeed = 1000000;
    for (int i = 0; i < 3; ++i)
        frame();
    frame(true);
    EXPECT_EQ(window.Open, 0);
}

}  // namespace
