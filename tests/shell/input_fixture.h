// A headless platform with fresh input settings, and helpers that press keys
// and poll.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <initializer_list>

#include "platform/headless/headless.h"
#include "platform/input/inp.h"
#include "shell/engine_globals.h"
#include "shell/input_state.h"
#include "shell/replay_record.h"
#include "state/game_runtime_state.h"
#include "state/system_state.h"
#include "support/headless_platform.h"

namespace input_test {

// Scan codes.
enum : int {
    kEsc = 1,
    kBackspace = 14,
    kEnter = 28,
    kLeftCtrl = 29,
    kA = 30,
    kLeftShift = 42,
    kZ = 44,
    kX = 45,
    kC = 46,
    kRightShift = 54,
    kSpace = 57,
    kF5 = 63,
    kF10 = 68,
    kNum8 = 72,
    kNum4 = 75,
    kNum6 = 77,
    kNum2 = 80,
    kNum0 = 82,
    kKanji = 148,
    kNumEnter = 156,
    kInsert = 210,
    kUp = 200,
    kLeft = 203,
    kRight = 205,
    kDown = 208,
};

// A device axis value that reads back as `r` (-1000 to 1000) without a dead zone.
inline int DeviceAxis(int r) {
    return static_cast<int>(std::lround(r * 32.767));
}

class InputFixture : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(platform_.Started());
        platform::Headless_SetActive(true);
        platform::Headless_SetMouseButtons(0);
        platform::Headless_SetMousePos(0, 0);
        Inp_GetMouseWheel();
        // Exact stick values in the tests; the dead zone has its own test.
        DeadZonePending = false;
        Inp_SetPadDeadZone(kInpPad1, 0.0);
        ResetInputState();
        // Settle the poll's memory of the previous polls: nothing held, window active.
        for (int i = 0; i < 3; ++i)
            PollInput();
        GlobalReplayRecord = ReplayRecord();
    }

    void TearDown() override { platform::Headless_SetActive(true); }

    static void Hold(std::initializer_list<int> keys, bool down = true) {
        for (int k : keys)
            platform::Headless_SetKey(k, down);
    }
    static void Release(std::initializer_list<int> keys) { Hold(keys, false); }
    static void ReleaseAll() { platform::Headless_ReleaseAllKeys(); }
    // Holds exactly these keys, then polls.
    static const InputStateRecord& PollWith(std::initializer_list<int> keys) {
        ReleaseAll();
        Hold(keys);
        PollInput();
        return InputState;
    }
    static const InputStateRecord& Poll() {
        PollInput();
        return InputState;
    }

    HeadlessPlatform platform_;
};

}  // namespace input_test
