// The images of the current tile set and the tile drawing. Only what the
// scene object and the game frame need exists so far.
#pragma once

#include <cstdint>

struct TilesetGraphics {
    // The map's scroll in pixels, set by the game frame before drawing.
    int32_t cameraX = 0;
    int32_t cameraY = 0;

    // Loads the current map's tile set images.
    TilesetGraphics();
    // Loads the images again and rebuilds the draw priorities.
    void Reload();
    // Loads the base and automatic tile images.
    void LoadImages();
};
