// The order of the characters on the screen: three layers (through, normal,
// drawn above), each a list of screen rows of draw codes, walked back to
// front with the codes of the tile rows that stand between the characters.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

// Draw codes: 0 and up a map event's index, -10 the player, -11 to -15 the
// followers 1 to 5, -1000 - r the tile row r (r >= -2), -1 the end.
constexpr int32_t kPlayerDrawCode = -10;
constexpr int32_t kEndDrawCode = -1;

struct SpriteRowList {
    std::array<std::vector<std::vector<int32_t>>, 3> layers;
    int32_t currentRow = 0;
    int32_t currentItem = 0;
    int32_t currentLayer = 0;
    int32_t rowUnit = 4;  // pixels of one row: 2, 4, 5 or 8 by the tile size
    int32_t firstRowOffset = 0;
    int32_t rowCount = 0;  // rows of each layer this frame

    // Sorts the player, the followers and the map's events into rows by
    // where their feet are on the screen.
    void Build();
    // The next draw code; cameraTop is the camera's top pixel row within the map.
    int32_t Next(int32_t cameraTop);
};

// The row unit for the tile size of Game.dat; other sizes keep the current one.
int32_t SpriteRowUnit(int32_t tileSizeSetting, int32_t current);
