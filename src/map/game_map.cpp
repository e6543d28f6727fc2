#include "map/game_map.h"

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

void CenterCamera(int32_t x, int32_t y) {
    // Quarter pixels of the unscaled screen; half a tile is TileSize * 2 of them.
    const int32_t screenW = ScreenWidth / (PixelScale > 0 ? PixelScale : 1) * 4;
    const int32_t screenH = ScreenHeight / (PixelScale > 0 ? PixelScale : 1) * 4;
    int32_t sx = x * TileSize * 2 + TileSize * 2 - screenW / 2;
    int32_t sy = y * TileSize * 2 + TileSize * 2 - screenH / 2;
    const int32_t maxX = CurrentMap.Width() * TileSize * 4 - screenW;
    const int32_t maxY = CurrentMap.Height() * TileSize * 4 - screenH;
    if (!CurrentMap.LoopX) sx = sx > maxX ? maxX : sx, sx = sx < 0 ? 0 : sx;
    if (!CurrentMap.LoopY) sy = sy > maxY ? maxY : sy, sy = sy < 0 ? 0 : sy;
    CurrentMap.ScrollX = sx;
    CurrentMap.ScrollY = sy;
}
