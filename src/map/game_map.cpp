/*
 * Implements the map's reset and its cell, position, event and flag lookups, plus free functions
 * that report the current map's camera and loop size to whatever scrolls with it. Queries take
 * half-tile positions, and TileAt halves a wrapped position to reach a cell.
 */
#include "map/game_map.h"

#include <algorithm>

#include "base/engine_state.h"
#include "map/map_arithmetic.h"

Game_Map::Game_Map() {
    Clear();
}

void Game_Map::Clear() {
    MapId = -1;
    ScrollX = ScrollY = 0;
    zoom = MapZoom{};
    ZoomX = ZoomY = 0;
    ZoomPercent = 100;
    RefreshRequest = 0;
    AnimationCounter = 0;
    shake = MapShake{};
    Events.clear();
    ParallelCommons.clear();
    spareValues.clear();
}

// A map of no width or height has no cells: every position reads as empty.
int32_t Game_Map::TileAt(int32_t x, int32_t y, int32_t layer) const {
    const int64_t w2 = 2 * int64_t{Width()};
    const int64_t h2 = 2 * int64_t{Height()};
    if (w2 <= 0 || h2 <= 0) return 0;
    // Each tile spans two half tiles, so the wrapped half-tile index is halved: with width 10, x =
    // -1 wraps to 19 and reads column 9.
    const int64_t v = CellAt(layer, WrapIndex(x, w2) / 2, WrapIndex(y, h2) / 2);
    // A cell holding exactly kEmptyTile gives 0, the same value as a position on a map with no
    // cells.
    return Wrap32(v < kEmptyTile ? v + 32 : v / kEmptyTile - 1);
}

bool Game_Map::IsValidPosition(int32_t x, int32_t y, bool tall) const {
    const int64_t w2 = 2 * int64_t{Width()};
    const int64_t h2 = 2 * int64_t{Height()};
    // On a non-looping axis the last half tile is excluded, so width 10 allows x from 0 to 18; a
    // tall character may also stand at y = -1.
    const bool validX = LoopX || (x >= 0 && x < w2 - 1);
    const bool validY = LoopY || (y >= (tall ? -1 : 0) && y < h2 - 1);
    return validX && validY;
}

int32_t Game_Map::FindEvent(int32_t eventId) const {
    for (size_t i = 0; i < Events.size(); ++i)
        if (Events[i].id == eventId) return static_cast<int32_t>(i);
    return -1;
}

const int32_t* Game_Map::FlagsOf(int32_t tile) const {
    if (tile < 0 || static_cast<size_t>(tile) >= TileFlags.size()) return nullptr;
    return &TileFlags[static_cast<size_t>(tile)];
}

int32_t CurrentMapScrollX() {
    return CurrentMap.ScrollX / 4;
}

int32_t CurrentMapScrollY() {
    return CurrentMap.ScrollY / 4;
}

int64_t CurrentMapLoopWidth() {
    return CurrentMap.LoopX ? int64_t{CurrentMap.Width()} * TileSize : 0;
}

int64_t CurrentMapLoopHeight() {
    return CurrentMap.LoopY ? int64_t{CurrentMap.Height()} * TileSize : 0;
}
