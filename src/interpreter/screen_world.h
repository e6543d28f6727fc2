// What the screen and effect commands reach above the interpreter: tone,
// flash and transitions of the screen, the map's shake, scroll and zoom, the
// screen mask, the pictures' effects and the effects of one character. The
// screen and the map fill the entries at start-up; until then every entry
// stands for an engine without them, and the commands change nothing.
#pragma once

#include <cstdint>
#include <string>

#include "base/link_record.h"

class Game_Character;

// One character effect of the effect command, its values already read.
struct CharacterEffect {
    int32_t kind = 0;
    int32_t frames = 0;  // index 2
    int32_t a = 0;       // indices 5, 6, 7
    int32_t b = 0;
    int32_t c = 0;
    std::string name;  // the chip of kinds 50 and 51, codes expanded
};

struct ScreenWorld {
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

    void (*startShake)(int32_t strength, int32_t speed, int32_t channel,
                       int32_t duration) = [](int32_t, int32_t, int32_t, int32_t) {};
    void (*stopShake)() = [] {};
    // Distances in quarter pixels.
    void (*startScroll)(int32_t dx, int32_t dy, int32_t speed) = [](int32_t, int32_t, int32_t) {};
    void (*scrollBackToPlayer)(int32_t speed) = [](int32_t) {};
    void (*lockScroll)(bool locked) = [](bool) {};
    void (*startZoom)(int32_t x, int32_t y, int32_t percent, int32_t frames) = [](int32_t, int32_t, int32_t,
                                                                                  int32_t) {};

    void (*applyCharacterEffect)(Game_Character& character, const CharacterEffect& effect) =
        [](Game_Character&, const CharacterEffect&) {};
    // Sets the screen-mask flag of every character whose number lies in
    // first..last: followers -3 to -7, the player -2, the running event -1
    // (eventId), map events by ID.
    void (*setCharacterMasks)(int32_t first, int32_t last, int32_t eventId, bool on) = [](int32_t, int32_t,
                                                                                          int32_t, bool) {};

    void (*fillMask)(int32_t value) = [](int32_t) {};
    void (*drawMaskImage)(int32_t x, int32_t y, int32_t mode, int32_t centred, const std::string& name) =
        [](int32_t, int32_t, int32_t, int32_t, const std::string&) {};
    void (*clearMask)() = [] {};
    void (*maskTiles)(bool on) = [](bool) {};

    void (*applyPictureEffectRange)(int32_t first, int32_t last, int32_t kind, int32_t a, int32_t b,
                                    int32_t c, int32_t frames) = [](int32_t, int32_t, int32_t, int32_t,
                                                                    int32_t, int32_t, int32_t) {};
};
#define SCREEN_WORLD_ENTRIES(X)                                                                          \
    X(startToneChange)                                                                                   \
    X(startFlash) X(chooseTransition) X(prepareTransition) X(transitionPrepared) X(transitionActive)     \
        X(startTransition) X(startShake) X(stopShake) X(startScroll) X(scrollBackToPlayer) X(lockScroll) \
            X(startZoom) X(applyCharacterEffect) X(setCharacterMasks) X(fillMask) X(drawMaskImage)       \
                X(clearMask) X(maskTiles) X(applyPictureEffectRange)
ENGINE_LINK_RECORD(ScreenWorld, SCREEN_WORLD_ENTRIES)

extern ScreenWorld ScreenLinks;

// Puts back the entries of an engine without the screen and the map.
void DisconnectScreenWorld();
