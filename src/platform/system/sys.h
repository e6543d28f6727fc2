// Start, end, time and handles of the platform; the system's language, and
// the programs the engine starts (a file's own program, itself again). The
// end of the game on a signal has its own file, backend/termination.h.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/backend/termination.h"
#include "platform/handles/handles.h"

// Starts the platform: window (or headless frame), drawing and input.
// 0 on success, -1 when the platform does not start. Headless play is asked
// for by SDL_VIDEODRIVER=dummy; without it a missing display fails the start.
int Sys_Init();
// The last start failed because no display was found at all.
bool Sys_DisplayMissing();
// Before the start: the start would fail so, without a display at all.
bool Sys_DisplayAbsent();

// Ends the platform and frees every handle. Later calls do nothing.
int Sys_End();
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
