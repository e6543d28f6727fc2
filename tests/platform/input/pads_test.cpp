/*
 * Drives the headless platform's scripted pads and touch points and checks what the Inp_ pad calls
 * report: count, kind and names, raw button numbers for each pad kind, trigger and axis layout,
 * the direction bit mask, dead-zone scaling, the XInput record and touch points. The fixture
 * starts a headless platform and sets pad 1's dead zone to 0, so a stick set to DeviceAxis(n)
 * reads back as n. TearDown sets 0.15 again. Each case connects a pad of one kind, scripts it
 * through Headless_ calls and reads it back.
 */
#include <gtest/gtest.h>

#include <string>

#include "platform/headless/headless.h"
#include "platform/input/inp.h"
#include "platform/system/sys.h"
#include "support/headless_platform.h"

namespace {

using platform::PadButton;

class Pads : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(platform_.Started());
        ASSERT_EQ(Inp_SetPadDeadZone(kInpPad1, 0.0), 0);
    }
    void TearDown() override { Inp_SetPadDeadZone(kInpPad1, 0.15); }

    HeadlessPlatform platform_;
};

// With no pad, each read returns -1 and still clears its output: axes and buttons go to 0, every
// POV hat to -1, the trigger to 0 and both names to empty. The prefilled 5, 1, 7, "x" and "y" show
// the clearing.
TEST_F(Pads, WithoutAPadEverythingReadsAsNone) {
    EXPECT_EQ(Inp_GetPadCount(), 0);
    EXPECT_EQ(Inp_GetPadBits(kInpPad1), 0);
    PadRawState raw;
    raw.X = 5;
    raw.Buttons[3] = 1;
    EXPECT_EQ(Inp_GetPadRawState(kInpPad1, &raw), -1);
    EXPECT_EQ(raw.X, 0);
    EXPECT_EQ(raw.Buttons[3], 0);
    for (int32_t hat : raw.POV)
        EXPECT_EQ(hat, -1);
    PadXState x;
    x.LeftTrigger = 7;
    EXPECT_EQ(Inp_GetPadXState(kInpPad1, &x), -1);
    EXPECT_EQ(x.LeftTrigger, 0);
    EXPECT_EQ(Inp_IsPadXInput(0x1001), -1);
    EXPECT_EQ(Inp_GetPadKind(kInpPad1), -1);
    std::string instance = "x", product = "y";
    EXPECT_EQ(Inp_GetFirstPadNames(&instance, &product), -1);
    EXPECT_EQ(instance, "");
    EXPECT_EQ(product, "");
}

TEST_F(Pads, KindsNamesAndPadNumbers) {
    platform::Headless_ConnectPad(kPadKindXboxOne, "Controller One");
    EXPECT_EQ(Inp_GetPadCount(), 1);
    EXPECT_EQ(Inp_GetPadKind(kInpPad1), 2);
    EXPECT_EQ(Inp_GetPadKind(0x1001), 2);  // the keyboard flag is ignored
    EXPECT_EQ(Inp_GetPadKind(2), -1);      // only the first pad exists
    EXPECT_EQ(Inp_IsPadXInput(0x1001), 1);
    std::string instance, product;
    EXPECT_EQ(Inp_GetFirstPadNames(&instance, &product), 0);
    EXPECT_EQ(product, "Controller One");
    // Connecting again replaces what pad 1 reports: it is now a DualSense, which is not an XInput
    // pad.
    platform::Headless_ConnectPad(kPadKindDualSense);
    EXPECT_EQ(Inp_IsPadXInput(kInpPad1), 0);
    platform::Headless_DisconnectPad();
    EXPECT_EQ(Inp_GetPadKind(kInpPad1), -1);
}

// Raw button order depends on the kind: Xbox pads number the faces South, East, West, North as 1
// to 4, and DualShock 4 numbers them West, South, East, North. The bit mask puts raw button n at
// 0x10 << (n - 1), above the four direction bits. For example, the unknown kind's Touchpad is raw
// 15 and gives 0x10 << 14 = 0x40000.
TEST_F(Pads, ButtonNumbersFollowThePadKind) {
    struct Case {
        int kind;
        PadButton button;
        int number;  // raw button, from 1
    };
    const Case cases[] = {
        {kPadKindXbox360, PadButton::South, 1},        {kPadKindXbox360, PadButton::East, 2},
        {kPadKindXbox360, PadButton::West, 3},         {kPadKindXbox360, PadButton::North, 4},
        {kPadKindXbox360, PadButton::LeftShoulder, 5}, {kPadKindXbox360, PadButton::Back, 7},
        {kPadKindXbox360, PadButton::Start, 8},        {kPadKindXboxOne, PadButton::RightStick, 10},
        {kPadKindDualShock4, PadButton::West, 1},      {kPadKindDualShock4, PadButton::South, 2},
        {kPadKindDualShock4, PadButton::East, 3},      {kPadKindDualShock4, PadButton::North, 4},
        {kPadKindDualSense, PadButton::Back, 9},       {kPadKindDualSense, PadButton::Start, 10},
        {kPadKindDualShock3, PadButton::Guide, 13},    {kPadKindDualShock4, PadButton::Touchpad, 14},
        {kPadKindSwitchPro, PadButton::South, 1},      {kPadKindSwitchPro, PadButton::East, 2},
        {kPadKindSwitchPro, PadButton::West, 3},       {kPadKindSwitchPro, PadButton::North, 4},
        {kPadKindJoyConLeft, PadButton::Misc, 14},     {kPadKindSwitchHori, PadButton::Start, 10},
        {kPadKindUnknown, PadButton::South, 1},        {kPadKindUnknown, PadButton::RightShoulder, 6},
        {kPadKindUnknown, PadButton::LeftStick, 11},   {kPadKindUnknown, PadButton::Touchpad, 15},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "kind " << c.kind << " button " << static_cast<int>(c.button));
        // A fresh connect starts with no buttons held, which the check over all 32 buttons needs.
        platform::Headless_ConnectPad(c.kind);
        platform::Headless_SetPadButton(c.button, true);
        PadRawState raw;
        ASSERT_EQ(Inp_GetPadRawState(kInpPad1, &raw), 0);
        for (int n = 1; n <= 32; ++n)
            EXPECT_EQ(raw.Buttons[n - 1] != 0, n == c.number) << "button " << n;
        EXPECT_EQ(Inp_GetPadBits(kInpPad1), 0x10 << (c.number - 1));
    }
}

