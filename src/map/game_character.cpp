/*
 * Sets a character up from the loaded basic data, tells whether it is moving or busy by comparing
 * its drawn quarter-pixel position with its grid position, places it on the map, turns its drawn
 * position into screen pixels and sets its chip and overlay images. PlaceAt writes the grid and
 * drawn positions together, so IsMoving reads false right after a placement. IsMoving also stores
 * its answer in moving, which Update shifts into the two-frame history that IsBusy reads. The
 * screen conversions take CurrentMap's size, scroll and loop flags, and wrap positions on looping
 * maps by whole map laps.
 */
#include "map/game_character.h"

#include <algorithm>

#include "base/engine_state.h"
#include "base/error_location.h"
#include "base/error_report.h"
#include "base/string_utils.h"
#include "data/game_basic_data.h"
#include "interpreter/interpreter_location.h"
#include "map/game_map.h"
#include "map/map_arithmetic.h"
#include "state/game_runtime_state.h"
#include "texts/localized_text.h"

// With a TileSize of 16, half tile 3 is drawn at 3 × 16 × 2 = 96 quarter pixels, which is 24
// pixels or one and a half tiles.
int64_t HalfTileToQuarterPixels(int64_t v) {
    return v * TileSize * 2;
}

int32_t WrapIndex(int64_t v, int64_t m) {
    if (m <= 0) return 0;
    // Values already in range skip the division. Otherwise, for v = -3 and m = 8, (-3 % 8 + 8) % 8
    // = 5.
    if (v >= 0 && v < m) return static_cast<int32_t>(v);
    return static_cast<int32_t>(((v % m) + m) % m);
}

Game_Character::Game_Character() {
    // A five-pattern sheet stands on its middle pattern 2, any other sheet on pattern 1.
    pattern = LoadedBasicData.PatternCount == 5 ? 2 : 1;
    eightDirSheet = LoadedBasicData.ChipDirections == 8 ? 1 : 0;
    ApplyBasicSettings();
}

void Game_Character::ChoosePage(int32_t) {}

void Game_Character::ApplyBasicSettings() {
    tallFootprint = LoadedBasicData.TallFootprint == 1 ? 1 : 0;
    stepWidth = LoadedBasicData.FullTileMove == 1 ? 2 : 1;
    if (LoadedBasicData.PatternCount == 3) cycleBase = basePattern = 1;
    if (LoadedBasicData.PatternCount == 5) cycleBase = basePattern = 2;
}

bool Game_Character::IsMoving() {
    // The pixel offset is taken out first, so a character only shifted by pixels inside its half
    // tile does not count as moving.
    const bool result = int64_t{drawnX} - 4 * int64_t{pixelX} != HalfTileToQuarterPixels(x) ||
                        int64_t{drawnY} - 4 * int64_t{pixelY} != HalfTileToQuarterPixels(y);
    moving = result ? 1 : 0;
    return result;
}

bool Game_Character::IsBusy() {
    // Update shifts moving into movedLastFrame and then movedTwoFramesAgo, so a character stays
    // busy for two more frames after it arrives, and for as long as pixelBusy is positive.
    return movedLastFrame || moving || movedTwoFramesAgo || pixelBusy > 0;
}

namespace {

// The report names the transfer command that asked for the placement, not
// the interpreter that runs now.
std::string transferLocationText() {
    // The globals are swapped only while the text is built and are put back before returning, so
    // the running interpreter's own error reports are not affected.
    const CommandLocation savedLocation = RunningCommandLocation;
    Game_EventInterpreter* const savedInterpreter = RunningInterpreter;
    RunningCommandLocation = TransferCommandLocation;
    RunningInterpreter = nullptr;
    std::string text = ErrorLocationText();
    RunningCommandLocation = savedLocation;
    RunningInterpreter = savedInterpreter;
    return text;
}

}  // namespace

void Game_Character::PlaceAt(int32_t px, int32_t py, int32_t unit) {
    const int32_t w = CurrentMap.Width();
    const int32_t h = CurrentMap.Height();
    // per turns half tiles into tiles for the bounds test. For example, with w = 20, unit 1 and px
    // = 45, 45 / 2 = 22 is at least 20, so the error is reported and px is clamped to 2 × 19 = 38.
    const int32_t per = unit + 1;
    if (w >= 1 && h >= 1 && (px / per >= w || py / per >= h)) {
        ReportError(
            true,
            FormatText(
                LocalizedText("エラー：キャラクター%dをマップ外[X%d Y%d](Map%d)に場所移動させようとしました"),
                id, px, py, CurrentMap.MapId),
            transferLocationText(),
            FormatText(LocalizedText("強制的にマップ内におさめます、このマップ最大位置は[%d,%d]です"), w - 1,
                       h - 1));
        const int32_t lastX = unit == 1 ? 2 * (w - 1) : w - 1;
        const int32_t lastY = unit == 1 ? 2 * (h - 1) : h - 1;
        px = std::min(px, lastX);
        py = std::min(py, lastY);
    }
    // An empty map (no map loaded) has nothing to wrap around.
    const int64_t rx = w >= 1 ? int64_t{px} % (2 * int64_t{w}) : px;
    const int64_t ry = h >= 1 ? int64_t{py} % (2 * int64_t{h}) : py;
    // Tiles (unit 0) are doubled into half tiles, so tile 5 becomes half tile 10. Half tiles (unit
    // 1) are kept as they are.
    x = static_cast<int32_t>(rx * (2 - unit));
    y = static_cast<int32_t>(ry * (2 - unit));
    // The pixel offsets are cleared and the drawn position is set onto the grid, so the character
    // appears at once with no glide from its old place.
    pixelX = pixelY = 0;
    restoreDirection = 0;
    drawnX = static_cast<int32_t>(HalfTileToQuarterPixels(x));
    drawnY = static_cast<int32_t>(HalfTileToQuarterPixels(y));
}

