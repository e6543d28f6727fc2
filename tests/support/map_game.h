// Small written maps for the map tests: a game whose map 0 is drawn from rows
// of symbols, with a tile set whose flags each test chooses, started headless
// through the harness so that the map is entered by the engine's own
// transfer.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "data/map_data.h"
#include "data/map_event.h"
#include "map/game_event.h"
#include "support/game_harness.h"
#include "support/small_game_writer.h"
#include "support/temp_folder.h"

// A map of rows of symbols: each symbol stands for a base tile (its stored
// value; the tile number is the value + 32), '.' for base tile 0.
struct MapSketch {
    std::vector<std::string> rows;      // layer 0, one string per tile row
    std::vector<std::string> upper[2];  // layers 1 and 2 (empty: all empty cells)
    std::map<char, int32_t> symbols;    // symbol to stored value
    std::map<int32_t, int32_t> flags;   // tile number to flag word
    std::map<int32_t, uint8_t> tags;    // tile number to tag
    int32_t loop = 0;                   // 1 horizontal, 2 vertical, 3 both
    std::vector<MapEvent> events;
};

// An open map of '.' (base tile 0); '#' draws a wall (tile 33).
MapSketch OpenMap(int width, int height, int loop = 0);
// The running map event with this ID; it must exist.
Game_Event& EventById(int32_t id);

// An event at tile (x, y) with one page. graphic "" leaves it without one.
MapEvent MakeMapEvent(int32_t id, int32_t x, int32_t y, const std::string& graphic = "CharaChip/a.png",
                      uint8_t trigger = 0, uint8_t options = 0);

class MapGameTest : public ::testing::Test {
  protected:
    void TearDown() override;

    // Writes the game and starts it; the first frame enters map 0 with the
    // player at the start tile. Basic data changes go in before writing.
    void Start(const MapSketch& sketch, int32_t startX, int32_t startY,
               const std::function<void(GameBasicData&)>& basicData = {},
               const std::function<void(SmallGameOptions&)>& more = {});
    int RunFrames(int count) { return harness->RunFrames(count); }

    TempFolder folder;
    std::unique_ptr<GameHarness> harness;
};

// The Game.dat changes most tests share: eight directions of movement, three
// walking patterns, half-tile steps, speed tables 1, 2, 4, ..., 64.
void PlainMovement(GameBasicData& data);
