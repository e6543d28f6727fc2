// What scripts reach in the map: the map and its events with the transfer,
// its tiles, its view (shake, scroll, zoom) and the characters on it. The
// map fills them at the engine's start (shell/start_links.h); until then
// every entry stands for an engine without a map: no events, no characters.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "base/link_record.h"
#include "data/event_command.h"
#include "data/move_route.h"

class Game_Character;
class Game_EventInterpreter;

// One character effect of the effect command, its values already read.
struct CharacterEffect {
    int32_t kind = 0;
    int32_t frames = 0;  // index 2
    int32_t a = 0;       // indices 5, 6, 7
    int32_t b = 0;
    int32_t c = 0;
    std::string name;  // the chip of kinds 50 and 51, codes expanded
};

// The current map, its events and the transfer to another map.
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
    // Starts erasing the map event over fade frames; false when it is not on the map.
    bool (*eraseMapEvent)(int32_t eventId, int32_t fade) = [](int32_t, int32_t) { return false; };
    // The commands of page page of the map event (a negative page: the
    // current page, chosen again first); false when the event or page is missing.
    bool (*mapEventPageCommands)(int32_t eventId, int32_t page, std::vector<EventCommand>& commands) =
        [](int32_t, int32_t, std::vector<EventCommand>&) { return false; };
    // Sets the start request of the map event when it has commands and is not being erased.
    void (*requestMapEventStart)(int32_t eventId) = [](int32_t) {};
    // The ID of the current map's event of that name (the last one in the
    // map's event list); -1 when none.
    int32_t (*mapEventIdByName)(const std::string& name) = [](const std::string&) { return -1; };
    // The name of the current map's event of that ID; "<<NotFound>>" when none.
    std::string (*mapEventNameById)(int32_t id) = [](int32_t) { return std::string("<<NotFound>>"); };
    // A transfer waits while another is pending or a screen transition runs.
    bool (*transferBusy)() = [] { return false; };
    // Keeps the running command's location for an out-of-map placement report.
    void (*noteTransferLocation)() = [] {};
    // The player's transfer to a map and a half-tile position at the end of the frame.
    void (*requestTransfer)(int32_t mapId, int32_t x, int32_t y) = [](int32_t, int32_t, int32_t) {};
};
#define SCRIPT_MAP_LINKS_ENTRIES(X) \
    X(currentMapId)                 \
    X(requestEventRefresh)          \
    X(refreshEventsIfRequested)     \
    X(startRequestedMapEvent)       \
    X(mapEventListEnded)            \
    X(eraseMapEvent)                \
    X(mapEventPageCommands)         \
    X(requestMapEventStart)         \
    X(mapEventIdByName)             \
    X(mapEventNameById)             \
    X(transferBusy)                 \
    X(noteTransferLocation)         \
    X(requestTransfer)
ENGINE_LINK_RECORD(ScriptMapLinksRecord, SCRIPT_MAP_LINKS_ENTRIES)
extern ScriptMapLinksRecord ScriptMapLinks;

// The tiles of the current map, its tile set and the alternate tile graphics.
struct ScriptTileLinksRecord {
    // Tile flag t := value (a number outside the table changes nothing); a
    // negative t restores the tile set's flags.
    void (*changeTileFlags)(int32_t tile, int32_t value) = [](int32_t, int32_t) {};
    // The map takes tile set n; false when there is no such tile set.
    bool (*changeTileset)(int32_t n) = [](int32_t) { return false; };
    void (*setMapTiles)(int32_t layer, int32_t x, int32_t y, int32_t w, int32_t h,
                        int32_t tile) = [](int32_t, int32_t, int32_t, int32_t, int32_t, int32_t) {};
    // The current map's tile image 0 (the tile set) to 31 (autotiles).
    std::string (*tileFileName)(int32_t index) = [](int32_t) { return std::string("<<NotFound>>"); };
    // The map setting table of the alternate tile graphics: emptied, or
    // entry index set (the lists grow to it); a set asks for the tile
    // graphics to be built again.
    void (*clearMapSettings)() = [] {};
    void (*setMapSetting)(int32_t index, const std::string& name, int32_t a, int32_t b, int32_t c,
                          int32_t d) = [](int32_t, const std::string&, int32_t, int32_t, int32_t, int32_t) {};
    // An information item of variable operation+ about a place on the map.
    int32_t (*positionInformation)(int32_t x, int32_t y, int32_t item,
                                   bool halfTiles) = [](int32_t, int32_t, int32_t, bool) { return 0; };
};
#define SCRIPT_TILE_LINKS_ENTRIES(X) \
    X(changeTileFlags)               \
    X(changeTileset)                 \
    X(setMapTiles)                   \
    X(tileFileName)                  \
    X(clearMapSettings)              \
    X(setMapSetting)                 \
    X(positionInformation)
ENGINE_LINK_RECORD(ScriptTileLinksRecord, SCRIPT_TILE_LINKS_ENTRIES)
extern ScriptTileLinksRecord ScriptTileLinks;

