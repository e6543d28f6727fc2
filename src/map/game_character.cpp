#include "map/game_character.h"

#include <algorithm>

#include "data/game_basic_data.h"
#include "map/game_map.h"
#include "screen/game_runtime_state.h"
#include "shell/engine_globals.h"

void Game_Character::ChoosePage(int32_t) {}

bool Game_Character::IsMoving() {
    const int64_t unit = int64_t{TileSize} * 2;
    const bool result = int64_t{drawnX} - 4 * int64_t{pixelX} != x * unit ||
                        int64_t{drawnY} - 4 * int64_t{pixelY} != y * unit;
    moving = result ? 1 : 0;
    return result;
}

bool Game_Character::IsBusy() const {
    return movedLastFrame || moving || movedTwoFramesAgo || pixelBusy > 0;
}

namespace {

// Quarter pixels to pixels, rounding up for both signs.
int64_t ceilQuarter(int64_t q) {
    return q >= 0 ? (q + 3) / 4 : -((-q) / 4);
}

}  // namespace

int32_t Game_Character::ScreenX(bool wrap) const {
    const Game_Map& map = CurrentMap;
    int64_t sx = ceilQuarter(int64_t{drawnX} - map.ScrollX) + TileSize / 2;
    const int64_t width = int64_t{map.Width()} * TileSize;
    if (map.LoopX && width > 0) {
        if (wrap && sx < 0) sx += (-sx + width - 1) / width * width;
        const int64_t screen = ScreenWidth / PixelScale;
        const int64_t limit = screen + std::max<int64_t>(0, (width - screen) / 2);
        if (sx > limit) sx -= width;
    }
    return static_cast<int32_t>(sx + shakeOffsetX);
}

int32_t Game_Character::ScreenY(bool wrap) const {
    const Game_Map& map = CurrentMap;
    const int64_t t = jumpLeft > jumpHalf ? jumpLeft - jumpHalf : jumpHalf - jumpLeft;
    const int64_t arc = (t * t - int64_t{jumpHalf} * jumpHalf) * 3 / (160 / TileSize);
    int64_t sy = arc + ceilQuarter(int64_t{drawnY} - map.ScrollY) - height + TileSize;
    const int64_t mapHeight = int64_t{map.Height()} * TileSize;
    if (map.LoopY && mapHeight > 0) {
        if (wrap && sy < 0) sy += (-sy + mapHeight - 1) / mapHeight * mapHeight;
        if (sy > mapHeight) sy -= mapHeight;
        if (sy <= 0) sy += mapHeight;
    }
    return static_cast<int32_t>(sy + shakeOffsetY);
}

int32_t Game_Character::GroundScreenY() const {
    const Game_Map& map = CurrentMap;
    int64_t gy = ceilQuarter(int64_t{drawnY} - map.ScrollY) + TileSize;
    const int64_t m = int64_t{map.Height()} * TileSize;
    if (map.LoopY && m > 0) {
        if (gy < 0) gy += (-gy + m - 1) / m * m;
        if (gy > m - map.ScrollY / 4) gy -= m;
        if (gy <= 0) gy += m;
        if (gy > m) gy -= m;
    }
    return static_cast<int32_t>(gy + shakeOffsetY);
}

void Game_Character::SetGraphic(const std::string& name) {
    if (erased && !isPlayer && !isFollower) return;
    chipFile = name;
    chipKind = 0;
    if (name.find("T.png") != std::string::npos || name.find("T.PNG") != std::string::npos) chipKind = 1;
    if (name.find("TX.png") != std::string::npos || name.find("TX.PNG") != std::string::npos) chipKind = 2;
    if (name.find("$.png") != std::string::npos || name.find("$.PNG") != std::string::npos) chipKind = -1;
    Game_RuntimeState.CharacterImagesChanged = 1;
}

namespace {

// Scripts can hand any 32-bit distance: running totals wrap instead of trapping.
int32_t wrapAdd(int32_t a, int64_t b) {
    return static_cast<int32_t>(static_cast<uint32_t>(a) + static_cast<uint64_t>(b));
}

// Moves one axis by d pixels inside half tiles of h pixels. Passability is
// not consulted here yet: every half tile counts as open. Whole half tiles
// are crossed by division, so a huge distance costs no more than a small one.
void slideAxis(int32_t& grid, int32_t& pixel, int32_t& drawn, int64_t d, int32_t h, int32_t& crossed) {
    if (h <= 0) return;
    int64_t total = int64_t{pixel} + d;
    int64_t tiles = total / h;
    int64_t rest = total % h;
    if (rest < 0) {
        rest += h;
        tiles -= 1;
    }
    if (tiles != 0) crossed = 1;
    const int64_t newGrid = int64_t{grid} + tiles;
    const int64_t newDrawn = int64_t{drawn} + 4 * (tiles * h + rest - pixel);
    grid = static_cast<int32_t>(static_cast<uint32_t>(newGrid));
    drawn = static_cast<int32_t>(static_cast<uint32_t>(newDrawn));
    pixel = static_cast<int32_t>(rest);
}

}  // namespace

void Game_Character::SlideByPixels(int32_t dx, int32_t dy) {
    const int32_t h = TileSize / 2;
    const int32_t oldX = drawnX;
    const int32_t oldY = drawnY;
    pixelTotalX = wrapAdd(pixelTotalX, dx);
    pixelTotalY = wrapAdd(pixelTotalY, dy);
    if (dx != 0) {
        pixelMoving = 1;
        slideAxis(x, pixelX, drawnX, dx, h, pixelCrossed);
    }
    if (dy != 0) {
        pixelMoving = 1;
        slideAxis(y, pixelY, drawnY, dy, h, pixelCrossed);
    }
    pixelStepX = wrapAdd(pixelStepX, (int64_t{drawnX} - oldX) / 4);
    pixelStepY = wrapAdd(pixelStepY, (int64_t{drawnY} - oldY) / 4);
}

void Game_Character::PlaceAt(int32_t px, int32_t py, int32_t unit) {
    if (unit != 1) {
        px *= 2;
        py *= 2;
    }
    const int32_t maxX = CurrentMap.Width() * 2 - 2;
    const int32_t maxY = CurrentMap.Height() * 2 - 2;
    if (maxX >= 0) px = px < 0 ? 0 : (px > maxX ? maxX : px);
    if (maxY >= 0) py = py < 0 ? 0 : (py > maxY ? maxY : py);
    x = px;
    y = py;
    pixelX = pixelY = 0;
    drawnX = x * TileSize * 2;
    drawnY = y * TileSize * 2;
}

// The step width and patterns arrive with character movement.
void Game_Character::ApplyBasicSettings() {}
