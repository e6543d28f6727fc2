/*
 * Hooks each screen-command entry of ScreenLinks to the current map or system state: shake,
 * scroll, scroll lock, zoom and the character effects. Each entry is filled only once this has
 * run, and the screen commands then reach the map only through these entries.
 */
#include "map/map_effect_links.h"

#include "interpreter/screen_world.h"
#include "map/character_effect.h"
#include "map/game_map.h"
#include "save/system_state.h"

void ConnectMapEffectsToScripts() {
    ScreenLinks.startShake = [](int32_t strength, int32_t speed, int32_t channel, int32_t duration) {
        CurrentMap.StartShake(strength, speed, channel, duration);
    };
    // Stopping clears the remaining frames of both axes at once, without a map method.
    ScreenLinks.stopShake = [] { CurrentMap.shake.framesLeftX = CurrentMap.shake.framesLeftY = 0; };
    ScreenLinks.startScroll = [](int32_t dx, int32_t dy, int32_t speed) {
        CurrentMap.StartScroll(dx, dy, speed);
    };
    ScreenLinks.scrollBackToPlayer = ScrollBackToPlayer;
    ScreenLinks.lockScroll = [](bool locked) { SystemState.ScrollLock = locked ? 1 : 0; };
    ScreenLinks.startZoom = [](int32_t x, int32_t y, int32_t percent, int32_t frames) {
        CurrentMap.StartZoom(x, y, percent, frames);
    };
    ScreenLinks.applyCharacterEffect = ApplyCharacterEffect;
    ScreenLinks.setCharacterMasks = SetCharacterMasks;
}
