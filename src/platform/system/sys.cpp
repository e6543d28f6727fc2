/*
 * Starts and ends the platform in a fixed order, and serves waits, clocks and handle deletion. A
 * static initialiser hands the SDL and headless back-end tables to the shared code before main
 * runs. Sys_Init starts the back end, then the window, handle table, graphics, images and sound,
 * and then runs the start hooks in the order they were added. Sys_End runs the end hooks in
 * reverse order, then stops sound and graphics, clears the handles and stops the back end. Whether
 * the platform is running is always the back end's answer.
 */
#include "platform/system/sys.h"

#include <time.h>

#include <algorithm>
#include <vector>

#include "platform/audio/sound_mixer.h"
#include "platform/backend/backend.h"
#include "platform/backend/backend_internal.h"
#include "platform/graphics/graphics_internal.h"
#include "platform/headless/headless_backend.h"
#include "platform/images/images_internal.h"
#include "platform/sdl/sdl_backend.h"
#include "platform/window/win.h"

namespace {

// The back ends stand above the code they share and hand it their tables
// here, before main: boxes and questions about the displays come before the
// platform's start. Every program that starts the platform links this file.
const bool g_backEndsConnected = [] {
    platform::detail::Backend_Connect(platform::detail::SdlBackend(), platform::detail::HeadlessBackend());
    return true;
}();

std::vector<PlatformHook>& startHooks() {
    // Never destroyed: globals that die at exit still call in here.
    static std::vector<PlatformHook>& hooks = *new std::vector<PlatformHook>();
    return hooks;
}

std::vector<PlatformHook>& endHooks() {
    // Never destroyed: globals that die at exit still call in here.
    static std::vector<PlatformHook>& hooks = *new std::vector<PlatformHook>();
    return hooks;
}

}  // namespace

// Hooks are appended as given: adding one twice runs it twice, and there is no way to remove one.
void Sys_AddStartHook(PlatformHook hook) {
    startHooks().push_back(hook);
}
void Sys_AddEndHook(PlatformHook hook) {
    endHooks().push_back(hook);
}

int Sys_Init() {
    // A second start while running returns 0 without running the hooks again.
    if (Sys_IsRunning()) return 0;
    if (!platform::Backend_Start()) return -1;
    platform::Win_OnStart();
    platform::Handles_SetRunning(true);
    platform::Graphics_Start();
    platform::Images_Start();
    platform::Sound_Start();
    for (PlatformHook hook : startHooks())
        hook();
    return 0;
}

int Sys_End() {
    if (!Sys_IsRunning()) return -1;
    // Reverse order, so the hook added last ends first.
    for (auto it = endHooks().rbegin(); it != endHooks().rend(); ++it)
        (*it)();
    platform::Sound_Stop();
    platform::Graphics_Stop();
    platform::Handles_Clear();
    platform::Handles_SetRunning(false);
    platform::Backend_Stop();
    return 0;
}

bool Sys_DisplayMissing() {
    return platform::Backend_DisplayMissing();
}

bool Sys_DisplayAbsent() {
    return platform::Backend_DisplayAbsent();
}

bool Sys_IsRunning() {
    return platform::Backend_Running();
}

bool Sys_IsUnattended() {
    return Sys_IsRunning() && platform::Backend_Unattended();
}

void Sys_Wait(int milliseconds) {
    // Zero or a negative wait pumps once and returns at once.
    if (milliseconds <= 0) {
        platform::Backend_Pump();
        return;
    }
    int64_t end = platform::Clock_Microseconds() + int64_t{milliseconds} * 1000;
    for (;;) {
        platform::Backend_Pump();
        int64_t left = end - platform::Clock_Microseconds();
        // A close request ends the wait early.
        if (left <= 0 || platform::Backend_ClosedRequested()) break;
        // The remaining time is rounded up to whole milliseconds and capped at 5, so a close
        // request is seen within about 5 ms. For example, 2300 µs left sleeps 3 ms and 12000 µs
        // left sleeps 5 ms.
        platform::Clock_Sleep(static_cast<int>(std::min<int64_t>((left + 999) / 1000, 5)));
    }
}

void Sys_Sleep(int milliseconds) {
    platform::Clock_Sleep(milliseconds);
}

int32_t Sys_GetMilliseconds() {
    // Cut to 32 bits, then read as signed: the value turns negative after about 24.8 days and
    // wraps fully after about 49.7 days.
    return static_cast<int32_t>(static_cast<uint32_t>(platform::Clock_Microseconds() / 1000));
}

int64_t Sys_GetMicroseconds() {
    return platform::Clock_Microseconds();
}

int Sys_DeleteHandle(KitHandle handle) {
    return platform::Handles_Delete(handle) ? 0 : -1;
}

uint32_t Sys_GetMillisecondsSinceBoot() {
    timespec now{};
    // If the boot clock is unavailable, the monotonic clock is used instead.
    if (clock_gettime(CLOCK_BOOTTIME, &now) != 0) clock_gettime(CLOCK_MONOTONIC, &now);
    const uint64_t ms =
        static_cast<uint64_t>(now.tv_sec) * 1000u + static_cast<uint64_t>(now.tv_nsec) / 1000000u;
    // The cast keeps the low 32 bits, so the count wraps after about 49.7 days.
    return static_cast<uint32_t>(ms);
}
