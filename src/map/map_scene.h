// Drawing of the map scene, back to front: parallax, the two lowest picture
// bands, the tiles with the characters between their rows, the top tiles and
// the fog.
#pragma once

struct Game_Main;

// Draws the map scene into the current draw target.
void DrawMapScene(Game_Main& scene);
