// The window caption while the engine starts and while the reset loop re-reads the data.
#pragma once

#include <cstdint>

// -1: the game's caption with the function-key hints; 0 to 4: the progress
// caption with that many of its four gauge steps filled.
void SetStartupCaption(int32_t phase);
