/*
 * Sorts the drawable characters into screen rows of rowUnit pixels in three layers, then hands out
 * their draw codes one at a time. Build must run first each frame: it sizes and empties the rows,
 * resets the cursor fields, and fills the rows by each character's foot position. Next keeps its
 * place in currentLayer, currentRow and currentItem between calls and walks layer 0, then 1, then
 * 2. In layer 1 it returns a tile-row code once per tile's band of rows, so that tiles are drawn
 * in between the characters.
 */
#include "map/sprite_row_list.h"

#include <algorithm>

#include "base/engine_state.h"
#include "data/game_basic_data.h"
#include "map/game_map.h"
#include "map/game_player.h"

namespace {

int32_t rowsPerTile(int32_t unit) {
    // With TileSize 32 and unit 4 this gives 8 rows per tile. A unit of 0, or one larger than the
    // tile, gives 1.
    return unit > 0 && TileSize / unit > 0 ? TileSize / unit : 1;
}

// Rows past this one are never walked, so they are not kept either.
int32_t examinedRows(int32_t unit) {
    // The screen height in tiles plus 30, counted in rows. A 480-pixel screen at scale 1 with
    // 16-pixel tiles and unit 2 gives (30 + 30) * 16 / 2 = 480.
    return (ScreenHeight / PixelScale / TileSize + 30) * TileSize / std::max(unit, 1);
}

}  // namespace

int32_t SpriteRowUnit(int32_t tileSizeSetting, int32_t current) {
    switch (tileSizeSetting) {
        case 16:
            return 2;
        case 32:
            return 4;
        case 40:
            return 5;
        case 48:
            return 8;
        default:
            return current;
    }
}

void SpriteRowList::Build() {
    const Game_Map& map = CurrentMap;
    const int32_t t = TileSize;
    const int32_t unit = std::max(rowUnit, 1);
    const int32_t r = rowsPerTile(unit);
    const int64_t h = std::max(map.Height(), 0);
    const int32_t screenTiles = ScreenHeight / PixelScale / t;
    int64_t n = int64_t{r} * (h + 1);
    // A map no taller than the screen gets two more tiles' worth of rows.
    if (h <= screenTiles) n += 2 * r;
    firstRowOffset = 0;
    currentRow = currentItem = currentLayer = 0;
    rowCount = static_cast<int32_t>(std::min<int64_t>(n + firstRowOffset + 1, examinedRows(unit)));
    for (auto& layer : layers) {
        if (layer.size() < static_cast<size_t>(rowCount)) layer.resize(static_cast<size_t>(rowCount));
        for (auto& row : layer)
            row.clear();
    }
    const int32_t v = screenTiles + 2;
    const int32_t sizeSetting = std::max<int32_t>(LoadedBasicData.TileSizeSetting, 1);
    const int64_t mapPixels = h * t;

    // The row of a character, or -1 when it is not drawn.
    auto rowOf = [&](const Game_Character& c, bool keepAtTop) -> int64_t {
        int64_t q = int64_t{c.drawnY} - map.ScrollY;
        // Divides by 4, rounding positive values up and negative ones toward zero: q = 5 gives 2
        // and q = -5 gives -1.
        int64_t y = (q >= 0 ? (q + 3) / 4 : -((-q) / 4)) + t;
        if (map.LoopY && mapPixels > 0) {
            y %= mapPixels;
            if (y < 0) y += mapPixels;
        }
        int64_t row = (y + c.shakeOffsetY) / unit;
        if (n > 0) row %= n;
        // Followers above the top stay in row 0; events there are not drawn.
        if (row < 0) {
            if (!keepAtTop) return -1;
            row = 0;
        }
        if (row > int64_t{r} * (c.frameHeight / sizeSetting + v)) return -1;
        return row + firstRowOffset;
    };
    auto put = [&](int32_t layer, int64_t row, int32_t code) {
        if (row < 0 || row >= rowCount) return;
        layers[static_cast<size_t>(layer)][static_cast<size_t>(row)].push_back(code);
    };

    const std::vector<Game_Event>& events = map.Events;
    for (size_t i = 0; i < events.size(); ++i)
        if (events[i].through && !events[i].drawnAbove)
            put(0, rowOf(events[i], false), static_cast<int32_t>(i));
    for (size_t i = 0; i < events.size(); ++i)
        if (!events[i].through && !events[i].drawnAbove)
            put(1, rowOf(events[i], false), static_cast<int32_t>(i));
    const Game_Player& player = CurrentPlayer;
    const int32_t partyLayer = player.drawnAbove ? 2 : (player.through ? 0 : 1);
    // Followers are added from the fifth to the first, before the player, so in a shared row they
    // come out ahead of the player.
    for (int32_t k = std::min<int32_t>(5, static_cast<int32_t>(player.followers.size())); k >= 1; --k)
        put(partyLayer, rowOf(player.followers[static_cast<size_t>(k - 1)], true), kPlayerDrawCode - k);
    put(partyLayer, std::max(player.GroundScreenY() / unit, 0) + firstRowOffset, kPlayerDrawCode);
    for (size_t i = 0; i < events.size(); ++i)
        if (events[i].drawnAbove) put(2, rowOf(events[i], false), static_cast<int32_t>(i));
}

int32_t SpriteRowList::Next(int32_t cameraTop) {
    const int32_t t = TileSize;
    const int32_t unit = std::max(rowUnit, 1);
    const int32_t r = rowsPerTile(unit);
    const int32_t phase = (r - (cameraTop / unit) % r) % r;
    const int32_t limit = std::min(rowCount, examinedRows(unit));
    while (currentLayer < 3) {
        const auto& rows = layers[static_cast<size_t>(currentLayer)];
        while (currentRow < limit) {
            const std::vector<int32_t>& row = rows[static_cast<size_t>(currentRow)];
            if (currentItem < static_cast<int32_t>(row.size()))
                return row[static_cast<size_t>(currentItem++)];
            const int32_t i = currentRow++;
            currentItem = 0;
            // Only layer 1 emits tile rows, and only at rows matching the camera's phase. With r =
            // 8, unit 4 and cameraTop 20, (20 / 4) % 8 = 5, so phase is 3.
            if (currentLayer != 1 || i % r != phase) continue;
            const int32_t k = (i - firstRowOffset) / r;
            int64_t tileRow;
            if (cameraTop >= 0 && cameraTop < unit)
                tileRow = k - 1 + (cameraTop - unit) / t;
            else if (i < firstRowOffset)
                tileRow = k + cameraTop / t - 1;
            else
                tileRow = k + (cameraTop - unit) / t;
            const int64_t h = CurrentMap.Height();
            if (tileRow < 0) {
                // Looping maps wrap up by whole map heights, so tileRow -3 with h = 10 becomes 7.
                // On other maps -2 marks a row above the map.
                if (CurrentMap.LoopY && h > 0)
                    tileRow += (-tileRow + h - 1) / h * h;
                else
                    tileRow = -2;
            }
            return static_cast<int32_t>(-1000 - tileRow);
        }
        ++currentLayer;
        currentRow = 0;
        currentItem = 0;
    }
    return kEndDrawCode;
}
