#include "interpreter/script_world.h"

namespace {

ScriptWorld unconnectedWorld() {
    ScriptWorld w;
    w.sceneIndex = [] { return 1; };
    w.playStateReplaced = [] { return false; };
    w.rebuildingScene = [] { return false; };
    w.transitionHoldsScripts = [] { return false; };
    w.transferToOtherMapPending = [] { return false; };
    w.textInputHolds = [](Game_EventInterpreter&) { return false; };
    w.releaseInterpreter = [](Game_EventInterpreter&) {};
    w.returnToTitle = [] {};
    w.endGame = [] {};
    w.freezeScreen = [] {};
    w.unfreezeScreen = [] {};
    w.setMovementDuringEvents = [](bool) {};
    w.moveRouteStepAtOnce = [] { return false; };
    w.currentMapId = [] { return -1; };
    w.requestEventRefresh = [] {};
    w.refreshEventsIfRequested = [] {};
    w.characterByNumber = [](int32_t, int32_t) -> Game_Character* { return nullptr; };
    w.characterId = [](const Game_Character&) { return -1; };
    w.forcedRouteRuns = [](const Game_Character&) { return false; };
    w.anyForcedRouteRuns = [] { return false; };
    w.scrollPending = [] { return false; };
    w.startRequestedMapEvent = [](Game_EventInterpreter&) { return false; };
    w.mapEventListEnded = [](int32_t) { return false; };
    w.eraseMapEvent = [](int32_t, int32_t) { return false; };
    w.mapEventPageCommands = [](int32_t, int32_t, std::vector<EventCommand>&) { return false; };
    w.requestMapEventStart = [](int32_t) {};
    w.refreshPageLooks = [](Game_Character&) {};
    w.forceMoveRoute = [](Game_Character&, MoveRoute) {};
    w.runMoveRoute = [](Game_Character&) {};
    return w;
}

}  // namespace

ScriptWorld World = unconnectedWorld();

void DisconnectScriptWorld() {
    World = unconnectedWorld();
}
