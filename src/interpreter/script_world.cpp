/*
 * Gives the script world record its unconnected state. A builder fills a ScriptWorld whose entries
 * answer as an engine with no map, characters, windows, sound or input would. The global World
 * starts from that record, and DisconnectScriptWorld puts it back whole. Connecting code
 * overwrites single entries of World, while disconnecting replaces the entire record at once. The
 * message and choice entries here are lambdas that clear the owner's waitMessage, not the
 * ShowNoMessage and ShowNoChoices that the header names as defaults.
 */
#include "interpreter/script_world.h"

#include "interpreter/game_event_interpreter.h"

namespace {

// Sets each entry of the record explicitly, so the result does not lean on the default member
// initializers. Every lambda captures nothing, which lets it convert to the plain function pointer
// the entry holds.
ScriptWorld unconnectedWorld() {
    ScriptWorld w;
    w.sceneIndex = [] { return 1; };
    w.playStateReplaced = [] { return false; };
    w.rebuildingScene = [] { return false; };
    w.transitionHoldsScripts = [] { return false; };
    w.transferToOtherMapPending = [] { return false; };
    // The interpreter is never held by a text field, and releasing it touches nothing.
    w.textInputHolds = [](Game_EventInterpreter&) { return false; };
    w.releaseInterpreter = [](Game_EventInterpreter&) {};
    w.returnToTitle = [] {};
    w.endGame = [] {};
    w.freezeScreen = [] {};
    w.unfreezeScreen = [] {};
    w.setMovementDuringEvents = [](bool) {};
    w.moveRouteStepAtOnce = [] { return false; };
    // No map: map ID -1 and a null character for every number, so a caller must handle a null
    // character before using it.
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
    // Item 9 answers 0 and every other item -1; for example pictureInformation(3, 9) is 0 and
    // pictureInformation(3, 2) is -1.
    w.pictureInformation = [](int32_t, int32_t item) { return item == 9 ? 0 : -1; };
    w.playSound = [](int32_t, int32_t, int32_t, int32_t, int32_t) {};
    // -10 is the answer for nothing left to play.
    w.playSoundByName = [](int32_t, int32_t, int32_t, int32_t, int32_t, int32_t, const std::string&) {
        return -10;
    };
    w.loadSound = [](int32_t, int32_t) {};
    w.unloadSound = [](int32_t, int32_t) {};
    w.releaseIdleSounds = [] {};
    w.startDownload = [](const DownloadCommandOrder&) {};
    w.textInputOpen = [] { return false; };
    w.openTextInput = [](Game_EventInterpreter&, int32_t, bool, bool, int32_t, const std::string&) {};
    w.mapEventIdByName = [](const std::string&) { return -1; };
    // The same "<<NotFound>>" text that the connected lookups give for a missing event, tile
    // image, character or picture.
    w.mapEventNameById = [](int32_t) { return std::string("<<NotFound>>"); };
    w.tileFileName = [](int32_t) { return std::string("<<NotFound>>"); };
    w.characterImageNames = [](const Game_Character&) { return std::string("<<NotFound>>"); };
    w.pictureText = [](int32_t) { return std::string("<<NotFound>>"); };
    // A default ScriptInput: nothing held or new, directions 0, hat angles -1.
    w.readInput = [](ScriptInput& input) { input = ScriptInput(); };
    // The remembered key or button is zeroed as well as the result, so a value the caller kept
    // from before is not carried on.
    w.scanKeyboardKey = [](bool, bool, int32_t& lastKey, int32_t) {
        lastKey = 0;
        return 0;
    };
    w.scanPadButton = [](bool, bool, int32_t& lastButton, int32_t) {
        lastButton = 0;
        return 0;
    };
    w.simulateButton = [](ScriptButton) {};
    w.simulateKey = [](int32_t) {};
    w.simulateMouseButton = [](int32_t) {};
    w.simulateMouseMove = [](int32_t, int32_t) {};
    w.simulateWheel = [](int32_t) {};
    w.setButtonEnabled = [](ScriptButton, bool, bool) {};
    w.setKeyboardKeyEnabled = [](int32_t, bool) {};
    w.setMouseEnabled = [](bool) {};
    w.setPadEnabled = [](bool) {};
    w.restartProgram = [] {};
    w.clearMapSettings = [] {};
    w.setMapSetting = [](int32_t, const std::string&, int32_t, int32_t, int32_t, int32_t) {};
    // Without windows nothing shows a text, and nothing holds the script for one.
    w.windowTextPending = [] { return false; };
    // The owner's waitMessage is set to 0 at once and the text and delay are dropped; showChoices
    // below does the same and never writes the request's result slot.
    w.showMessage = [](Game_EventInterpreter& owner, const std::string&, int32_t) { owner.waitMessage = 0; };
    w.copyShownMessage = [](const std::string&) {};
    w.showChoices = [](Game_EventInterpreter& owner, const ChoiceRequest&) { owner.waitMessage = 0; };
    w.setChoicesWithMessage = [](bool) {};
    w.requestChoiceClose = [] {};
    w.requestMessageClose = [] {};
    return w;
}

}  // namespace

// Initialized during static initialization, so code that runs before the shell connects anything
// gets the unconnected answers.
ScriptWorld World = unconnectedWorld();

void DisconnectScriptWorld() {
    // Assigning a fresh record drops every connected entry in one step, not one entry at a time.
    World = unconnectedWorld();
}
