// One character on the running map: the player, a follower or a map event.
// Only the fields and operations that the variable store and the runtime
// shell use exist so far; the map subsystem extends this record.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "data/move_route.h"

class Game_Character {
  public:
    std::string chipFile;
    int32_t id = -2;
    int32_t x = 0;  // half tiles
    int32_t y = 0;
    int32_t drawnX = 0;  // quarter pixels
    int32_t drawnY = 0;
    int16_t direction = 2;
    int16_t chipKind = 0;
    uint8_t isPlayer = 0;
    uint8_t eightDirSheet = 1;
    int32_t stepWidth = 1;
    uint8_t erased = 0;
    uint8_t isFollower = 0;
    uint8_t moving = 0;
    int32_t height = 0;                                           // pixels drawn higher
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
    int32_t overlayReload = 0;
    int16_t opacity = 255;
    uint8_t directionFixed = 0;
    uint8_t forcedRoute = 0;  // 1 while a forced move route runs
    MoveRoute route;

    virtual ~Game_Character() = default;

    // Chooses the page again; only events have pages.
    virtual void ChoosePage(int32_t appearanceOnly);
    // True while the drawn position differs from the grid position.
    bool IsMoving();
    void SetGraphic(const std::string& name);
    // Moves by whole pixels, crossing half tiles as needed.
    void SlideByPixels(int32_t dx, int32_t dy);
    // Places the character, clamped to the map; unit 1 takes half tiles, 0 tiles.
    void PlaceAt(int32_t px, int32_t py, int32_t unit);
    void TurnTowardPlayer();
    // Gives the character a route that runs before its own.
    void ForceMoveRoute(MoveRoute forced);
    // The movement settings of Game.dat.
    void ApplyBasicSettings();
};
