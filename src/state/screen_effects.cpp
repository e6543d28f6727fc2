/*
 * Steps and draws the screen tone, the flash, the two screen-filter stages and the screen captures
 * that pictures show, all kept in SystemState. UpdateScreenEffects runs once per frame: it moves
 * the tone toward its target, counts the flash down, lowers the filter counters toward 0 and
 * clears the captured-this-frame flags. Stage 0 of ApplyScreenFilter picks the draw target, stage
 * 1 filters the map stage, and stage 2 filters the whole screen and draws it; both stages read the
 * counters that the update lowers. Script values are widened to 64 bits for the arithmetic and cut
 * back to 16 or 32 bits when stored.
 */
#include "state/screen_effects.h"

#include <algorithm>

#include "base/engine_state.h"
#include "platform/graphics/gfx.h"
#include "platform/images/img.h"
#include "platform/system/sys.h"
#include "state/system_state.h"

namespace {

// Keeps the low 16 bits, so an out-of-range value wraps instead of being clamped: 40000 becomes
// -25536.
int16_t toI16(int64_t v) {
    return static_cast<int16_t>(static_cast<uint16_t>(static_cast<uint64_t>(v)));
}

int32_t toI32(int64_t v) {
    return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(v)));
}

// Remainders of values that can be anything a script stores, without overflow.
int64_t wrapHue(int64_t hue, int32_t mode) {
    // Mode 0 keeps a relative hue in -180..180: 181 becomes -179, -181 becomes 179 and 540 becomes
    // 180.
    if (mode == 0) {
        if (hue < -180) return 179 - ((-hue - 181) % 360);
        if (hue > 180) return ((hue - 181) % 360) - 179;
        return hue;
    }
    // Other modes keep an absolute hue in 0..360: -1 becomes 359 and 361 becomes 1.
    if (hue < 0) return 359 - ((-hue - 1) % 360);
    if (hue > 360) return ((hue - 361) % 360) + 1;
    return hue;
}

void filterHsb(const ScreenFilterStage& stage, int32_t hueMode, KitHandle image) {
    const int64_t k = stage.hsbCounter;
    const int64_t total = stage.hsbTotal;
    int64_t values[3];
    // A counter equal to its total means the change has not stepped yet or has ended; the target
    // is then drawn only in the absolute mode, or at a counter of 0 or below with some nonzero
    // target.
    if (k == total) {
        const bool anyTarget = stage.hsbTarget[0] != 0 || stage.hsbTarget[1] != 0 || stage.hsbTarget[2] != 0;
        if (!(hueMode == 1 || (k <= 0 && anyTarget))) return;
        for (int i = 0; i < 3; ++i)
            values[i] = stage.hsbTarget[static_cast<size_t>(i)];
    } else {
        for (size_t i = 0; i < 3; ++i) {
            const int64_t span = int64_t{stage.hsbStart[i]} - stage.hsbTarget[i];
            // The counter counts down to 0, so the value moves from start to target: start 100,
            // target 0, total 10 and counter 5 give 50.
            values[i] = stage.hsbTarget[i] + (total <= 0 ? span * k : span * k / total);
        }
    }
    const int64_t hue = wrapHue(values[0], hueMode);
    Img_Filter(image, 5, hueMode, toI32(hue), toI32(values[1]), toI32(values[2]));
}

void filterBlur(const ScreenFilterStage& stage, KitHandle image) {
    const int64_t k = stage.blurCounter;
    const int64_t total = stage.blurTotal;
    if (k == total) {
        // At rest the blur is drawn only at a counter of 0 or below with a nonzero target, at
        // target × 100.
        if (k > 0 || stage.blurTarget == 0) return;
        const int64_t b = stage.blurTarget;
        Img_Filter(image, 1, b < 9 ? 8 : 16, toI32(b * 100));
        return;
    }
    // Interpolated like the hue, in hundredths: start 10, target 0, total 20 and counter 10 give
    // 500, which is below the 800 that switches the second argument to 16.
    int64_t strength = int64_t{stage.blurTarget} * 100 +
                       (int64_t{stage.blurStart} - stage.blurTarget) * k * 100 / std::max<int64_t>(total, 1);
    strength = std::min<int64_t>(strength, 1600);
    Img_Filter(image, 1, strength <= 800 ? 8 : 16, toI32(strength));
}

int32_t capture(ScreenCapture& c) {
    // Taken when there is no image yet, or on a request not already served this frame.
    if (!(c.image == -1 || (c.request == 1 && !c.capturedThisFrame))) return 0;
    if (c.soft == -1) c.soft = Img_MakeSoftScreenSized();
    // The screen goes into the soft copy first, so the image can be made again from it after a
    // device reset.
    Img_CaptureScreenSoft(c.soft);
    Sys_DeleteHandle(c.image);
    c.image = Img_CreateFromSoft(c.soft);
    c.request = 0;
    c.capturedThisFrame = 1;
    return 1;
}

void remakeFromSoft(ScreenCapture& c) {
    if (c.soft == -1) return;
    Sys_DeleteHandle(c.image);
    c.image = Img_CreateFromSoft(c.soft);
}

}  // namespace

void StartFlash(int32_t red, int32_t green, int32_t blue, int32_t frames) {
    SystemStateRecord& s = SystemState;
    s.FlashColor[0] = toI16(red);
    s.FlashColor[1] = toI16(green);
    s.FlashColor[2] = toI16(blue);
    // frames + 1 is computed in 64 bits and then cut to 16 bits; frames 30 gives 31 for both the
    // frames left and the total.
    s.FlashFramesLeft = s.FlashFramesTotal = toI16(int64_t{frames} + 1);
}

