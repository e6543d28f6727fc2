// The test-play debug window: a second window beside the game that shows the
// tail of DebugLogText and saves the whole log to "DebugLog.txt".
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/system/sys.h"
#include "platform/window/win.h"

// The window's handle; 0 before the first creation, and kept after the
// window is destroyed (DebugWindowOpen says whether it exists).
extern intptr_t DebugWindowHandle;

struct DebugWindowRect {
    int x = 0, y = 0, w = 0, h = 0;
    bool Contains(int px, int py) const { return px >= x && px < x + w && py >= y && py < y + h; }
};

// What the window shows and how it is laid out.
struct DebugWindowView {
    // Kept for the whole run: a stored size waits for its first layout, and
    // the frame's extra size (outer minus client) found then.
    int sizePending = 0;
    int extraWidth = 0;
    int extraHeight = 0;

    int clientWidth = 0;
    int clientHeight = 0;
    DebugWindowRect log, hint, button;
    std::u16string shownText;
    int scrollX = 0;          // pixels
    int linesFromBottom = 0;  // how far the wheel has scrolled back
    KitHandle font = -1;
    std::vector<uint32_t> canvas;
};
extern DebugWindowView DebugWindowViewState;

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
// The lines of the hint beside the save button at a width in pixels: broken
// between words, as a dialog's label wraps.
std::vector<std::string> DebugWindowHintLines(int width);
// The window's event handler.
void DebugWindowProc(intptr_t window, AuxWindowEvent event, int a, int b);
