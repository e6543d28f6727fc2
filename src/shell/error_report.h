// Engine error reports: three lines (message, location, detail) written to
// "Game_ErrorLog.txt", shown over the game screen and added to the debug log.
#pragma once

#include <string>

// The three lines of the last report, joined by LF.
extern std::string LastErrorText;

void ReportError(bool flushSaves, std::string message, std::string location, std::string detail);
