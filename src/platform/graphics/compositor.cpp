// The frame image, the draw target and the draw state that every drawing
// call reads; the start and end of the drawing, presenting the frame and
// reading it back.
#include <algorithm>
#include <cstdint>
#include <vector>

#include "platform/backend/backend.h"
#include "platform/graphics/gfx.h"
#include "platform/graphics/graphics_internal.h"

namespace platform::gfx {
namespace {

// Single shared state: running gates every public call, target is either kGfxScreen or an image
// handle, and useHardware is only stored and read back.
struct Compositor {
    bool running = false;
    PixelBuffer screen;
    KitHandle target = kGfxScreen;
    DrawState state;
    void (*restore)() = nullptr;
    int useHardware = 1;
};

Compositor& compositor() {
    // Never destroyed: globals that die at exit still call in here.
    static Compositor& c = *new Compositor();
    return c;
}

constexpr uint32_t kOpaqueBlack = 0xFF000000u;

void ensureScreen() {
    Compositor& c = compositor();
    // Window sizes are clamped to between 1 and kMaxImageSide, so the buffer is never empty.
    int w = std::clamp(Window().screenWidth, 1, kMaxImageSide);
    int h = std::clamp(Window().screenHeight, 1, kMaxImageSide);
    // An unchanged size keeps the current pixels.
    if (c.screen.width == w && c.screen.height == h) return;
    // Flushed while the old buffer and size are still in place; the resize then discards all of
    // the old contents.
    FlushDrawList();
    c.screen.width = w;
    c.screen.height = h;
    c.screen.pixels.assign(static_cast<size_t>(w) * h, kOpaqueBlack);
}

}  // namespace

DrawState& State() {
    return compositor().state;
}

PixelView ScreenView() {
    // Not running gives an empty view; callers test pixels for null.
    if (!compositor().running) return {};
    ensureScreen();
    PixelBuffer& s = compositor().screen;
    // Stride equals width, and the screen has no alpha, which is why clears write opaque black.
    return {s.pixels.data(), s.width, s.height, s.width, false};
}

PixelView TargetView() {
    Compositor& c = compositor();
    if (!c.running) return {};
    // An image target that was deleted or is no longer drawable is replaced by the screen, so
    // later calls see the screen too.
    if (c.target != kGfxScreen) {
        ImageRecord* image = GetImage(c.target);
        if (image && image->drawable) return ViewOf(*image);
        c.target = kGfxScreen;
    }
    return ScreenView();
}

// Turns the stored draw state into the setup that the blend loops read.
BlendSetup CurrentBlend() {
    const DrawState& st = compositor().state;
    BlendSetup s;
    // Modes outside the listed set fall back to 1, source over.
    switch (st.blendMode) {
        case 0:
        case 2:
        case 3:
        case 4:
        case 10:
        case 11:
            s.mode = st.blendMode;
            break;
        default:
            s.mode = 1;
            break;
    }
    // Modes 0 and 4 ignore the parameter and use full opacity; for the others, blendParam is
    // clamped to 0 to 255.
    s.opacity = (s.mode == 0 || s.mode == 4) ? 255 : std::clamp(st.blendParam, 0, 255);
    for (int i = 0; i < 3; ++i)
        s.bright[i] = st.bright[i];
    s.brightened = s.bright[0] != 255 || s.bright[1] != 255 || s.bright[2] != 255;
    // Any channel above 255 marks the setup over-bright, which sends blends to the scalar loops.
    s.overBright = s.bright[0] > 255 || s.bright[1] > 255 || s.bright[2] > 255;
    return s;
}

bool CompositorRunning() {
    return compositor().running;
}

}  // namespace platform::gfx

using namespace platform::gfx;

namespace platform {

// Resets the screen, target and draw state, then allocates the screen at the window size with
// opaque black pixels.
void Graphics_Start() {
    Compositor& c = compositor();
    Handles_SetImageRelease(FlushDrawList);
    c.running = true;
    c.screen = {};
    c.target = kGfxScreen;
    c.state = {};
    ensureScreen();
    Fonts_Start();
}

// Queued drawing is flushed before fonts and masks stop and before the screen buffer is dropped;
// the draw state is left to be reset by the next start.
void Graphics_Stop() {
    Compositor& c = compositor();
    FlushDrawList();
    Fonts_Stop();
    Masks_Stop();
    c.running = false;
    c.screen = {};
    c.target = kGfxScreen;
}

}  // namespace platform

// Returns -1 when not running; the mode is stored as given, and CurrentBlend maps unknown modes to
// 1.
int Gfx_SetBlendMode(int mode, int param) {
    if (!CompositorRunning()) return -1;
    compositor().state.blendMode = mode;
    compositor().state.blendParam = std::clamp(param, 0, 255);
    return 0;
}

