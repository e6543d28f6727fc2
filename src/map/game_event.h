// A map event on the running map, built from the map's event record.
#pragma once

#include "map/game_character.h"

class Game_Event : public Game_Character {
  public:
    Game_Event() { id = 0; }
    // Pages and their conditions join with the map subsystem; until then
    // there is no page to choose.
    void ChoosePage(int32_t appearanceOnly) override;
};
