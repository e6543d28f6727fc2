// The test-play debug window and its log.
#pragma once

#include <string>

void CreateDebugWindow();
void DestroyDebugWindow();
// Shows the tail of DebugLogText.
void RefreshDebugWindow();
// The save button's action: writes the log to "DebugLog.txt".
void SaveDebugLog();
// Writes a UTF-8 text file; false after showing the failure box.
bool WriteTextFile(const std::string& text, const std::string& path);
