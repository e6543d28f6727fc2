#include "map/tileset_graphics.h"

TilesetGraphics::TilesetGraphics() {
    Reload();
}

void TilesetGraphics::Reload() {
    LoadImages();
}

// Tile images arrive with the map drawing.
void TilesetGraphics::LoadImages() {}
