// Screen tone, flash, the two screen-filter stages and the captures that
// pictures show. The values live in SystemState and are saved with it; these
// operations step them once per frame and draw them in the frame's order.
#pragma once

#include <cstdint>

// Starts a change of the screen tone toward (red, green, blue), each
// -255..255, over frames + 1 steps from the present tone.
void StartToneChange(int32_t red, int32_t green, int32_t blue, int32_t frames);
// Starts a flash of (red, green, blue), each part stored as given, fading over frames + 1 steps.
void StartFlash(int32_t red, int32_t green, int32_t blue, int32_t frames);
// Once per frame: the tone change, the flash countdown and the filter counters.
void UpdateScreenEffects();

struct ToneBrightness {
    int32_t red = 255;
    int32_t green = 255;
    int32_t blue = 255;
};
// reset: brightness back to 255. additive: the positive tone parts as a
// screen-sized additive box, leaving the blend mode additive. Neither: the
// brightness of the negative parts (nothing while every part is positive),
// also written to out when given.
void DrawScreenTone(bool additive, bool reset, ToneBrightness* out = nullptr);

// Makes the screen filter's image when there is none.
void EnsureScreenFilterImage();
// Stage 0 chooses the draw target (the filter image while the filter is on);
// stage 1 filters the map stage, stage 2 the whole screen and draws it onto
// the screen.
void ApplyScreenFilter(int32_t stage);
// Kind 1 the map capture, kind 2 the screen capture: taken when there is none
// or when requested and not yet taken this frame; 1 when taken. Kind 99 makes
// the capture images again from their soft copies after a device reset.
int32_t CaptureScreenForPicture(int32_t kind);
