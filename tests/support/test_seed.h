// The seed of a case drawn at random. Each run draws a new one, so that the
// runs together try many; ENGINE_TEST_SEED gives one instead, to replay the
// run a failure came from. The seed and how to replay it are named on every
// failure within the scope that holds it.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <random>
#include <source_location>
#include <string>

// The seed ENGINE_TEST_SEED gives, else a new one; a value that is no whole
// number fails the test, naming the seed drawn in its place, so that the run
// it began can still be replayed.
inline unsigned DrawTestSeed() {
    const char* given = std::getenv("ENGINE_TEST_SEED");
    if (given && *given) {
        char* end = nullptr;
        const unsigned long value = std::strtoul(given, &end, 10);
        if (*end == '\0' && value <= 0xFFFFFFFFul) return static_cast<unsigned>(value);
    }
    const unsigned drawn = std::random_device{}();
    if (given && *given)
        ADD_FAILURE() << "ENGINE_TEST_SEED is no seed: " << given << "; random seed " << drawn
                      << " drawn instead (ENGINE_TEST_SEED=" << drawn << " replays it)";
    return drawn;
}

struct TestSeed {
    explicit TestSeed(std::source_location where = std::source_location::current())
        : value(DrawTestSeed()),
          trace(where.file_name(), static_cast<int>(where.line()),
                "random seed " + std::to_string(value) + " (ENGINE_TEST_SEED=" + std::to_string(value) +
                    " replays it)") {}
    TestSeed(const TestSeed&) = delete;
    TestSeed& operator=(const TestSeed&) = delete;

    const unsigned value;
    const testing::ScopedTrace trace;
};
