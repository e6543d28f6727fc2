/*
 * Checks GameRandom's modes: 2 seeds, 0 steps, and 1 and 7 read the current value. A zero state
 * takes the tick count, ticks count from the machine's start, and values stay within 1 to
 * 2,000,000,000.
 */
#include "base/game_random.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

#include "support/headless_platform.h"

namespace {

TEST(GameRandom, SequenceFromStateOne) {
    // Each value is the previous one times 16807 modulo 2^31 − 1; for example, 16807 · 16807 =
    // 282475249.
    const uint32_t expected[12] = {16807,     282475249,  1622650073, 984943658, 1144108930, 470211272,
                                   101027544, 1457850878, 1458777923, 823564440, 1115438165, 1784484492};
    GameRandom(2, 1);
    for (uint32_t value : expected)
        EXPECT_EQ(GameRandom(0, 0), value);
    EXPECT_EQ(GameRandom(1, 0), expected[11]);
    EXPECT_EQ(GameRandom(7, 0), expected[11]);
}

TEST(GameRandom, ZeroStateBecomesTheTickCount) {
    HeadlessPlatform platform;
    const uint32_t before = GameRandomSeedTicks();
    const uint32_t seeded = GameRandom(2, 0);
    // The seed is taken during the call, so it lies between the tick counts read before and after
    // it.
    EXPECT_GE(seeded, before);
    EXPECT_LE(seeded, GameRandomSeedTicks());
    EXPECT_EQ(GameRandom(1, 0), seeded);
    // 2^31 - 1 steps to 0, which is replaced by the tick count.
    GameRandom(2, 2147483647u);
    const uint32_t stepped = GameRandom(0, 0);
    EXPECT_GE(stepped, before);
    EXPECT_LE(stepped, GameRandomSeedTicks());
}

// The seed counts from the machine's start, as /proc/uptime does, not from
// the process's own first call: every launch starts elsewhere.
TEST(GameRandom, SeedTicksCountFromTheMachinesStart) {
    std::ifstream uptime("/proc/uptime");
    double seconds = 0.0;
    ASSERT_TRUE(uptime >> seconds);
    const auto uptimeMs = static_cast<uint32_t>(static_cast<uint64_t>(seconds * 1000.0));
    // Casting the unsigned difference to int32_t makes a tick count slightly behind uptime a small
    // negative number rather than a huge one, and the check allows 2,000 ms either way.
    const auto apart = static_cast<int32_t>(GameRandomSeedTicks() - uptimeMs);
    EXPECT_LT(std::abs(apart), 2000);
}

TEST(GameRandom, ValuesStayInRange) {
    GameRandom(2, 12345);
    for (int i = 0; i < 10000; ++i) {
        uint32_t v = GameRandom(0, 0);
        ASSERT_GE(v, 1u);
        ASSERT_LE(v, 2000000000u);
    }
}

}  // namespace
