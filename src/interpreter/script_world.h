// What scripts reach in the subsystems above the interpreter: the running
// scene, the map and its characters, the saved play state and the shell.
// Those subsystems fill the entries at start-up (ConnectScriptWorld in the
// shell); until then every entry stands for an engine without them: no map,
// no characters, nothing that holds a script.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "base/link_record.h"
#include "data/event_command.h"
#include "data/move_route.h"

class Game_Character;
class Game_EventInterpreter;
struct DownloadCommandOrder;

// The input of the frame as the key-input command reads it. Held means down
// now; New pressed in this frame and not in the previous one; Repeat newly
// pressed or held long enough that the key repeat fires in this frame.
// Directions as on a numeric keypad, 0 none.
struct ScriptInput {
    bool upHeld = false, downHeld = false, leftHeld = false, rightHeld = false;
    bool upNew = false, downNew = false, leftNew = false, rightNew = false;
    int32_t direction4Held = 0, direction4Repeat = 0;
    int32_t direction8Held = 0, direction8Repeat = 0;
    int32_t verticalHeld = 0, verticalRepeat = 0;      // 8, 2 or 0
    int32_t horizontalHeld = 0, horizontalRepeat = 0;  // 4, 6 or 0
    bool decideHeld = false, decideNew = false, decideRepeat = false;
    bool cancelHeld = false, cancelNew = false, cancelRepeat = false;
    bool subHeld = false, subNew = false;
    bool mouseLeftHeld = false, mouseRightHeld = false, mouseMiddleHeld = false;
    bool mouseLeftNew = false, mouseRightNew = false, mouseMiddleNew = false;
    int32_t mouseX = 0, mouseY = 0;  // game pixels
    int32_t mouseWheel = 0;          // notches of the frame
    int32_t padHatAngle = -1;        // hundredths of a degree clockwise from up; -1 released
    int32_t padHat4 = -1;            // the same held to the four main directions
    int32_t padLeftStickX = 0, padLeftStickY = 0, padRightStickX = 0, padRightStickY = 0;
    int32_t padLeftTrigger = 0, padRightTrigger = 0;
    int32_t padAxisZ = 0, padAxisRx = 0, padAxisRy = 0, padAxisRz = 0;
};

// What a show-choices command hands to the choice window.
struct ChoiceRequest {
    std::string lines;                  // every choice followed by a line feed
    std::array<std::string, 10> texts;  // the choices by position; the rest empty
    int32_t count = 0;                  // the choices the cursor moves among
    int32_t cancelIndex = -1;           // the cursor that cancel takes; -1 cancel does nothing
    int32_t specialKeys = 0;            // bit 0 left key, bit 1 right key, bit 2 a close request gives 102
    int32_t resultSlot = -1;            // the owner's branch result that receives the answer
    bool decided = false;               // every choice is empty: no window opens
};

// The simulated buttons and the button switches of the input, in this order.
enum class ScriptButton : int32_t { Decide, Cancel, Sub, Up, Down, Left, Right };

// Without windows nothing shows a text, and nothing holds the script for one.
void ShowNoMessage(Game_EventInterpreter& owner, const std::string& text, int32_t delayFrames);
void ShowNoChoices(Game_EventInterpreter& owner, const ChoiceRequest& request);

struct ScriptWorld {
    // ---- the running scene and the shell ----
    int32_t (*sceneIndex)() = [] { return 1; };
    // A load replaced the play state in this frame: no interpreter acts.
    bool (*playStateReplaced)() = [] { return false; };
    bool (*rebuildingScene)() = [] { return false; };
    // A transition that holds the events is being drawn.
    bool (*transitionHoldsScripts)() = [] { return false; };
    // A transfer to another map than the current one waits for the frame.
    bool (*transferToOtherMapPending)() = [] { return false; };
    // The open text field of the interpreter: true while it keeps typing;
    // otherwise it is closed and its text handed to its target.
    bool (*textInputHolds)(Game_EventInterpreter& interpreter) = [](Game_EventInterpreter&) { return false; };
    // The interpreter ends: its open text field closes (the interpreter then
    // hands the typed text to its target) and the windows it owns let go of it.
    void (*releaseInterpreter)(Game_EventInterpreter& interpreter) = [](Game_EventInterpreter&) {};
    void (*returnToTitle)() = [] {};
    // Ends the program; never returns where the shell is connected.
    void (*endGame)() = [] {};
    void (*freezeScreen)() = [] {};
    void (*unfreezeScreen)() = [] {};
    void (*setMovementDuringEvents)(bool on) = [](bool) {};
    bool (*moveRouteStepAtOnce)() = [] { return false; };

