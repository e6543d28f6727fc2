// The test-play debug window: a second window beside the game that shows the
// tail of DebugLogText and saves the whole log to "DebugLog.txt".
#pragma once

#include <cstdint>
#include <string>

#include "platform/win.h"

// The window's handle; 0 before the first creation, and kept after the
// window is destroyed (DebugWindowOpen says whether it exists).
extern intptr_t DebugWindowHandle;

// Opens the window to the right of the main window and empties the log.
void CreateDebugWindow();
void DestroyDebugWindow();
// Shows the last 2000 UTF-16 units of DebugLogText, scrolled to the end;
// clears DebugLogChanged in every case.
void RefreshDebugWindow();
// The text that the log box holds since the last refresh.
const std::u16string& DebugWindowShownText();
// The save button: writes the log to "DebugLog.txt", opens it, and tells the
// player through an error report. Nothing but the failure box when the file
// cannot be written.
void SaveDebugLog();
// The window's event handler.
void DebugWindowProc(intptr_t window, AuxWindowEvent event, int a, int b);
