// Facing without moving, and movement by whole pixels.
#include <cmath>
#include <cstdlib>

#include "base/engine_state.h"
#include "base/game_random.h"
#include "data/game_basic_data.h"
#include "map/character_steps.h"
#include "map/game_character.h"
#include "map/game_map.h"
#include "map/game_player.h"
#include "map/map_arithmetic.h"
#include "state/system_state.h"

// A fixed direction leaves both the facing and the idle counter unchanged. There is no range
// check, so any value passed through Face lands here as it is.
void Game_Character::FaceDirection(int32_t d) {
    if (directionFixed) return;
    direction = static_cast<int16_t>(d);
    idleCounter = 0;
}

// A four-direction sheet has no diagonal frames: the diagonal faces keep a
// sideways look when the character already looks that way, else they take
// the vertical part.
void Game_Character::FaceDownLeft() {
    // On a four-direction sheet, a character looking right (6) ends up facing left (4), and any
    // other facing, left included, ends up facing down (2); the other three diagonals mirror this.
    FaceDirection(eightDirSheet ? 1 : (direction == 6 ? 4 : 2));
}

void Game_Character::FaceDownRight() {
    FaceDirection(eightDirSheet ? 3 : (direction == 4 ? 6 : 2));
}

void Game_Character::FaceUpLeft() {
    FaceDirection(eightDirSheet ? 7 : (direction == 6 ? 4 : 8));
}

void Game_Character::FaceUpRight() {
    FaceDirection(eightDirSheet ? 9 : (direction == 4 ? 6 : 8));
}

// Only the four diagonals go through the sheet-aware helpers; every other value goes to
// FaceDirection unchanged.
void Game_Character::Face(int32_t d) {
    switch (d) {
        case 1:
            FaceDownLeft();
            break;
        case 3:
            FaceDownRight();
            break;
        case 7:
            FaceUpLeft();
            break;
        case 9:
            FaceUpRight();
            break;
        default:
            FaceDirection(d);
            break;
    }
}

namespace {

// Indexed by the current direction; 0 leaves it unchanged.
constexpr int32_t kClockwise8[10] = {0, 4, 1, 2, 7, 0, 3, 8, 9, 6};
// The eight-direction tables step 45 degrees (clockwise 8→9→6→3→2→1→4→7→8) and the four-direction
// tables step 90 degrees (2→4→8→6). A diagonal facing on a four-direction sheet maps to 0 and so
// is kept.
constexpr int32_t kClockwise4[10] = {0, 0, 4, 0, 8, 0, 2, 0, 6, 0};
constexpr int32_t kCounterClockwise8[10] = {0, 2, 3, 6, 1, 0, 9, 4, 7, 8};
constexpr int32_t kCounterClockwise4[10] = {0, 0, 6, 0, 2, 0, 8, 0, 4, 0};

void turnByTable(Game_Character& c, const int32_t (&eight)[10], const int32_t (&four)[10]) {
    // An out-of-range facing is left alone before the table is indexed.
    if (c.direction < 0 || c.direction > 9) return;
    const int32_t next = (c.eightDirSheet ? eight : four)[c.direction];
    if (next != 0) c.Face(next);
}

// The offsets from the player used by the turns toward and away from it.
struct PlayerOffset {
    // These hold character minus player in half-tile cells, possibly shortened across a map seam.
    int64_t dx = 0;
    int64_t dy = 0;
    bool zeroBeforeLoop = false;
};

// On a looping axis one lap is 2 * size cells. If shifting raw by a lap shortens it, that shifted
// raw offset wins and the pixel correction is dropped: size 50 and raw 90 give -10.
int64_t loopOffset(int64_t raw, int64_t stepped, int64_t size, bool loops) {
    if (!loops) return stepped;
    if (std::llabs(raw - 2 * size) < std::llabs(raw)) return raw - 2 * size;
    if (std::llabs(raw + 2 * size) < std::llabs(raw)) return raw + 2 * size;
    return stepped;
}

PlayerOffset offsetFromPlayer(const Game_Character& c) {
    const Game_Player& p = CurrentPlayer;
    const int64_t rawX = int64_t{c.x} - p.x;
    const int64_t rawY = int64_t{c.y} - p.y;
    PlayerOffset o;
    // A player at least a quarter tile into its half-tile cell counts as one cell further on; with
    // TileSize 16 that is pixelX 4 or more.
    o.dx = rawX - (p.pixelX >= TileSize / 4 ? 1 : 0);
    o.dy = rawY - (p.pixelY >= TileSize / 4 ? 1 : 0);
    // This is taken before the loop wrap. TurnAwayFromPlayer stops on it, while TurnTowardPlayer
    // stops only when the wrapped offset is zero.
    o.zeroBeforeLoop = o.dx == 0 && o.dy == 0;
    o.dx = loopOffset(rawX, o.dx, CurrentMap.Width(), CurrentMap.LoopX);
    o.dy = loopOffset(rawY, o.dy, CurrentMap.Height(), CurrentMap.LoopY);
    return o;
}

// Both offsets must be nonzero and neither more than three times the other: (3, 1) counts, (4, 1)
// does not.
bool nearDiagonal(int64_t dx, int64_t dy) {
    const int64_t ax = std::llabs(dx);
    const int64_t ay = std::llabs(dy);
    return ax > 0 && ay > 0 && 3 * ax >= ay && 3 * ay >= ax;
}

}  // namespace

