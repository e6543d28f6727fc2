// The switches of a headless run that the code shared by both back ends
// reads (the start, the clock, the close request); headless.h hands them on
// to tests with the rest of the headless controls.
#pragma once

#include <cstdint>

namespace platform {

// Before Sys_Init: run without a window even when a display exists.
void Headless_Force(bool on);

// The virtual clock: time moves only when a test advances it, when Sys_Wait
// waits, and by a small step on every message-pump pass, so busy waits end.
void Headless_UseVirtualClock(bool on);
void Headless_AdvanceClock(int64_t microseconds);

// Acts as the user closing the window.
void Headless_CloseWindow();
// The next Sys_Init fails, as a platform that cannot start would.
void Headless_FailNextStart(bool fail);

}  // namespace platform
