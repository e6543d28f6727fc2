// Logical buttons, pad kinds, simulated input, input switches and the mouse.
#include <vector>

#include "input_fixture.h"
#include "platform/system/sys.h"
#include "platform/window/win.h"
#include "shell/key_config.h"

namespace input_test {
namespace {

using platform::PadButton;
using Buttons = InputFixture;

struct Raw {
    bool decide, cancel, sub;
};

// Each key is held alone for one poll and then dropped by an empty poll, so every case starts from
// released and its New flags can fire again; kKanji and kA stand in the table as keys that give
// none of the three buttons.
TEST_F(Buttons, KeysOfTheLogicalButtons) {
    struct Case {
        int key;
        Raw raw;
    };
    const Case cases[] = {
        {kEnter, {true, false, false}},     {kSpace, {true, false, false}},
        {kNumEnter, {true, false, false}},  {kZ, {true, false, false}},
        {kX, {false, true, false}},         {kNum0, {false, true, false}},
        {kInsert, {false, true, false}},    {kEsc, {false, true, false}},
        {kBackspace, {false, true, false}}, {kC, {false, false, true}},
        {kLeftShift, {false, false, true}}, {kRightShift, {false, false, true}},
        {kKanji, {false, false, false}},    {kA, {false, false, false}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        // PollWith releases every key before holding the listed ones, so exactly c.key is down
        // during this poll and nothing left from the previous case counts.
        const InputStateRecord& s = PollWith({c.key});
        EXPECT_EQ(s.decideRaw, c.raw.decide);
        EXPECT_EQ(s.cancelRaw, c.raw.cancel);
        EXPECT_EQ(s.subRaw, c.raw.sub);
        // On a first press from released, the held and New flags equal the raw flag, so one
        // expected row serves raw, held and new alike.
        EXPECT_EQ(s.decide, c.raw.decide);
        EXPECT_EQ(s.decideNew, c.raw.decide);
        EXPECT_EQ(s.cancelNew, c.raw.cancel);
        EXPECT_EQ(s.subRawNew, c.raw.sub);
        // This empty poll ends the hold, so the next case's press reads as new rather than as a
        // key held across two polls.
        PollWith({});
    }
    EXPECT_TRUE(PollWith({kEnter}).enterNew);
    EXPECT_TRUE(PollWith({kEnter}).enter);
    // The second poll also held Enter, so enterNew is already false there while enter stays true;
    // only the poll on which Enter goes down gives the edge.
    EXPECT_FALSE(InputState.enterNew);
    EXPECT_TRUE(PollWith({kEsc}).escNew);
}

TEST_F(Buttons, ConfiguredKeysAndPadButtons) {
    SetKeyConfig(100 + kA, 0, true, nullptr);  // decide on A; Z is no longer a key
    // The binding must count on the very next poll, with no reset between the call and the poll.
    EXPECT_TRUE(PollWith({kA}).decideRaw);
    EXPECT_FALSE(PollWith({kZ}).decideRaw);
    // A stored code that is no key (damaged save data) never counts.
    SystemState.CancelKey = 99;
    EXPECT_FALSE(PollWith({}).cancelRaw);
    // Both stored codes, 99 and 400, must leave cancelRaw false with nothing held, so neither may
    // be read as a key that is down.
    SystemState.CancelKey = 400;
    EXPECT_FALSE(PollWith({}).cancelRaw);
    // Releasing A and Z here means only the pad buttons feed the polls that follow.
    ReleaseAll();

    // With this pad kind, South, East and West give decide, cancel and sub, and North gives none
    // of them until it is bound below.
    platform::Headless_ConnectPad(kPadKindXbox360);
    struct Case {
        PadButton button;
        Raw raw;
    };
    const Case cases[] = {
        {PadButton::South, {true, false, false}},
        {PadButton::East, {false, true, false}},
        {PadButton::West, {false, false, true}},
        {PadButton::North, {false, false, false}},
    };
    // Each button is released after its own poll, so the next case sees only its own button held.
    for (const Case& c : cases) {
        platform::Headless_SetPadButton(c.button, true);
        const InputStateRecord& s = Poll();
        EXPECT_EQ(s.decideRaw, c.raw.decide);
        EXPECT_EQ(s.cancelRaw, c.raw.cancel);
        EXPECT_EQ(s.subRaw, c.raw.sub);
        platform::Headless_SetPadButton(c.button, false);
    }
    // The test expects North to give cancel after this call, so the pad button bound here is the
    // one North reports.
    SetKeyConfig(304, 1, false, nullptr);  // cancel on button 4
    platform::Headless_SetPadButton(PadButton::North, true);
    EXPECT_TRUE(Poll().cancelRaw);
}

// Full trigger travel, 32767, reads as 1000 and 16384 reads as 500, as the DualShock4 and unknown
// rows show; in the two rows whose triggers read -1, the right stick no longer reads the (300,
// 400) that was set.
TEST_F(Buttons, PadKindsGiveTriggersAndTheRightStick) {
    struct Case {
        int kind;
        int layout;  // padKindLayout
        int leftTrigger, rightTrigger;
        int leftExpected, rightExpected;
        int rightStickX, rightStickY;
        bool fourth;
    };
    // The right stick is held at (300, 400) in every case.
    const Case cases[] = {
        {kPadKindXbox360, 1, 32767, 0, 1000, 0, 300, 400, true},
        {kPadKindXboxOne, 1, 1284, 1285, 35, 39, 300, 400, false},  // trigger bytes 9 and 10
        {kPadKindXboxOne, 0, 32767, 32767, 1000, 1000, 300, 400, true},
        {kPadKindDualShock4, 1, 32767, 16384, 1000, 500, 300, 400, false},
        {kPadKindDualSense, 1, 0, 1284, 0, 0, 300, 400, false},
        {kPadKindDualShock3, 0, 32767, 0, -1, -1, 1000, -1000, false},
        {kPadKindSwitchPro, 1, 32767, 0, 1000, 0, 300, 400, false},
        {kPadKindJoyConLeft, 1, 0, 20000, 0, 1000, 300, 400, false},
        {kPadKindUnknown, 1, 16384, 0, 500, 0, 300, 400, false},
        {kPadKindUnknown, 0, 16384, 0, -1, -1, 500, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "kind " << c.kind << " layout " << c.layout);
        // The layout setting is stored before the pad is connected, so the first poll already
        // reads the triggers and stick with it.
        SystemState.InputSetting146 = c.layout;
        platform::Headless_ConnectPad(c.kind);
        // DeviceAxis(300) and DeviceAxis(400) must poll back as 300 and 400 in every row whose
        // right stick is unchanged.
        platform::Headless_SetPadStick(1, DeviceAxis(300), DeviceAxis(400));
        platform::Headless_SetPadTriggers(c.leftTrigger, c.rightTrigger);
        const InputStateRecord& s = Poll();
        EXPECT_EQ(s.leftTrigger, c.leftExpected);
        EXPECT_EQ(s.rightTrigger, c.rightExpected);
        EXPECT_EQ(s.rightStickX, c.rightStickX);
        EXPECT_EQ(s.rightStickY, c.rightStickY);
        EXPECT_EQ(s.fourthRaw, c.fourth);
        // The fourth button must show both in fourthRaw and in the pad bit mask, and the two must
        // always agree.
        EXPECT_EQ((s.padBits & 0x4000) != 0, c.fourth);
    }
}

// The enable switches stop real input only; the sim flags add input that passes them, and the poll
// that uses a sim flag also clears it.
TEST_F(Buttons, SwitchesTurnPhysicalInputOffButNotSimulatedInput) {
    InputState.enableDecide = false;
    EXPECT_FALSE(PollWith({kEnter}).decideRaw);
    // simDecide gives decide even while enableDecide is off and the real Enter is ignored.
    InputState.simDecide = true;
    EXPECT_TRUE(PollWith({kEnter}).decide);
    EXPECT_FALSE(InputState.simDecide);  // simulated input lasts one poll
    InputState.enableDecide = true;

    // acceptKeys[k] at 0 filters the key out of keys and the logical buttons, while rawKeys still
    // records that it is down.
    InputState.acceptKeys[kEnter] = 0;
    const InputStateRecord& s = PollWith({kEnter});
    EXPECT_FALSE(s.decideRaw);
    EXPECT_EQ(s.keys[kEnter], 0);
    EXPECT_EQ(s.rawKeys[kEnter], 1);
    // A simulated Enter passes the filter, gives decideRaw and sets simEnter for that poll only.
    InputState.simKeys[kEnter] = 1;
    EXPECT_TRUE(PollWith({}).decideRaw);
    EXPECT_TRUE(InputState.simEnter);
    // The next poll, with nothing simulated, clears simEnter again.
    EXPECT_FALSE(PollWith({}).simEnter);

    // ResetInputState puts acceptKeys back to 1, so the real Enter is read once more.
    ResetInputState();
    EXPECT_EQ(InputState.acceptKeys[kEnter], 1);
    EXPECT_TRUE(PollWith({kEnter}).decideRaw);

    platform::Headless_ConnectPad(kPadKindXbox360);
    platform::Headless_SetPadButton(PadButton::South, true);
    // enablePad off zeroes padBits and drops the held South from decide; turning it back on
    // restores decide on the next poll without a new press.
    InputState.enablePad = false;
    EXPECT_FALSE(PollWith({}).decideRaw);
    EXPECT_EQ(InputState.padBits, 0);
    InputState.enablePad = true;
    EXPECT_TRUE(PollWith({}).decideRaw);
}

// While the window is inactive a simulated key still gives its New flag and the real Enter is
// dropped; the poll that uses the sim slot zeroes it.
TEST_F(Buttons, SimulatedInputCountsEvenWhileInactive) {
    platform::Headless_SetActive(false);
    InputState.simKeys[kF5] = 1;
    const InputStateRecord& s = PollWith({kEnter});
    EXPECT_TRUE(s.f5New);
    EXPECT_FALSE(s.decideRaw);  // the real Enter does not count in the background
    EXPECT_EQ(s.rawKeys[kEnter], 1);
    EXPECT_EQ(s.simKeys[kF5], 0);
    // The following poll has nothing simulated, so f5 no longer reads as held.
    EXPECT_FALSE(Poll().f5);

    InputState.simKeys[kUp] = 1;
    // A simulated Up gives dir8 8, the same value a held Up key gives in the direction tests.
    EXPECT_EQ(Poll().dir8, 8);
    InputState.simLeft = true;
    InputState.simCancel = true;
    // s refers to InputState itself, so after this plain PollInput it shows simLeft and simCancel
    // taking effect while inactive, and the unused sim mouse and wheel fields reading -1000.
    PollInput();
    EXPECT_EQ(s.dir8, 4);
    EXPECT_TRUE(s.cancel);
    EXPECT_EQ(s.simMouseX, -1000);
    EXPECT_EQ(s.simWheel, -1000);
}

TEST_F(Buttons, ModifiersAndWindowsKeys) {
    // All five codes are held for two polls: the first sets each held flag and its New flag, the
    // second keeps the held flags and clears New.
    const InputStateRecord& s = PollWith({kLeftCtrl, kLeftShift, 184, 197, 219});
    EXPECT_TRUE(s.ctrl && s.ctrlNew && s.shift && s.shiftNew && s.alt && s.printKey && s.printKeyNew);
    EXPECT_TRUE(s.winKey && s.winKeyNew);
    PollWith({kLeftCtrl, kLeftShift, 184, 197, 219});
    EXPECT_TRUE(s.ctrl && !s.ctrlNew && s.shift && !s.shiftNew && s.printKey && !s.printKeyNew &&
                !s.winKeyNew);
    platform::Headless_SetActive(false);
    // Going inactive with the keys still down clears the modifier and print flags, but not winKey.
    PollInput();
    EXPECT_FALSE(s.ctrl || s.shift || s.alt || s.printKey);
    EXPECT_TRUE(s.winKey);  // read from the raw table
}

// A mouse press counts only if it begins on the screen; once begun it stays held when dragged off,
// mouseX and mouseY are clamped and the client position is kept as given.
TEST_F(Buttons, MousePressesAndPosition) {
    platform::Headless_SetMousePos(-5, 100);
    platform::Headless_SetMouseButtons(1);
    EXPECT_FALSE(Poll().mouseLeft);  // a press that begins off the screen
    platform::Headless_SetMouseButtons(0);
    // This release poll ends the off-screen press, so the next press begins fresh on the screen.
    Poll();
    platform::Headless_SetMousePos(100, 100);
    platform::Headless_SetMouseButtons(1 | 2);
    const InputStateRecord& s = Poll();
    EXPECT_TRUE(s.mouseLeft && s.mouseLeftNew && s.mouseRight && s.mouseRightNew && !s.mouseMiddle);
    platform::Headless_SetMousePos(700, -30);  // dragged off the screen
    Poll();
    EXPECT_TRUE(s.mouseLeft && !s.mouseLeftNew && s.mouseRight);
    // Worked: x 700 clamps to 640 and y -30 to 0, while mouseClientX and mouseClientY keep 700 and
    // -30.
    EXPECT_EQ(s.mouseX, 640);
    EXPECT_EQ(s.mouseY, 0);
    EXPECT_EQ(s.mouseClientX, 700);
    EXPECT_EQ(s.mouseClientY, -30);
    // Buttons set to 4 alone release left and begin a middle press while the pointer is still off
    // the screen.
    platform::Headless_SetMouseButtons(4);
    Poll();
    EXPECT_FALSE(s.mouseLeft || s.mouseMiddle);  // the middle press began off the screen

    // With PixelScale 2 the client position is halved and clamped to 0..320; worked: 640 and 641
    // give 320, 333 gives 166 with the half dropped, and -10 gives 0.
    PixelScale = 2;
    const int clients[][3] = {{0, 0, 0}, {640, 480, 320}, {641, 33, 320}, {-10, -10, 0}, {333, 1, 166}};
    platform::Headless_SetMouseButtons(0);
    for (const auto& c : clients) {
        platform::Headless_SetMousePos(c[0], c[1]);
        // lastX is read before the poll so mouseDX can be checked as the change from the previous
        // mouseX; mouseLastX must equal the new mouseX.
        const int lastX = s.mouseX;
        Poll();
        EXPECT_EQ(s.mouseX, c[2]);
        EXPECT_EQ(s.mouseDX, c[2] - lastX);
        EXPECT_EQ(s.mouseLastX, s.mouseX);
    }

    // simMouseX 20 replaces the real 300 and is halved like a client value to 10; mouseY 20 comes
    // from the real 40 halved, and simMouseLeft gives mouseLeft.
    InputState.simMouseX = 20;
    InputState.simMouseLeft = true;
    platform::Headless_SetMousePos(300, 40);
    Poll();
    EXPECT_EQ(s.mouseX, 10);
    EXPECT_EQ(s.mouseY, 20);
    EXPECT_TRUE(s.mouseLeft);

    // Inactive: the position stays and the buttons read as released.
    platform::Headless_SetActive(false);
    platform::Headless_SetMousePos(600, 400);
    platform::Headless_SetMouseButtons(1);
    Poll();
    // mouseX stays at 10 from the last active poll.
    EXPECT_EQ(s.mouseX, 10);
    EXPECT_FALSE(s.mouseLeft);
}

// Wheel turned while inactive, and on the first two polls after the window comes back, reads 0;
// the third turn, -3, passes through.
TEST_F(Buttons, WheelIsIgnoredJustAfterTheWindowComesBack) {
    platform::Headless_AddMouseWheel(2);
    EXPECT_EQ(Poll().wheel, 2);
    platform::Headless_SetActive(false);
    platform::Headless_AddMouseWheel(1);
    EXPECT_EQ(Poll().wheel, 0);
    platform::Headless_SetActive(true);
    platform::Headless_AddMouseWheel(1);
    EXPECT_EQ(Poll().wheel, 0);
    platform::Headless_AddMouseWheel(1);
    EXPECT_EQ(Poll().wheel, 0);
    platform::Headless_AddMouseWheel(-3);
    EXPECT_EQ(Poll().wheel, -3);
    // A simulated wheel that is marked as given reads as the wheel value for that poll.
    InputState.simWheelGiven = true;
    InputState.simWheel = 5;
    EXPECT_EQ(Poll().wheel, 5);
    // enableMouse off drops the real wheel.
    InputState.enableMouse = false;
    platform::Headless_AddMouseWheel(1);
    EXPECT_EQ(Poll().wheel, 0);
}

// BackgroundFlag with BackgroundStart makes the first active poll add the time since the start to
// PausedMilliseconds and clear the flag; worked: AdvanceClock(750000) gives 750, so the clock
// advances in microseconds.
TEST_F(Buttons, TimeInTheBackgroundIsPaused) {
    Game_RuntimeState.BackgroundFlag = 1;
    Game_RuntimeState.BackgroundStart = Sys_GetMilliseconds();
    platform::Headless_AdvanceClock(750'000);
    platform::Headless_AddMouseWheel(4);
    const InputStateRecord& s = Poll();
    EXPECT_EQ(Game_RuntimeState.PausedMilliseconds, 750);
    EXPECT_EQ(Game_RuntimeState.BackgroundFlag, 0);
    // The wheel turned during the background stay is also discarded by that poll.
    EXPECT_EQ(s.wheel, 0);  // turned while in the background
    // A second poll adds nothing, since the flag is already cleared.
    Poll();
    EXPECT_EQ(Game_RuntimeState.PausedMilliseconds, 750);
    // A poll in the background adds nothing itself.
    platform::Headless_SetActive(false);
    platform::Headless_AdvanceClock(100'000);
    Poll();
    EXPECT_EQ(Game_RuntimeState.BackgroundFlag, 0);
    EXPECT_EQ(Game_RuntimeState.PausedMilliseconds, 750);
}

TEST_F(Buttons, HiddenCursorShowsOverTheTitleBar) {
    // The cursor is set shown first, so the first poll must hide it; CursorShown is set back to 1
    // at the end so later tests start with it shown.
    SystemState.CursorShown = 0;
    Win_ShowCursor(1);
    platform::Headless_SetMousePos(50, 10);
    Poll();
    EXPECT_EQ(Win_IsCursorShown(), 0);
    // A hidden cursor shows while the pointer is above the client area, at y -20 or -1, and hides
    // again at y 0; going inactive shows it too.
    platform::Headless_SetMousePos(50, -20);
    Poll();
    EXPECT_EQ(Win_IsCursorShown(), 1);
    platform::Headless_SetMousePos(50, -1);
    Poll();
    EXPECT_EQ(Win_IsCursorShown(), 1);
    platform::Headless_SetMousePos(50, 0);
    Poll();
    EXPECT_EQ(Win_IsCursorShown(), 0);
    platform::Headless_SetActive(false);
    Poll();
    EXPECT_EQ(Win_IsCursorShown(), 1);
    SystemState.CursorShown = 1;
}

// ResetInputState clears keys, directions, triggers and switches, but the poll's memory of what
// was held survives, so keys held across it give no New edge.
TEST_F(Buttons, ResetKeepsThePollsMemory) {
    PollWith({kEnter, kUp});
    InputState.enableMouse = false;
    InputState.fourLeft = true;
    ResetInputState();
    const InputStateRecord& s = InputState;
    EXPECT_EQ(s.keys[kEnter], 0);
    EXPECT_FALSE(s.vertUp);
    EXPECT_TRUE(s.fourLeft);  // the four-way winner is not reset
    EXPECT_TRUE(s.enableMouse);
    // Reset leaves hat4 at -1 and leftTrigger at 0, while a poll with no pad gives leftTrigger -1.
    EXPECT_EQ(s.hat4, -1);
    EXPECT_EQ(s.leftTrigger, 0);
    PollWith({kEnter, kUp});
    EXPECT_TRUE(s.decide);
    EXPECT_FALSE(s.decideNew);  // held across the reset: not newly pressed
    EXPECT_FALSE(s.upNew);
    EXPECT_EQ(s.dir8, 8);
    EXPECT_EQ(s.dir4, 8);
    // The poll recomputes the four-way winner, so fourLeft, set before the reset and kept by it,
    // is gone.
    EXPECT_FALSE(s.fourLeft);
}

}  // namespace
}  // namespace input_test
