// Recording in the poll, and playback frame by frame.
#include <vector>

#include "base/error_report.h"
#include "base/game_random.h"
#include "input_fixture.h"
#include "support/report_catcher.h"

namespace input_test {
namespace {

using platform::PadButton;
using InputReplay = InputFixture;

struct Logical {
    bool up, down, left, right, decide, cancel, sub, fourth;
    bool decideNew, cancelNew, subNew;
    int dir8, dir4, dir4Trigger, decideRepeat;

    bool operator==(const Logical&) const = default;
};

Logical logicalOf(const InputStateRecord& s) {
    return {s.up,        s.down,      s.left,   s.right, s.decide, s.cancel,      s.sub,         s.fourth,
            s.decideNew, s.cancelNew, s.subNew, s.dir8,  s.dir4,   s.dir4Trigger, s.decideRepeat};
}

// A session of keys and pad input, one entry per poll, that ends with nothing held.
struct Frame {
    std::vector<int> keys;
    bool padLeftTrigger;
};

std::vector<Frame> scriptedSession() {
    std::vector<Frame> frames;
    auto add = [&](std::vector<int> keys, int count, bool trigger = false) {
        for (int i = 0; i < count; ++i)
            frames.push_back({keys, trigger});
    };
    add({}, 3);
    add({kUp}, 20);
    add({kUp, kRight}, 5);
    add({kZ}, 30);
    add({kLeft, kX}, 2);
    add({kDown, kC, kEnter}, 250);
    add({}, 1, true);
    add({kRight}, 1);
    add({}, 4);
    return frames;
}

void applyFrame(const Frame& f) {
    platform::Headless_ReleaseAllKeys();
    for (int k : f.keys)
        platform::Headless_SetKey(k, true);
    platform::Headless_SetPadTriggers(f.padLeftTrigger ? 32767 : 0, 0);
}

TEST_F(InputReplay, PlaybackGivesTheRecordedLogicalInputFrameByFrame) {
    platform::Headless_ConnectPad(kPadKindXbox360);
    GameRandom(2, 12345);
    GlobalReplayRecord = ReplayRecord();
    const std::vector<Frame> session = scriptedSession();
    std::vector<Logical> recorded;
    for (const Frame& f : session) {
        applyFrame(f);
        PollInput();
        recorded.push_back(logicalOf(InputState));
    }
    applyFrame({{kSpace}, false});
    PollInput();
    applyFrame({{}, false});
    EXPECT_TRUE(recorded[3 + 20 + 5 + 30 + 2 + 250].fourth);

    // Two polls without input: the poll's memory of the previous poll then
    // matches the start of the recording, and the last decide run is closed.
    PollInput();
    PollInput();
    ReplayRecord copy = GlobalReplayRecord;
    EXPECT_EQ(copy.values[0], 12345);

    ReportCatcher reports;
    GlobalReplayRecord = copy;
    ReplayPlaying = true;
    ReplayEnded = false;
    // Live input during playback differs from the record; only the record counts.
    platform::Headless_SetKey(kNum4, true);
    platform::Headless_SetKey(kSpace, true);
    for (size_t i = 0; i < recorded.size(); ++i) {
        PollInput();
        ASSERT_EQ(logicalOf(InputState), recorded[i]) << "frame " << i;
    }
    EXPECT_EQ(GlobalReplayRecord.playedFrames, static_cast<int32_t>(recorded.size()));
    // Nothing was recorded during playback.
    EXPECT_EQ(GlobalReplayRecord.codes.size(), copy.codes.size());
    // The closing poll of the recording plays as decide, then the record ends.
    PollInput();
    EXPECT_TRUE(InputState.decide);
    EXPECT_FALSE(ReplayEnded);
    PollInput();
    EXPECT_TRUE(ReplayEnded);
    EXPECT_NE(LastErrorText.find("リプレイデータが終了しました"), std::string::npos);
    EXPECT_FALSE(InputState.decide);
    EXPECT_EQ(InputState.dir8, 0);

    // Once ended, polls change nothing until the frame loop clears the flags.
    InputState.dir8 = 77;
    platform::Headless_SetKey(kUp, true);
    PollInput();
    EXPECT_EQ(InputState.dir8, 77);
    EXPECT_FALSE(InputState.up);
}

TEST_F(InputReplay, LiveButtonsSteerPlayback) {
    GlobalReplayRecord = ReplayRecord();
    for (int i = 0; i < 30; ++i)
        GlobalReplayRecord.AddFrame(0x01);  // up
    GlobalReplayRecord.AddFrame(0);
    ReplayPlaying = true;
    ReplayEnded = false;

    const InputStateRecord& s = PollWith({kZ});
    EXPECT_TRUE(s.decideRaw);
    EXPECT_TRUE(s.decideRawNew);
    EXPECT_FALSE(s.decide);
    EXPECT_TRUE(s.up);
    PollWith({kZ});
    EXPECT_TRUE(s.decideRaw);
    // The edge memory of the raw buttons is that of the last live poll.
    EXPECT_TRUE(s.decideRawNew);
    PollWith({kEnter, kLeftShift});
    EXPECT_TRUE(s.decideRaw);
    EXPECT_TRUE(s.subRaw);
    EXPECT_FALSE(s.sub);
    // Kanji cancels only during playback; Num Enter decides only live.
    PollWith({kKanji, kNumEnter});
    EXPECT_TRUE(s.cancelRaw);
    EXPECT_FALSE(s.decideRaw);
    EXPECT_FALSE(s.cancel);
    // The pad steers playback too, and simulated buttons do not.
    platform::Headless_ConnectPad(kPadKindXbox360);
    platform::Headless_SetPadButton(PadButton::East, true);
    InputState.simDecide = true;
    PollWith({});
    EXPECT_TRUE(s.cancelRaw);
    EXPECT_FALSE(s.decideRaw);
    EXPECT_FALSE(s.decide);
    EXPECT_TRUE(s.up);
    // The mouse is not read during playback.
    const int mouseX = s.mouseX;
    platform::Headless_SetMousePos(mouseX + 50, 10);
    PollWith({});
    EXPECT_EQ(s.mouseX, mouseX);
}

TEST_F(InputReplay, EveryLivePollIsRecorded) {
    GlobalReplayRecord = ReplayRecord();
    InputState.enableDecide = false;
    InputState.simCancel = true;
    PollWith({kEnter, kUp});
    PollWith({});
    ReplayRecord& r = GlobalReplayRecord;
    ASSERT_EQ(r.codes.size(), 2u);
    EXPECT_EQ(r.codes[1], 1);
    EXPECT_EQ(r.values[1], 0x01 | 0x20);  // up and the simulated cancel; the switched-off decide is not there
    platform::Headless_SetActive(false);
    PollWith({kEnter});
    EXPECT_EQ(r.codes.size(), 2u);
    EXPECT_EQ(r.lastState, 0);
    EXPECT_EQ(r.runLength, 2);
}

}  // namespace
}  // namespace input_test
