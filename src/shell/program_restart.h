// Starting the program again in place of this process, for the special
// system command: the same executable with the same arguments.
#pragma once

#include <string>
#include <vector>

// Kept at start-up: the name the executable was invoked by, and its arguments.
void RememberLaunch(const std::string& invokedExecutable, const std::vector<std::string>& arguments);

// Writes the pending save slots, closes the debug window, releases the
// platform's images, sounds and fonts, ends the platform, writes "Game.ini"
// and the private fonts go; then the program starts again. When it cannot,
// the failure is reported to the error log and the process ends with 1.
void RestartProgram();

// Replaces the process; tests put a function here that records the call
// instead. Null restores the platform's own.
using ProgramStartFunction = int (*)(const std::vector<std::string>& arguments);
void SetProgramStartFunction(ProgramStartFunction function);
