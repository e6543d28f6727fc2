// Processor time for benchmarks: on a busy machine the wall time of a short
// step also holds the time other processes ran.
#pragma once

#include <ctime>

// Seconds on a processor-time clock (CLOCK_THREAD_CPUTIME_ID for the calling
// thread, CLOCK_PROCESS_CPUTIME_ID for every thread of the process).
inline double CpuClockSeconds(clockid_t clock) {
    timespec now{};
    clock_gettime(clock, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}
