// What the screen and effect commands reach in the screen: tone, flash and
// transitions, the frozen screen, the fade of a transfer and the screen
// mask. Until the engine's start connects them (shell/start_links.h) the
// commands change nothing and no transition holds a script.
#pragma once

#include <cstdint>
#include <string>

#include "base/link_record.h"

struct ScriptScreenLinksRecord {
    // Tone and flash, each part -255..255.
    void (*startToneChange)(int32_t red, int32_t green, int32_t blue,
                            int32_t frames) = [](int32_t, int32_t, int32_t, int32_t) {};
    void (*startFlash)(int32_t red, int32_t green, int32_t blue, int32_t frames) = [](int32_t, int32_t,
                                                                                      int32_t, int32_t) {};
    // Chooses the transition of later runs and keeps the choice in the saved state.
    void (*chooseTransition)(int32_t image, int32_t frames, int32_t wait) = [](int32_t, int32_t, int32_t) {};
    // Captures the screen and holds the drawing; false while a window is open or a transition runs.
    bool (*prepareTransition)() = [] { return true; };
    bool (*transitionPrepared)() = [] { return false; };
    bool (*transitionActive)() = [] { return false; };
    void (*startTransition)() = [] {};
    // A transition that holds the events is being drawn.
    bool (*transitionHoldsScripts)() = [] { return false; };
    // The fade of a transfer: kind 1 a transition, 2 one with a second pass.
    void (*startTransferFade)(int32_t kind) = [](int32_t) {};
    void (*freezeScreen)() = [] {};
    void (*unfreezeScreen)() = [] {};
    void (*fillMask)(int32_t value) = [](int32_t) {};
    void (*drawMaskImage)(int32_t x, int32_t y, int32_t mode, int32_t centred, const std::string& name) =
        [](int32_t, int32_t, int32_t, int32_t, const std::string&) {};
    void (*clearMask)() = [] {};
    void (*maskTiles)(bool on) = [](bool) {};
};
#define SCRIPT_SCREEN_LINKS_ENTRIES(X) \
    X(startToneChange)                 \
    X(startFlash)                      \
    X(chooseTransition)                \
    X(prepareTransition)               \
    X(transitionPrepared)              \
    X(transitionActive)                \
    X(startTransition)                 \
    X(transitionHoldsScripts)          \
    X(startTransferFade)               \
    X(freezeScreen)                    \
    X(unfreezeScreen)                  \
    X(fillMask)                        \
    X(drawMaskImage)                   \
    X(clearMask)                       \
    X(maskTiles)
ENGINE_LINK_RECORD(ScriptScreenLinksRecord, SCRIPT_SCREEN_LINKS_ENTRIES)
extern ScriptScreenLinksRecord ScriptScreenLinks;
