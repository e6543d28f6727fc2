// The map that the player is on. Only what the variable store and the system
// variables read exists so far: the map subsystem adds the map data, tiles
// and the rest.
#pragma once

#include <cstdint>
#include <vector>

#include "map/game_event.h"

class Game_Map {
  public:
    int32_t MapId = -1;   // -1 before the first transfer
    int32_t ScrollX = 0;  // quarter pixels
    int32_t ScrollY = 0;
    uint8_t LoopX = 0;
    uint8_t LoopY = 0;
    // Size in tiles, as the loaded map's header gives it.
    int32_t width = 0;
    int32_t height = 0;
    std::vector<Game_Event> Events;  // in the order of the map's event list

    int32_t Width() const { return width; }
    int32_t Height() const { return height; }
};

extern Game_Map CurrentMap;
