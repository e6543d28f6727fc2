// One character on the running map: the player, a follower or a map event.
// Positions are in half tiles, drawn positions in quarter pixels (the drawn
// position of grid position x is x × TileSize × 2, plus 4 × the pixel offset),
// screen coordinates in pixels; directions are numbered as on a keypad.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "base/engine_state.h"
#include "base/error_location.h"
#include "data/move_route.h"

struct CharacterSprite;

class Game_Character {
  public:
    std::string chipFile;  // chip image, relative to the data folder
    int32_t id = -2;       // -2 the player, -3 to -7 the followers, else a map event's ID
    int32_t x = 0;         // half tiles
    int32_t y = 0;
    int32_t drawnX = 0;  // quarter pixels
    int32_t drawnY = 0;
    int32_t tileGraphic = -1;  // a tile number drawn in place of a chip image; -1 none
    int16_t opacity = 255;
    int16_t blend = 0;
    int16_t direction = 2;
    int16_t pattern = 1;
    int16_t basePattern = 1;  // the standing pattern
    int16_t pageDirection = 2;
    // 0 a normal sheet, 1 a "T" sheet, 2 a "TX" sheet, -1 one single image.
    int16_t chipKind = 0;
    uint8_t routeForced = 0;
    uint8_t through = 0;
    uint8_t isPlayer = 0;
    uint8_t eightDirSheet = 1;
    int16_t moveType = 0;  // 0 fixed, 1 custom route, 2 random, 3 toward the player
    int16_t speed = 3;
    int16_t animSpeed = 2;
    int16_t frequency = 6;
    int16_t animStep = 0;
    int16_t cycleBase = 1;
    int32_t idleCounter = 0;  // ticks spent standing
    int32_t jumpLeft = 0;     // ticks
    int32_t jumpHalf = 0;
    int32_t routeWait = 0;         // ticks
    int32_t restoreDirection = 0;  // 0 none
    MoveRoute route;
    MoveRoute savedRoute;  // the route a forced route returns to
    int16_t routeIndex = 0;
    int16_t savedRouteIndex = 0;
    uint8_t walkAnim = 1;
    uint8_t stepAnim = 0;
    uint8_t directionFixed = 0;
    uint8_t drawnAbove = 0;
    uint8_t turnedToPlayer = 0;
    int32_t stepWidth = 1;  // half tiles per step
    uint8_t tallFootprint = 0;
    uint8_t slideAllowed = 0;   // a blocked diagonal step may slide along one axis
    uint8_t slideThisStep = 0;  // the same for the current automatic step only
    int16_t spriteState = -1;   // the shadow number the sprite loaded last
    uint8_t erased = 0;
    uint8_t isFollower = 0;
    uint8_t stepRecorded = 0;
    uint8_t moving = 0;  // the result of the last IsMoving
    uint8_t movedLastFrame = 0;
    int32_t height = 0;  // pixels by which the character is drawn higher
    std::vector<int32_t> extraValues;
    int32_t frameWidth = 0;  // written by the sprite
    int32_t frameHeight = 0;
    // Timed colour effect: red, green, blue percentages in bits 16-23, 8-15, 0-7.
    int32_t effectColor = 0;
    int32_t effectFrames = 1;
    int32_t effectTimer = 0;
    int32_t shakeAmpX = 0;  // pixels
    int32_t shakeAmpY = 0;
    int32_t shakeCount = 0;  // half-swings left; 100000 and up shake forever
    int32_t shakeHalfPeriod = 1;
    int32_t shakePhase = 0;
    int32_t shakeOffsetX = 0;
    int32_t shakeOffsetY = 0;
    int32_t cycleParam = 0;  // repeating colour effect, as effectColor
    int32_t cyclePeriod = 0;
    int32_t cyclePhase = 0;
    int32_t cycleMode = 0;  // 0 back and forth, 1 sawtooth
    int32_t lastStepDirection = 0;
    uint8_t movedTwoFramesAgo = 0;
    int32_t pixelBusy = 0;  // frames a pixel move keeps the character busy
    // [0] shadow image number (255 none), [1] and [2] the trigger extents,
    // [3] keep direction and pattern on a page change.
    std::vector<uint8_t> pageBytes = std::vector<uint8_t>(1, 0);
    std::vector<int32_t> stepHistory;  // the player's steps, newest first
    int32_t fadeTarget = 0;            // opacity fade added by the sprite
    int32_t fadeStart = 0;
    int32_t fadeLeft = 0;
    int32_t fadeFrames = 0;
    std::vector<std::string> overlayFiles;  // up to five chips drawn over the character
    int32_t frameOverride = 0;              // a frame index the sprite uses when 1 or more
    int32_t standAnimMode = 0;              // 1: the walking animation runs while standing
    int32_t overlayChanged = 0;
    uint8_t spriteEffect = 0;
    CharacterSprite* sprite = nullptr;  // not owned
    int32_t pixelX = 0;                 // pixel offsets inside the half tile
    int32_t pixelY = 0;
    int32_t pixelMoving = 0;  // a pixel move happened this frame
    int32_t pixelCrossed = 0;
    int32_t pixelTotalX = 0;  // pixels requested this frame
    int32_t pixelTotalY = 0;
    int32_t pixelStepX = 0;  // drawn pixels moved this frame
    int32_t pixelStepY = 0;
    int32_t pixelStepXPrev[2] = {0, 0};  // the two previous frames, newest first
    int32_t pixelStepYPrev[2] = {0, 0};
    std::vector<int32_t> pixelTrailX;  // the player's pixel steps, newest first
    std::vector<int32_t> pixelTrailY;
    uint8_t pixelTrailRecorded = 0;
    double animTimer = 0.0;  // ticks toward the next pattern change