// On kinds other than Xbox, a pressed trigger sets raw button 7 (left, 0x400) or 8 (right, 0x800).
// Full Xbox 360 triggers set no bits. 32767 × 10 / 255 is about 1285, so a trigger at 1285 counts
// as pressed and one at 1284 does not.
TEST_F(Pads, TriggersAreButtonsSevenAndEightExceptOnXboxPads) {
    struct Case {
        int kind;
        int left, right;
        int bits;
    };
    const Case cases[] = {
        {kPadKindXbox360, 32767, 32767, 0},
        {kPadKindDualShock4, 32767, 0, 0x400},
        {kPadKindSwitchPro, 0, 32767, 0x800},
        {kPadKindUnknown, 1285, 1284, 0x400},  // from 10/255 of the travel
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        platform::Headless_ConnectPad(c.kind);
        platform::Headless_SetPadTriggers(c.left, c.right);
        EXPECT_EQ(Inp_GetPadBits(kInpPad1), c.bits);
    }
}

// Xbox 360 and Switch Pro put the right stick on Rx and Ry, while DualShock 4 and unknown pads put
// it on Z and Rz. The Xbox 360 reads Z = 500 with the left trigger full and the right half, and
// the Switch Pro shows no trigger axis.
TEST_F(Pads, AxesFollowThePadKind) {
    struct Case {
        int kind;
        int X, Y, Z, Rx, Ry, Rz;
    };
    // Left stick (100, -200), right stick (300, 400), left trigger full, right trigger half.
    const Case cases[] = {
        {kPadKindXbox360, 100, -200, 500, 300, 400, 0},
        {kPadKindDualShock4, 100, -200, 300, 1000, 0, 400},
        {kPadKindSwitchPro, 100, -200, 0, 300, 400, 0},
        {kPadKindUnknown, 100, -200, 300, 1000, 500, 400},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        platform::Headless_ConnectPad(c.kind);
        platform::Headless_SetPadStick(0, DeviceAxis(100), DeviceAxis(-200));
        platform::Headless_SetPadStick(1, DeviceAxis(300), DeviceAxis(400));
        platform::Headless_SetPadTriggers(32767, 16384);
        PadRawState raw;
        ASSERT_EQ(Inp_GetPadRawState(kInpPad1, &raw), 0);
        EXPECT_EQ(raw.X, c.X);
        EXPECT_EQ(raw.Y, c.Y);
        EXPECT_EQ(raw.Z, c.Z);
        EXPECT_EQ(raw.Rx, c.Rx);
        EXPECT_EQ(raw.Ry, c.Ry);
        EXPECT_EQ(raw.Rz, c.Rz);
    }
}

// A 0.15 dead zone on the ±1000 range reads deflections up to 150 as 0 and stretches the rest: 500
// gives 350 / 850 × 1000 ≈ 412, and -575 gives -500. Bit 4 is right and bit 2 is left.
TEST_F(Pads, DeadZoneSilencesSmallDeflectionsAndRescalesTheRest) {
    platform::Headless_ConnectPad(kPadKindUnknown);
    ASSERT_EQ(Inp_SetPadDeadZone(kInpPad1, 0.15), 0);
    struct Case {
        int device;
        int raw;
        int bits;  // direction bits
    };
    const Case cases[] = {
        {DeviceAxis(100), 0, 0}, {DeviceAxis(-150), 0, 0}, {DeviceAxis(500), 412, 4},
        {-32768, -1000, 2},      {32767, 1000, 4},         {DeviceAxis(-575), -500, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.device);
        platform::Headless_SetPadStick(0, c.device, 0);
        PadRawState raw;
        Inp_GetPadRawState(kInpPad1, &raw);
        EXPECT_EQ(raw.X, c.raw);
        EXPECT_EQ(Inp_GetPadBits(kInpPad1), c.bits);
    }
    EXPECT_EQ(Inp_SetPadDeadZone(kInpPad1, -0.5), -1);
}

