// Drawing of the map scene.
#pragma once

struct Game_Main;

// Parallax, the lowest picture bands, the tile layers, the characters by
// screen row, the top tiles and the fog.
void DrawMapScene(Game_Main& scene);
