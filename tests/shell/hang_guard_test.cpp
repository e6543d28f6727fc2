// The guard of the waits in the tests (support/hang_guard.h): a limit never
// passes sooner than on an idle machine, and ENGINE_TEST_TIME_SCALE stretches
// it; a scale that does not read as 1 or more shortens nothing.
#include "support/hang_guard.h"

#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <string>
#include <thread>

#include "support/scoped_environment.h"

namespace {

// The wall time a guard of the limit kept waiting.
std::chrono::duration<double> timeWaited(std::chrono::milliseconds limit) {
    const auto start = std::chrono::steady_clock::now();
    for (HangGuard guard(limit); guard.Waiting();)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    return std::chrono::steady_clock::now() - start;
}

}  // namespace

TEST(HangGuard, ALimitOfNothingHasPassedAtOnce) {
    HangGuard guard(std::chrono::seconds(0));
    EXPECT_FALSE(guard.Waiting());
}

TEST(HangGuard, TheScaleStretchesEveryLimitAndNothingShortensOne) {
    struct Case {
        const char* scale;  // none: not set
        double atLeast;     // times the limit
    } cases[] = {{nullptr, 1}, {"4", 4}, {"2.5", 2.5}, {"0.25", 1}, {"fast", 1}, {"", 1}, {"-3", 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.scale ? c.scale : "not set");
        ScopedEnvironment scale("ENGINE_TEST_TIME_SCALE",
                                c.scale ? std::optional<std::string>(c.scale) : std::nullopt);
        EXPECT_GE(MachineSlowness(), c.atLeast);
        EXPECT_GE(timeWaited(std::chrono::milliseconds(100)).count(), 0.1 * c.atLeast);
    }
}
