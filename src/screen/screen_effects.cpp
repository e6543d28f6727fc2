#include "base/engine_state.h"
#include "platform/gfx.h"
#include "save/system_state.h"

// Map captures, screen filters and tone arrive with the screen effects; the
// draw target stays the screen.
int32_t SystemStateRecord::CaptureScreenForPicture(int32_t) {
    return 0;
}

void SystemStateRecord::ApplyScreenFilter(int32_t stage) {
    if (stage == 0) Gfx_SetDrawTarget(kGfxScreen);
}

void SystemStateRecord::DrawScreenTone(bool, bool) {}

void SystemStateRecord::UpdateScreenEffects() {
    if (FlashFramesLeft > 0)
        FlashFramesLeft =
            static_cast<int16_t>(FlashFramesLeft > TicksPerFrame ? FlashFramesLeft - TicksPerFrame : 0);
}
