// The "other" information items of the variable operation+ command: the map,
// music, mouse, the running events, memory and the game's language, read
// from every subsystem.
#pragma once

#include <cstdint>

class Game_EventInterpreter;

// Item 0 to 27 for the interpreter that runs the command; 0 for others.
int32_t GameStateInformation(Game_EventInterpreter& interpreter, int32_t item);
