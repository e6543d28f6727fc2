// Drawing of the map scene, back to front: parallax, the two lowest picture
// bands, the tiles with the characters between their rows, the top tiles and
// the fog.
#pragma once

#include <vector>

#include "map/character_sprite.h"
#include "map/parallax_fog.h"
#include "map/sprite_row_list.h"
#include "map/tileset_graphics.h"

// The drawing state of the scene object that the map scene works on.
struct MapSceneParts {
    CharacterSprite& player;
    std::vector<CharacterSprite>& followers;
    std::vector<CharacterSprite>& events;  // in the order of CurrentMap's events
    TilesetGraphics& tiles;
    ParallaxLayer& parallax;
    FogLayer& fog;
    SpriteRowList& rows;
};

// Draws the map scene into the current draw target.
void DrawMapScene(const MapSceneParts& scene);
