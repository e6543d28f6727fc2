// The map that the player is on: its tile set, tiles and events, the
// parallel common events, the camera, the pending scroll, the screen shake
// and the zoom. Positions given to the queries are in half tiles, scroll in
// quarter pixels of the unscaled screen.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "data/map_data.h"
#include "data/tile_set.h"
#include "interpreter/game_event_interpreter.h"
#include "interpreter/parallel_common_event.h"
#include "map/game_event.h"

// The straight-line scroll of the scroll command.
struct PendingScroll {
    int32_t directionX = 0;  // 4 left, 6 right
    int32_t directionY = 0;  // 8 up, 2 down
    int32_t distanceX = 0;   // quarter pixels left, never negative
    int32_t distanceY = 0;
    int32_t stepX = 4;  // quarter pixels per frame
    int32_t stepY = 4;
};

// The two oscillating shake channels; channel 1 of the command is the
// horizontal one, channel 0 the vertical one.
struct MapShake {
    int32_t strengthX = 0;
    int32_t speedX = 0;
    int32_t strengthY = 0;
    int32_t speedY = 0;
    int32_t framesLeftX = 0;  // 100000 and more never run out
    int32_t framesLeftY = 0;
    int32_t spare = 0;
    int32_t valueX = 0;
    int32_t valueY = 0;
    int32_t directionX = 0;
    int32_t directionY = 0;
};

// A zoom under way: its target, where it started and how long it runs.
struct MapZoom {
    int32_t targetX = 0;
    int32_t startX = 0;
    int32_t targetY = 0;
    int32_t startY = 0;
    int32_t targetPercent = 100;
    int32_t startPercent = 100;
    int32_t duration = 0;  // frames
    int32_t framesLeft = 0;
};

class Game_Map {
  public:
    TileSet tileSet;  // a copy of the map's entry of LoadedTileSets
    MapData Map;
    int32_t MapId = -1;   // -1 before the first set-up
    int32_t ScrollX = 0;  // quarter pixels
    int32_t ScrollY = 0;
    PendingScroll scroll;
    std::string BaseTileImage;
    std::array<std::string, 32> AutotileImages;  // 0 to 30: autotiles 1 to 31
    uint8_t RefreshRequest = 0;                  // page conditions may have changed
    std::vector<uint8_t> TileTags;               // by tile number
    std::vector<int32_t> TileFlags;              // by tile number
    std::vector<int32_t> InitialTileFlags;       // the tile set's flags at set-up
    std::vector<Game_Event> Events;              // in the order of the map's event list
    std::vector<ParallelCommonEvent> ParallelCommons;
    int32_t AnimationCounter = 0;  // 0 to 2,399,999
    uint8_t LoopX = 0;
    uint8_t LoopY = 0;
    int32_t ShakeOffsetX = 0;  // pixels
    int32_t ShakeOffsetY = 0;
    MapShake shake;
    std::vector<int32_t> spareValues;  // kept for save data only
    MapZoom zoom;
    // The zoom now: its centre in pixels of the unscaled screen and its percent.
    int32_t ZoomX = 0;
    int32_t ZoomY = 0;
    int32_t ZoomPercent = 100;
    std::map<std::string, int32_t> EventNameIndex;  // name to ID; a later duplicate wins

    Game_Map();
    Game_Map(const Game_Map&) = default;
    Game_Map(Game_Map&&) = default;
    Game_Map& operator=(const Game_Map&) = default;
    Game_Map& operator=(Game_Map&&) = default;

    // Back to no map: scroll, zoom, shake, events and parallel slots.
    void Clear();
    int32_t Width() const { return Map.header.width; }
    int32_t Height() const { return Map.header.height; }
    // Tile number of a layer (0-2) at a half-tile position, wrapped into the map.
    int32_t TileAt(int32_t x, int32_t y, int32_t layer) const;
    bool IsValidPosition(int32_t x, int32_t y, bool tall) const;
    // The index of the event with this ID in Events, or -1.
    int32_t FindEvent(int32_t eventId) const;

    // Passability and tile queries (map_passability.cpp).
    bool IsPassable(int32_t x, int32_t y, int32_t d, int32_t w, bool tall) const;
    bool IsTileWalkable(int32_t x, int32_t y) const;
    bool IsTranslucentAt(int32_t x, int32_t y) const;
    bool IsCounterAt(int32_t x, int32_t y) const;
    int32_t TileTagAt(int32_t x, int32_t y) const;
    // The flag word of a tile number; null for a number outside the table.
    const int32_t* FlagsOf(int32_t tile) const;
    // The stored value of a layer's cell (tile column and row, not wrapped);
    // an empty cell for one outside the layer.
    int32_t CellAt(int32_t layer, int64_t column, int64_t row) const {
        if (layer < 0 || static_cast<size_t>(layer) >= Map.layers.size()) return kEmptyTile;
        const auto& columns = Map.layers[static_cast<size_t>(layer)];
        if (column < 0 || static_cast<size_t>(column) >= columns.size()) return kEmptyTile;
        const auto& rows = columns[static_cast<size_t>(column)];
        if (row < 0 || static_cast<size_t>(row) >= rows.size()) return kEmptyTile;
        return rows[static_cast<size_t>(row)];
    }

    // Set-up and refresh (map_setup.cpp).
    // Enters the map named by system database type 0; a map that cannot be
    // read ends the game (SceneIndex -1).
    void Setup(int32_t mapId);
    void PlayMapMusic();
    void RefreshEvents();
    void ReloadLayers(int32_t mapId);
    // Makes the map's tile set a copy of entry n of LoadedTileSets.
    void UseTileSet(int32_t n);
    // Fills a rectangle of a layer with tile t and links the autotiles around it.
    void SetTiles(int32_t layer, int32_t left, int32_t top, int32_t w, int32_t h, int32_t t);

    // Camera, shake, zoom and the per-frame update (map_update.cpp).
    void ScrollDown(int32_t n);
    void ScrollUp(int32_t n);
    void ScrollLeft(int32_t n);
    void ScrollRight(int32_t n);
    void StartScroll(int32_t dx, int32_t dy, int32_t speed);
    void StartShake(int32_t strength, int32_t speed, int32_t channel, int32_t duration);
    void UpdateShake();
    void StartZoom(int32_t x, int32_t y, int32_t percent, int32_t frames);
    void Update();
};

extern Game_Map CurrentMap;

// The camera of the current map, for what scrolls with it (the pictures): the
// scroll in pixels of the unscaled screen, and the map's size in pixels in a
// direction in which it loops, 0 where it does not.
int32_t CurrentMapScrollX();
int32_t CurrentMapScrollY();
int64_t CurrentMapLoopWidth();
int64_t CurrentMapLoopHeight();

// The digit of one autotile quarter from its two sides and its diagonal.
int32_t AutotileCornerPattern(bool side1, bool side2, bool diagonal);
// The four quarter digits of a cell from its 3×3 neighbourhood (rows from the top).
int32_t AutotileQuarterDigits(const std::array<bool, 9>& same);
