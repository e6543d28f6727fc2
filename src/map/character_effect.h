// The effect command's operations on characters and on the map's camera:
// colour flashes and cycles, shakes, opacity changes, looks and movement
// settings of one character; the screen-mask flag of a range of characters;
// the scroll back to the player.
#pragma once

#include <cstdint>
#include <string>

class Game_Character;

// One character effect of the effect command, its values already read.
struct CharacterEffect {
    int32_t kind = 0;
    int32_t frames = 0;  // index 2
    int32_t a = 0;       // indices 5, 6, 7
    int32_t b = 0;
    int32_t c = 0;
    std::string name;  // the chip of kinds 50 and 51, codes expanded
};

void ApplyCharacterEffect(Game_Character& character, const CharacterEffect& effect);
// Followers -3 to -7, the player -2, the running event -1 and map events by
// ID, each when its number lies in first..last.
void SetCharacterMasks(int32_t first, int32_t last, int32_t eventId, bool on);
// Scrolls the camera to where it would rest on the player.
void ScrollBackToPlayer(int32_t speed);
