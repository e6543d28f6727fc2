// What scripts reach in the subsystems above the interpreter: the running
// scene, the map and its characters, the saved play state and the shell.
// Those subsystems fill the entries at start-up (ConnectScriptWorld in the
// shell); until then every entry stands for an engine without them: no map,
// no characters, nothing that holds a script.
#pragma once

#include <cstdint>
#include <string>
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
};

extern ScriptWorld World;

// Puts back the entries of an engine without the subsystems above.
void DisconnectScriptWorld();
