// The drawing record of one character. Only what the scene object needs
// exists so far; the map drawing adds the images and the drawing itself.
#pragma once

class Game_Character;

struct CharacterSprite {
    Game_Character* character = nullptr;

    CharacterSprite() = default;
    // Takes the character and runs one draw pass.
    explicit CharacterSprite(Game_Character* drawn);

    // Draws the character, refreshing its images first.
    void Draw();
    // Reloads the chip and overlay images when the character's look changed.
    void UpdateImage();
};
