// What scripts reach in the running scene and the shell: the scene's state,
// the end of an interpreter, the title, the end and restart of the program,
// and the information items about the game. Until the engine's start
// connects them (shell/start_links.h) the entries stand for an engine
// without a scene: nothing holds a script.
#pragma once

#include <cstdint>

#include "base/link_record.h"

class Game_EventInterpreter;

struct ScriptSceneLinksRecord {
    int32_t (*sceneIndex)() = [] { return 1; };
    bool (*rebuildingScene)() = [] { return false; };
    // A transfer to another map than the current one waits for the frame.
    bool (*transferToOtherMapPending)() = [] { return false; };
    // The interpreter ends: its open text field closes (the interpreter then
    // hands the typed text to its target) and the windows it owns let go of it.
    void (*releaseInterpreter)(Game_EventInterpreter& interpreter) = [](Game_EventInterpreter&) {};
    void (*returnToTitle)() = [] {};
    // Ends the program; never returns where the shell is connected.
    void (*endGame)() = [] {};
    // Flushes the pending save writes, lets the platform go and starts the
    // program again with the same arguments; returns only when that failed.
    void (*restartProgram)() = [] {};
    // An information item of variable operation+ about the running game.
    int32_t (*gameInformation)(Game_EventInterpreter& interpreter, int32_t item) = [](Game_EventInterpreter&,
                                                                                      int32_t) { return 0; };
};
#define SCRIPT_SCENE_LINKS_ENTRIES(X) \
    X(sceneIndex)                     \
    X(rebuildingScene)                \
    X(transferToOtherMapPending)      \
    X(releaseInterpreter)             \
    X(returnToTitle)                  \
    X(endGame)                        \
    X(restartProgram)                 \
    X(gameInformation)
ENGINE_LINK_RECORD(ScriptSceneLinksRecord, SCRIPT_SCENE_LINKS_ENTRIES)
extern ScriptSceneLinksRecord ScriptSceneLinks;
