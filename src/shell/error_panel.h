// The error report's panel over the game screen and the wait for the player
// to acknowledge it: what ReportError does once the shell is connected.
#pragma once

#include <string>

// Writes the report to "Game_ErrorLog.txt" and the debug log, shows the
// panel and waits (see ReportError). Silent, and false, while the scene is
// being rebuilt or no scene runs.
bool ShowErrorReport(bool flushSaves, std::string message, std::string location, std::string detail);

// The input poll of the report's wait; tests replace it.
extern void (*ReportErrorPollInput)();
