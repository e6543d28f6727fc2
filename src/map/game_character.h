// One character on the running map: the player, a follower or a map event.
// Only the fields and operations that the variable store and the runtime
// shell use exist so far; the map subsystem extends this record.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct CharacterSprite;

class Game_Character {
  public:
    std::string chipFile;
    int32_t id = -2;
    int32_t x = 0;  // half tiles
    int32_t y = 0;
    int32_t drawnX = 0;  // quarter pixels
    int32_t drawnY = 0;
    int32_t tileGraphic = -1;  // a tile of the base tile image shown instead of a chip
    int16_t opacity = 255;
    int16_t blend = 0;
    int16_t direction = 2;
    int16_t chipKind = 0;
    uint8_t through = 0;
    uint8_t drawnAbove = 0;
    int32_t jumpLeft = 0;
    int32_t jumpHalf = 0;
    uint8_t isPlayer = 0;
    uint8_t eightDirSheet = 1;
    int32_t stepWidth = 1;
    uint8_t erased = 0;
    uint8_t isFollower = 0;
    uint8_t moving = 0;
    int32_t height = 0;  // pixels drawn higher
    uint8_t movedLastFrame = 0;
    uint8_t movedTwoFramesAgo = 0;
    int32_t pixelBusy = 0;
    int32_t frameWidth = 0;  // written by the sprite
    int32_t frameHeight = 0;
    int16_t spriteState = -1;  // the shadow number the sprite loaded
    // A timed colour effect and a repeating one: colour words of red, green
    // and blue percentages in bits 16-23, 8-15 and 0-7.
    int32_t effectColor = 0;
    int32_t effectFrames = 1;
    int32_t effectTimer = 0;
    int32_t shakeOffsetX = 0;
    int32_t shakeOffsetY = 0;
    int32_t cycleParam = 0;
    int32_t cyclePeriod = 0;
    int32_t cyclePhase = 0;
    int32_t cycleMode = 0;
    // The opacity offset: the sprite adds target - (target - start) * left / frames.
    int32_t fadeTarget = 0;
    int32_t fadeStart = 0;
    int32_t fadeLeft = 0;
    int32_t fadeFrames = 0;
    std::vector<std::string> overlayFiles;  // up to five chips drawn over the character
    int32_t frameOverride = 0;
    int32_t standAnimMode = 0;
    uint8_t spriteEffect = 0;  // 1 draws through the screen mask
    CharacterSprite* sprite = nullptr;
    std::vector<uint8_t> pageBytes = std::vector<uint8_t>(1, 0);  // [0] the shadow number
    int32_t pixelX = 0;                                           // pixel offsets inside the half tile
    int32_t pixelY = 0;
    int32_t pixelMoving = 0;
    int32_t pixelCrossed = 0;
    int32_t pixelTotalX = 0;
    int32_t pixelTotalY = 0;
    int32_t pixelStepX = 0;
    int32_t pixelStepY = 0;
    uint8_t walkAnimation = 1;
    uint8_t stepAnimation = 0;
    int16_t pattern = 1;
    int16_t restingPattern = 1;
    double animationTimer = 0.0;
    // -1 makes the next update take the current extra image from SystemState.
    int16_t extraImageNumber = -1;
    // 1 makes the sprite load the overlay chips again.
    int32_t overlayChanged = 0;

    virtual ~Game_Character() = default;

    // Chooses the page again; only events have pages.
    virtual void ChoosePage(int32_t appearanceOnly);
    // True while the drawn position differs from the grid position.
    bool IsMoving();
    bool IsBusy() const;
    // Screen pixels of the character's centre and bottom, shake included;
    // wrap moves a character on a looping map into view.
    int32_t ScreenX(bool wrap) const;
    int32_t ScreenY(bool wrap) const;
    // The screen row of the feet, without jump or height.
    int32_t GroundScreenY() const;
    void SetGraphic(const std::string& name);
    // Moves by whole pixels, crossing half tiles as needed.
    void SlideByPixels(int32_t dx, int32_t dy);
    // Places the character, clamped to the map; unit 1 takes half tiles, 0 tiles.
    void PlaceAt(int32_t px, int32_t py, int32_t unit);
    // The movement settings of Game.dat.
    void ApplyBasicSettings();
};
