/*
 * Tests command 123, which stores a key, pad, stick, hat, mouse or touch reading in a variable and
 * can wait for a press, command 125, which fills the simulated input state, and command 126, which
 * changes which inputs are read. The headless platform lets tests set keys, pad buttons, sticks,
 * the hat, mouse and touch points directly, and PollInput takes them into the input state. The
 * fixture runs command 123 as the run loop does and advances frames through UpdateKeyInputWait
 * while interpreter.waitKey is set. TearDown clears the headless keys, pad and touch points so
 * none carries into the next test.
 */
#include <gtest/gtest.h>

#include "commands/cmd_key_input.h"
#include "interpreter/game_event_interpreter.h"
#include "platform/headless/headless.h"
#include "shell/engine_globals.h"
#include "shell/input_state.h"
#include "support/codes_fixture.h"
#include "support/event_command_writer.h"
#include "support/scan_codes.h"
#include "variables/game_variables.h"

namespace {

// Flags of command 123: the kind in bits 8-11, the sub-kind in bits 0-3.
int32_t kind(int32_t k) {
    return k << 8;
}
constexpr int32_t kDecide = 0x10;
constexpr int32_t kCancel = 0x20;
constexpr int32_t kWait = 0x80;
// kOneKey adds a fourth number, the one key code to wait for.
constexpr int32_t kOneKey = 0x1000;

class KeyInput : public CodesTest {
  protected:
    void SetUp() override {
        CodesTest::SetUp();
        ResetInputState();
        PixelScale = 1;
        interpreter.eventId = -1;
        interpreter.commonId = 1;
        platform::Headless_ReleaseAllKeys();
        poll();
    }
    void TearDown() override {
        platform::Headless_ReleaseAllKeys();
        platform::Headless_DisconnectPad();
        platform::Headless_SetTouchPoints({});
        CodesTest::TearDown();
    }
    void poll() {
        PollInput();
        PollInput();  // the second poll settles the new-press edges of the first
    }
    void press(int key, bool down) {
        platform::Headless_SetKey(key, down);
        // A single poll, so the change counts as a new press in that frame.
        PollInput();
    }
    // Runs command 123 as the run loop does: the command, then (while it
    // waits) one update per frame with the line moved past it.
    void start(int32_t flags, int32_t code = 0) {
        std::vector<int32_t> ints = {123, kVar0 + 1, flags};
        if (flags & kOneKey) ints.push_back(code);
        interpreter.ownList = {MakeEventCommand(ints), MakeEventCommand({-1})};
        interpreter.list = &interpreter.ownList;
        interpreter.line = 0;
        // The target starts at -99 so a frame that does not end the wait leaves -99.
        Variables.SetVariable(kVar0 + 1, -99);
        CmdKeyInput(interpreter, interpreter.ownList[0]);
        interpreter.line = 1;
    }
    int32_t frame() {
        // Without a pending wait the frame only reads back the stored result.
        if (interpreter.waitKey) UpdateKeyInputWait(interpreter);
        return result();
    }
    int32_t result() { return Variables.GetVariable(kVar0 + 1); }