// The view of the map: shake, scroll and zoom.
struct ScriptMapViewLinksRecord {
    void (*startShake)(int32_t strength, int32_t speed, int32_t channel,
                       int32_t duration) = [](int32_t, int32_t, int32_t, int32_t) {};
    void (*stopShake)() = [] {};
    // Distances in quarter pixels.
    void (*startScroll)(int32_t dx, int32_t dy, int32_t speed) = [](int32_t, int32_t, int32_t) {};
    void (*scrollBackToPlayer)(int32_t speed) = [](int32_t) {};
    void (*lockScroll)(bool locked) = [](bool) {};
    void (*startZoom)(int32_t x, int32_t y, int32_t percent, int32_t frames) = [](int32_t, int32_t, int32_t,
                                                                                  int32_t) {};
    bool (*scrollPending)() = [] { return false; };
};
#define SCRIPT_MAP_VIEW_LINKS_ENTRIES(X) \
    X(startShake)                        \
    X(stopShake)                         \
    X(startScroll)                       \
    X(scrollBackToPlayer)                \
    X(lockScroll)                        \
    X(startZoom)                         \
    X(scrollPending)
ENGINE_LINK_RECORD(ScriptMapViewLinksRecord, SCRIPT_MAP_VIEW_LINKS_ENTRIES)
extern ScriptMapViewLinksRecord ScriptMapViewLinks;

// The player, the followers and the map events as characters.
struct ScriptCharacterLinksRecord {
    // number already read: -2 the player, -3 to -7 the followers, -1 the
    // event eventId, 0 and up a map event; null when there is none.
    Game_Character* (*characterByNumber)(int32_t number, int32_t eventId) =
        [](int32_t, int32_t) -> Game_Character* { return nullptr; };
    int32_t (*characterId)(const Game_Character& character) = [](const Game_Character&) { return -1; };
    bool (*forcedRouteRuns)(const Game_Character& character) = [](const Game_Character&) { return false; };
    // The player, a follower or a map event still runs a forced route.
    bool (*anyForcedRouteRuns)() = [] { return false; };
    // Chooses the page looks of a map event again (the running page stays).
    void (*refreshPageLooks)(Game_Character& character) = [](Game_Character&) {};
    void (*forceMoveRoute)(Game_Character& character, MoveRoute route) = [](Game_Character&, MoveRoute) {};
    void (*runMoveRoute)(Game_Character& character) = [](Game_Character&) {};
    void (*setMovementDuringEvents)(bool on) = [](bool) {};
    bool (*moveRouteStepAtOnce)() = [] { return false; };
    // Places a character now; unit 0 tiles, 1 half tiles.
    void (*placeCharacter)(Game_Character& character, int32_t x, int32_t y,
                           int32_t unit) = [](Game_Character&, int32_t, int32_t, int32_t) {};
    // Party operations 0 to 4 on member 1 to 6 (checked) with the image name
    // and, for operation 4, the party-wide operation.
    void (*partyOperation)(int32_t operation, int32_t partyWide, int32_t member,
                           const std::string& name) = [](int32_t, int32_t, int32_t, const std::string&) {};
    // An information item of variable operation+ about a character.
    int32_t (*characterInformation)(Game_Character* character, int32_t item) = [](Game_Character*, int32_t) {
        return -1;
    };
    // The chip file name, then each overlay's name after a line feed; for a
    // map event drawn as a tile "<TILE>" and the tile number.
    std::string (*characterImageNames)(const Game_Character& character) = [](const Game_Character&) {
        return std::string("<<NotFound>>");
    };
    void (*applyCharacterEffect)(Game_Character& character, const CharacterEffect& effect) =
        [](Game_Character&, const CharacterEffect&) {};
    // Sets the screen-mask flag of every character whose number lies in
    // first..last: followers -3 to -7, the player -2, the running event -1
    // (eventId), map events by ID.
    void (*setCharacterMasks)(int32_t first, int32_t last, int32_t eventId, bool on) = [](int32_t, int32_t,
                                                                                          int32_t, bool) {};
};
#define SCRIPT_CHARACTER_LINKS_ENTRIES(X) \
    X(characterByNumber)                  \
    X(characterId)                        \
    X(forcedRouteRuns)                    \
    X(anyForcedRouteRuns)                 \
    X(refreshPageLooks)                   \
    X(forceMoveRoute)                     \
    X(runMoveRoute)                       \
    X(setMovementDuringEvents)            \
    X(moveRouteStepAtOnce)                \
    X(placeCharacter)                     \
    X(partyOperation)                     \
    X(characterInformation)               \
    X(characterImageNames)                \
    X(applyCharacterEffect)               \
    X(setCharacterMasks)
ENGINE_LINK_RECORD(ScriptCharacterLinksRecord, SCRIPT_CHARACTER_LINKS_ENTRIES)
extern ScriptCharacterLinksRecord ScriptCharacterLinks;
