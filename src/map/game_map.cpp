#include "map/game_map.h"

#include <algorithm>

#include "base/engine_state.h"
#include "data/common_event.h"
#include "data/tile_set.h"
#include "screen/game_runtime_state.h"
#include "variables/database.h"

namespace {

std::string mapFileName(int32_t mapId) {
    return SystemDb.GetString(0, mapId, 0);
}

}  // namespace

void Game_Map::Setup(int32_t mapId) {
    MapId = mapId;
    if (!Map.Load(mapFileName(mapId))) {
        Game_RuntimeState.SceneIndex = -1;
        return;
    }
    width = Map.header.width;
    height = Map.header.height;
    const size_t set = static_cast<size_t>(Map.header.tileSetNumber);
    if (set < LoadedTileSets.size()) {
        const TileSet& tiles = LoadedTileSets[set];
        BaseTileImage = tiles.imageNames[0];
        for (size_t k = 1; k < tiles.imageNames.size(); ++k)
            AutotileImages[k - 1] = tiles.imageNames[k];
        TileFlags = tiles.tileFlags;
    }
    ScrollX = ScrollY = 0;
    RefreshRequest = 0;
    Events.clear();
    Events.reserve(Map.events.size());
    for (const MapEvent& source : Map.events) {
        Game_Event event;
        event.id = source.id;
        event.x = source.x * 2;
        event.y = source.y * 2;
        event.drawnX = event.x * TileSize * 2;
        event.drawnY = event.y * TileSize * 2;
        event.source = source;
        Events.push_back(std::move(event));
    }
    for (Game_Event& event : Events)
        event.ChoosePage(0);
    if (ParallelCommons.empty()) {
        for (size_t i = 0; i < CommonEventList.size(); ++i) {
            const int trigger = CommonEventList[i].condition & 0x0F;
            if (trigger == 2 || trigger == 3) ParallelCommons.push_back({static_cast<int32_t>(i), {}});
        }
    }
    for (ParallelCommonEvent& slot : ParallelCommons)
        slot.Refresh();
}

int32_t Game_Map::TileAt(int32_t x, int32_t y, int32_t layer) const {
    if (width <= 0 || height <= 0 || layer < 0 || layer > 2) return 0;
    const int64_t w2 = int64_t{width} * 2;
    const int64_t h2 = int64_t{height} * 2;
    const size_t column = static_cast<size_t>(((x % w2) + w2) % w2 / 2);
    const size_t row = static_cast<size_t>(((y % h2) + h2) % h2 / 2);
    const auto& cells = Map.layers;
    if (static_cast<size_t>(layer) >= cells.size() || column >= cells[layer].size() ||
        row >= cells[layer][column].size())
        return 0;
    const int32_t v = cells[layer][column][row];
    return v < 100000 ? v + 32 : v / 100000 - 1;
}

bool Game_Map::IsTranslucentAt(int32_t x, int32_t y) const {
    if (MapId == -1 || TileFlags.empty()) return false;
    auto flags = [&](int32_t tile) {
        const size_t i = tile >= 0 && static_cast<size_t>(tile) < TileFlags.size() ? static_cast<size_t>(tile)
                                                                                   : TileFlags.size() - 1;
        return TileFlags[i];
    };
    for (int32_t layer = 2; layer >= 0; --layer)
        if ((flags(TileAt(x, y + 1, layer)) & 0x40) && (flags(TileAt(x + 1, y + 1, layer)) & 0x40))
            return true;
    return false;
}

// Music arrives with the sound subsystem.
void Game_Map::PlayMapMusic() {}

// Scrolling, shaking and event updates arrive with the map subsystem.
void Game_Map::Update() {
    // The map update opens the frame's interpreter work: the step budget starts anew.
    InterpreterStepCounter = 0;
    if (RefreshRequest) RefreshEvents();
}

void Game_Map::RefreshEvents() {
    for (Game_Event& event : Events)
        event.ChoosePage(0);
    for (ParallelCommonEvent& slot : ParallelCommons)
        slot.Refresh();
    RefreshRequest = 0;
    AnimationCounter = (AnimationCounter + 1) % 2400000;
}

void Game_Map::ReloadLayers(int32_t mapId) {
    MapId = mapId;
    MapData reread;
    if (reread.Load(mapFileName(mapId))) Map.layers = std::move(reread.layers);
}

namespace {

// The scroll that centres a position (half tiles) on a map of size tiles, in
// quarter pixels. A damaged database can name any 32-bit position and a map
// any size: the sums are taken in 64 bits and the result bounded to the map
// (or, on a looping axis, to 32 bits).
int32_t centredScroll(int32_t position, int64_t mapTiles, int64_t screenQuarterPixels, bool loops) {
    const int64_t tile = TileSize;
    int64_t scroll = int64_t{position} * tile * 2 + tile * 2 - screenQuarterPixels / 2;
    if (!loops) scroll = std::max<int64_t>(0, std::min(scroll, mapTiles * tile * 4 - screenQuarterPixels));
    return static_cast<int32_t>(std::clamp<int64_t>(scroll, INT32_MIN, INT32_MAX));
}

}  // namespace

void CenterCamera(int32_t x, int32_t y) {
    // Quarter pixels of the unscaled screen; half a tile is TileSize * 2 of them.
    const int64_t screenW = int64_t{ScreenWidth} / (PixelScale > 0 ? PixelScale : 1) * 4;
    const int64_t screenH = int64_t{ScreenHeight} / (PixelScale > 0 ? PixelScale : 1) * 4;
    CurrentMap.ScrollX = centredScroll(x, CurrentMap.Width(), screenW, CurrentMap.LoopX);
    CurrentMap.ScrollY = centredScroll(y, CurrentMap.Height(), screenH, CurrentMap.LoopY);
}
