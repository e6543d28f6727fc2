/*
 * Connects the script interpreter's screen links to the engine. ConnectScriptScreenLinks fills
 * ScriptScreenLinks with the screen functions and with small wrappers that write SystemState or
 * read Game_RuntimeState. The wrappers in the anonymous namespace keep the script-facing values in
 * SystemState and hand the work to the transition, capture and mask code.
 */
#include "screen/screen_script_links.h"

#include "base/engine_state.h"
#include "interpreter/script_screen_links.h"
#include "platform/images/img.h"
#include "screen/screen_transition.h"
#include "state/game_runtime_state.h"
#include "state/screen_effects.h"
#include "state/screen_mask.h"
#include "state/system_state.h"

namespace {

// Keeps the low 16 bits of v as a signed value: 65541 gives 5, and 40000 gives -25536.
int16_t toI16(int64_t v) {
    return static_cast<int16_t>(static_cast<uint16_t>(static_cast<uint64_t>(v)));
}

void startFlash(int32_t red, int32_t green, int32_t blue, int32_t frames) {
    SystemStateRecord& s = SystemState;
    s.FlashColor[0] = toI16(red);
    s.FlashColor[1] = toI16(green);
    s.FlashColor[2] = toI16(blue);
    // One frame is added to the count, and the remaining and total counts start equal;
    // UpdateScreenEffects lowers the remaining count by TicksPerFrame each update, stopping at 0.
    s.FlashFramesLeft = s.FlashFramesTotal = toI16(int64_t{frames} + 1);
}

// The choice is stored in SystemState as well as passed to SetTransitionImage, so the saved state
// holds the image, frames and wait flag.
void chooseTransition(int32_t image, int32_t frames, int32_t wait) {
    SystemState.TransitionImage = image;
    SystemState.TransitionFrames = frames;
    SystemState.TransitionFlag = static_cast<uint8_t>(wait);
    SetTransitionImage(image, frames, wait);
}

// Live drawing stops before the capture, which goes into Game_RuntimeState.FrozenScreen.
void freezeScreen() {
    SystemState.LiveDrawing = 0;
    Img_CaptureScreen(ScreenWidth, ScreenHeight, Game_RuntimeState.FrozenScreen);
}

}  // namespace

void ConnectScriptScreenLinks() {
    ScriptScreenLinks = {.startToneChange = StartToneChange,
                         .startFlash = startFlash,
                         .chooseTransition = chooseTransition,
                         .prepareTransition = PrepareTransition,
                         .transitionPrepared = [] { return Game_RuntimeState.TransitionPrepared != 0; },
                         .transitionActive = [] { return Game_RuntimeState.TransitionActive != 0; },
                         .startTransition = StartTransitionRun,
                         .transitionHoldsScripts =
                             [] {
                                 // Scripts are held only while a transition runs and either its
                                 // option is set or a second run over a new scene has been asked
                                 // for.
                                 const RuntimeStateRecord& rs = Game_RuntimeState;
                                 return rs.TransitionActive &&
                                        (rs.TransitionOption || rs.TransitionCaptureRequest);
                             },
                         .startTransferFade = StartTransferFade,
                         .freezeScreen = freezeScreen,
                         .unfreezeScreen = [] { SystemState.LiveDrawing = 1; },
                         .fillMask = FillScreenMask,
                         .drawMaskImage = DrawMaskImage,
                         .clearMask = ClearScreenMask,
                         .maskTiles = [](bool on) { SystemState.MapMaskSetting = on ? 1 : 0; }};
}
