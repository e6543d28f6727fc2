// The one ordinary way out of the engine.
#pragma once

#include <cstdint>
#include <string>

// Set just before the platform ends at shutdown: a close message that the
// window's own teardown sends must not start a second shutdown.
extern int32_t ExitInProgress;

// Ends the process. Tests put a function here that leaves by an exception
// instead, so that the test process goes on; null restores the exit
// (Sys_ExitProcess).
using ProcessExitFunction = void (*)(int32_t code);
void SetProcessExitFunction(ProcessExitFunction function);
extern ProcessExitFunction ProcessExitHandler;

// Ends the process at once, without the shutdown, through the end's one
// state (Sys_ExitProcess): for the stops that come before anything is worth
// saving.
[[noreturn]] void ExitProcess(int32_t code);

// Writes pending save slots, closes the debug window, stops MIDI and the
// download, closes the archives, releases graphics, sounds and fonts, writes
// "Game.ini" with the player's frame-skip mode, removes the private fonts,
// ends the platform and ends the process: with 0 in the ordinary course, with
// 1 after a start that failed.
[[noreturn]] void ShutdownAndExit(int32_t exitCode = 0);

// What the forced end says (the platform's watchdog ends a game whose thread
// did not come back in time after a signal): the line for the signal named,
// in the language in force, and its entry in the error log. Both run on the
// watchdog's thread.
std::string ForcedEndLine(const char* signal);
void LogForcedEnd(const std::string& line);
