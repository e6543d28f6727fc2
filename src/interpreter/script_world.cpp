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
    w.transferBusy = [] { return false; };
    w.noteTransferLocation = [] {};
    w.requestTransfer = [](int32_t, int32_t, int32_t) {};
    w.placeCharacter = [](Game_Character&, int32_t, int32_t, int32_t) {};
    w.startTransferFade = [](int32_t) {};
    w.partyOperation = [](int32_t, int32_t, int32_t, const std::string&) {};
    w.changeTileFlags = [](int32_t, int32_t) {};
    w.changeTileset = [](int32_t) { return false; };
    w.setMapTiles = [](int32_t, int32_t, int32_t, int32_t, int32_t, int32_t) {};
    w.characterInformation = [](Game_Character*, int32_t) { return -1; };
    w.positionInformation = [](int32_t, int32_t, int32_t, bool) { return 0; };
    w.gameInformation = [](Game_EventInterpreter&, int32_t) { return 0; };
    w.pictureInformation = [](int32_t, int32_t item) { return item == 9 ? 0 : -1; };
    w.playSound = [](int32_t, int32_t, int32_t, int32_t, int32_t) {};
    w.playSoundByName = [](int32_t, int32_t, int32_t, int32_t, int32_t, int32_t, const std::string&) {
        return -10;
    };
    w.loadSound = [](int32_t, int32_t) {};
    w.unloadSound = [](int32_t, int32_t) {};
    w.releaseIdleSounds = [] {};
    return w;
}

}  // namespace

ScriptWorld World = unconnectedWorld();

void DisconnectScriptWorld() {
    World = unconnectedWorld();
}
