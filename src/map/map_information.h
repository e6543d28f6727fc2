// What the variable operation+ command reads of the map: the information
// items of a character and of a map position, and the event under a point
// of the screen.
#pragma once

#include <cstdint>

class Game_Character;

// Item 0 to 26 of a character; -1 for no character.
int32_t CharacterInformation(Game_Character* character, int32_t item);
// Item 0 to 19 of a position in tiles, or in half tiles with halfTiles.
int32_t PositionInformation(int32_t x, int32_t y, int32_t item, bool halfTiles);
// The ID of the map event drawn under screen pixel (x, y) (the smallest ID
// of those hit); -1 none.
int32_t EventUnderScreenPoint(int32_t x, int32_t y);

// The test-play report of a position outside the map is given once per run.
extern uint8_t PositionCheckPending;
