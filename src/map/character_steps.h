// Steps on the half-tile grid: the step test against the map and the other
// characters, straight and diagonal steps with their slide, jumps, and the
// steps toward or away from a target. The steps are Game_Character's own
// operations; this header holds the helpers they share with the events.
#pragma once

#include <cstdint>

class Game_Character;

struct StepOffset {
    int32_t dx = 0;
    int32_t dy = 0;
};

// The offset of a step of width w in direction d; (0, 0) for 0, 5 and others.
StepOffset DirectionOffset(int32_t d, int32_t w);
// The direction opposite to d (keypad numbering); 0 for anything else.
int32_t OppositeDirection(int32_t d);
// Of d, d - 2S and d + 2S the nearest to 0 on an axis that loops (S the map
// size in tiles); d itself on one that does not.
int64_t NearestOffsetOnLoop(int64_t d, int64_t size, bool loops);
// False when a map event with a graphic, not through, stands on the half tile.
bool IsEventFreeAt(int32_t x, int32_t y);

// One step of direction d; the plain steps and an event's touch-checking
// steps both fit.
using StepFunction = bool (*)(Game_Character& c, int32_t d, bool turn);
bool PlainStep(Game_Character& c, int32_t d, bool turn);
// The step toward the player with a given kind of step.
void MoveTowardPlayerWith(Game_Character& c, StepFunction step);