    // ---- the map and its characters ----
    int32_t (*currentMapId)() = [] { return -1; };
    // Asks for the pages of the map events to be chosen again.
    void (*requestEventRefresh)() = [] {};
    void (*refreshEventsIfRequested)() = [] {};
    // number already read: -2 the player, -3 to -7 the followers, -1 the
    // event eventId, 0 and up a map event; null when there is none.
    Game_Character* (*characterByNumber)(int32_t number, int32_t eventId) =
        [](int32_t, int32_t) -> Game_Character* { return nullptr; };
    int32_t (*characterId)(const Game_Character& character) = [](const Game_Character&) { return -1; };
    bool (*forcedRouteRuns)(const Game_Character& character) = [](const Game_Character&) { return false; };
    // The player, a follower or a map event still runs a forced route.
    bool (*anyForcedRouteRuns)() = [] { return false; };
    bool (*scrollPending)() = [] { return false; };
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
    // Chooses the page looks of a map event again (the running page stays).
    void (*refreshPageLooks)(Game_Character& character) = [](Game_Character&) {};
    void (*forceMoveRoute)(Game_Character& character, MoveRoute route) = [](Game_Character&, MoveRoute) {};
    void (*runMoveRoute)(Game_Character& character) = [](Game_Character&) {};

    // ---- the map commands: the handlers read the arguments, the map acts ----
    // A transfer waits while another is pending or a screen transition runs.
    bool (*transferBusy)() = [] { return false; };
    // Keeps the running command's location for an out-of-map placement report.
    void (*noteTransferLocation)() = [] {};
    // The player's transfer to a map and a half-tile position at the end of the frame.
    void (*requestTransfer)(int32_t mapId, int32_t x, int32_t y) = [](int32_t, int32_t, int32_t) {};
    // Places a character now; unit 0 tiles, 1 half tiles.
    void (*placeCharacter)(Game_Character& character, int32_t x, int32_t y,
                           int32_t unit) = [](Game_Character&, int32_t, int32_t, int32_t) {};
    // The fade of a transfer: kind 1 a transition, 2 one with a second pass.
    void (*startTransferFade)(int32_t kind) = [](int32_t) {};
    // Party operations 0 to 4 on member 1 to 6 (checked) with the image name
    // and, for operation 4, the party-wide operation.
    void (*partyOperation)(int32_t operation, int32_t partyWide, int32_t member,
                           const std::string& name) = [](int32_t, int32_t, int32_t, const std::string&) {};
    // Tile flag t := value (a number outside the table changes nothing); a
    // negative t restores the tile set's flags.
    void (*changeTileFlags)(int32_t tile, int32_t value) = [](int32_t, int32_t) {};
    // The map takes tile set n; false when there is no such tile set.
    bool (*changeTileset)(int32_t n) = [](int32_t) { return false; };
    void (*setMapTiles)(int32_t layer, int32_t x, int32_t y, int32_t w, int32_t h,
                        int32_t tile) = [](int32_t, int32_t, int32_t, int32_t, int32_t, int32_t) {};
    // The information items of variable operation+ (command 124).
    int32_t (*characterInformation)(Game_Character* character, int32_t item) = [](Game_Character*, int32_t) {
        return -1;
    };
    int32_t (*positionInformation)(int32_t x, int32_t y, int32_t item,
                                   bool halfTiles) = [](int32_t, int32_t, int32_t, bool) { return 0; };
    int32_t (*gameInformation)(Game_EventInterpreter& interpreter, int32_t item) = [](Game_EventInterpreter&,
                                                                                      int32_t) { return 0; };
    int32_t (*pictureInformation)(int32_t number, int32_t item) = [](int32_t, int32_t item) {
        return item == 9 ? 0 : -1;
    };

