#include "map/game_map.h"

#include <algorithm>

#include "base/engine_state.h"
#include "data/common_event.h"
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
