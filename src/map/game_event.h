// A map event while the map runs: the page in force, its trigger and command
// list, the start request the main interpreter picks up, the interpreter of
// a parallel page, the timed erase and the event's own movement.
#pragma once

#include <cstdint>
#include <vector>

#include "data/event_command.h"
#include "data/event_page.h"
#include "data/map_event.h"
#include "interpreter/game_event_interpreter.h"
#include "map/game_character.h"

// Set only while the scene rebuild after a load updates the map: a page
// choice then keeps each event's saved looks.
extern uint8_t KeepEventLooks;

class Game_Event : public Game_Character {
  public:
    int32_t mapId = -1;
    std::vector<Game_EventInterpreter> interpreters;  // one while a parallel page is in force
    int32_t chosenPage = -1;                          // commands and trigger; -1 none
    int32_t shownPage = -1;                           // looks; -1 none
    EventPage page;                                   // a copy of the chosen page
    int32_t trigger = 0;  // 0 action key, 1 autorun, 2 parallel, 3 player touch, 4 event touch
    uint8_t startRequest = 0;
    MapEvent mapEvent;
    std::vector<EventCommand> commandList;
    int32_t eraseLeft = -1;  // timed erase: frames left, total (-1 none), start opacity
    int32_t eraseFrames = -1;
    int32_t eraseOpacity = 0;
    // The interpreter of a page that a page choice replaced while that very
    // interpreter ran a command (a parallel page calling its own event): it
    // is kept until its run has returned.
    std::vector<Game_EventInterpreter> retiredInterpreters;

    Game_Event();
    Game_Event(int32_t ownerMapId, const MapEvent& source);

    void ChoosePage(int32_t appearanceOnly) override;
    void RequestStart();
    bool IsWalkable();
    // Starts an event-touch event that the player touches from its step to (tx, ty).
    void CheckEventTouch(int32_t tx, int32_t ty);
    void CheckAutorun();
    void Update();

    // Automatic moves.
    void MoveRandomly();
    void ApproachPlayer();
    void RandomStep();
    void StepTowardPlayer();
    void StepForward();
    // The event's step of direction d that checks event touch at its target.
    bool TouchMove(int32_t d, bool turn);
    bool TouchMoveDown(bool turn) { return TouchMove(2, turn); }
    bool TouchMoveLeft(bool turn) { return TouchMove(4, turn); }
    bool TouchMoveRight(bool turn) { return TouchMove(6, turn); }
    bool TouchMoveUp(bool turn) { return TouchMove(8, turn); }
    bool TouchMoveDownLeft(bool turn) { return TouchMove(1, turn); }
    bool TouchMoveDownRight(bool turn) { return TouchMove(3, turn); }
    bool TouchMoveUpLeft(bool turn) { return TouchMove(7, turn); }
    bool TouchMoveUpRight(bool turn) { return TouchMove(9, turn); }

    // Stops the page's interpreter.
    void ReleaseInterpreters();
    // The trigger extents of the chosen page (0 when missing).
    int32_t ExtentX() const;
    int32_t ExtentY() const;
};

// True while an event runs on the main interpreter (triggers and input wait).
bool EventRunning();
