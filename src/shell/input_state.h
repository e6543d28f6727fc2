// The input of the current frame, refreshed once per frame by the input poll.
// Only the mouse fields that scripts read and write through system variables
// exist so far; the input poll extends this record.
#pragma once

#include <cstdint>

struct InputStateRecord {
    int32_t mouseX = 0;  // game pixels
    int32_t mouseY = 0;
    int32_t mouseLastX = 0;  // the previous poll's mouseX, mouseY
    int32_t mouseLastY = 0;
    int32_t mouseClientX = 0;  // the platform's position before clamping and scaling
    int32_t mouseClientY = 0;
    // The logical buttons and keys the error report's wait reads.
    uint8_t decide = 0;
    uint8_t decideNew = 0;
    uint8_t mouseLeft = 0;
    uint8_t mouseLeftNew = 0;
    uint8_t f11 = 0;
    uint8_t f12 = 0;
};

extern InputStateRecord InputState;

// Refreshes InputState once per frame.
void PollInput();
void ResetInputState();
