/*
 * Carries out the map side of event commands on CurrentMap, SystemState and Game_RuntimeState.
 * Events are found through the live event list or through the map data's event index. Changes that
 * affect drawing (tile flags, tile set, map settings) only set TilesetReloadRequest or
 * CharacterImagesChanged so that the graphics are built again later. Starting an event pairs with
 * MapEventListEnded: the start turns a non-autorun event toward the player and keeps its
 * direction, and the end turns it back.
 */
#include "map/map_operations.h"

#include "base/error_location.h"
#include "data/game_basic_data.h"
#include "data/tile_set.h"
#include "interpreter/game_event_interpreter.h"
#include "map/character_effect.h"
#include "map/game_event.h"
#include "map/game_map.h"
#include "map/game_player.h"
#include "map/map_information.h"
#include "map/party_operation.h"
#include "map/route_runner.h"
#include "state/game_runtime_state.h"
#include "state/system_state.h"

namespace {

constexpr char kNotFound[] = "<<NotFound>>";

Game_Event* eventOnMap(int32_t eventId) {
    // The index from the map data is also bounds-checked against the live Events list; null on
    // either miss.
    const int32_t index = CurrentMap.Map.FindEventIndex(eventId);
    if (index < 0 || static_cast<size_t>(index) >= CurrentMap.Events.size()) return nullptr;
    return &CurrentMap.Events[static_cast<size_t>(index)];
}

}  // namespace

int32_t MapEventIdByName(const std::string& name) {
    int32_t id = -1;
    // There is no early exit, so with duplicate names the last match wins.
    for (const Game_Event& event : CurrentMap.Events)
        if (event.mapEvent.name == name) id = event.mapEvent.id;
    return id;
}

std::string MapEventNameById(int32_t id) {
    std::string name = kNotFound;
    // With duplicate IDs the last match's name wins.
    for (const Game_Event& event : CurrentMap.Events)
        if (event.mapEvent.id == id) name = event.mapEvent.name;
    return name;
}

// The names the map draws with, which the tile-set command may have replaced
// since the map was set up.
std::string TileFileName(int32_t index) {
    // Index 0 is the base tile image; 1 to 31 are the autotile images at index - 1.
    if (index < 0 || index > 31) return kNotFound;
    return index == 0 ? CurrentMap.BaseTileImage : CurrentMap.AutotileImages[static_cast<size_t>(index - 1)];
}

std::string CharacterImageNames(const Game_Character& character) {
    if (const auto* event = dynamic_cast<const Game_Event*>(&character))
        if (event->tileGraphic >= 0) return "<TILE>" + std::to_string(event->tileGraphic + 32);
    std::string names = character.chipFile;
    for (const std::string& overlay : character.overlayFiles)
        names += "\n" + overlay;
    return names;
}

void SetMapSetting(int32_t index, const std::string& name, int32_t a, int32_t b, int32_t c, int32_t d) {
    MapSettingTableRecord& t = SystemState.MapSettingTable;
    const size_t i = static_cast<size_t>(index);
    // All five lists grow together to index + 1, with new names empty and new values 0, so they
    // stay the same length.
    if (t.imageNames.size() <= i) {
        t.imageNames.resize(i + 1);
        t.firstValues.resize(i + 1, 0);
        t.secondValues.resize(i + 1, 0);
        t.firstCounts.resize(i + 1, 0);
        t.secondCounts.resize(i + 1, 0);
    }
    t.imageNames[i] = name;
    t.firstValues[i] = a;
    t.secondValues[i] = b;
    t.firstCounts[i] = c;
    t.secondCounts[i] = d;
    Game_RuntimeState.TilesetReloadRequest = 1;
}

bool AnyForcedRouteRuns() {
    // The player is checked first, then the followers, then the map events; any one forced route
    // is enough.
    if (CurrentPlayer.routeForced) return true;
    for (const Game_Character& follower : CurrentPlayer.followers)
        if (follower.routeForced) return true;
    for (const Game_Event& event : CurrentMap.Events)
        if (event.routeForced) return true;
    return false;
}

