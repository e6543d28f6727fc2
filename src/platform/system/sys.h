// Start, end, time and handles of the platform; the system's language, and
// the programs the engine starts (a file's own program, itself again).
#pragma once

#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/handles/handles.h"

// Starts the platform: window (or headless frame), drawing and input.
// 0 on success, -1 when the platform does not start. Headless play is asked
// for by SDL_VIDEODRIVER=dummy; without it a missing display fails the start.
int Sys_Init();
// The last start failed because no display was found at all.
bool Sys_DisplayMissing();
// Before the start: the start would fail so, without a display at all.
bool Sys_DisplayAbsent();

namespace platform {
// Set by the handler of SIGINT, SIGTERM and SIGHUP, cleared when the platform ends.
extern std::atomic<bool> g_terminationSignal;
}  // namespace platform

// SIGINT, SIGTERM or SIGHUP came (also while a message box waited before the
// start): the game is to end. Inline, as the interpreter looks at it after every
// command a script runs.
inline bool Sys_TerminationRequested() {
    return platform::g_terminationSignal.load(std::memory_order_relaxed);
}
// The request came and the deadline last set (Sys_GetMicroseconds) has
// passed: the frame's scripts stop, and so do the long loads and writes
// running then (an image or movie read and scanned, a file written in
// parts), each failing unreported, a write keeping the old file. Before the
// first deadline the request is due at once.
bool Sys_TerminationDue();
void Sys_SetTerminationDeadline(int64_t microseconds);
// The game stands still while the player holds a wait open (a report, a
// box, a test-play list, the notice of a screenshot). That time is not the
// frame's own: the frame's deadline moves on by it as the outermost wait
// ends, so that the frame a signal lands in, also one that ends such a wait,
// still runs whole for its own grace. Main thread only.
void Sys_BeginPlayerWait();
void Sys_EndPlayerWait();
// Sys_BeginPlayerWait and Sys_EndPlayerWait around a scope.
struct PlayerWaitScope {
    PlayerWaitScope() { Sys_BeginPlayerWait(); }
    ~PlayerWaitScope() { Sys_EndPlayerWait(); }
    PlayerWaitScope(const PlayerWaitScope&) = delete;
    PlayerWaitScope& operator=(const PlayerWaitScope&) = delete;
};
// Called first thing at the process's entry, before anything is written:
// SIGINT, SIGTERM and SIGHUP (unless ignored since the process began, as
// under nohup) set the request from then on, and a signal that a start of
// the process by itself left waiting comes now. SIGPIPE is ignored: a write
// into a pipe nobody reads fails with EPIPE.
void Sys_WatchTerminationSignals();
// Around a start of the process by itself (Sys_RunSelfAgain, or the start
// again with a cleaned library path): from the last look at the request to
// the exec, the termination signals wait, on the calling thread, and the new
// process takes them at its entry; one that had come already waits again.
// Released once the start failed, or when the caller ends instead.
void Sys_HoldTerminationSignals();
void Sys_ReleaseTerminationSignals();
// A write past the file-size limit (RLIMIT_FSIZE, as "ulimit -f" sets) fails
// as on a full disk instead of ending the process by SIGXFSZ. Called at the
// process's entry; the programs the engine starts get the signal back.
void Sys_FailWritesPastTheFileSizeLimit();
// Ends the platform and frees every handle. Later calls do nothing.
int Sys_End();
// Whether SIGTERM, SIGINT or SIGHUP had come when Sys_End last ended the platform:
// the end forgets the request, so that a new start hears the next signal
// afresh, while the handlers stay (a signal after it is requested anew).
bool Sys_TerminationRequestedAtEnd();
bool Sys_IsRunning();
// Running without a display because none exists (a script or CI, not a test
// that drives the input): nobody sees the screen or presses a key.
bool Sys_IsUnattended();

// Waits a number of milliseconds while pumping window messages.
void Sys_Wait(int milliseconds);
// Sleeps without pumping.
void Sys_Sleep(int milliseconds);

// Millisecond tick count, as a system's uptime counter (wraps like one).
int32_t Sys_GetMilliseconds();
int64_t Sys_GetMicroseconds();
// Milliseconds since the machine started (wrapping at 32 bits): unlike the
// tick count above, which starts with the process, it differs between launches.
uint32_t Sys_GetMillisecondsSinceBoot();

// The system locale's language: "Japanese" when LC_ALL, LC_MESSAGES or LANG
// starts with "ja", else "English".
std::string Sys_LocaleLanguageName();

// Opens the file with the program the desktop associates with its type
// (xdg-open, without a shell). Headless runs only record the request.
void Sys_OpenWithDefaultApp(const std::string& path);

// Replaces this process by the running executable started again with these
// arguments (the first one is the name it was invoked by). Returns -1 only
// when that could not be done. The caller holds the termination signals
// (Sys_HoldTerminationSignals) from its last look at the request on.
int Sys_RunSelfAgain(const std::vector<std::string>& arguments);

// Deletes any kind of handle. 0, or -1 for a handle that is not live.
int Sys_DeleteHandle(KitHandle handle);

// Called by Sys_Init and Sys_End after the window and before the handle
// table goes; the other areas (drawing, sound, files) hook in here.
using PlatformHook = void (*)();
void Sys_AddStartHook(PlatformHook hook);
void Sys_AddEndHook(PlatformHook hook);
