// The map that the player is on. Only what the variable store, the system
// variables and the runtime shell use exists so far: the map subsystem adds
// the tiles, movement, scrolling and the rest.
#pragma once

#include <cstdint>
#include <vector>

#include "data/map_data.h"
#include "interpreter/game_event_interpreter.h"
#include "interpreter/parallel_common_event.h"
#include "map/game_event.h"

class Game_Map {
  public:
    MapData Map;
    int32_t MapId = -1;   // -1 before the first transfer
    int32_t ScrollX = 0;  // quarter pixels
    int32_t ScrollY = 0;
    uint8_t RefreshRequest = 0;  // page conditions may have changed
    uint8_t LoopX = 0;
    uint8_t LoopY = 0;
    // Size in tiles, as the loaded map's header gives it.
    int32_t width = 0;
    int32_t height = 0;
    std::vector<Game_Event> Events;  // in the order of the map's event list
    std::vector<ParallelCommonEvent> ParallelCommons;

    int32_t Width() const { return width; }
    int32_t Height() const { return height; }

    // Enters the map: reads its file (named by system database type 0), its
    // events and the parallel common events. A map that cannot be read ends
    // the game (SceneIndex -1).
    void Setup(int32_t mapId);
    // Plays the BGM and BGS that the map's settings name.
    void PlayMapMusic();
    // Once per frame: refresh pass, scroll, shake and the map's events.
    void Update();
    // Chooses the page of every map event again, starts or stops the
    // parallel common events, and clears RefreshRequest.
    void RefreshEvents();
    // Reads the three tile layers again from the map file.
    void ReloadLayers(int32_t mapId);
};

extern Game_Map CurrentMap;

// Centres the camera on a position in half tiles.
void CenterCamera(int32_t x, int32_t y);