void Game_Character::TurnClockwise() {
    turnByTable(*this, kClockwise8, kClockwise4);
}

void Game_Character::TurnCounterClockwise() {
    turnByTable(*this, kCounterClockwise8, kCounterClockwise4);
}

void Game_Character::TurnRandomly() {
    if (GameRandom(0, 0) & 1)
        TurnCounterClockwise();
    else
        TurnClockwise();
}

void Game_Character::FaceRandomDirection() {
    // With eight move directions the low three bits pick any entry; with four, the low two bits
    // pick 8, 6, 4 or 2. Any other setting leaves the facing unchanged.
    static constexpr int32_t kFaces[8] = {8, 6, 4, 2, 1, 3, 7, 9};
    if (LoadedBasicData.MoveDirections == 8)
        Face(kFaces[GameRandom(0, 0) & 7]);
    else if (LoadedBasicData.MoveDirections == 4)
        Face(kFaces[GameRandom(0, 0) & 3]);
}

void Game_Character::TurnTowardPlayer() {
    const PlayerOffset o = offsetFromPlayer(*this);
    if (o.dx == 0 && o.dy == 0) return;
    // A positive dx means the character is right of the player, so it looks left: dx 2, dy 1 faces
    // up-left (7). Outside the near-diagonal band, equal lengths go vertical.
    if (nearDiagonal(o.dx, o.dy))
        Face(o.dx > 0 ? (o.dy > 0 ? 7 : 1) : (o.dy > 0 ? 9 : 3));
    else if (std::llabs(o.dy) < std::llabs(o.dx))
        FaceDirection(o.dx <= 0 ? 6 : 4);
    else
        FaceDirection(o.dy > 0 ? 8 : 2);
}

void Game_Character::TurnAwayFromPlayer() {
    const PlayerOffset o = offsetFromPlayer(*this);
    if (o.zeroBeforeLoop) return;
    // Diagonals here need eight move directions and DataVersion 220 or more. Otherwise equal
    // lengths go vertical, and a zero offset on an axis counts as negative, facing up (8) or left
    // (4).
    if (LoadedBasicData.MoveDirections == 8 && LoadedBasicData.DataVersion >= 220 && nearDiagonal(o.dx, o.dy))
        Face(o.dx <= 0 ? (o.dy <= 0 ? 7 : 1) : (o.dy <= 0 ? 9 : 3));
    else if (std::llabs(o.dy) >= std::llabs(o.dx))
        FaceDirection(o.dy <= 0 ? 8 : 2);
    else
        FaceDirection(o.dx <= 0 ? 4 : 6);
}

// A zero vector has no direction: the character keeps its facing (a
// follower that has no trail entry to walk must not turn).
void Game_Character::FaceVector(int32_t dx, int32_t dy) {
    if (dx == 0 && dy == 0) return;
    // atan2(dx, -dy) measures clockwise from up, since y grows downward. It becomes tenths of a
    // degree in 0..3599, and adding 225 before dividing by 450 rounds to the nearest 45-degree
    // sector 0..8, where 8 is up again. dx 1, dy -1 gives 450, sector 1, up-right (9).
    // Four-direction sheets map the diagonal sectors to up or down, and only from DataVersion 331.
    const double angle = std::atan2(static_cast<double>(dx), -static_cast<double>(dy));
    const int64_t a = ((static_cast<int64_t>(angle / 3.1415926535 * 1800 + 3600)) % 3600 + 3600) % 3600;
    const int64_t k = (a + 225) / 450;
    if (eightDirSheet) {
        static constexpr int32_t kEight[9] = {8, 9, 6, 3, 2, 1, 4, 7, 8};
        Face(kEight[k]);
    } else if (LoadedBasicData.DataVersion >= 331) {
        static constexpr int32_t kFour[9] = {8, 8, 6, 2, 2, 2, 4, 8, 8};
        FaceDirection(kFour[k]);
    }
}

