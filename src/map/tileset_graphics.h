// The images of the current tile set and the drawing of the map's three tile
// layers in three passes: tiles below the characters, one map row at a time
// between them, and the rest above them.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

struct TilesetGraphics {
    std::string baseName;                       // the names the images were loaded for
    std::array<std::string, 31> autotileNames;  // autotiles 1 to 31
    int32_t baseEntry = -1;                     // graphic cache entry, cut into tiles
    std::array<int32_t, 31> autotileEntries;    // cut into half tiles
    std::array<int32_t, 31> autotileFrames;     // frames side by side
    std::vector<uint8_t> priorities;  // per tile number: 0 below, 1 between rows, 2 above the characters
    std::array<uint8_t, 31> autotilePresent;
    int32_t animationFrame = 0;
    // Per screen cell (row + 2, column + 1): the highest layer drawn this frame, -1 none.
    std::vector<int32_t> cellProgress;
    int32_t cameraX = 0;  // pixels, set from the map's scroll before each frame
    int32_t cameraY = 0;
    // The visible rows and columns, computed once per frame.
    bool visibleRangeValid = false;
    int32_t visibleRows = 0;
    int32_t visibleColumns = 0;

    // Loads the current map's tile images.
    TilesetGraphics();
    TilesetGraphics(TilesetGraphics&&) = default;
    TilesetGraphics& operator=(TilesetGraphics&&) = default;

    // Loads the images again and grows the draw priorities to the tile flags.
    void Reload();
    // Loads the base and autotile images named by the map, reporting images
    // of the wrong size.
    void LoadImages();
    // The autotile details that the character-information command reads.
    int32_t TileInfo(int32_t kind, int32_t autotile, int32_t x, int32_t y, int32_t layer,
                     bool byQuarter) const;
};

// The tile graphics that drew last; the information commands read them.
extern TilesetGraphics* SceneTilesetGraphics;

// Mode 0 draws the tiles below the characters, mode 1 the tiles of one map
// row that stand between the characters, mode 2 everything left.
void DrawMapTiles(TilesetGraphics& tiles, int32_t mode, int32_t row);
