// The drawing record of one character. Only what the scene object needs
// exists so far; the map drawing adds the images and the drawing itself.
#pragma once

#include <cstdint>

class Game_Character;

struct CharacterSprite {
    Game_Character* character = nullptr;
    // What the images were loaded for: the tile number of a tile graphic
    // (-1 for a chip image) and the frames of a chip row.
    int32_t cachedTile = -1;
    int32_t framesPerRow = 6;

    CharacterSprite() = default;
    // Takes the character and runs one draw pass.
    explicit CharacterSprite(Game_Character* drawn);

    // Draws the character, refreshing its images first.
    void Draw();
    // Reloads the chip and overlay images when the character's look changed.
    void UpdateImage();
};
