// What the run loop and the values reach in the map: the current map, the
// refresh and start of its events, the characters that commands name and
// the moves that scripts wait for. The engine's start connects them
// (shell/start_links.h); until then every entry stands for an engine
// without a map: no events, no characters.
#pragma once

#include <cstdint>

#include "base/link_record.h"

class Game_Character;
class Game_EventInterpreter;

struct ScriptMapLinksRecord {
    int32_t (*currentMapId)() = [] { return -1; };
    // Asks for the pages of the map events to be chosen again.
    void (*requestEventRefresh)() = [] {};
    void (*refreshEventsIfRequested)() = [] {};
    // Loads the first map event that asked to start into the interpreter.
    bool (*startRequestedMapEvent)(Game_EventInterpreter& interpreter) = [](Game_EventInterpreter&) {
        return false;
    };
    // The list of map event eventId ended in the main interpreter: true when
    // the event is on the current map (it has been turned back).
    bool (*mapEventListEnded)(int32_t eventId) = [](int32_t) { return false; };
    // number already read: -2 the player, -3 to -7 the followers, -1 the
    // event eventId, 0 and up a map event; null when there is none.
    Game_Character* (*characterByNumber)(int32_t number, int32_t eventId) =
        [](int32_t, int32_t) -> Game_Character* { return nullptr; };
    int32_t (*characterId)(const Game_Character& character) = [](const Game_Character&) { return -1; };
    bool (*forcedRouteRuns)(const Game_Character& character) = [](const Game_Character&) { return false; };
    // The player, a follower or a map event still runs a forced route.
    bool (*anyForcedRouteRuns)() = [] { return false; };
    bool (*scrollPending)() = [] { return false; };
};
#define SCRIPT_MAP_LINKS_ENTRIES(X) \
    X(currentMapId)                 \
    X(requestEventRefresh)          \
    X(refreshEventsIfRequested)     \
    X(startRequestedMapEvent)       \
    X(mapEventListEnded)            \
    X(characterByNumber)            \
    X(characterId)                  \
    X(forcedRouteRuns)              \
    X(anyForcedRouteRuns)           \
    X(scrollPending)
ENGINE_LINK_RECORD(ScriptMapLinksRecord, SCRIPT_MAP_LINKS_ENTRIES)
extern ScriptMapLinksRecord ScriptMapLinks;
