// The built executable run as a player runs it: from a link in the game
// folder, as a process of its own.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <string>

// The executable beside the tests (they run in the build folder), or the
// empty text when it is not built.
std::string BuiltGameExecutable();
// Links the executable into the folder (ending in "/") and starts it from
// there as "./Game"; the process's ID.
pid_t StartGameProcess(const std::string& folder, const std::string& executable);
// The exit code, -2 for a process ended by a signal, or -1 (after killing
// it) when it did not end by itself within the limit.
int WaitForGameExit(pid_t pid, std::chrono::seconds limit);
