// Engine error reports: three lines (message, location, detail) written to
// "Game_ErrorLog.txt", shown over the game screen and added to the debug log.
#pragma once

#include <string>

// The three lines of the last report, joined by LF.
extern std::string LastErrorText;

// Appends the text and one CR LF to "Game_ErrorLog.txt" in the game folder.
void AppendErrorLog(const std::string& text);
// Deletes "Game_ErrorLog.txt"; a missing file is no error.
void RemoveErrorLog();

void ReportError(bool flushSaves, std::string message, std::string location, std::string detail);
