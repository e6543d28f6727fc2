// What scripts reach in the subsystems above the interpreter: the running
// scene, the map and its characters, the saved play state and the shell.
// Those subsystems fill the entries at start-up (ConnectScriptWorld in the
// shell); until then every entry stands for an engine without them: no map,
// no characters, nothing that holds a script.
#pragma once

#include <cstdint>
#include <vector>

#include "data/event_command.h"
#include "data/move_route.h"

class Game_Character;
class Game_EventInterpreter;

struct ScriptWorld {
    // ---- the running scene and the shell ----
    int32_t (*sceneIndex)();
    // A load replaced the play state in this frame: no interpreter acts.
    bool (*playStateReplaced)();
    bool (*rebuildingScene)();
    // A transition that holds the events is being drawn.
    bool (*transitionHoldsScripts)();
    // A transfer to another map than the current one waits for the frame.
    bool (*transferToOtherMapPending)();
    // The open text field of the interpreter: true while it keeps typing;
    // otherwise it is closed and its text handed to its target.
    bool (*textInputHolds)(Game_EventInterpreter& interpreter);
    // The interpreter ends: its text field and the windows it owns let go of it.
    void (*releaseInterpreter)(Game_EventInterpreter& interpreter);
    void (*returnToTitle)();
    // Ends the program; never returns where the shell is connected.
    void (*endGame)();
    void (*freezeScreen)();
    void (*unfreezeScreen)();
    void (*setMovementDuringEvents)(bool on);
    bool (*moveRouteStepAtOnce)();

    // ---- the map and its characters ----
    int32_t (*currentMapId)();
    // Asks for the pages of the map events to be chosen again.
    void (*requestEventRefresh)();
    void (*refreshEventsIfRequested)();
    // number already read: -2 the player, -3 to -7 the followers, -1 the
    // event eventId, 0 and up a map event; null when there is none.
    Game_Character* (*characterByNumber)(int32_t number, int32_t eventId);
    int32_t (*characterId)(const Game_Character& character);
    bool (*forcedRouteRuns)(const Game_Character& character);
    // The player, a follower or a map event still runs a forced route.
    bool (*anyForcedRouteRuns)();
    bool (*scrollPending)();
    // Loads the first map event that asked to start into the interpreter.
    bool (*startRequestedMapEvent)(Game_EventInterpreter& interpreter);
    // The list of map event eventId ended in the main interpreter: true when
    // the event is on the current map (it has been turned back).
    bool (*mapEventListEnded)(int32_t eventId);
    // Starts erasing the map event over fade frames; false when it is not on the map.
    bool (*eraseMapEvent)(int32_t eventId, int32_t fade);
    // The commands of page page of the map event (a negative page: the
    // current page, chosen again first); false when the event or page is missing.
    bool (*mapEventPageCommands)(int32_t eventId, int32_t page, std::vector<EventCommand>& commands);
    // Sets the start request of the map event when it has commands and is not being erased.
    void (*requestMapEventStart)(int32_t eventId);
    // Chooses the page looks of a map event again (the running page stays).
    void (*refreshPageLooks)(Game_Character& character);
    void (*forceMoveRoute)(Game_Character& character, MoveRoute route);
    void (*runMoveRoute)(Game_Character& character);
};

extern ScriptWorld World;

// Puts back the entries of an engine without the subsystems above.
void DisconnectScriptWorld();
