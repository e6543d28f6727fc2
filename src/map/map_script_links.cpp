/*
 * Fills the four function tables the scripts call with small lambdas and helpers that act on
 * CurrentMap, CurrentPlayer and the runtime and system state. Many entries only raise a request
 * flag, such as event refresh, tileset reload or a pending transfer, rather than doing the work
 * themselves. The event helpers go from event id to list index through Map.FindEventIndex and
 * check the result against the Events list.
 */
#include "map/map_script_links.h"

#include "base/error_location.h"
#include "data/game_basic_data.h"
#include "data/tile_set.h"
#include "interpreter/game_event_interpreter.h"
#include "interpreter/script_map_links.h"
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

// Returned by the name lookups and by tileFileName when nothing matches.
constexpr char kNotFound[] = "<<NotFound>>";

// Scans every event, so with duplicate names the last match wins. Returns -1 when no event has the
// name.
int32_t mapEventIdByName(const std::string& name) {
    int32_t id = -1;
    for (const Game_Event& event : CurrentMap.Events)
        if (event.mapEvent.name == name) id = event.mapEvent.id;
    return id;
}

// Like mapEventIdByName, the last event with the id wins. Returns kNotFound when no event has it.
std::string mapEventNameById(int32_t id) {
    std::string name = kNotFound;
    for (const Game_Event& event : CurrentMap.Events)
        if (event.mapEvent.id == id) name = event.mapEvent.name;
    return name;
}

// The names the map draws with, which the tile-set command may have replaced
// since the map was set up.
std::string tileFileName(int32_t index) {
    // Index 0 is the base image and 1 to 31 are the autotiles; for example, index 5 reads
    // AutotileImages[4].
    if (index < 0 || index > 31) return kNotFound;
    return index == 0 ? CurrentMap.BaseTileImage : CurrentMap.AutotileImages[static_cast<size_t>(index - 1)];
}

std::string characterImageNames(const Game_Character& character) {
    // An event showing a tile reports "<TILE>" followed by tileGraphic + 32, so tile 3 gives
    // "<TILE>35". Any other character gives its chip file and then each overlay name on its own
    // line.
    if (const auto* event = dynamic_cast<const Game_Event*>(&character))
        if (event->tileGraphic >= 0) return "<TILE>" + std::to_string(event->tileGraphic + 32);
    std::string names = character.chipFile;
    for (const std::string& overlay : character.overlayFiles)
        names += "\n" + overlay;
    return names;
}

