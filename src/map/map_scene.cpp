#include "map/map_scene.h"

// The map drawing arrives with the map subsystem.
void DrawMapScene(Game_Main&) {}
