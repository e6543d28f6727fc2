#include "map/game_event.h"

uint8_t KeepEventLooks = 0;

void Game_Event::ChoosePage(int32_t) {}
