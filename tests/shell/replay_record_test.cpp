/*
 * Tests the replay record. A fresh record opens with a seed entry that takes the generator's
 * state, AddFrame packs polled input bytes into runs, and PlaybackStep hands them back through
 * GlobalReplayRecord until ReplayEnded is set. WriteToSave and ReadFromSave move a record through
 * SaveBuffer, and a damaged section is refused with OverRead set. The fixture resets the generator
 * and the global record before each test, so no test sees another's playback. The last tests start
 * this binary twice to compare the seeds of fresh launches.
 */
#include "shell/replay_record.h"

#include <gtest/gtest.h>

#include <vector>

#include <cstdio>
#include <filesystem>
#include <string>
#include <thread>

#include "base/game_random.h"
#include "base/save_buffer.h"
#include "support/report_catcher.h"

namespace {

// One flag per button, packed in the same bit order as the state byte that AddFrame takes: up is
// bit 0 and fourth is bit 7.
struct Flags {
    bool up, down, left, right, decide, cancel, sub, fourth;
    uint8_t bits() const {
        return static_cast<uint8_t>(up | down << 1 | left << 2 | right << 3 | decide << 4 | cancel << 5 |
                                    sub << 6 | fourth << 7);
    }
};

// Plays one frame of GlobalReplayRecord and returns the buttons it set.
Flags step() {
    Flags f{};
    ReplayRecord::PlaybackStep(&f.up, &f.down, &f.left, &f.right, &f.decide, &f.cancel, &f.sub, &f.fourth);
    return f;
}

class ReplayTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // The fresh record in the next test finds 777 as its seed, so mode 2 sets the generator's
        // state.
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

// Worked count: the opening run of state 0 has length 1 when state 5 closes it, giving entry (1,
// 0). The 500 polls of 5 then fill two entries of 240 each. The remaining 20 stay in runLength,
// outside the entries.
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
    // The run of 0xFF gets its entry only when a different state closes it. The trailing 0 stays
    // open, so playback ends after seven frames.
    r.AddFrame(0);  // closes the last run
    GlobalReplayRecord = r;
    for (uint8_t s : script)
        EXPECT_EQ(step().bits(), s);
    EXPECT_FALSE(ReplayEnded);
    EXPECT_EQ(GlobalReplayRecord.playedFrames, 7);
    // The eighth step finds no entry left. It clears every flag and sets ReplayEnded.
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
    // The first pass writes to no buffer and only advances Position, which gives the size to
    // allocate. The second pass writes the bytes.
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
        // Section layout: a presence byte of 1, the entry count as 32 bits low byte first, then
        // one entry. A count of zero, a negative count or an oversized count is refused.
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
    // A presence byte of 0 reads successfully and leaves the record holding only its seed entry.
    EXPECT_TRUE(r.ReadFromSave());
    EXPECT_EQ(r.codes.size(), 1u);
}

// Code 251 holds the generator state at its place in the record: checked from
// entry 10 on (a mismatch is reported with both values), passed over before.
TEST_F(ReplayTest, SeedCheckComparesFromEntryTenOnAndReportsAMismatch) {
    struct Case {
        int32_t earlyCheck;  // the value of the check at entry 5
        int32_t lateCheck;   // the value of the check at entry 10
        std::string log;
    };
    const Case cases[] = {
        {999, 4242, ""},
        {4242, 1234, "乱数シードが違います 保存=1234 現在=4242\r\n\r\n\r\n--------------------\r\n"},
    };
    for (const Case& c : cases) {
        ReportCatcher catcher;
        ReplayRecord r;
        r.codes = {kReplaySeedEntry, 1, 1, 1, 1, kReplaySeedCheck, 1, 1, 1, 1, kReplaySeedCheck, 1};
        r.values = {4242, 0, 0, 0, 0, c.earlyCheck, 0, 0, 0, 0, c.lateCheck, 0x10};
        GlobalReplayRecord = r;
        // The check entries compare against this state.
        GameRandom(2, 4242);
        // Eight steps use entries 1 to 4 and 6 to 9. The check at entry 5 is not counted as a
        // frame.
        for (int frame = 0; frame < 8; ++frame)
            step();
        EXPECT_EQ(catcher.Text(), "") << "the check at entry 5 is passed over";
        EXPECT_EQ(step().bits(), 0x10) << "the check is no frame of its own";
        EXPECT_EQ(catcher.Text(), c.log);
        EXPECT_FALSE(ReplayEnded);
    }
}

// Run only by the test below, in a process of its own.
TEST(ReplaySeedOfALaunch, DISABLED_Print) {
    std::printf("seed=%u\n", static_cast<uint32_t>(GlobalReplayRecord.values.front()));
}

// Runs this binary with its filter narrowed to the print test and keeps the last "seed=" value it
// prints. It returns 0 when the pipe cannot be opened or no such line appears.
uint32_t seedOfANewLaunch(const std::string& self) {
    const std::string command =
        "'" + self + "' --gtest_also_run_disabled_tests --gtest_filter=ReplaySeedOfALaunch.DISABLED_Print";
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return 0;
    char line[256];
    uint32_t seed = 0;
    while (std::fgets(line, sizeof line, pipe))
        std::sscanf(line, "seed=%u", &seed);
    pclose(pipe);
    return seed;
}

// The recorded seed of a fresh launch is the generator's first state: two
// launches of the engine draw different sequences.
TEST(ReplaySeedOfALaunch, TwoLaunchesStartFromDifferentSeeds) {
    std::error_code ec;
    // On Linux this link gives the path of the running test binary.
    const std::string self = std::filesystem::read_symlink("/proc/self/exe", ec).string();
    ASSERT_FALSE(ec);
    const uint32_t first = seedOfANewLaunch(self);
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    const uint32_t second = seedOfANewLaunch(self);
    EXPECT_NE(first, 0u);
    EXPECT_NE(second, 0u);
    // Both seeds must be nonzero, since seedOfANewLaunch also returns 0 when a launch failed.
    EXPECT_NE(first, second);
}

}  // namespace
