// Replay through the whole engine: a session recorded from the title plays
// back frame by frame after the reset that a replay load asks for, steered by
// the live decide, sub and cancel buttons.
#include <gtest/gtest.h>

#include <vector>

#include "base/game_random.h"
#include "platform/headless/headless.h"
#include "shell/input_state.h"
#include "shell/replay_record.h"
#include "shell/scene_object.h"
#include "state/game_runtime_state.h"
#include "support/game_harness.h"
#include "support/scan_codes.h"
#include "support/small_game_writer.h"
#include "support/temp_folder.h"

namespace {

uint8_t stateByte(const InputStateRecord& s) {
    return static_cast<uint8_t>(s.up | s.down << 1 | s.left << 2 | s.right << 3 | s.decide << 4 |
                                s.cancel << 5 | s.sub << 6 | s.fourth << 7);
}

std::vector<int> keysOfFrame(int i) {
    std::vector<int> keys;
    if (i % 9 < 4) keys.push_back(kRight);
    if (i % 13 >= 9) keys.push_back(kUp);
    if (i % 17 == 3) keys.push_back(kLeft);
    if (i % 21 >= 15) keys.push_back(kDown);
    if (i % 5 == 0) keys.push_back(kZ);
    if (i % 23 == 7) keys.push_back(kX);
    if (i % 29 == 11) keys.push_back(kC);
    return keys;
}

}  // namespace

TEST(ReplayRun, ARecordedSessionPlaysBackFrameByFrame) {
    TempFolder folder;
    WriteSmallGame(folder.Path(), SmallGameOptions{});
    GameHarness h(folder.Path());
    std::vector<uint8_t> seen;
    h.onStep = [&](const std::string& step) {
        if (step == "MainInterpreter") seen.push_back(stateByte(InputState));
    };
    ASSERT_TRUE(h.Start());
    const uint32_t seed = static_cast<uint32_t>(GlobalReplayRecord.values.front());

    constexpr int kFrames = 300;
    for (int i = 0; i < kFrames; ++i) {
        platform::Headless_ReleaseAllKeys();
        for (int k : keysOfFrame(i))
            platform::Headless_SetKey(k, true);
        ASSERT_EQ(h.RunFrames(1), 1);
    }
    // One more state closes the run in progress, which the record keeps
    // outside its entries until the state changes.
    platform::Headless_ReleaseAllKeys();
    platform::Headless_SetKey(kC, true);
    h.RunFrames(1);
    platform::Headless_ReleaseAllKeys();
    h.RunFrames(1);
    const std::vector<uint8_t> recorded(seen.begin(), seen.begin() + kFrames);
    const ReplayRecord record = GlobalReplayRecord;
    GameRandom(0, 0);
    GameRandom(0, 0);

    // What the load with its replay option does, from inside a frame.
    bool asked = false;
    h.onStep = [&](const std::string& step) {
        if (step == "MainInterpreter" && !asked) {
            asked = true;
            GlobalReplayRecord = record;
            ReplayPlaying = true;
            ReplayEnded = false;
            Game_RuntimeState.SceneIndex = 0;
        }
        if (step == "MainInterpreter" && asked && ReplayPlaying) seen.push_back(stateByte(InputState));
        if (step == "ResetPass" && asked) seen.clear();
    };
    h.RunFrames(1);
    ASSERT_TRUE(ReplayPlaying);
    EXPECT_EQ(GameRandom(1, 0), seed);

    // The live buttons steer the playback without reaching the game.
    for (int i = 0; i < kFrames; ++i) {
        platform::Headless_ReleaseAllKeys();
        if (i >= 100 && i < 150) platform::Headless_SetKey(kZ, true);
        if (i >= 120 && i < 150) platform::Headless_SetKey(kC, true);
        ASSERT_EQ(h.RunFrames(1), 1);
        if (i == 110 || i == 130 || i == 160) {
            EXPECT_EQ(h.Run().scene->FramePeriod, i == 110 ? 5 : i == 130 ? 1 : 17) << "frame " << i;
        }
    }
    EXPECT_EQ(seen, recorded);

    // Cancel ends the playback and the game returns to the title with a fresh record.
    platform::Headless_ReleaseAllKeys();
    platform::Headless_SetKey(kX, true);
    h.RunFrames(3);
    platform::Headless_ReleaseAllKeys();
    EXPECT_FALSE(ReplayPlaying);
    EXPECT_FALSE(ReplayEnded);
    EXPECT_EQ(Game_RuntimeState.SceneIndex, 1);
    EXPECT_LE(GlobalReplayRecord.codes.size(), 3u);
}