// Hat angles are hundredths of a degree clockwise from up, with -1 centred. Bit 8 is up, 4 right,
// 1 down and 2 left, and a diagonal sets both neighbours, so 13500 gives 1 | 4. Only POV[0]
// carries the hat.
TEST_F(Pads, HatAndLeftStickGiveDirectionBits) {
    platform::Headless_ConnectPad(kPadKindXbox360);
    struct Case {
        int hat;
        int bits;
    };
    const Case cases[] = {{-1, 0},    {0, 8},         {4500, 8 | 4}, {9000, 4},     {13500, 1 | 4},
                          {18000, 1}, {22500, 1 | 2}, {27000, 2},    {31500, 8 | 2}};
    for (const Case& c : cases) {
        platform::Headless_SetPadHat(c.hat);
        EXPECT_EQ(Inp_GetPadBits(kInpPad1), c.bits) << c.hat;
        PadRawState raw;
        Inp_GetPadRawState(kInpPad1, &raw);
        EXPECT_EQ(raw.POV[0], c.hat);
        EXPECT_EQ(raw.POV[1], -1);
    }
    platform::Headless_SetPadHat(-1);
    // The left stick gives the same bits, with negative Y as up.
    platform::Headless_SetPadStick(0, 0, DeviceAxis(-600));
    EXPECT_EQ(Inp_GetPadBits(kInpPad1), 8);
    platform::Headless_SetPadStick(0, DeviceAxis(-600), DeviceAxis(600));
    EXPECT_EQ(Inp_GetPadBits(kInpPad1), 1 | 2);
}

TEST_F(Pads, XInputRecordOfAnXboxPad) {
    platform::Headless_ConnectPad(kPadKindXbox360);
    platform::Headless_SetPadButton(PadButton::South, true);
    platform::Headless_SetPadButton(PadButton::North, true);
    platform::Headless_SetPadButton(PadButton::Start, true);
    platform::Headless_SetPadHat(13500);
    platform::Headless_SetPadTriggers(32767, 1285);
    platform::Headless_SetPadStick(0, 1000, -32768);
    platform::Headless_SetPadStick(1, -5, 200);
    PadXState x;
    ASSERT_EQ(Inp_GetPadXState(kInpPad1, &x), 0);
    // Entries 0 to 3 are the hat's up, down, left and right, so 13500 sets 1 and 3. Entry 4 is
    // Start, 12 South and 15 North.
    const uint8_t expected[16] = {0, 1, 0, 1, 1, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 1};
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(x.Buttons[i], expected[i]) << i;
    // Triggers scale to 0–255: 32767 gives 255 and 1285 gives 10. Stick Y is negated, so 200
    // becomes -200.
    EXPECT_EQ(x.LeftTrigger, 255);
    EXPECT_EQ(x.RightTrigger, 10);
    EXPECT_EQ(x.ThumbLX, 1000);
    EXPECT_EQ(x.ThumbLY, 32767);  // up is positive; full up saturates
    EXPECT_EQ(x.ThumbRX, -5);
    EXPECT_EQ(x.ThumbRY, -200);

    platform::Headless_ConnectPad(kPadKindDualShock4);
    EXPECT_EQ(Inp_GetPadXState(kInpPad1, &x), -1);
}

// An index below 0 or at the count is refused. A point scripted with id -1 reads back with an id
// of 0 or more.
TEST_F(Pads, TouchPoints) {
    EXPECT_EQ(Inp_GetTouchCount(), 0);
    platform::Headless_SetTouchPoints({{10, 20, 7}, {30, 40, -1}});
    EXPECT_EQ(Inp_GetTouchCount(), 2);
    int x = 0, y = 0, id = 0;
    ASSERT_EQ(Inp_GetTouchPoint(1, &x, &y, &id), 0);
    EXPECT_EQ(x, 30);
    EXPECT_EQ(y, 40);
    EXPECT_GE(id, 0);
    ASSERT_EQ(Inp_GetTouchPoint(0, &x, &y, &id), 0);
    EXPECT_EQ(id, 7);
    EXPECT_EQ(Inp_GetTouchPoint(2, &x, &y, &id), -1);
    EXPECT_EQ(Inp_GetTouchPoint(-1, &x, &y, &id), -1);
}

// Without a HeadlessPlatform running, a scripted pad stays invisible to every pad call. The final
// disconnect leaves no pad scripted.
TEST(PadsBeforeStart, ReadAsNoPad) {
    ASSERT_FALSE(Sys_IsRunning());
    platform::Headless_ConnectPad(kPadKindXbox360);
    EXPECT_EQ(Inp_GetPadKind(kInpPad1), -1);
    EXPECT_EQ(Inp_GetPadCount(), 0);
    PadRawState raw;
    EXPECT_EQ(Inp_GetPadRawState(kInpPad1, &raw), -1);
    Inp_PreferDirectInputMouse();
    platform::Headless_DisconnectPad();
}

}  // namespace
