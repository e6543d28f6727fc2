// The effect command's operations on characters and on the map's camera:
// colour flashes and cycles, shakes, opacity changes, looks and movement
// settings of one character; the screen-mask flag of a range of characters;
// the scroll back to the player.
#pragma once

#include <cstdint>

#include "interpreter/script_map_links.h"

class Game_Character;

void ApplyCharacterEffect(Game_Character& character, const CharacterEffect& effect);
// Followers -3 to -7, the player -2, the running event -1 and map events by
// ID, each when its number lies in first..last.
void SetCharacterMasks(int32_t first, int32_t last, int32_t eventId, bool on);
// Scrolls the camera to where it would rest on the player.
void ScrollBackToPlayer(int32_t speed);