int32_t Game_Character::ScreenX(bool wrap) const {
    const Game_Map& map = CurrentMap;
    const int64_t lap = int64_t{map.Width()} * TileSize;
    // ScrollX is subtracted in quarter pixels, the result is divided by 4 rounding up, and half a
    // tile is added to reach the anchor. On a looping map, a negative x is raised by whole laps
    // when wrap is set. Anything past the screen width plus half the off-screen part of the lap
    // moves back one lap. For example, with a lap of 640 and a screen of 320 the limit is 480, so
    // 500 becomes -140.
    int64_t sx = CeilDiv(int64_t{drawnX} - map.ScrollX, 4) + TileSize / 2;
    if (map.LoopX && lap > 0) {
        if (wrap && sx < 0) sx += CeilDiv(-sx, lap) * lap;
        const int64_t screen = ScreenWidth / std::max(PixelScale, 1);
        const int64_t limit = screen + std::max<int64_t>(0, (lap - screen) / 2);
        if (sx > limit) sx -= lap;
    }
    return static_cast<int32_t>(sx + shakeOffsetX);
}

// The tile drawing always starts one row above the screen, so the lowest
// row a looping map wraps to is the screen's top edge.
int32_t Game_Character::ScreenY(bool wrap) const {
    const Game_Map& map = CurrentMap;
    const int64_t lap = int64_t{map.Height()} * TileSize;
    // The jump arc is 0 at take-off and landing and lowest in the middle. For example, with
    // jumpHalf 8 and TileSize 16 the divisor is 10, so at mid-jump (t = 0) the arc is -64 × 3 / 10
    // = -19 pixels.
    const int64_t t = std::abs(int64_t{jumpLeft} - jumpHalf);
    const int64_t arc = (t * t - int64_t{jumpHalf} * jumpHalf) * 3 / std::max(160 / std::max(TileSize, 1), 1);
    int64_t sy = arc + CeilDiv(int64_t{drawnY} - map.ScrollY, 4) - height + TileSize;
    if (map.LoopY && lap > 0) {
        if (wrap && sy < 0) sy += CeilDiv(-sy, lap) * lap;
        if (sy > lap) sy -= lap;
        if (sy <= 0) sy += lap;
    }
    return static_cast<int32_t>(sy + shakeOffsetY);
}

int32_t Game_Character::GroundScreenY() const {
    const Game_Map& map = CurrentMap;
    const int64_t lap = int64_t{map.Height()} * TileSize;
    // This follows ScreenY without the arc and the height. On a looping map it is then folded into
    // the range 1 to lap, with the extra test against the scroll position.
    int64_t gy = CeilDiv(int64_t{drawnY} - map.ScrollY, 4) + TileSize;
    if (map.LoopY && lap > 0) {
        if (gy < 0) gy += CeilDiv(-gy, lap) * lap;
        if (gy > lap - map.ScrollY / 4) gy -= lap;
        if (gy <= 0) gy += lap;
        if (gy > lap) gy -= lap;
    }
    return static_cast<int32_t>(gy + shakeOffsetY);
}

void Game_Character::SetGraphic(const std::string& name) {
    if (erased && !isPlayer && !isFollower) return;
    chipFile = name;
    chipKind = 0;
    auto has = [&](const char* part) { return name.find(part) != std::string::npos; };
    // Each test overwrites the one before, so a name containing "$.png" always ends as a single
    // image, and any name with no marker stays a normal sheet.
    if (has("T.png") || has("T.PNG")) chipKind = 1;
    if (has("TX.png") || has("TX.PNG")) chipKind = 2;
    if (has("$.png") || has("$.PNG")) chipKind = -1;
    // The shared flag is raised even when the name did not change.
    Game_RuntimeState.CharacterImagesChanged = 1;
}

void Game_Character::SetOverlayGraphic(int32_t index, const std::string& name) {
    if (erased && !isPlayer && !isFollower) return;
    // The erased-event check comes first, so an erased map event keeps its list even when the
    // index is negative.
    if (index < 0) {
        overlayFiles.clear();
        return;
    }
    // Out-of-range indexes are clamped, so 0 writes entry 1 and 9 writes entry 5. The list grows
    // with empty names up to the index.
    index = std::clamp(index, 1, 5);
    if (overlayFiles.size() < static_cast<size_t>(index)) overlayFiles.resize(static_cast<size_t>(index));
    overlayFiles[static_cast<size_t>(index - 1)] = name;
    overlayChanged = 1;
    // Trailing empty names are dropped, so emptying the last entry shortens the list and emptying
    // every entry leaves it empty.
    while (!overlayFiles.empty() && overlayFiles.back().empty())
        overlayFiles.pop_back();
}
