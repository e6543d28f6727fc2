/*
 * Runs screen transitions on Game_RuntimeState. SetTransitionImage loads the image for later runs,
 * PrepareTransition or StartTransferFade captures the old screen, and StartTransitionRun moves the
 * prepared image and frame count into the running fields. StepTransition and DrawTransition then
 * count the run down and draw the capture over each new frame. The prepared and running fields can
 * hold the same handle, so each deletion first checks that the other field does not still hold it.
 * When a run ends, a pending capture request starts a second run over the new scene.
 */
#include "screen/screen_transition.h"

#include <algorithm>

#include "base/engine_state.h"
#include "base/error_location.h"
#include "base/paths.h"
#include "platform/graphics/gfx.h"
#include "platform/images/img.h"
#include "platform/system/sys.h"
#include "platform/window/win.h"
#include "state/game_runtime_state.h"
#include "state/system_state.h"
#include "variables/database.h"

namespace {

// The running image is deleted only when it is not also the prepared one, which later runs still
// use.
void deleteRunningUnlessPrepared(RuntimeStateRecord& rs) {
    if (rs.RunningTransitionImage != rs.PreparedTransitionImage) {
        Sys_DeleteHandle(rs.RunningTransitionImage);
        rs.RunningTransitionImage = -1;
    }
}

void captureScreen(RuntimeStateRecord& rs) {
    Img_CaptureScreen(ScreenWidth, ScreenHeight, rs.TransitionCapture);
}

}  // namespace

void SetTransitionImage(int32_t index, int32_t frames, int32_t option) {
    RuntimeStateRecord& rs = Game_RuntimeState;
    // Values below 1 hold no image; the old prepared image is freed only when the running
    // transition does not still use it.
    if (rs.PreparedTransitionImage >= 1 && rs.PreparedTransitionImage != rs.RunningTransitionImage)
        Sys_DeleteHandle(rs.PreparedTransitionImage);
    rs.PreparedTransitionImage = 0;
    if (index >= 0) {
        // The path is kept so that index -2 can load the same image again.
        rs.TransitionImagePath = DataPath + SystemDb.GetString(11, index, 0);
        rs.PreparedTransitionImage = Img_LoadTransitionImage(rs.TransitionImagePath.c_str());
        rs.TransitionPlainFade = 0;
    } else if (index == -2) {
        if (!rs.TransitionImagePath.empty())
            rs.PreparedTransitionImage = Img_LoadTransitionImage(rs.TransitionImagePath.c_str());
        // Returning here keeps the frames and option already chosen.
        return;
    } else {
        rs.TransitionImagePath.clear();
        rs.TransitionPlainFade = 1;
    }
    rs.PreparedTransitionFrames = frames;
    rs.TransitionOption = static_cast<uint8_t>(option);
}

void StepTransition() {
    RuntimeStateRecord& rs = Game_RuntimeState;
    // Both counters stop at -10, and the draw counter ends one step lower: counter 30 with
    // TicksPerFrame 10 gives counter 20 and draw counter 10.
    rs.TransitionCounter = std::max(rs.TransitionCounter - TicksPerFrame, -10);
    rs.TransitionDrawCounter = std::max(rs.TransitionCounter - TicksPerFrame, -10);
    if (Win_IsActive()) ClipMouseCursor(-1);
}

void DrawTransition() {
    RuntimeStateRecord& rs = Game_RuntimeState;
    if (!rs.TransitionActive) return;
    Gfx_SetBrightness(255, 255, 255);
    const int32_t k = rs.TransitionDrawCounter;
    const int32_t total = rs.TransitionTotal;
    if (k >= 0 && total > 0) {
        // The part falls toward 0 as the counter runs down: k 15 of total 60 gives 63.
        const int32_t part = static_cast<int32_t>(int64_t{k} * 255 / total);
        // A transition image that failed to load fades the old screen plainly
        // instead of dropping it at once.
        const bool plain = rs.TransitionMode != 0 || rs.RunningTransitionImage <= 0;
        if (plain) {
            Gfx_SetBlendMode(1, part);
            Gfx_DrawImage(0, 0, rs.TransitionCapture, 0);
        } else {
            Gfx_SetBlendMode(1, 255);
            Gfx_DrawImageTransition(0, 0, rs.TransitionCapture, rs.RunningTransitionImage, 255 - part);
        }
        return;
    }
    // A run that has ended and a capture request start a second run of the same length over the
    // newly drawn scene.
    if (rs.TransitionCaptureRequest) {
        rs.TransitionCaptureRequest = 0;
        captureScreen(rs);
        rs.TransitionPrepared = 0;
        rs.TransitionActive = 1;
        rs.TransitionCounter = rs.TransitionDrawCounter = rs.TransitionTotal;
        return;
    }
    rs.TransitionActive = 0;
    rs.TransitionMode = -1;
    deleteRunningUnlessPrepared(rs);
}

bool PrepareTransition() {
    RuntimeStateRecord& rs = Game_RuntimeState;
    // A false result leaves nothing captured, so the caller can try again on a later frame.
    if (rs.WindowActive || rs.TransitionActive) return false;
    rs.TransitionPrepared = 1;
    captureScreen(rs);
    return true;
}

void StartTransitionRun() {
    RuntimeStateRecord& rs = Game_RuntimeState;
    rs.TransitionPrepared = 0;
    rs.TransitionActive = 1;
    rs.TransitionCounter = rs.PreparedTransitionFrames;
    deleteRunningUnlessPrepared(rs);
    // The mode records whether the prepared choice was a plain fade (1) or an image (0).
    rs.TransitionMode = rs.TransitionPlainFade;
    rs.RunningTransitionImage = rs.PreparedTransitionImage;
    rs.TransitionTotal = rs.TransitionDrawCounter = rs.PreparedTransitionFrames;
}

void StartTransferFade(int32_t kind) {
    RuntimeStateRecord& rs = Game_RuntimeState;
    if (kind == 2) rs.TransitionCaptureRequest = 1;
    // The capture request is set before this check, so it stays set even when no run starts here.
    if (rs.WindowActive || rs.TransitionActive) return;
    captureScreen(rs);
    StartTransitionRun();
}

void ChooseTransition(int32_t image, int32_t frames, int32_t wait) {
    SystemState.TransitionImage = image;
    SystemState.TransitionFrames = frames;
    SystemState.TransitionFlag = static_cast<uint8_t>(wait);
    SetTransitionImage(image, frames, wait);
}

void FreezeScreen() {
    SystemState.LiveDrawing = 0;
    Img_CaptureScreen(ScreenWidth, ScreenHeight, Game_RuntimeState.FrozenScreen);
}
