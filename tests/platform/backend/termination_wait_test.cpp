#include <gtest/gtest.h>
#include <sched.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/sysinfo.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <thread>
#include <vector>

#include "platform/backend/termination.h"

namespace {

int64_t monotonicMicroseconds() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return int64_t{now.tv_sec} * 1'000'000 + now.tv_nsec / 1000;
}

bool pinTo(int cpu) {
    cpu_set_t one;
    CPU_ZERO(&one);
    CPU_SET(cpu, &one);
    return sched_setaffinity(0, sizeof one, &one) == 0;
}

// The game's thread needs the processor while other programs, started a
// moment before, take it: the load average has not caught up yet. The
// watchdog's second of game time is not the wall's second: the time the
// thread stood ready and did not run is not counted. Before, it was counted
// whole until the one-minute average rose, and a game that was ending in
// good order was cut as hung.
TEST(TerminationWait, TimeTheGamesThreadsWaitedForAProcessorIsNotTheGames) {
    char path[64];
    std::snprintf(path, sizeof path, "/proc/self/task/%d/schedstat", static_cast<int>(gettid()));
    if (access(path, R_OK) != 0) GTEST_SKIP() << "the kernel gives no scheduling figures";
    cpu_set_t was;
    ASSERT_EQ(sched_getaffinity(0, sizeof was, &was), 0);
    int cpu = 0;
    while (cpu < CPU_SETSIZE && !CPU_ISSET(cpu, &was))
        ++cpu;
    ASSERT_LT(cpu, CPU_SETSIZE);

    // What the one-minute load average alone makes of a second.
    struct sysinfo info;
    ASSERT_EQ(sysinfo(&info), 0);
    const double byLoad =
        std::max(1.0, static_cast<double>(info.loads[0]) / (1 << SI_LOAD_SHIFT) / get_nprocs());
    // Programs that only compute, on the game's processor: four, and more on
    // a busy machine, three for each program the load average counts on a
    // processor, so that the game's thread runs far more slowly than the
    // load average says whatever the machine's load.
    const int computing = std::clamp(static_cast<int>(std::ceil(3 * byLoad)), 4, 24);
    std::vector<pid_t> others;
    for (int i = 0; i < computing; ++i) {
        const pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            prctl(PR_SET_PDEATHSIG, SIGKILL);
            alarm(120);
            pinTo(cpu);
            for (volatile unsigned long n = 0;; n = n + 1) {
            }
        }
        others.push_back(pid);
    }
    std::atomic<bool> playing{true};
    std::atomic<int> pinned{0};  // 1 pinned, -1 the system refused
    std::thread game([&] {
        pinned.store(pinTo(cpu) ? 1 : -1);
        for (volatile unsigned long n = 0; playing.load(std::memory_order_relaxed); n = n + 1) {
        }
    });
    while (pinned.load() == 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    const auto endAll = [&] {
        playing.store(false);
        game.join();
        for (const pid_t pid : others) {
            kill(pid, SIGKILL);
            waitpid(pid, nullptr, 0);
        }
    };
    if (pinned.load() < 0) {
        endAll();
        GTEST_SKIP() << "a thread cannot be held to one processor here";
    }

    constexpr double kGameSeconds = 0.5;
    const int64_t began = monotonicMicroseconds();
    platform::detail::Termination_WaitGameTime(static_cast<int64_t>(kGameSeconds * 1'000'000),
                                               began + 28'000'000);
    const int64_t waited = monotonicMicroseconds() - began;

    endAll();
    // The thread had a share of the processor of one in computing + 1 at
    // most: half a second of its time takes at least 2.5 s on the wall, and
    // half a second for each three programs the load average counts on a
    // processor. The bound is well below that: twice the game's time, and
    // half as much again as what the load average alone makes of it.
    const auto atLeast =
        static_cast<int64_t>(std::max(2 * kGameSeconds, 1.5 * kGameSeconds * byLoad) * 1'000'000);
    EXPECT_GE(waited, atLeast) << "the wait ended after " << waited << " microseconds, the load average "
                               << byLoad << " times the processors";
}

}  // namespace
