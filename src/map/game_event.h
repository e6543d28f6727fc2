// A map event on the running map, built from the map's event record.
#pragma once

#include <cstdint>
#include <vector>

#include "interpreter/game_event_interpreter.h"
#include "map/game_character.h"

// Set only while the scene rebuild updates the map: a page choice then keeps
// each event's looks.
extern uint8_t KeepEventLooks;

class Game_Event : public Game_Character {
  public:
    std::vector<Game_EventInterpreter> interpreters;  // the page's own, while it runs

    Game_Event() { id = 0; }
    // Pages and their conditions join with the map subsystem; until then
    // there is no page to choose.
    void ChoosePage(int32_t appearanceOnly) override;
};
