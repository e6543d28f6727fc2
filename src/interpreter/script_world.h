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
    // The interpreter ends: its open text field closes (the interpreter then
    // hands the typed text to its target) and the windows it owns let go of it.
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

    // ---- the map commands: the handlers read the arguments, the map acts ----
    // A transfer waits while another is pending or a screen transition runs.
    bool (*transferBusy)();
    // Keeps the running command's location for an out-of-map placement report.
    void (*noteTransferLocation)();
    // The player's transfer to a map and a half-tile position at the end of the frame.
    void (*requestTransfer)(int32_t mapId, int32_t x, int32_t y);
    // Places a character now; unit 0 tiles, 1 half tiles.
    void (*placeCharacter)(Game_Character& character, int32_t x, int32_t y, int32_t unit);
    // The fade of a transfer: kind 1 a transition, 2 one with a second pass.
    void (*startTransferFade)(int32_t kind);
    // Party operations 0 to 4 on member 1 to 6 (checked) with the image name
    // and, for operation 4, the party-wide operation.
    void (*partyOperation)(int32_t operation, int32_t partyWide, int32_t member, const std::string& name);
    // Tile flag t := value (a number outside the table changes nothing); a
    // negative t restores the tile set's flags.
    void (*changeTileFlags)(int32_t tile, int32_t value);
    // The map takes tile set n; false when there is no such tile set.
    bool (*changeTileset)(int32_t n);
    void (*setMapTiles)(int32_t layer, int32_t x, int32_t y, int32_t w, int32_t h, int32_t tile);
    // The information items of variable operation+ (command 124).
    int32_t (*characterInformation)(Game_Character* character, int32_t item);
    int32_t (*positionInformation)(int32_t x, int32_t y, int32_t item, bool halfTiles);
    int32_t (*gameInformation)(Game_EventInterpreter& interpreter, int32_t item);
    int32_t (*pictureInformation)(int32_t number, int32_t item);

    // ---- sound (kinds 0 BGM, 1 BGS, 2 SE) ----
    void (*playSound)(int32_t kind, int32_t number, int32_t fade, int32_t start, int32_t seId);
    // The row to play next, -1 for a bad name, -10 when nothing is left to play.
    int32_t (*playSoundByName)(int32_t kind, int32_t fade, int32_t loopOrShift, int32_t volume, int32_t tempo,
                               int32_t start, const std::string& name);
    void (*loadSound)(int32_t kind, int32_t number);
    void (*unloadSound)(int32_t kind, int32_t number);
    // Releases the sounds that are neither playing nor queued.
    void (*releaseIdleSounds)();

    // ---- the download ----
    // Starts the download, or reports that the one before it still runs.
    void (*startDownload)(const DownloadCommandOrder& order);

    // ---- the string command ----
    // Some interpreter's text-input field is open.
    bool (*textInputOpen)();
    // Opens a text-input field for the interpreter: the typed text, after
    // headText, goes to the variable target; with startWithTarget the field
    // starts with that variable's text.
    void (*openTextInput)(Game_EventInterpreter& interpreter, int32_t maxLength, bool cancelAllowed,
                          bool startWithTarget, int32_t target, const std::string& headText);
    // The ID of the current map's event of that name (the last one in the
    // map's event list); -1 when none.
    int32_t (*mapEventIdByName)(const std::string& name);
    // The name of the current map's event of that ID; "<<NotFound>>" when none.
    std::string (*mapEventNameById)(int32_t id);
    // The current map's tile image 0 (the tile set) to 31 (autotiles).
    std::string (*tileFileName)(int32_t index);
    // The chip file name, then each overlay's name after a line feed; for a
    // map event drawn as a tile "<TILE>" and the tile number.
    std::string (*characterImageNames)(const Game_Character& character);
    // What "\pic[n]" inserts: the text of picture n, or its file name when
    // it shows no text; "<<NotFound>>" when there is no picture n.
    std::string (*pictureText)(int32_t number);

    // ---- the key-input commands ----
    void (*readInput)(ScriptInput& input);
    // The first keyboard key (code 100 to 355) or pad button (301 to 315)
    // that counts, as the input's scanners give them; 0 none.
    int32_t (*scanKeyboardKey)(bool clear, bool newOnly, int32_t& lastKey, int32_t code);
    int32_t (*scanPadButton)(bool clear, bool newOnly, int32_t& lastButton, int32_t code);
    // Input for the next poll only.
    void (*simulateButton)(ScriptButton button);
    void (*simulateKey)(int32_t key);          // the key table's index, 0 to 255
    void (*simulateMouseButton)(int32_t bit);  // bit 0 left, 1 right, 2 middle
    void (*simulateMouseMove)(int32_t x, int32_t y);
    void (*simulateWheel)(int32_t notches);
    // Switches kept until changed. A key index of -1 means every key.
    void (*setButtonEnabled)(ScriptButton button, bool enabled, bool movesPlayer);
    void (*setKeyboardKeyEnabled)(int32_t key, bool enabled);
    void (*setMouseEnabled)(bool enabled);
    void (*setPadEnabled)(bool enabled);

    // ---- the system control command ----
    // Flushes the pending save writes, lets the platform go and starts the
    // program again with the same arguments; returns only when that failed.
    void (*restartProgram)();
    // The map setting table of the alternate tile graphics: emptied, or
    // entry index set (the lists grow to it); a set asks for the tile
    // graphics to be built again.
    void (*clearMapSettings)();
    void (*setMapSetting)(int32_t index, const std::string& name, int32_t a, int32_t b, int32_t c, int32_t d);
    // ---- the message and choice windows ----
    // A message or choices wait to be shown or are being shown.
    bool (*windowTextPending)();
    // Hands a prepared message to the message window for the interpreter
    // that waits on it, shown after delayFrames (an empty text as one blank);
    // it becomes the last message text, and the window notes the running
    // command's place for its reports.
    void (*showMessage)(Game_EventInterpreter& owner, const std::string& text, int32_t delayFrames);
    // The player's settings may put each shown message on the clipboard.
    void (*copyShownMessage)(const std::string& text);
    // Hands choices to the choice window for the interpreter that waits on them.
    void (*showChoices)(Game_EventInterpreter& owner, const ChoiceRequest& request);
    // The choices go with the message before them: they wait until it is
    // shown, and it closes with them.
    void (*setChoicesWithMessage)(bool together);
    // Asks the open window to close at its next update.
    void (*requestChoiceClose)();
    void (*requestMessageClose)();
};

extern ScriptWorld World;

// Puts back the entries of an engine without the subsystems above.
void DisconnectScriptWorld();
