/*
 * Sets up the runtime record's message layout and the two parts tied to the window: the
 * screen-sized images and cursor confinement.
 */
#include "state/game_runtime_state.h"

#include "base/engine_state.h"
#include "data/game_basic_data.h"
#include "interpreter/game_event_interpreter.h"
#include "platform/images/img.h"
#include "platform/system/sys.h"
#include "platform/window/win.h"

RuntimeStateRecord::RuntimeStateRecord() {
    // Read at construction, so it follows the data loaded beforehand: version 202 gives 1 and
    // version 203 gives 0.
    LegacyMessageLayout = LoadedBasicData.DataVersion <= 202 ? 1 : 0;
}

void CreateScreenBuffers() {
    RuntimeStateRecord& rs = Game_RuntimeState;
    // The old pair is deleted before the new one is made, so only one pair is held at a time.
    Sys_DeleteHandle(rs.TransitionCapture);
    Sys_DeleteHandle(rs.FrozenScreen);
    rs.TransitionCapture = 0;
    rs.FrozenScreen = 0;
    ReservedCommonEvent = -1;
    // A scale of 0 or below counts as 1, which keeps the division valid. Example: width 641 with
    // scale 2 gives 640.
    const int32_t scale = PixelScale > 0 ? PixelScale : 1;
    const int32_t width = ScreenWidth / scale * scale;
    const int32_t height = ScreenHeight / scale * scale;
    rs.TransitionCapture = Img_MakeImage(width, height);
    rs.FrozenScreen = Img_MakeImage(width, height);
}

void ClipMouseCursor(int32_t mode) {
    RuntimeStateRecord& rs = Game_RuntimeState;
    // Example: mode 5 stores 1 and mode -3 stores 0.
    if (mode != -1) rs.MouseLocked = mode < 0 ? 0 : (mode > 1 ? 1 : mode);
    // The window's own mode, which the full-screen key keeps in step with the setting.
    const bool confine = Win_IsWindowed() && rs.MouseLocked != 0 && rs.MouseLockEnabled != 0;
    Win_ConfineCursor(confine ? 1 : 0);
}
