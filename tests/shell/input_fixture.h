// A headless platform with fresh input settings, and helpers that press keys
// and poll.
#pragma once

#include <gtest/gtest.h>

#include <initializer_list>

#include "platform/headless/headless.h"
#include "platform/input/inp.h"
#include "shell/engine_globals.h"
#include "shell/input_state.h"
#include "shell/replay_record.h"
#include "state/game_runtime_state.h"
#include "state/system_state.h"
#include "support/headless_platform.h"
#include "support/scan_codes.h"

namespace input_test {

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