// Each channel is clamped to between 0 and kMaxDrawBrightness; values above 255 make
// CurrentBlend's setup over-bright.
int Gfx_SetBrightness(int red, int green, int blue) {
    if (!CompositorRunning()) return -1;
    int* b = compositor().state.bright;
    b[0] = std::clamp(red, 0, kMaxDrawBrightness);
    b[1] = std::clamp(green, 0, kMaxDrawBrightness);
    b[2] = std::clamp(blue, 0, kMaxDrawBrightness);
    return 0;
}

int Gfx_SetFilterMode(int mode) {
    if (!CompositorRunning()) return -1;
    // Any nonzero mode is stored as 1.
    compositor().state.filter = mode == 0 ? 0 : 1;
    return 0;
}

// Packs clamped channels with alpha zero; for example (300, -5, 128) gives 0x00FF0080, and
// BlendSolidRow then forces the alpha to 255.
uint32_t Gfx_GetColor(int red, int green, int blue) {
    return (uint32_t(std::clamp(red, 0, 255)) << 16) | (uint32_t(std::clamp(green, 0, 255)) << 8) |
           uint32_t(std::clamp(blue, 0, 255));
}

// A handle other than the screen must name a drawable image; otherwise -1 is returned and the
// target stays as it was.
int Gfx_SetDrawTarget(KitHandle target) {
    if (!CompositorRunning()) return -1;
    if (target == kGfxScreen) {
        compositor().target = kGfxScreen;
        return 0;
    }
    ImageRecord* image = GetImage(target);
    if (!image || !image->drawable) return -1;
    compositor().target = target;
    return 0;
}

KitHandle Gfx_GetDrawTarget() {
    if (!CompositorRunning()) return kGfxScreen;
    TargetView();  // a deleted target falls back to the screen
    return compositor().target;
}

int Gfx_ClearDrawScreen() {
    PixelView v = TargetView();
    if (!v.pixels) return -1;
    // Targets with alpha clear to fully transparent, and the others to opaque black.
    RecordFill(v, v.hasAlpha ? 0 : kOpaqueBlack);
    return 0;
}

int Gfx_ClearDrawScreenB() {
    if (!CompositorRunning()) return -1;
    // Clears the screen whatever the current draw target is.
    RecordFill(ScreenView(), kOpaqueBlack);
    return 0;
}

int Gfx_Present() {
    if (!CompositorRunning()) return -1;
    // Queued drawing is flushed first so that the presented frame includes it; the stride is
    // passed in bytes.
    FlushDrawList();
    PixelView v = ScreenView();
    platform::Backend_Present(v.pixels, v.width, v.height, v.stride * 4);
    Fonts_FrameShown();
    if (HandedImageOps().presented) HandedImageOps().presented();
    return 0;
}

void Gfx_SetScreenScaleFilter(int bilinear) {
    platform::Window().scaleFilterBilinear = bilinear != 0;
    platform::Backend_ApplyWindowSettings();
}

void Gfx_SetRestoreCallback(void (*callback)()) {
    compositor().restore = callback;
}

void Gfx_RunRestoreCallback() {
    if (compositor().restore) compositor().restore();
}

void Gfx_SetUseHardware(int use) {
    // Stored only; Gfx_IsHardware returns it.
    compositor().useHardware = use ? 1 : 0;
}
int Gfx_IsHardware() {
    return compositor().useHardware;
}
void Gfx_AllowDirect3D11(int) {}
void Gfx_ForceDirect3D9Plain() {}
void Gfx_SetCreateOptionA() {}
void Gfx_SetCreateOptionB() {}
void Gfx_SetCreateOptionC() {}

std::vector<uint32_t> Gfx_ReadScreenPixels(int* width, int* height) {
    FlushDrawList();
    PixelView v = ScreenView();
    // The size is written before the null check, so it holds the empty view's size when not
    // running.
    if (width) *width = v.width;
    if (height) *height = v.height;
    if (!v.pixels) return {};
    // Copying width*height pixels is valid because the screen's stride equals its width.
    return std::vector<uint32_t>(v.pixels, v.pixels + static_cast<size_t>(v.width) * v.height);
}

uint32_t Gfx_GetScreenPixel(int x, int y) {
    FlushDrawList();
    PixelView v = ScreenView();
    // Coordinates out of range, or a stopped compositor, give 0.
    if (!v.pixels || x < 0 || y < 0 || x >= v.width || y >= v.height) return 0;
    return v.Row(y)[x];
}
