// How long a test waits for what it waits for before it calls it a hang. A
// wait in a test guards against a hang and nothing else, so a machine that
// other work keeps busy must not fail it. Its limit is written as what an idle
// machine needs, with room to spare, and the guard stretches it as it waits:
// time counts slower in proportion to how far the threads ready to run exceed
// the processors this test may use (the kernel's count of them now, or its
// average over the last minute, whichever is higher), and slower again by the
// factor ENGINE_TEST_TIME_SCALE gives (a number of 1 or more, for a slowness
// the load does not show: a quota of processor time, an emulator). A wait
// that the load stretches past the test's own timeout is ended by CTest
// (CMakeLists.txt).
#pragma once

#include <chrono>

class HangGuard {
  public:
    explicit HangGuard(std::chrono::steady_clock::duration idleLimit);
    // True until the limit has passed; asked between the looks of a wait.
    bool Waiting();

  private:
    std::chrono::duration<double> left_;
    std::chrono::steady_clock::time_point last_;
};

// How many times slower than on an idle machine the time of a wait counts
// now: 1 or more.
double MachineSlowness();