    // ---- sound (kinds 0 BGM, 1 BGS, 2 SE) ----
    void (*playSound)(int32_t kind, int32_t number, int32_t fade, int32_t start,
                      int32_t seId) = [](int32_t, int32_t, int32_t, int32_t, int32_t) {};
    // The row to play next, -1 for a bad name, -10 when nothing is left to play.
    int32_t (*playSoundByName)(int32_t kind, int32_t fade, int32_t loopOrShift, int32_t volume, int32_t tempo,
                               int32_t start, const std::string& name) =
        [](int32_t, int32_t, int32_t, int32_t, int32_t, int32_t, const std::string&) { return -10; };
    void (*loadSound)(int32_t kind, int32_t number) = [](int32_t, int32_t) {};
    void (*unloadSound)(int32_t kind, int32_t number) = [](int32_t, int32_t) {};
    // Releases the sounds that are neither playing nor queued.
    void (*releaseIdleSounds)() = [] {};

    // ---- the download ----
    // Starts the download, or reports that the one before it still runs.
    void (*startDownload)(const DownloadCommandOrder& order) = [](const DownloadCommandOrder&) {};

    // ---- the string command ----
    // Some interpreter's text-input field is open.
    bool (*textInputOpen)() = [] { return false; };
    // Opens a text-input field for the interpreter: the typed text, after
    // headText, goes to the variable target; with startWithTarget the field
    // starts with that variable's text.
    void (*openTextInput)(Game_EventInterpreter& interpreter, int32_t maxLength, bool cancelAllowed,
                          bool startWithTarget, int32_t target, const std::string& headText) =
        [](Game_EventInterpreter&, int32_t, bool, bool, int32_t, const std::string&) {};
    // The ID of the current map's event of that name (the last one in the
    // map's event list); -1 when none.
    int32_t (*mapEventIdByName)(const std::string& name) = [](const std::string&) { return -1; };
    // The name of the current map's event of that ID; "<<NotFound>>" when none.
    std::string (*mapEventNameById)(int32_t id) = [](int32_t) { return std::string("<<NotFound>>"); };
    // The current map's tile image 0 (the tile set) to 31 (autotiles).
    std::string (*tileFileName)(int32_t index) = [](int32_t) { return std::string("<<NotFound>>"); };
    // The chip file name, then each overlay's name after a line feed; for a
    // map event drawn as a tile "<TILE>" and the tile number.
    std::string (*characterImageNames)(const Game_Character& character) = [](const Game_Character&) {
        return std::string("<<NotFound>>");
    };
    // What "\pic[n]" inserts: the text of picture n, or its file name when
    // it shows no text; "<<NotFound>>" when there is no picture n.
    std::string (*pictureText)(int32_t number) = [](int32_t) { return std::string("<<NotFound>>"); };

    // ---- the key-input commands ----
    void (*readInput)(ScriptInput& input) = [](ScriptInput& input) { input = ScriptInput(); };
    // The first keyboard key (code 100 to 355) or pad button (301 to 315)
    // that counts, as the input's scanners give them; 0 none.
    int32_t (*scanKeyboardKey)(bool clear, bool newOnly, int32_t& lastKey,
                               int32_t code) = [](bool, bool, int32_t& lastKey, int32_t) {
        lastKey = 0;
        return 0;
    };
    int32_t (*scanPadButton)(bool clear, bool newOnly, int32_t& lastButton,
                             int32_t code) = [](bool, bool, int32_t& lastButton, int32_t) {
        lastButton = 0;
        return 0;
    };
    // Input for the next poll only.
    void (*simulateButton)(ScriptButton button) = [](ScriptButton) {};
    void (*simulateKey)(int32_t key) = [](int32_t) {};          // the key table's index, 0 to 255
    void (*simulateMouseButton)(int32_t bit) = [](int32_t) {};  // bit 0 left, 1 right, 2 middle
    void (*simulateMouseMove)(int32_t x, int32_t y) = [](int32_t, int32_t) {};
    void (*simulateWheel)(int32_t notches) = [](int32_t) {};
    // Switches kept until changed. A key index of -1 means every key.
    void (*setButtonEnabled)(ScriptButton button, bool enabled, bool movesPlayer) = [](ScriptButton, bool,
                                                                                       bool) {};
    void (*setKeyboardKeyEnabled)(int32_t key, bool enabled) = [](int32_t, bool) {};
    void (*setMouseEnabled)(bool enabled) = [](bool) {};
    void (*setPadEnabled)(bool enabled) = [](bool) {};

