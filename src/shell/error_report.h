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

// Sets the platform's default font to the debug face at 11 x scale pixels.
void CreateDebugFont(double scale);

// Reports a problem and holds the engine until the player acknowledges the
// panel (decide or left click, either held for eleven polls, F11 or F12).
// Silent while the scene is being rebuilt or no scene runs. With flushSaves
// the pending slot writes are written first. When the window closes during
// the report every interpreter stops and SceneIndex becomes -1.
void ReportError(bool flushSaves, std::string message, std::string location, std::string detail);

// The input poll of the report's wait; tests replace it.
extern void (*ReportErrorPollInput)();
