// A map event on the running map, built from the map's event record.
#pragma once

#include <cstdint>
#include <vector>

#include "data/event_command.h"
#include "data/map_event.h"
#include "interpreter/game_event_interpreter.h"
#include "map/game_character.h"

// Set only while the scene rebuild updates the map: a page choice then keeps
// each event's looks.
extern uint8_t KeepEventLooks;

class Game_Event : public Game_Character {
  public:
    std::vector<Game_EventInterpreter> interpreters;  // the page's own, while it runs
    MapEvent source;                                  // the map's record, with its pages
    int32_t pageIndex = -1;                           // the chosen page; -1 none
    int32_t trigger = 0;                              // of the chosen page; 1 autorun
    std::vector<EventCommand> commands;               // of the chosen page
    uint8_t startRequest = 0;
    int32_t eraseCountdown = 0;
    int32_t eraseDuration = -1;  // -1 while not being erased
    int32_t eraseStartOpacity = 0;
    uint8_t turnedToPlayer = 0;  // turned toward the player when it started
    int32_t savedDirection = 0;  // its direction before that turn

    Game_Event() { id = 0; }
    // Takes the highest page whose start conditions hold; an autorun page
    // asks to start. Looks, routes and the other triggers arrive with the
    // map subsystem.
    void ChoosePage(int32_t appearanceOnly) override;
};
