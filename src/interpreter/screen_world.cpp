#include "interpreter/screen_world.h"

namespace {

ScreenWorld unconnectedScreen() {
    ScreenWorld s;
    s.startToneChange = [](int32_t, int32_t, int32_t, int32_t) {};
    s.startFlash = [](int32_t, int32_t, int32_t, int32_t) {};
    s.chooseTransition = [](int32_t, int32_t, int32_t) {};
    s.prepareTransition = [] { return true; };
    s.transitionPrepared = [] { return false; };
    s.transitionActive = [] { return false; };
    s.startTransition = [] {};
    s.startShake = [](int32_t, int32_t, int32_t, int32_t) {};
    s.stopShake = [] {};
    s.startScroll = [](int32_t, int32_t, int32_t) {};
    s.scrollBackToPlayer = [](int32_t) {};
    s.lockScroll = [](bool) {};
    s.startZoom = [](int32_t, int32_t, int32_t, int32_t) {};
    s.applyCharacterEffect = [](Game_Character&, const CharacterEffect&) {};
    s.setCharacterMasks = [](int32_t, int32_t, int32_t, bool) {};
    s.fillMask = [](int32_t) {};
    s.drawMaskImage = [](int32_t, int32_t, int32_t, int32_t, const std::string&) {};
    s.clearMask = [] {};
    s.maskTiles = [](bool) {};
    s.applyPictureEffectRange = [](int32_t, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t) {};
    return s;
}

}  // namespace

ScreenWorld ScreenLinks = unconnectedScreen();

void DisconnectScreenWorld() {
    ScreenLinks = unconnectedScreen();
}
