#include "map/game_event.h"

void Game_Event::ChoosePage(int32_t) {}
