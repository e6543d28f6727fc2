// What the screen and effect commands reach above the interpreter: tone,
// flash and transitions of the screen, the map's shake, scroll and zoom, the
// screen mask, the pictures' effects and the effects of one character. The
// screen and the map fill the entries at start-up; until then every entry
// stands for an engine without them, and the commands change nothing.
#pragma once

#include <cstdint>
#include <string>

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
    void (*startToneChange)(int32_t red, int32_t green, int32_t blue, int32_t frames);
    void (*startFlash)(int32_t red, int32_t green, int32_t blue, int32_t frames);
    // Chooses the transition of later runs and keeps the choice in the saved state.
    void (*chooseTransition)(int32_t image, int32_t frames, int32_t wait);
    // Captures the screen and holds the drawing; false while a window is open or a transition runs.
    bool (*prepareTransition)();
    bool (*transitionPrepared)();
    bool (*transitionActive)();
    void (*startTransition)();

    void (*startShake)(int32_t strength, int32_t speed, int32_t channel, int32_t duration);
    void (*stopShake)();
    // Distances in quarter pixels.
    void (*startScroll)(int32_t dx, int32_t dy, int32_t speed);
    void (*scrollBackToPlayer)(int32_t speed);
    void (*lockScroll)(bool locked);
    void (*startZoom)(int32_t x, int32_t y, int32_t percent, int32_t frames);

    void (*applyCharacterEffect)(Game_Character& character, const CharacterEffect& effect);
    // Sets the screen-mask flag of every character whose number lies in
    // first..last: followers -3 to -7, the player -2, the running event -1
    // (eventId), map events by ID.
    void (*setCharacterMasks)(int32_t first, int32_t last, int32_t eventId, bool on);

    void (*fillMask)(int32_t value);
    void (*drawMaskImage)(int32_t x, int32_t y, int32_t mode, int32_t centred, const std::string& name);
    void (*clearMask)();
    void (*maskTiles)(bool on);

    void (*applyPictureEffectRange)(int32_t first, int32_t last, int32_t kind, int32_t a, int32_t b,
                                    int32_t c, int32_t frames);
};

extern ScreenWorld ScreenLinks;

// Puts back the entries of an engine without the screen and the map.
void DisconnectScreenWorld();
