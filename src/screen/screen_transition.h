// Screen transitions: the old screen is captured and, over a number of
// ticks, fades out over the new one or is wiped away through a greyscale
// transition image. The state lives in Game_RuntimeState.
#pragma once

#include <cstdint>

// Chooses the transition of later runs: index >= 0 an entry of system
// database type 11, -2 reloads the current image (after a graphics reset),
// other negative values a plain fade.
void SetTransitionImage(int32_t index, int32_t frames, int32_t option);
// The transition command's choice: SetTransitionImage, kept in the saved state.
void ChooseTransition(int32_t image, int32_t frames, int32_t wait);
// Once per frame, running or not.
void StepTransition();
// Once per drawn frame, after the flash.
void DrawTransition();

// Captures the screen and holds the drawing of new frames; false (retry the
// next frame) while a message or choice window is open or a transition runs.
bool PrepareTransition();
// Starts a run of the prepared transition over the captured screen.
void StartTransitionRun();
// The fade of a transfer: kind 1 captures the screen and starts a run at once
// (unless a window is open or a transition runs); kind 2 also asks for a
// second run over the new scene.
void StartTransferFade(int32_t kind);
// Captures the screen and stops drawing new frames until the drawing goes on
// (SystemState.LiveDrawing).
void FreezeScreen();
