/*
 * Measures how busy the machine is so that a HangGuard spends its limit more slowly under load.
 * Each Waiting call subtracts the real time since the previous call, divided by MachineSlowness,
 * so a limit is counted in idle-machine seconds. The processor count is read once, while the load
 * and ENGINE_TEST_TIME_SCALE are read on every call.
 */
#include "support/hang_guard.h"

#include <sched.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace {

// The threads ready to run: the kernel's count of them now (the first number
// of the fourth field, "3/456") or its average over the last minute.
double threadsReadyToRun() {
    std::FILE* file = std::fopen("/proc/loadavg", "r");
    if (!file) return 0;
    double minute = 0, fiveMinutes = 0, quarterHour = 0;
    long now = 0;
    // Reads the three load averages and the running count; the conversion of the count stops at
    // the "/" before the total.
    const int read = std::fscanf(file, "%lf %lf %lf %ld", &minute, &fiveMinutes, &quarterHour, &now);
    std::fclose(file);
    return read == 4 ? std::max(minute, static_cast<double>(now)) : 0;
}

int processorsOfThisTest() {
    cpu_set_t set;
    CPU_ZERO(&set);
    return sched_getaffinity(0, sizeof set, &set) == 0 ? std::max(CPU_COUNT(&set), 1) : 1;
}

double scaleFromTheEnvironment() {
    const char* text = std::getenv("ENGINE_TEST_TIME_SCALE");
    if (!text || !*text) return 1;
    char* end = nullptr;
    const double scale = std::strtod(text, &end);
    // Trailing text, a scale below 1 or an absurdly large one falls back to 1.
    return *end == '\0' && scale >= 1 && scale < 1e6 ? scale : 1;
}

}  // namespace

double MachineSlowness() {
    static const int processors = processorsOfThisTest();
    return std::max(1.0, threadsReadyToRun() / processors) * scaleFromTheEnvironment();
}

HangGuard::HangGuard(std::chrono::steady_clock::duration idleLimit)
    : left_(idleLimit), last_(std::chrono::steady_clock::now()) {}

bool HangGuard::Waiting() {
    const auto now = std::chrono::steady_clock::now();
    // Example: 40 ms that pass with 8 ready threads on 4 processors take 20 ms off the limit.
    left_ -= std::chrono::duration<double>(now - last_) / MachineSlowness();
    last_ = now;
    return left_.count() > 0;
}
