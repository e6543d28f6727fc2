// The drawing record of one character: its chip image cut into frames, the
// frame of its direction and pattern, its shadow and overlay chips, and the
// drawing with zoom, opacity, blend, colour effects and the half-covered look.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class Game_Character;

struct OverlayChip {
    int32_t entry = -1;  // graphic cache entry, -1 none
    std::string name;
    int32_t halfWidth = 0;
    int32_t height = 0;
    int32_t frameWidth = 0;
    int32_t frameHeight = 0;
};

struct CharacterSprite {
    int32_t imageEntry = -1;
    int32_t framePosition = 0;  // frame number + 1 in the entry; 0 is the whole image
    int32_t shadowFramePosition = 0;
    int32_t shadowEntry = -1;
    Game_Character* character = nullptr;
    // The values of the last draw.
    int32_t screenX = 0;
    int32_t screenY = 0;
    int32_t priority = 0;  // 999 for a character drawn above the others
    int32_t groundY = 0;
    int32_t opacity = 0;
    int32_t blendKind = 0;
    // What the images were loaded for.
    int32_t cachedTile = -1;
    int32_t halfWidth = 0;
    int32_t frameHeight = 0;
    int32_t shadowHalfWidth = 0;
    int32_t shadowHeight = 0;
    std::string cachedName;
    uint8_t loadFailed = 0;
    int32_t frameWidth = 0;
    int32_t cachedKind = 0;  // 0 normal sheet, 1 and 2 the special layouts, -1 one image
    int32_t framesPerRow = 6;
    int32_t shadowFramesPerRow = 0;
    int32_t overlayKind = 0;  // the chip kind the overlays were loaded for
    std::vector<OverlayChip> overlays;

    CharacterSprite() = default;
    // Takes the character and runs one draw pass.
    explicit CharacterSprite(Game_Character* drawn);
    // A moved sprite gets the character's back reference at its next draw.
    CharacterSprite(CharacterSprite&&) = default;
    CharacterSprite& operator=(CharacterSprite&&) = default;
    CharacterSprite(const CharacterSprite&) = delete;
    CharacterSprite& operator=(const CharacterSprite&) = delete;

    // Reloads the chip, shadow and overlay images when the character's look changed.
    void UpdateImage();
    // Draws the character, refreshing its images first; the character's back
    // reference is set even when nothing is drawn.
    void Draw();
};