namespace {

// One axis of a pixel move. forward is the direction of positive moves (6 or
// 2), crossCheck the direction tested from the neighbouring half tile while
// the other axis holds a pixel offset. A looping axis without obstacles
// repeats itself after one lap, so whole laps are skipped arithmetically.
void slideAxis(Game_Character& c, int64_t d, bool horizontal) {
    // Grid cells are half tiles of h pixels, pixel is the offset inside the cell and drawn counts
    // quarter pixels, hence the factors of 4.
    const int32_t h = TileSize / 2;
    if (h <= 0) return;
    int32_t& grid = horizontal ? c.x : c.y;
    int32_t& pixel = horizontal ? c.pixelX : c.pixelY;
    int32_t& drawn = horizontal ? c.drawnX : c.drawnY;
    const int32_t otherPixel = horizontal ? c.pixelY : c.pixelX;
    const bool loops = horizontal ? CurrentMap.LoopX : CurrentMap.LoopY;
    const int64_t lap = 2 * int64_t{horizontal ? CurrentMap.Width() : CurrentMap.Height()};
    const int32_t forward = horizontal ? 6 : 2;
    const int32_t backward = horizontal ? 4 : 8;
    const int32_t cross = horizontal ? 2 : 6;
    // When the other axis sits off its cell, the character overlaps the cell beside it, so the
    // cross step from the neighbouring cell along the move must pass too.
    auto canCross = [&](int32_t direction, int32_t from) {
        if (!c.CanStep(c.x, c.y, direction)) return false;
        if (otherPixel < 1) return true;
        return horizontal ? c.CanStep(from, c.y, cross) : c.CanStep(c.x, from, cross);
    };
    int64_t crossings = 0;
    c.pixelMoving = 1;
    while (d != 0) {
        if (d > 0) {
            // When the way forward is blocked, even for a move within the cell, the character
            // drops back to the cell start: with h 8 and pixel 5, drawn rewinds by 20 and pixel
            // becomes 0.
            if (!canCross(forward, AddWrapped(grid, 1))) {
                drawn = AddWrapped(drawn, -4 * int64_t{pixel});
                pixel = 0;
                return;
            }
            // A crossing keeps pixel and takes h from d, so the rest lands in the next cell: h 8,
            // pixel 5 and d 10 move one cell and end at pixel 7.
            if (pixel + d < h) {
                pixel = static_cast<int32_t>(pixel + d);
                drawn = AddWrapped(drawn, 4 * d);
                return;
            }
            grid = AddWrapped(grid, 1);
            drawn = AddWrapped(drawn, 4 * int64_t{h});
            d -= h;
        } else {
            if (!canCross(backward, AddWrapped(grid, -1))) {
                // When the way back is blocked, the move stops at the cell start: pixel 5 and d
                // -10 move only 5 pixels.
                const int64_t m = std::max<int64_t>(d, -int64_t{pixel});
                drawn = AddWrapped(drawn, 4 * m);
                pixel = static_cast<int32_t>(pixel + m);
                return;
            }
            if (pixel + d >= 0) {
                pixel = static_cast<int32_t>(pixel + d);
                drawn = AddWrapped(drawn, 4 * d);
                return;
            }
            grid = AddWrapped(grid, -1);
            drawn = AddWrapped(drawn, -4 * int64_t{h});
            d += h;
        }
        c.pixelCrossed = 1;
        // After one lap of crossings, whole laps still in d are skipped at once; this happens at
        // most once per call. Width 10 gives a lap of 20 cells, 160 pixels with h 8, so d 1000
        // skips 960.
        if (++crossings == lap && loops && lap > 0) {
            const int64_t laps = std::llabs(d) / (lap * h);
            const int64_t sign = d > 0 ? 1 : -1;
            grid = AddWrapped(grid, sign * laps * lap);
            drawn = AddWrapped(drawn, sign * laps * lap * 4 * h);
            d -= sign * laps * lap * h;
        }
    }
}

void followSlideWithCamera(const Game_Character& c, int32_t oldX, int32_t oldY) {
    if (!c.isPlayer || SystemState.ScrollLock) return;
    const Game_Map& map = CurrentMap;
    // This is the player's screen position in pixels. On a looping axis a negative value is raised
    // by whole map laps, then passed on in quarter pixels.
    int64_t sx = c.drawnX / 4 - map.ScrollX / 4;
    int64_t sy = c.drawnY / 4 - map.ScrollY / 4;
    const int64_t lapX = int64_t{map.Width()} * TileSize;
    const int64_t lapY = int64_t{map.Height()} * TileSize;
    if (map.LoopX && lapX > 0 && sx < 0) sx += CeilDiv(-sx, lapX) * lapX;
    if (map.LoopY && lapY > 0 && sy < 0) sy += CeilDiv(-sy, lapY) * lapY;
    FollowPlayerCamera(oldX, oldY, c.drawnX, c.drawnY, 4 * sx, 4 * sy);
}

}  // namespace

void Game_Character::SlideByPixels(int32_t dx, int32_t dy) {
    const int32_t oldX = drawnX;
    const int32_t oldY = drawnY;
    // The totals add the requested move even when it is blocked, while pixelStep adds only what
    // drawn moved. The checks run with stepWidth 1 and the saved width is put back afterwards. x
    // moves first, so the y checks see the new x.
    pixelTotalX = AddWrapped(pixelTotalX, dx);
    pixelTotalY = AddWrapped(pixelTotalY, dy);
    const int32_t width = stepWidth;
    stepWidth = 1;
    if (dx != 0) slideAxis(*this, dx, true);
    if (dy != 0) slideAxis(*this, dy, false);
    pixelStepX = AddWrapped(pixelStepX, (int64_t{drawnX} - oldX) / 4);
    pixelStepY = AddWrapped(pixelStepY, (int64_t{drawnY} - oldY) / 4);
    stepWidth = width;
    followSlideWithCamera(*this, oldX, oldY);
}
