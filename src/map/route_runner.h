// Move routes: a character works through its route one movement command at
// a time, with any number of instant commands (facing, settings, variables,
// sound) in between. Forcing a route and checking its arguments are
// Game_Character's own operations (route_runner.cpp).
#pragma once

#include <cstdint>

class Game_Character;
class Game_Event;

// One route step of any character's current route.
void RunMoveRoute(Game_Character& c);
// One route step of a map event's own custom route; its steps check event touch.
void RunEventMoveRoute(Game_Event& e);
// A direction for a random step by the movement-direction setting; 0 none.
int32_t RandomStepDirection();

// The test-play warning about a follower's speed route is given once per run.
extern uint8_t FollowerSpeedWarningGiven;
