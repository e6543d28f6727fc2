#include "shell/replay_record.h"

#include <gtest/gtest.h>

#include <vector>

#include "base/game_random.h"
#include "base/save_buffer.h"

namespace {

struct Flags {
    bool up, down, left, right, decide, cancel, sub, fourth;
    uint8_t bits() const {
        return static_cast<uint8_t>(up | down << 1 | left << 2 | right << 3 | decide << 4 | cancel << 5 |
                                    sub << 6 | fourth << 7);
    }
};

Flags step() {
    Flags f{};
    ReplayRecord::PlaybackStep(&f.up, &f.down, &f.left, &f.right, &f.decide, &f.cancel, &f.sub, &f.fourth);
    return f;
}

class ReplayTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ReplayPlaying = false;
        ReplayEnded = false;
        GameRandom(2, 777);
        GlobalReplayRecord = ReplayRecord();
    }
};

TEST_F(ReplayTest, FreshRecordHoldsTheSeedEntry) {
    ReplayRecord r;
    ASSERT_EQ(r.codes.size(), 1u);
    EXPECT_EQ(r.codes[0], kReplaySeedEntry);
    EXPECT_EQ(r.values[0], 777);
    EXPECT_EQ(r.lastState, 0);
    EXPECT_EQ(r.runLength, 0);
}

TEST_F(ReplayTest, RunLengthEncoding) {
    ReplayRecord r;
    r.AddFrame(0);  // extends the run of state 0
    r.AddFrame(5);
    for (int i = 0; i < 499; ++i)
        r.AddFrame(5);  // 500 polls of state 5 in all
    std::vector<uint8_t> codes(r.codes.begin() + 1, r.codes.end());
    std::vector<int32_t> values(r.values.begin() + 1, r.values.end());
    EXPECT_EQ(codes, (std::vector<uint8_t>{1, 240, 240}));
    EXPECT_EQ(values, (std::vector<int32_t>{0, 5, 5}));
    EXPECT_EQ(r.runLength, 20);
    EXPECT_EQ(r.lastState, 5);
}

TEST_F(ReplayTest, PlaybackFollowsTheRecordFrameByFrame) {
    ReplayRecord r;
    uint8_t script[] = {0x10, 0x10, 0x01, 0x20, 0x20, 0x20, 0xFF};
    for (uint8_t s : script)
        r.AddFrame(s);
    r.AddFrame(0);  // closes the last run
    GlobalReplayRecord = r;
    for (uint8_t s : script)
        EXPECT_EQ(step().bits(), s);
    EXPECT_FALSE(ReplayEnded);
    EXPECT_EQ(GlobalReplayRecord.playedFrames, 7);
    Flags f = step();
    EXPECT_EQ(f.bits(), 0);
    EXPECT_TRUE(ReplayEnded);
}

TEST_F(ReplayTest, SeedOnlyRecordEndsAtTheFirstStep) {
    GlobalReplayRecord = ReplayRecord();
    step();
    EXPECT_TRUE(ReplayEnded);
    EXPECT_EQ(GlobalReplayRecord.playedFrames, 1);
}

TEST_F(ReplayTest, SaveSectionRoundTripAndDamage) {
    ReplayRecord r;
    r.AddFrame(3);
    r.AddFrame(4);
    r.AddFrame(0);
    SaveBuffer.BeginWrite(nullptr);
    r.WriteToSave(true);
    std::vector<uint8_t> data(static_cast<size_t>(SaveBuffer.Position));
    SaveBuffer.BeginWrite(data.data());
    r.WriteToSave(true);

    ReplayRecord back;
    SaveBuffer.BeginRead(data.data(), static_cast<int32_t>(data.size()), true);
    EXPECT_TRUE(back.ReadFromSave());
    EXPECT_EQ(back.codes, r.codes);
    EXPECT_EQ(back.values, r.values);

    // Cut at every byte: the read fails with the over-read flag and never runs past the end.
    for (size_t cut = 1; cut < data.size(); ++cut) {
        ReplayRecord partial;
        SaveBuffer.BeginRead(data.data(), static_cast<int32_t>(cut), true);
        EXPECT_FALSE(partial.ReadFromSave()) << cut;
        EXPECT_EQ(SaveBuffer.OverRead, 1) << cut;
    }
}

TEST_F(ReplayTest, DamagedCountsAreRejected) {
    for (int32_t count : {0, -1, 1000000, 0x7FFFFFFF}) {
        std::vector<uint8_t> data = {1,
                                     static_cast<uint8_t>(count),
                                     static_cast<uint8_t>(count >> 8),
                                     static_cast<uint8_t>(count >> 16),
                                     static_cast<uint8_t>(count >> 24),
                                     1,
                                     0};
        ReplayRecord r;
        SaveBuffer.BeginRead(data.data(), static_cast<int32_t>(data.size()), true);
        EXPECT_FALSE(r.ReadFromSave()) << count;
        EXPECT_EQ(SaveBuffer.OverRead, 1);
    }
    // No record present: the section is just one byte.
    std::vector<uint8_t> none = {0};
    ReplayRecord r;
    SaveBuffer.BeginRead(none.data(), 1, true);
    EXPECT_TRUE(r.ReadFromSave());
    EXPECT_EQ(r.codes.size(), 1u);
}

}  // namespace