// The first event that asked to start and is not being erased runs in the
// main interpreter; one that was not started by its autorun trigger first
// turns toward the player.
bool StartRequestedMapEvent(Game_EventInterpreter& interpreter) {
    for (Game_Event& event : CurrentMap.Events) {
        if (!event.startRequest || event.eraseFrames != -1) continue;
        // Autorun events (trigger 1) keep startRequest set and do not turn; the others clear it
        // and turn toward the player once, keeping the old direction in restoreDirection for
        // MapEventListEnded.
        if (event.trigger != 1) {
            event.startRequest = 0;
            if (!event.turnedToPlayer) {
                event.restoreDirection = event.direction;
                event.TurnTowardPlayer();
                event.turnedToPlayer = 1;
            }
        }
        // The event's list is copied into the interpreter's own list, which is then loaded.
        interpreter.ownList = event.commandList;
        interpreter.LoadCommandList(&interpreter.ownList, event.id, -1);
        return true;
    }
    return false;
}

bool MapEventListEnded(int32_t eventId) {
    const int32_t index = CurrentMap.Map.FindEventIndex(eventId);
    // False only when the map data has no such event; an index past the live list still returns
    // true, with nothing turned back.
    if (index < 0) return false;
    if (static_cast<size_t>(index) < CurrentMap.Events.size()) {
        Game_Event& event = CurrentMap.Events[static_cast<size_t>(index)];
        if (event.turnedToPlayer) {
            event.turnedToPlayer = 0;
            // A direction-fixed event, or one whose restoreDirection is 0, keeps its present
            // facing.
            if (!event.directionFixed && event.restoreDirection != 0)
                event.direction = static_cast<int16_t>(event.restoreDirection);
        }
    }
    return true;
}

bool EraseMapEvent(int32_t eventId, int32_t fade) {
    Game_Event* event = eventOnMap(eventId);
    if (!event) return false;
    // The fade starts from the current opacity; a fade of 0 hides the event at once, and
    // eraseFrames becomes 0 rather than -1, so the event still counts as being erased.
    event->eraseOpacity = event->opacity;
    event->eraseLeft = fade;
    event->eraseFrames = fade;
    if (fade == 0) event->opacity = 0;
    return true;
}

bool MapEventPageCommands(int32_t eventId, int32_t page, std::vector<EventCommand>& commands) {
    Game_Event* event = eventOnMap(eventId);
    if (!event) return false;
    if (page < 0) {
        // From version 323 the page is chosen again first. An empty list becomes a single command
        // whose ints are {-1}, so the caller always gets at least one command.
        if (LoadedBasicData.DataVersion >= 323) event->ChoosePage(0);
        commands = event->commandList;
        if (commands.empty()) commands.emplace_back().ints = {-1};
        return true;
    }
    if (static_cast<size_t>(page) >= event->mapEvent.pages.size()) return false;
    commands = event->mapEvent.pages[static_cast<size_t>(page)].commands;
    return true;
}

void RequestMapEventStart(int32_t eventId) {
    if (Game_Event* event = eventOnMap(eventId)) event->RequestStart();
}

void RequestTransfer(int32_t mapId, int32_t x, int32_t y) {
    RuntimeStateRecord& rs = Game_RuntimeState;
    // Only records the request; TransferBusy reads this flag.
    rs.TransferPending = 1;
    rs.TransferMapId = mapId;
    rs.TransferX = x;
    rs.TransferY = y;
}

// The tile graphics follow a change of the flags.
void ChangeTileFlags(int32_t tile, int32_t value) {
    Game_Map& map = CurrentMap;
    // A negative tile copies the initial flag table back and an index past the table changes
    // nothing; the reload is requested in every case.
    if (tile < 0)
        map.TileFlags = map.InitialTileFlags;
    else if (static_cast<size_t>(tile) < map.TileFlags.size())
        map.TileFlags[static_cast<size_t>(tile)] = value;
    Game_RuntimeState.TilesetReloadRequest = 1;
}

bool ChangeTileset(int32_t n) {
    if (n < 0 || static_cast<size_t>(n) >= LoadedTileSets.size()) return false;
    CurrentMap.UseTileSet(n);
    // Both the character images and the tile graphics are flagged for rebuilding.
    Game_RuntimeState.CharacterImagesChanged = 1;
    Game_RuntimeState.TilesetReloadRequest = 1;
    return true;
}

void ClearMapSettings() {
    // A default-constructed table replaces the old one, emptying all five lists.
    SystemState.MapSettingTable = MapSettingTableRecord();
}

bool TransferBusy() {
    return Game_RuntimeState.TransferPending || Game_RuntimeState.TransitionActive;
}

void NoteTransferLocation() {
    TransferCommandLocation = RunningCommandLocation;
}