void StartToneChange(int32_t red, int32_t green, int32_t blue, int32_t frames) {
    SystemStateRecord& s = SystemState;
    s.ToneFramesLeft = s.ToneFramesTotal = toI16(int64_t{frames} + 1);
    // The change starts from the tone now shown, so a change begun while another runs carries on
    // without a jump.
    for (int i = 0; i < 3; ++i)
        s.ToneFrom[i] = s.ToneCurrent[i];
    s.ToneTarget[0] = toI16(red);
    s.ToneTarget[1] = toI16(green);
    s.ToneTarget[2] = toI16(blue);
}

void UpdateScreenEffects() {
    SystemStateRecord& s = SystemState;
    if (s.ToneFramesLeft >= 0) {
        const int32_t left = s.ToneFramesLeft;
        const int32_t total = s.ToneFramesTotal;
        for (int i = 0; i < 3; ++i) {
            // A total of 0 only comes from damaged or script-set values; the
            // change then stands at its target.
            const int32_t span = s.ToneFrom[i] - s.ToneTarget[i];
            // The frames left count down, so the tone runs from ToneFrom to the target: from 0
            // toward -255 over 31, with 15 left, gives -255 + 15 × 255 / 31 = -132.
            s.ToneCurrent[i] = toI16(s.ToneTarget[i] + (total == 0 ? 0 : left * span / total));
        }
        // The frame with 0 left shows the target once before the change is marked finished with
        // -1.
        if (left == 0)
            s.ToneFramesLeft = -1;
        else
            s.ToneFramesLeft = toI16(std::max(left - TicksPerFrame, 0));
    }
    // The flash steps by TicksPerFrame and may end below 0.
    if (s.FlashFramesLeft > 0) s.FlashFramesLeft = toI16(s.FlashFramesLeft - TicksPerFrame);
    if (s.ScreenFilterOn == 1) {
        for (ScreenFilterStage& stage : s.ScreenFilterStages) {
            // These counters step by 1 per frame, not by TicksPerFrame, and only while the filter
            // is on.
            stage.hsbCounter = std::max(stage.hsbCounter - 1, 0);
            stage.blurCounter = std::max(stage.blurCounter - 1, 0);
        }
    }
    // Clearing these flags lets the next frame take a requested capture.
    s.MapCapture.capturedThisFrame = 0;
    s.ScreenCaptureForPictures.capturedThisFrame = 0;
}

void DrawScreenTone(bool additive, bool reset, ToneBrightness* out) {
    const int16_t* tone = SystemState.ToneCurrent;
    if (reset) {
        Gfx_SetBrightness(255, 255, 255);
        return;
    }
    if (additive) {
        Gfx_SetBlendMode(2, 255);
        Gfx_SetBrightness(255, 255, 255);
        if (tone[0] > 0 || tone[1] > 0 || tone[2] > 0) {
            auto part = [](int16_t v) { return std::clamp<int32_t>(v, 0, 255); };
            Gfx_DrawBox(0, 0, ScreenWidth, ScreenHeight,
                        Gfx_GetColor(part(tone[0]), part(tone[1]), part(tone[2])), 1);
        }
        return;
    }
    // With every part positive there is no darkening, and out keeps what it held.
    if (tone[0] > 0 && tone[1] > 0 && tone[2] > 0) return;
    // Only a negative part lowers its channel: tone (-100, 50, 0) gives brightness (155, 255,
    // 255).
    auto dark = [](int16_t v) { return v <= 0 ? 255 + v : 255; };
    const ToneBrightness b{dark(tone[0]), dark(tone[1]), dark(tone[2])};
    Gfx_SetBrightness(b.red, b.green, b.blue);
    if (out) *out = b;
}

void EnsureScreenFilterImage() {
    if (SystemState.ScreenFilterImage == -1)
        SystemState.ScreenFilterImage = Img_MakeScreen(ScreenWidth, ScreenHeight, 0);
}

void ApplyScreenFilter(int32_t stage) {
    SystemStateRecord& s = SystemState;
    if (stage == 0) {
        // Any nonzero ScreenFilterOn redirects drawing, while the stages below filter only when it
        // is 1.
        Gfx_SetDrawTarget(s.ScreenFilterOn != 0 ? s.ScreenFilterImage : kGfxScreen);
        return;
    }
    if ((stage != 1 && stage != 2) || s.ScreenFilterOn != 1) return;
    const ScreenFilterStage& values = s.ScreenFilterStages[static_cast<size_t>(stage - 1)];
    const int32_t hueMode = stage == 1 ? s.ScreenFilterValue1 : s.ScreenFilterValue2;
    // Both filters work in place on the one filter image, the hue, saturation and brightness
    // first, then the blur.
    filterHsb(values, hueMode, s.ScreenFilterImage);
    filterBlur(values, s.ScreenFilterImage);
    if (stage == 2) {
        Gfx_SetDrawTarget(kGfxScreen);
        // The flash and the transition leave an alpha blend behind: the
        // filtered screen replaces the screen whole.
        Gfx_SetBlendMode(0, 255);
        Gfx_SetBrightness(255, 255, 255);
        Gfx_DrawImage(0, 0, s.ScreenFilterImage, 0);
    }
}

int32_t CaptureScreenForPicture(int32_t kind) {
    SystemStateRecord& s = SystemState;
    switch (kind) {
        case 1:
            return capture(s.MapCapture);
        case 2:
            return capture(s.ScreenCaptureForPictures);
        case 99:
            // Only captures that have a soft copy are made again.
            remakeFromSoft(s.MapCapture);
            remakeFromSoft(s.ScreenCaptureForPictures);
            return 0;
        default:
            return 0;
    }
}
