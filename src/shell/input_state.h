// The input of the current frame, refreshed once per frame by the input poll.
// Only the fields that scripts, the error report, the frame loop and the
// function keys read exist so far; the input poll extends this record.
#pragma once

#include <cstdint>

struct InputStateRecord {
    int32_t mouseX = 0;  // game pixels
    int32_t mouseY = 0;
    int32_t mouseLastX = 0;  // the previous poll's mouseX, mouseY
    int32_t mouseLastY = 0;
    int32_t mouseClientX = 0;  // the platform's position before clamping and scaling
    int32_t mouseClientY = 0;
    // The logical buttons as held on the live devices, also during replay playback.
    uint8_t decideRaw = 0;
    uint8_t cancelRaw = 0;
    uint8_t subRaw = 0;
    // The logical buttons the game acts on.
    uint8_t decide = 0;
    uint8_t decideNew = 0;
    uint8_t shift = 0;
    uint8_t escNew = 0;
    uint8_t mouseLeft = 0;
    uint8_t mouseLeftNew = 0;
    uint8_t mouseRightNew = 0;
    uint8_t f2New = 0;
    uint8_t f3New = 0;
    uint8_t f4New = 0;
    uint8_t f5New = 0;
    uint8_t f7New = 0;
    uint8_t f8 = 0;
    uint8_t f8New = 0;
    uint8_t f9New = 0;
    uint8_t f11 = 0;
    uint8_t f11New = 0;
    uint8_t f12 = 0;
    uint8_t f12New = 0;
    uint8_t printKey = 0;  // PrintScreen, Scroll Lock or Pause held
    uint8_t winKeyNew = 0;
    uint8_t hatCentredSeen = 1;
    uint8_t acceptKeys[256] = {};  // 1 when the physical key counts; ResetInputState sets them

    // Marks the pad's hat as seen centred unless it is held now.
    void StartHatCheck();
};

extern InputStateRecord InputState;

// Refreshes InputState once per frame.
void PollInput();
void ResetInputState();
