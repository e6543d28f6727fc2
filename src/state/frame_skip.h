// The frame-skip mode chosen by the player or a script.
#pragma once

#include <cstdint>

// Clamps the mode to 0..2, keeps it in FrameSkipMode and in the live
// SystemState's copy, and sets its draw ratio to 1.0, 0.5 or 0.25.
void SetFrameSkipMode(int32_t mode);
