#include "map/game_map.h"

Game_Map CurrentMap;
