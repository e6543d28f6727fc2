// One game frame: a first map transfer, the scene rebuild after a reset or a
// load, the updates of every subsystem in the order of the game data's
// version, the save flush and, on drawn frames, the drawing.
#pragma once

struct Game_Main;

void UpdateAndDrawFrame(Game_Main& scene);
// Carries the player to TransferMapId at (TransferX, TransferY), half tiles.
void TransferToMap(Game_Main& scene);
