// The per-screen-row lists of sprites that the map drawing fills each frame.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

struct SpriteRowList {
    std::array<std::vector<std::vector<int32_t>>, 3> layers;
    int32_t rowStep = 0;  // pixels of one row: 2, 4, 5 or 8 by the tile size
    int32_t firstRowOffset = 0;
};