// All five parallel vectors grow together to index + 1, so they keep the same length. A tileset
// reload is then requested so the new setting is picked up.
void setMapSetting(int32_t index, const std::string& name, int32_t a, int32_t b, int32_t c, int32_t d) {
    MapSettingTableRecord& t = SystemState.MapSettingTable;
    const size_t i = static_cast<size_t>(index);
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

// Returns null when the id is unknown or its index lies past the Events list.
Game_Event* eventOnMap(int32_t eventId) {
    const int32_t index = CurrentMap.Map.FindEventIndex(eventId);
    if (index < 0 || static_cast<size_t>(index) >= CurrentMap.Events.size()) return nullptr;
    return &CurrentMap.Events[static_cast<size_t>(index)];
}

// Returns true if the player, any follower or any event is running a forced route.
bool anyForcedRouteRuns() {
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
bool startRequestedMapEvent(Game_EventInterpreter& interpreter) {
    // Only the first event found is started per call. An autorun event (trigger 1) keeps
    // startRequest set. The interpreter runs a copy of the command list kept in ownList.
    for (Game_Event& event : CurrentMap.Events) {
        if (!event.startRequest || event.eraseFrames != -1) continue;
        if (event.trigger != 1) {
            event.startRequest = 0;
            if (!event.turnedToPlayer) {
                event.restoreDirection = event.direction;
                event.TurnTowardPlayer();
                event.turnedToPlayer = 1;
            }
        }
        interpreter.ownList = event.commandList;
        interpreter.LoadCommandList(&interpreter.ownList, event.id, -1);
        return true;
    }
    return false;
}

// Returns false only when the id is not in the map data. The direction saved when the event turned
// toward the player is restored unless the direction is fixed or the saved value is 0.
bool mapEventListEnded(int32_t eventId) {
    const int32_t index = CurrentMap.Map.FindEventIndex(eventId);
    if (index < 0) return false;
    if (static_cast<size_t>(index) < CurrentMap.Events.size()) {
        Game_Event& event = CurrentMap.Events[static_cast<size_t>(index)];
        if (event.turnedToPlayer) {
            event.turnedToPlayer = 0;
            if (!event.directionFixed && event.restoreDirection != 0)
                event.direction = static_cast<int16_t>(event.restoreDirection);
        }
    }
    return true;
}

// Snapshots the opacity and the fade length. A fade of 0 hides the event at once. Since
// eraseFrames is no longer -1, startRequestedMapEvent skips the event from then on.
bool eraseMapEvent(int32_t eventId, int32_t fade) {
    Game_Event* event = eventOnMap(eventId);
    if (!event) return false;
    event->eraseOpacity = event->opacity;
    event->eraseLeft = fade;
    event->eraseFrames = fade;
    if (fade == 0) event->opacity = 0;
    return true;
}

// A page below 0 means the current command list, and with DataVersion 323 or above the page is
// chosen again first. An empty list is replaced by one command with ints {-1}. A page past the
// event's pages returns false.
bool mapEventPageCommands(int32_t eventId, int32_t page, std::vector<EventCommand>& commands) {
    Game_Event* event = eventOnMap(eventId);
    if (!event) return false;
    if (page < 0) {
        if (LoadedBasicData.DataVersion >= 323) event->ChoosePage(0);
        commands = event->commandList;
        if (commands.empty()) commands.emplace_back().ints = {-1};
        return true;
    }
    if (static_cast<size_t>(page) >= event->mapEvent.pages.size()) return false;
    commands = event->mapEvent.pages[static_cast<size_t>(page)].commands;
    return true;
}

void requestMapEventStart(int32_t eventId) {
    if (Game_Event* event = eventOnMap(eventId)) event->RequestStart();
}

// Only records the target. transferBusy reports true while TransferPending is set.
void requestTransfer(int32_t mapId, int32_t x, int32_t y) {
    RuntimeStateRecord& rs = Game_RuntimeState;
    rs.TransferPending = 1;
    rs.TransferMapId = mapId;
    rs.TransferX = x;
    rs.TransferY = y;
}

// The tile graphics follow a change of the flags.
void changeTileFlags(int32_t tile, int32_t value) {
    // A negative tile restores every flag from InitialTileFlags, which UseTileSet snapshots. An
    // out-of-range tile changes nothing, but the reload is still requested.
    Game_Map& map = CurrentMap;
    if (tile < 0)
        map.TileFlags = map.InitialTileFlags;
    else if (static_cast<size_t>(tile) < map.TileFlags.size())
        map.TileFlags[static_cast<size_t>(tile)] = value;
    Game_RuntimeState.TilesetReloadRequest = 1;
}

// Rejects an unknown number here, even though UseTileSet would fall back to a blank set. Both the
// character images and the tileset are flagged for reload.
bool changeTileset(int32_t n) {
    if (n < 0 || static_cast<size_t>(n) >= LoadedTileSets.size()) return false;
    CurrentMap.UseTileSet(n);
    Game_RuntimeState.CharacterImagesChanged = 1;
    Game_RuntimeState.TilesetReloadRequest = 1;
    return true;
}

}  // namespace

void ConnectScriptMapLinks() {
    ScriptMapLinks = {
        .currentMapId = [] { return CurrentMap.MapId; },
        .requestEventRefresh = [] { CurrentMap.RefreshRequest = 1; },
        .refreshEventsIfRequested =
            [] {
                // RefreshEvents clears RefreshRequest, so repeated calls refresh only once per
                // request.
                if (CurrentMap.RefreshRequest) CurrentMap.RefreshEvents();
            },
        .startRequestedMapEvent = startRequestedMapEvent,
        .mapEventListEnded = mapEventListEnded,
        .eraseMapEvent = eraseMapEvent,
        .mapEventPageCommands = mapEventPageCommands,
        .requestMapEventStart = requestMapEventStart,
        .mapEventIdByName = mapEventIdByName,
        .mapEventNameById = mapEventNameById,
        .transferBusy =
            [] { return Game_RuntimeState.TransferPending || Game_RuntimeState.TransitionActive; },
        .noteTransferLocation = [] { TransferCommandLocation = RunningCommandLocation; },
        .requestTransfer = requestTransfer};
}

// clearMapSettings resets the table to a default record without requesting a tileset reload,
// unlike setMapSetting.
void ConnectScriptTileLinks() {
    ScriptTileLinks = {.changeTileFlags = changeTileFlags,
                       .changeTileset = changeTileset,
                       .setMapTiles = [](int32_t layer, int32_t x, int32_t y, int32_t w, int32_t h,
                                         int32_t tile) { CurrentMap.SetTiles(layer, x, y, w, h, tile); },
                       .tileFileName = tileFileName,
                       .clearMapSettings = [] { SystemState.MapSettingTable = MapSettingTableRecord(); },
                       .setMapSetting = setMapSetting,
                       .positionInformation = PositionInformation};
}

// stopShake zeroes both axis counters at once. scrollPending stays true while either remaining
// distance is positive.
void ConnectScriptMapViewLinks() {
    ScriptMapViewLinks = {
        .startShake = [](int32_t strength, int32_t speed, int32_t channel,
                         int32_t duration) { CurrentMap.StartShake(strength, speed, channel, duration); },
        .stopShake = [] { CurrentMap.shake.framesLeftX = CurrentMap.shake.framesLeftY = 0; },
        .startScroll = [](int32_t dx, int32_t dy, int32_t speed) { CurrentMap.StartScroll(dx, dy, speed); },
        .scrollBackToPlayer = ScrollBackToPlayer,
        .lockScroll = [](bool locked) { SystemState.ScrollLock = locked ? 1 : 0; },
        .startZoom = [](int32_t x, int32_t y, int32_t percent,
                        int32_t frames) { CurrentMap.StartZoom(x, y, percent, frames); },
        .scrollPending = [] { return CurrentMap.scroll.distanceX > 0 || CurrentMap.scroll.distanceY > 0; }};
}

// refreshPageLooks calls ChoosePage(1), while RefreshEvents calls ChoosePage(0).
void ConnectScriptCharacterLinks() {
    ScriptCharacterLinks = {
        .characterByNumber = CharacterByNumber,
        .characterId = [](const Game_Character& character) { return character.id; },
        .forcedRouteRuns = [](const Game_Character& character) { return character.routeForced != 0; },
        .anyForcedRouteRuns = anyForcedRouteRuns,
        .refreshPageLooks = [](Game_Character& character) { character.ChoosePage(1); },
        .forceMoveRoute = [](Game_Character& character, MoveRoute route) { character.ForceMoveRoute(route); },
        .runMoveRoute = [](Game_Character& character) { RunMoveRoute(character); },
        .setMovementDuringEvents = [](bool on) { SystemState.MoveDuringEvents = on ? 1 : 0; },
        .moveRouteStepAtOnce = [] { return SystemState.InstantMoveRoutes != 0; },
        .placeCharacter = [](Game_Character& character, int32_t x, int32_t y,
                             int32_t unit) { character.PlaceAt(x, y, unit); },
        .partyOperation = PartyOperation,
        .characterInformation = CharacterInformation,
        .characterImageNames = characterImageNames,
        .applyCharacterEffect = ApplyCharacterEffect,
        .setCharacterMasks = SetCharacterMasks};
}
