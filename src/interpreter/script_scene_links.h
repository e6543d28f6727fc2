// What the run loop reaches in the running scene above it: the scene's
// state, the transfer, transition and text field that hold scripts, and the
// end of an interpreter. Until the engine's start connects them
// (shell/start_links.h) the entries stand for an engine without a scene:
// nothing holds a script.
#pragma once

#include <cstdint>

#include "base/link_record.h"

class Game_EventInterpreter;

struct ScriptSceneLinksRecord {
    int32_t (*sceneIndex)() = [] { return 1; };
    bool (*rebuildingScene)() = [] { return false; };
    // A transfer to another map than the current one waits for the frame.
    bool (*transferToOtherMapPending)() = [] { return false; };
    // A transition that holds the events is being drawn.
    bool (*transitionHoldsScripts)() = [] { return false; };
    // The open text field of the interpreter: true while it keeps typing;
    // otherwise it is closed and its text handed to its target.
    bool (*textInputHolds)(Game_EventInterpreter& interpreter) = [](Game_EventInterpreter&) { return false; };
    // The interpreter ends: its open text field closes (the interpreter then
    // hands the typed text to its target) and the windows it owns let go of it.
    void (*releaseInterpreter)(Game_EventInterpreter& interpreter) = [](Game_EventInterpreter&) {};
};
#define SCRIPT_SCENE_LINKS_ENTRIES(X) \
    X(sceneIndex)                     \
    X(rebuildingScene)                \
    X(transferToOtherMapPending)      \
    X(transitionHoldsScripts)         \
    X(textInputHolds)                 \
    X(releaseInterpreter)
ENGINE_LINK_RECORD(ScriptSceneLinksRecord, SCRIPT_SCENE_LINKS_ENTRIES)
extern ScriptSceneLinksRecord ScriptSceneLinks;
