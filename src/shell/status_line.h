// The main window's title as the engine's status line.
#pragma once

#include <cstdint>

// What the status line keeps between calls.
struct StatusLineRecord {
    bool started = false;
    int32_t callsThisSecond = 0;
    int32_t drawnLastSecond = 0;
    int32_t secondStart = 0;
    int32_t lastMode = -1;
    int32_t shownDrawnFps = 60;
    int32_t shownInternalFps = 60;
    int32_t shownSkipMode = -1;
};
extern StatusLineRecord StatusLineState;

// Once in every drawn frame: writes the title when TitleInfoMode asks for it.
void UpdateStatusLine();
