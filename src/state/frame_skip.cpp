/*
 * Stores the frame-skip mode, clamped to 0..2, in two places and derives the draw ratio from it.
 */
#include "state/frame_skip.h"

#include "base/engine_state.h"
#include "state/system_state.h"

void SetFrameSkipMode(int32_t mode) {
    if (mode < 0) mode = 0;
    if (mode > 2) mode = 2;
    FrameSkipMode = mode;
    SystemState.FrameSkipSetting = mode;
    static const float kRatios[3] = {1.0f, 0.5f, 0.25f};
    SystemState.DrawRatio = kRatios[mode];
}
