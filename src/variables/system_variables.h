// System variables 0-148 and system strings 1-76: numbered values through
// which scripts read and set engine state (variable call IDs 9,000,000 + n and
// 9,900,000 + n). They are operations of the store (game_variables.h); these
// are the engine-wide values they keep beside SystemState.
#pragma once

#include <cstdint>

// Clock of system variables 77-82: 1 UTC, any other value local time.
extern int32_t SystemClockMode;
// Seconds added to that clock.
extern int32_t SystemClockOffsetSeconds;

// Name of a game-pad kind for system string 71: "UNKNOWN", "XBOX_360", ...
// and "?????" for a kind without a name.
const char* PadKindName(int32_t kind);
