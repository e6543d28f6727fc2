// What the screen reaches in the shell above it: the input of the frame. The
// globals table connects it in its row (shell/engine_globals.h), as it does
// the map's; unconnected, nothing is pressed and the mouse stands at 0, 0.
#pragma once

#include <cstdint>

#include "base/link_record.h"
#include "screen/window_input.h"

struct ScreenShellLinksRecord {
    // What the message and choice windows act on.
    WindowInputRecord (*readWindowInput)() = [] { return WindowInputRecord{}; };
    // Where the mouse is, in game pixels, for the picture information.
    void (*mousePosition)(int32_t* x, int32_t* y) = [](int32_t* x, int32_t* y) {
        *x = 0;
        *y = 0;
    };
};
#define SCREEN_SHELL_LINKS_ENTRIES(X) X(readWindowInput) X(mousePosition)
ENGINE_LINK_RECORD(ScreenShellLinksRecord, SCREEN_SHELL_LINKS_ENTRIES)
extern ScreenShellLinksRecord ScreenShellLinks;
