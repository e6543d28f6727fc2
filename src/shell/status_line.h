// The main window's title as the engine's status line, the replay clock and
// the test-play debug overlay that F8 shows while held.
#pragma once

#include <array>
#include <cstdint>
#include <string>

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
    double lastScale = 1.0;
    int32_t noticeEnd = 0;
    int32_t noticeSeconds = 0;
    std::array<int32_t, 5> stepHistory{};
    int32_t stepIndex = 0;
};
extern StatusLineRecord StatusLineState;

// Once in every drawn frame: writes the title when TitleInfoMode asks for it.
void UpdateStatusLine();

// The update-time text of the test-play title: milliseconds with one decimal
// and a bar of up to 21 signs, one per millisecond at first, sparser later.
std::string UpdateTimeText(int64_t microseconds);
