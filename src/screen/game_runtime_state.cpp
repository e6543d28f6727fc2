#include "screen/game_runtime_state.h"

#include "base/engine_state.h"
#include "platform/img.h"
#include "platform/sys.h"

void RuntimeStateRecord::CreateScreenBuffers() {
    Sys_DeleteHandle(TransitionCaptureImage);
    Sys_DeleteHandle(SubstituteMapImage);
    const int32_t scale = PixelScale > 0 ? PixelScale : 1;
    const int32_t width = ScreenWidth / scale * scale;
    const int32_t height = ScreenHeight / scale * scale;
    TransitionCaptureImage = Img_MakeImage(width, height);
    SubstituteMapImage = Img_MakeImage(width, height);
}

// Transitions arrive with the screen effects.
void RuntimeStateRecord::SetTransitionImage(int32_t, int32_t, int32_t) {}
void RuntimeStateRecord::StepTransition() {}
void RuntimeStateRecord::DrawTransition() {}

// The platform has no cursor confinement yet; the switch is kept.
void ClipMouseCursor(int32_t mode) {
    if (mode != -1) Game_RuntimeState.CursorLockOn = mode < 0 ? 0 : (mode > 1 ? 1 : mode);
}