    // ---- the system control command ----
    // Flushes the pending save writes, lets the platform go and starts the
    // program again with the same arguments; returns only when that failed.
    void (*restartProgram)() = [] {};
    // The map setting table of the alternate tile graphics: emptied, or
    // entry index set (the lists grow to it); a set asks for the tile
    // graphics to be built again.
    void (*clearMapSettings)() = [] {};
    void (*setMapSetting)(int32_t index, const std::string& name, int32_t a, int32_t b, int32_t c,
                          int32_t d) = [](int32_t, const std::string&, int32_t, int32_t, int32_t, int32_t) {};
    // ---- the message and choice windows ----
    // A message or choices wait to be shown or are being shown.
    bool (*windowTextPending)() = [] { return false; };
    // Hands a prepared message to the message window for the interpreter
    // that waits on it, shown after delayFrames (an empty text as one blank);
    // it becomes the last message text, and the window notes the running
    // command's place for its reports.
    void (*showMessage)(Game_EventInterpreter& owner, const std::string& text,
                        int32_t delayFrames) = ShowNoMessage;
    // The player's settings may put each shown message on the clipboard.
    void (*copyShownMessage)(const std::string& text) = [](const std::string&) {};
    // Hands choices to the choice window for the interpreter that waits on them.
    void (*showChoices)(Game_EventInterpreter& owner, const ChoiceRequest& request) = ShowNoChoices;
    // The choices go with the message before them: they wait until it is
    // shown, and it closes with them.
    void (*setChoicesWithMessage)(bool together) = [](bool) {};
    // Asks the open window to close at its next update.
    void (*requestChoiceClose)() = [] {};
    void (*requestMessageClose)() = [] {};
};
#define SCRIPT_WORLD_ENTRIES(X)                                                                              \
    X(sceneIndex)                                                                                            \
    X(playStateReplaced) X(rebuildingScene) X(transitionHoldsScripts) X(transferToOtherMapPending) X(        \
        textInputHolds) X(releaseInterpreter) X(returnToTitle) X(endGame) X(freezeScreen) X(unfreezeScreen)  \
        X(setMovementDuringEvents) X(moveRouteStepAtOnce) X(currentMapId) X(requestEventRefresh) X(          \
            refreshEventsIfRequested) X(characterByNumber) X(characterId) X(forcedRouteRuns)                 \
            X(anyForcedRouteRuns) X(scrollPending) X(startRequestedMapEvent) X(mapEventListEnded) X(         \
                eraseMapEvent) X(mapEventPageCommands) X(requestMapEventStart) X(refreshPageLooks)           \
                X(forceMoveRoute) X(runMoveRoute) X(transferBusy) X(noteTransferLocation) X(requestTransfer) \
                    X(placeCharacter) X(startTransferFade) X(partyOperation) X(changeTileFlags) X(           \
                        changeTileset) X(setMapTiles) X(characterInformation) X(positionInformation)         \
                        X(gameInformation) X(pictureInformation) X(playSound) X(playSoundByName) X(          \
                            loadSound) X(unloadSound) X(releaseIdleSounds) X(startDownload) X(textInputOpen) \
                            X(openTextInput) X(mapEventIdByName) X(mapEventNameById) X(tileFileName)         \
                                X(characterImageNames) X(pictureText) X(readInput) X(scanKeyboardKey)        \
                                    X(scanPadButton) X(simulateButton) X(simulateKey) X(simulateMouseButton) \
                                        X(simulateMouseMove) X(simulateWheel) X(setButtonEnabled)            \
                                            X(setKeyboardKeyEnabled) X(setMouseEnabled) X(setPadEnabled)     \
                                                X(restartProgram) X(clearMapSettings) X(setMapSetting)       \
                                                    X(windowTextPending) X(showMessage) X(copyShownMessage)  \
                                                        X(showChoices) X(setChoicesWithMessage)              \
                                                            X(requestChoiceClose) X(requestMessageClose)
ENGINE_LINK_RECORD(ScriptWorld, SCRIPT_WORLD_ENTRIES)

extern ScriptWorld World;

// Puts back the entries of an engine without the subsystems above.
void DisconnectScriptWorld();