    Game_Character();
    Game_Character(const Game_Character&) = default;
    Game_Character(Game_Character&&) = default;
    Game_Character& operator=(const Game_Character&) = default;
    Game_Character& operator=(Game_Character&&) = default;
    virtual ~Game_Character() = default;

    // Chooses the page again; only events have pages.
    virtual void ChoosePage(int32_t appearanceOnly);

    // The movement settings of Game.dat: footprint, step width, base pattern.
    void ApplyBasicSettings();
    // True while the drawn position differs from the grid position.
    bool IsMoving();
    bool IsBusy();
    // Unit 0 tiles, 1 half tiles; a position past the map is reported and clamped.
    void PlaceAt(int32_t px, int32_t py, int32_t unit);
    // Screen pixels of the character's anchor, with the shake offset.
    int32_t ScreenX(bool wrap) const;
    int32_t ScreenY(bool wrap) const;
    // The screen row of the feet (no jump, no height), for the drawing order.
    int32_t GroundScreenY() const;
    // Ignored for an erased map event.
    void SetGraphic(const std::string& name);
    // A negative index empties the list; otherwise entry index (1 to 5) := name.
    void SetOverlayGraphic(int32_t index, const std::string& name);
    bool HasGraphic() const { return !chipFile.empty() || tileGraphic != -1; }

    // Steps on the half-tile grid (character_steps.cpp).
    bool CanStep(int32_t fromX, int32_t fromY, int32_t d);
    bool MoveDown(bool turn);
    bool MoveLeft(bool turn);
    bool MoveRight(bool turn);
    bool MoveUp(bool turn);
    bool MoveDownRight(bool turn);
    bool MoveUpRight(bool turn);
    // The step of direction d (1-9); 0, 5 and other values do nothing.
    bool MoveInDirection(int32_t d, bool turn);
    bool StepBackward();
    bool Jump(int32_t dx, int32_t dy);
    void MoveTowardPlayer();
    void MoveAwayFromPlayer();
    // Mode 1 toward character number a, mode 0 toward tile (a, b).
    bool MoveToward(int32_t mode, int32_t a, int32_t b);

    // Facing (character_facing.cpp). None changes a fixed direction.
    void FaceDirection(int32_t d);
    // Any of the eight directions; the diagonals through the diagonal faces.
    void Face(int32_t d);
    void FaceDownLeft();
    void FaceDownRight();
    void FaceUpLeft();
    void FaceUpRight();
    void TurnClockwise();
    void TurnCounterClockwise();
    void TurnRandomly();
    void FaceRandomDirection();
    void TurnTowardPlayer();
    void TurnAwayFromPlayer();
    void FaceVector(int32_t dx, int32_t dy);
    // Moves by whole pixels, crossing half tiles where passable.
    void SlideByPixels(int32_t dx, int32_t dy);

    // The per-frame update (character_update.cpp).
    void Update();
    void UpdateMove();
    void UpdateStanding();

    // Move routes (route_runner.cpp).
    void ForceMoveRoute(const MoveRoute& forced);
    void ValidateMoveRoute();
};

// The location of the last transfer command, which an out-of-map placement
// names in its report.
extern CommandLocation TransferCommandLocation;

// The drawn position, in quarter pixels, of half-tile position v.
int64_t HalfTileToQuarterPixels(int64_t v);
// The non-negative remainder of v by m; 0 when m is 0 or less.
int32_t WrapIndex(int64_t v, int64_t m);
