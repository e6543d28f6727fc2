// The engine's random generator for game logic (Park-Miller minimal standard,
// results above 2,000,000,000 stepped again).
#pragma once

#include <cstdint>

// Mode 0: next value (1 to 2,000,000,000); mode 2: set the state to value;
// any other mode: the state as it is. A state of 0 becomes the tick count.
uint32_t GameRandom(int mode, uint32_t value);

// The generator's state. It starts from the machine's millisecond tick count
// (milliseconds since boot), so that every launch draws its own sequence.
extern uint32_t GameRandomState;
// That tick count.
uint32_t GameRandomSeedTicks();