    Game_EventInterpreter interpreter;
};

TEST_F(KeyInput, ReadsAtOnceWithoutWaiting) {
    // Without kWait the kind reads at once: 0 with no key, 145 with X held.
    start(kind(1));
    EXPECT_EQ(result(), 0);
    press(kX, true);
    start(kind(1));
    EXPECT_EQ(result(), 145);
    start(kind(0) | kDecide | 1);
    EXPECT_EQ(result(), 0);
    press(kUp, true);
    start(kind(0) | kDecide | 1);
    EXPECT_EQ(result(), 8);
    start(kind(0) | kDecide | 7);
    // Sub-kinds 1 and 7 both give 8 with up held.
    EXPECT_EQ(result(), 8);
}

TEST_F(KeyInput, AKeyHeldAsTheWaitStartsDoesNotEndIt) {
    // Enter is held before the wait starts, so holding it and releasing it both leave -99; only a
    // fresh press gives 10 and clears waitKey.
    press(kEnter, true);
    poll();
    start(kind(0) | kDecide | kCancel | kWait);
    EXPECT_EQ(interpreter.waitKey, 1);
    PollInput();
    EXPECT_EQ(frame(), -99);
    press(kEnter, false);
    EXPECT_EQ(frame(), -99);
    press(kEnter, true);
    EXPECT_EQ(frame(), 10);
    EXPECT_EQ(interpreter.waitKey, 0);

    // The keyboard kind records the key pressed in the starting frame.
    press(kZ, false);
    press(kX, true);
    start(kind(1) | kWait);
    PollInput();
    EXPECT_EQ(frame(), -99);
    press(kZ, true);
    EXPECT_EQ(frame(), 144);
}

TEST_F(KeyInput, OneKeyEndsTheWaitWhileHeld) {
    press(kX, true);
    poll();
    // With one key, 145 already held ends the wait in the first frame, while 144 waits until Z
    // goes down.
    start(kind(1) | kWait | kOneKey, 145);
    EXPECT_EQ(frame(), 145);
    start(kind(1) | kWait | kOneKey, 144);
    EXPECT_EQ(frame(), -99);
    press(kZ, true);
    EXPECT_EQ(frame(), 144);
}

TEST_F(KeyInput, PadButtonsKeepTheButtonOfTheStart) {
    platform::Headless_ConnectPad(kPadKindXbox360);
    // South is held as the wait starts; pressing East leaves -99 and releasing South gives 302.
    platform::Headless_SetPadButton(platform::PadButton::South, true);
    poll();
    start(kind(2) | kWait);
    platform::Headless_SetPadButton(platform::PadButton::East, true);
    PollInput();
    EXPECT_EQ(frame(), -99);
    platform::Headless_SetPadButton(platform::PadButton::South, false);
    PollInput();
    EXPECT_EQ(frame(), 302);

    start(kind(2) | kWait);
    // In the second wait East is held at the start; releasing it leaves -99 and pressing South
    // gives 301.
    platform::Headless_SetPadButton(platform::PadButton::East, false);
    PollInput();
    EXPECT_EQ(frame(), -99);
    platform::Headless_SetPadButton(platform::PadButton::South, true);
    PollInput();
    EXPECT_EQ(frame(), 301);
}

TEST_F(KeyInput, SticksHatMouseAndTouch) {
    platform::Headless_ConnectPad(kPadKindXbox360);
    poll();
    struct Stick {
        int x, y;
        int32_t angle;
    };
    // Sub-kind 3 gives the angle in tenths of a degree, so full right is 0 and full down (y 32767)
    // is 900; sub-kind 4 gives 1000 at full deflection.
    const Stick sticks[] = {{32767, 0, 0}, {0, 32767, 900}, {-32767, 0, 1800}, {0, -32767, 2700}};
    for (const Stick& s : sticks) {
        platform::Headless_SetPadStick(0, s.x, s.y);
        PollInput();
        start(kind(4) | 3);
        EXPECT_EQ(result(), s.angle) << s.x << "," << s.y;
        start(kind(4) | 4);
        EXPECT_EQ(result(), 1000);
    }
    platform::Headless_SetPadStick(0, 0, 0);
    platform::Headless_SetPadHat(-1);
    poll();
    platform::Headless_SetPadHat(2000);
    PollInput();
    start(kind(5) | 2);
    EXPECT_EQ(result(), 0);  // between two listed angles
    start(kind(5) | 3);
    EXPECT_EQ(result(), 8);
    // At hat 13500 the test expects 3 from sub-kind 2 and 6 from sub-kind 8.
    platform::Headless_SetPadHat(13500);
    PollInput();
    start(kind(5) | 2);
    EXPECT_EQ(result(), 3);
    start(kind(5) | 8);
    EXPECT_EQ(result(), 6);

    platform::Headless_SetMousePos(33, 44);
    platform::Headless_SetMouseButtons(2);
    PollInput();
    // With mouse buttons 2, sub-kind 1 reads x as 33 and sub-kind 0 with decide and cancel gives
    // 21.
    start(kind(3) | 1);
    EXPECT_EQ(result(), 33);
    start(kind(3) | 0 | kDecide | kCancel);
    EXPECT_EQ(result(), 21);

    platform::Headless_SetTouchPoints({{100, 50, 7}});
    // The touch kind takes the touch index from the fourth number; point {100, 50, 7} at index 0
    // gives 7.
    std::vector<int32_t> ints = {123, kVar0 + 1, kind(6) | 3, 0};
    interpreter.ownList = {MakeEventCommand(ints), MakeEventCommand({-1})};
    interpreter.list = &interpreter.ownList;
    interpreter.line = 0;
    CmdKeyInput(interpreter, interpreter.ownList[0]);
    EXPECT_EQ(result(), 7);
    interpreter.ownList[0].ints[3] = 1;  // beyond the touch points
    CmdKeyInput(interpreter, interpreter.ownList[0]);
    EXPECT_EQ(result(), -1);
}

TEST_F(KeyInput, AutoInputAndSwitches) {
    // Bit 28 marks a keyboard code in the next number; the test expects codes 50 and 400 to set
    // entries 0 and 255.
    CmdAutoKeyInput(interpreter, MakeEventCommand({125, 1 << 28, 50}));
    CmdAutoKeyInput(interpreter, MakeEventCommand({125, 1 << 28, 400}));
    EXPECT_EQ(InputState.simKeys[0], 1);
    EXPECT_EQ(InputState.simKeys[255], 1);
    // 0x81 sets decide and up but not cancel.
    CmdAutoKeyInput(interpreter, MakeEventCommand({125, 0x81}));
    EXPECT_TRUE(InputState.simDecide);
    EXPECT_TRUE(InputState.simUp);
    EXPECT_FALSE(InputState.simCancel);
    // Kind 2 sets the right button, takes position 12, 34 from the next numbers and expects a
    // wheel of 12.
    CmdAutoKeyInput(interpreter, MakeEventCommand({125, (2 << 28) | 0x1A, 12, 34}));
    EXPECT_TRUE(InputState.simMouseRight);
    EXPECT_EQ(InputState.simMouseX, 12);
    EXPECT_EQ(InputState.simMouseY, 34);
    EXPECT_EQ(InputState.simWheel, 12);
    EXPECT_EQ(TakeReportCount(), 0);
    // A keyboard code without its number is reported.
    CmdAutoKeyInput(interpreter, MakeEventCommand({125, 1 << 28}));
    EXPECT_EQ(TakeReportCount(), 1);

    // Mode 1 on the up key: still read, no longer moves the player.
    CmdKeyInputControl(interpreter, MakeEventCommand({126, 0x180}));
    EXPECT_TRUE(InputState.enableUp);
    EXPECT_FALSE(InputState.playerEnableUp);
    // 0x201 turns decide off both for reading and for player movement.
    CmdKeyInputControl(interpreter, MakeEventCommand({126, 0x201}));
    EXPECT_FALSE(InputState.enableDecide);
    EXPECT_FALSE(InputState.playerEnableDecide);
    // With 145 the test expects acceptKeys[45] off and [44] on; 0x103 then turns off the mouse,
    // the pad and [44], and code 0 with -1 turns [45] back on.
    CmdKeyInputControl(interpreter, MakeEventCommand({126, (1 << 28) | 0x100, 145}));
    EXPECT_EQ(InputState.acceptKeys[45], 0);
    EXPECT_EQ(InputState.acceptKeys[44], 1);
    CmdKeyInputControl(interpreter, MakeEventCommand({126, (1 << 28) | 0x103}));
    EXPECT_FALSE(InputState.enableMouse);
    EXPECT_FALSE(InputState.enablePad);
    EXPECT_EQ(InputState.acceptKeys[44], 0);
    CmdKeyInputControl(interpreter, MakeEventCommand({126, (1 << 28) | 0, -1}));
    EXPECT_EQ(InputState.acceptKeys[45], 1);
}

}  // namespace
