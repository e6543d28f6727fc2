// Directions, key repeat, the stick and hat sectors, and function-key edges.
#include <vector>

#include "input_fixture.h"

namespace input_test {
namespace {

using Directions = InputFixture;

// One poll of a sequence; directions read as on a numeric keypad, as the cases show: 8 up, 2 down,
// 4 left, 6 right, 7, 9, 1 and 3 the diagonals, 0 none.
struct Step {
    std::vector<int> keys;  // held in this poll
    int dir8, dir4;
};

struct Sequence {
    const char* name;
    std::vector<Step> steps;
};

// On one axis the newer press wins; dir4 takes the axis pressed later. When both arrive in one
// poll, horizontal wins dir4 and down and right win their axes: Right with Up gives 9 and 6, Up
// with Down gives 2.
TEST_F(Directions, NewerPressWinsAndFourWayWinner) {
    const Sequence sequences[] = {
        {"down added to up wins, and up again on release",
         {{{kUp}, 8, 8}, {{kUp, kDown}, 2, 2}, {{kUp}, 8, 8}}},
        {"right and up together", {{{kRight, kUp}, 9, 6}}},
        {"right added to up", {{{kUp}, 8, 8}, {{kUp, kRight}, 9, 6}, {{kUp}, 8, 8}}},
        {"up and down in one poll", {{{kUp, kDown}, 2, 2}}},
        {"left and right in one poll", {{{kLeft, kRight}, 6, 6}}},
        {"releasing the only direction", {{{kLeft}, 4, 4}, {{}, 0, 0}}},
        {"the winner released passes to the held one",
         {{{kLeft}, 4, 4},
          {{kLeft, kDown}, 1, 2},
          {{kDown}, 2, 2},
          {{kDown, kRight}, 3, 6},
          {{kRight}, 6, 6}}},
        {"up added to down", {{{kDown}, 2, 2}, {{kDown, kUp}, 8, 8}, {{kDown}, 2, 2}}},
        {"numeric keypad", {{{kNum8, kNum4}, 7, 4}, {{kNum2}, 2, 2}, {{kNum6}, 6, 6}}},
        {"diagonal kept while the other axis changes", {{{kUp, kLeft}, 7, 4}, {{kUp, kRight}, 9, 6}}},
    };
    for (const Sequence& seq : sequences) {
        SCOPED_TRACE(seq.name);
        // Two empty polls clear the previous sequence's held keys and winners before its first
        // step.
        PollWith({});
        PollWith({});
        int n = 0;
        for (const Step& step : seq.steps) {
            // Each step releases everything and holds exactly its own keys with no poll between,
            // so a key listed in two steps in a row stays held without a new press.
            ReleaseAll();
            for (int k : step.keys)
                platform::Headless_SetKey(k, true);
            const InputStateRecord& s = Poll();
            EXPECT_EQ(s.dir8, step.dir8) << "poll " << n;
            EXPECT_EQ(s.dir4, step.dir4) << "poll " << n;
            ++n;
        }
    }
}

// New flags and their direction values fire only on the poll a press wins; dirVert and dirHorz
// report each axis alone.
TEST_F(Directions, NewFlagsAndTheirDirectionValues) {
    const InputStateRecord& s = PollWith({kUp});
    EXPECT_TRUE(s.upNew);
    EXPECT_EQ(s.dir4New, 8);
    EXPECT_EQ(s.dir8Changed, 8);
    EXPECT_EQ(s.dirVert, 8);
    EXPECT_EQ(s.dirVertNew, 8);
    EXPECT_EQ(s.dirVertTrigger, 8);
    PollWith({kUp, kLeft});
    EXPECT_FALSE(s.upNew);
    EXPECT_TRUE(s.leftNew);
    EXPECT_EQ(s.dir4New, 4);
    // Left joining a held Up gives dir8Changed 7, while dirVertNew is 0 since the vertical axis
    // did not change.
    EXPECT_EQ(s.dir8Changed, 7);
    EXPECT_EQ(s.dirVertNew, 0);
    EXPECT_EQ(s.dirHorz, 4);
    EXPECT_EQ(s.dirHorzNew, 4);
    PollWith({kUp, kLeft});
    EXPECT_EQ(s.dir4New, 0);
    EXPECT_EQ(s.dir8Changed, 0);
    EXPECT_EQ(s.dir8Trigger, 0);
    EXPECT_EQ(s.dirHorzNew, 0);
    // A press that does not win gives no new value of its axis.
    PollWith({kUp, kLeft, kDown});
    // Down wins the vertical axis as the newer press, so dirVert and dirVertNew turn to 2.
    EXPECT_TRUE(s.downNew);
    EXPECT_EQ(s.dirVert, 2);
    EXPECT_EQ(s.dirVertNew, 2);
}

// Polls (from 1) in which the value fires while the input is held.
std::vector<int> firingPolls(int key, int polls, bool direction) {
    std::vector<int> fired;
    for (int i = 1; i <= polls; ++i) {
        // The key is released and held again with no poll between, so every poll reads it as held
        // throughout.
        platform::Headless_ReleaseAllKeys();
        platform::Headless_SetKey(key, true);
        PollInput();
        const bool fires = direction ? InputState.dir4Trigger != 0 : InputState.decideRepeat != 0;
        if (fires) fired.push_back(i);
    }
    // Two release polls end the hold, so the next call starts from released.
    platform::Headless_ReleaseAllKeys();
    PollInput();
    PollInput();
    return fired;
}

// With one tick per poll, decideRepeat first fires on poll 16, the delay, then every 5 polls;
// dir4Trigger also fires on the press and then one poll later than decide, at 17, 22 and on. With
// 2 ticks decide fires at 8 and then every 2 polls, and delay 1 with interval 1 fires on every
// poll.
TEST_F(Directions, KeyRepeat) {
    struct Case {
        int delay, interval, ticks;
        std::vector<int> decide, direction;
    };
    const Case cases[] = {
        {16, 5, 1, {16, 21, 26, 31, 36}, {1, 17, 22, 27, 32, 37}},
        {16, 5, 2, {8, 10, 12, 14, 16, 18, 20}, {1, 9, 11, 13, 15, 17, 19}},
        {1,
         1,
         2,
         {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20},
         {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.delay << "/" << c.interval << " ticks " << c.ticks);
        SystemState.KeyRepeatDelay = c.delay;
        SystemState.KeyRepeatInterval = c.interval;
        TicksPerFrame = c.ticks;
        // 38 polls reach the last expected firing, 37, at one tick per poll; 20 polls suffice at
        // two.
        const int polls = c.ticks == 1 ? 38 : 20;
        EXPECT_EQ(firingPolls(kZ, polls, false), c.decide);
        EXPECT_EQ(firingPolls(kRight, polls, true), c.direction);
    }
}

TEST_F(Directions, HeldCountersAndARepeatStartingAgain) {
    // cancelHeldFrames counts the polls X has been held, from 1, and the release poll puts it back
    // to 0.
    for (int i = 1; i <= 3; ++i) {
        const InputStateRecord& s = PollWith({kX});
        EXPECT_EQ(s.cancelHeldFrames, i);
        EXPECT_EQ(s.cancelNew, i == 1);
    }
    EXPECT_EQ(PollWith({}).cancelHeldFrames, 0);
    // A direction changed while held starts a new delay.
    for (int i = 0; i < 10; ++i)
        PollWith({kUp});
    // After ten polls of Up, adding Right fires at once and again on the 17th poll rather than
    // earlier, so the change restarts the repeat delay.
    for (int i = 1; i <= 17; ++i) {
        const InputStateRecord& s = PollWith({kUp, kRight});
        EXPECT_EQ(s.dir8Trigger != 0, i == 1 || i == 17) << i;
    }
}

// F10 gives f10New only on its first held poll and f10Released only on the first poll after
// release.
TEST_F(Directions, FunctionKeyEdges) {
    for (int i = 0; i < 3; ++i) {
        const InputStateRecord& s = PollWith({kF10});
        EXPECT_TRUE(s.f10);
        EXPECT_EQ(s.f10New, i == 0);
        EXPECT_FALSE(s.f10Released);
    }
    EXPECT_TRUE(PollWith({}).f10Released);
    EXPECT_FALSE(PollWith({}).f10Released);
    // Each code pairs by position with f2 to f12 in held and pressed below; held alone, each code
    // must set its own pair and no other.
    const int codes[] = {60, 61, 62, 63, 64, 65, 66, 67, 68, 87, 88};
    for (int code : codes) {
        const InputStateRecord& s = PollWith({code});
        const bool held[] = {s.f2, s.f3, s.f4, s.f5, s.f6, s.f7, s.f8, s.f9, s.f10, s.f11, s.f12};
        const bool pressed[] = {s.f2New, s.f3New, s.f4New,  s.f5New,  s.f6New, s.f7New,
                                s.f8New, s.f9New, s.f10New, s.f11New, s.f12New};
        for (int i = 0; i < 11; ++i) {
            EXPECT_EQ(held[i], codes[i] == code) << code;
            EXPECT_EQ(pressed[i], codes[i] == code) << code;
        }
    }
}

struct Stick {
    int x, y;
    bool up, down, left, right;
};

// A stick shorter than 50 gives no direction: (0, -49) and (35, 35) read none, (0, -50) reads up.
// The sectors overlap so that 30 degrees from up is in both up and right, while 20 degrees is in
// up only.
TEST_F(Directions, LeftStickSectors) {
    platform::Headless_ConnectPad(kPadKindXbox360);
    const Stick cases[] = {
        {0, -1000, true, false, false, false},  {700, -700, true, false, false, true},
        {1000, 0, false, false, false, true},   {700, 700, false, true, false, true},
        {0, 1000, false, true, false, false},   {-700, 700, false, true, true, false},
        {-1000, 0, false, false, true, false},  {-700, -700, true, false, true, false},
        {342, -940, true, false, false, false},  // 20 degrees right of up
        {500, -866, true, false, false, true},   // 30 degrees: inside both sectors
        {0, -49, false, false, false, false},    // too short
        {0, -50, true, false, false, false},    {35, 35, false, false, false, false},
        {0, 0, false, false, false, false},
    };
    for (const Stick& c : cases) {
        SCOPED_TRACE(::testing::Message() << "(" << c.x << ", " << c.y << ")");
        // Y is negative toward up here: (0, -1000) reads as up and (0, 1000) as down.
        platform::Headless_SetPadStick(0, DeviceAxis(c.x), DeviceAxis(c.y));
        const InputStateRecord& s = Poll();
        // The polled stick must equal the set value, since the fixture sets a zero dead zone.
        EXPECT_EQ(s.leftStickX, c.x);
        EXPECT_EQ(s.leftStickY, c.y);
        EXPECT_EQ(s.up, c.up);
        EXPECT_EQ(s.down, c.down);
        EXPECT_EQ(s.left, c.left);
        EXPECT_EQ(s.right, c.right);
    }
}

TEST_F(Directions, StickSettingsAndSwitches) {
    platform::Headless_ConnectPad(kPadKindXbox360);
    platform::Headless_SetPadStick(0, 0, DeviceAxis(-1000));
    EXPECT_TRUE(Poll().up);
    // InputSetting135 at 0 turns the stick's directions off; it is set back to 1 before the
    // switches are checked.
    SystemState.InputSetting135 = 0;
    EXPECT_FALSE(Poll().up);
    SystemState.InputSetting135 = 1;
    InputState.enableUp = false;
    EXPECT_FALSE(Poll().up);
    InputState.enableUp = true;
    InputState.enablePad = false;
    const InputStateRecord& s = Poll();
    EXPECT_FALSE(s.up);
    EXPECT_EQ(s.leftStickY, 0);
    // enablePad off zeroes the polled stick and gives triggers -1.
    EXPECT_EQ(s.leftTrigger, -1);
    EXPECT_EQ(s.axisY, -1000);  // the raw axes keep their last values
    InputState.enablePad = true;
    platform::Headless_SetActive(false);
    EXPECT_FALSE(Poll().up);
}

struct Hat {
    int hat;
    bool up, down, left, right;
};

// Hat values step 4500 per eighth of a turn: 0 is up, 9000 right, 18000 down, 27000 left, 36000 up
// again and -1 centred; 3000, between up and up-right, reads as up alone.
TEST_F(Directions, HatSectors) {
    platform::Headless_ConnectPad(kPadKindDualShock4);
    const Hat cases[] = {
        {-1, false, false, false, false},  {0, true, false, false, false},
        {4500, true, false, false, true},  {9000, false, false, false, true},
        {13500, false, true, false, true}, {18000, false, true, false, false},
        {22500, false, true, true, false}, {27000, false, false, true, false},
        {31500, true, false, true, false}, {36000, true, false, false, false},
        {3000, true, false, false, false},
    };
    for (const Hat& c : cases) {
        SCOPED_TRACE(c.hat);
        platform::Headless_SetPadHat(c.hat);
        const InputStateRecord& s = Poll();
        EXPECT_EQ(s.hatRaw, c.hat);
        EXPECT_EQ(s.up, c.up);
        EXPECT_EQ(s.down, c.down);
        EXPECT_EQ(s.left, c.left);
        EXPECT_EQ(s.right, c.right);
    }
    // The hat ignores the direction switches, but not its own setting.
    platform::Headless_SetPadHat(0);
    InputState.enableUp = false;
    EXPECT_TRUE(Poll().up);
    // InputSetting134 at 0 turns the hat's directions off even with enableUp back on.
    SystemState.InputSetting134 = 0;
    EXPECT_FALSE(Poll().up);
}

// hat4 reduces a diagonal to one straight direction: 0 then 4500 gives the straight added last,
// 9000. When both straights are new, as in 27000 then 13500, the vertical one, 18000, wins; a
// centred hat or 3000 leaves hat4 as it was.
TEST_F(Directions, HatFourWayTakesTheStraightDirectionAddedLast) {
    platform::Headless_ConnectPad(kPadKindXbox360);
    struct Case {
        std::vector<int> hats;
        int hat4;
    };
    const Case cases[] = {
        {{0, 4500}, 9000},       {{9000, 4500}, 0},       {{9000, 13500}, 18000},  {{18000, 13500}, 9000},
        {{27000, 13500}, 18000}, {{18000, 22500}, 27000}, {{27000, 22500}, 18000}, {{0, 31500}, 27000},
        {{27000, 31500}, 0},     {{9000, 31500}, 0},      {{9000, -1}, 9000},      {{18000, 3000}, 18000},
    };
    // Cases run back to back with no reset, and each begins with a straight hat value.
    for (const Case& c : cases) {
        for (int h : c.hats) {
            platform::Headless_SetPadHat(h);
            PollInput();
        }
        EXPECT_EQ(InputState.hat4, c.hat4) << c.hats.front() << " then " << c.hats.back();
    }
    platform::Headless_SetActive(false);
    // Inactive, every hat reading, raw, straight, four-way and POV, is -1.
    const InputStateRecord& s = Poll();
    EXPECT_EQ(s.hatRaw, -1);
    EXPECT_EQ(s.hatStraight, -1);
    EXPECT_EQ(s.hat4, -1);
    EXPECT_EQ(s.padRaw.POV[0], -1);
}

TEST_F(Directions, AHatHeldWhenTheLoopStartsWaitsUntilCentred) {
    platform::Headless_ConnectPad(kPadKindXbox360);
    platform::Headless_SetPadHat(0);
    // StartHatCheck with the hat held leaves hatCentredSeen false, and the held hat gives no up
    // until a centred poll is seen; called with the hat centred, it reads true at once.
    InputState.StartHatCheck();
    EXPECT_FALSE(InputState.hatCentredSeen);
    EXPECT_FALSE(Poll().up);
    EXPECT_FALSE(Poll().up);
    platform::Headless_SetPadHat(-1);
    Poll();
    EXPECT_TRUE(InputState.hatCentredSeen);
    platform::Headless_SetPadHat(0);
    EXPECT_TRUE(Poll().up);
    platform::Headless_SetPadHat(-1);
    InputState.StartHatCheck();
    EXPECT_TRUE(InputState.hatCentredSeen);
}

TEST_F(Directions, NoPadReadsAsCentredAndWithoutTriggers) {
    // With no pad connected, the pad bits and sticks read 0 and the hat and triggers read -1.
    const InputStateRecord& s = Poll();
    EXPECT_EQ(s.padBits, 0);
    EXPECT_EQ(s.padRaw.POV[0], -1);
    EXPECT_EQ(s.leftStickX, 0);
    EXPECT_EQ(s.rightStickY, 0);
    EXPECT_EQ(s.leftTrigger, -1);
    EXPECT_EQ(s.rightTrigger, -1);
    EXPECT_EQ(s.hat4, -1);
}

TEST_F(Directions, TheFirstPollSetsTheDeadZone) {
    platform::Headless_ConnectPad(kPadKindXbox360);
    platform::Headless_SetPadStick(0, DeviceAxis(100), DeviceAxis(-500));
    // DeadZonePending makes the next poll set the dead zone from the stick and clear the flag;
    // with the stick at (100, -500) the test expects 0 and -412.
    DeadZonePending = true;
    const InputStateRecord& s = Poll();
    EXPECT_FALSE(DeadZonePending);
    EXPECT_EQ(s.leftStickX, 0);
    EXPECT_EQ(s.leftStickY, -412);
    // Setting a zero dead zone again restores what the fixture sets for the other tests.
    Inp_SetPadDeadZone(kInpPad1, 0.0);
}

}  // namespace
}  // namespace input_test
