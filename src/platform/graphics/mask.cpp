// The screen mask and mask images.
#include <algorithm>
#include <new>

#include "platform/graphics/gfx.h"
#include "platform/graphics/graphics_internal.h"

namespace {

using platform::gfx::CountedAllocator;

// Rows of width bytes, indexed as y * width + x by Gfx_DrawMask.
struct MaskImage {
    int width = 0;
    int height = 0;
    // 1 white, 0 black; held within the budget of images held, as pixels are.
    std::vector<uint8_t, CountedAllocator<uint8_t>> bits;
};

// Grid of one byte per screen pixel, row by row. While exists is false there is no mask, and
// MaskCoverage returns null.
struct MaskScreen {
    bool exists = false;
    int width = 0;
    int height = 0;
    std::vector<uint8_t> values;  // 0 open, 1 closed
};

MaskScreen& screenMask() {
    // Never destroyed: globals that die at exit still call in here.
    static MaskScreen& m = *new MaskScreen();
    return m;
}

// Every screen-mask operation except MaskCoverage needs this to hold, as do LoadMask and
// DeleteAllMasks.
bool running() {
    return platform::Handles_IsRunning() && platform::gfx::ScreenView().pixels != nullptr;
}

}  // namespace

namespace platform::gfx {

// Fills scratch with coverage for the n pixels from (x, y): 0 where the mask is closed, 255 where
// it is open or the pixel lies off the mask. With a mask 4 wide, x 2 and n 4, pixels 2 and 3 are
// looked up and 4 and 5 read 255. The pointer stays valid until scratch next changes.
const uint8_t* MaskCoverage(int x, int y, int n, std::vector<uint8_t>& scratch) {
    const MaskScreen& m = screenMask();
    if (!m.exists) return nullptr;
    scratch.resize(static_cast<size_t>(std::max(n, 0)));
    bool rowInside = y >= 0 && y < m.height;
    for (int i = 0; i < n; ++i) {
        int px = x + i;
        bool closed = rowInside && px >= 0 && px < m.width && m.values[static_cast<size_t>(y) * m.width + px];
        scratch[i] = closed ? 0 : 255;
    }
    return scratch.data();
}

// The useMask flag outlives a deleted mask, so both must hold.
bool MaskActive() {
    return screenMask().exists && State().useMask;
}

void Masks_Stop() {
    // Queued drawing is flushed first, so it is done against the mask as it was before the change.
    FlushDrawList();
    screenMask() = {};
}

}  // namespace platform::gfx

using namespace platform::gfx;

// Replaces any existing mask with one the size of the screen, all open. A failed allocation leaves
// no mask at all.
int Gfx_CreateMaskScreen() {
    if (!running()) return -1;
    FlushDrawList();
    PixelView s = ScreenView();
    MaskScreen& m = screenMask();
    // A mask that memory cannot hold is not made, as a mask that fails.
    try {
        m.values.assign(static_cast<size_t>(s.width) * s.height, 0);
    } catch (const std::bad_alloc&) {
        m = {};
        return -1;
    }
    // exists is set only once the values are in place.
    m.exists = true;
    m.width = s.width;
    m.height = s.height;
    return 0;
}

int Gfx_DeleteMaskScreen() {
    if (!running()) return -1;
    FlushDrawList();
    screenMask() = {};
    return 0;
}

int Gfx_FillMask(int value) {
    MaskScreen& m = screenMask();
    if (!running() || !m.exists) return -1;
    FlushDrawList();
    // Any non-zero value closes the whole mask, and zero opens it.
    std::fill(m.values.begin(), m.values.end(), value ? 1 : 0);
    return 0;
}

// Each decoded pixel's luminance, weighted 299, 587 and 114 per thousand, becomes white (1) at 128
// or above and black otherwise. Pure red gives 255 * 299 / 1000 = 76, so black.
KitHandle Gfx_LoadMask(const char* path) {
    if (!running() || !path) return -1;
    // A mask that memory cannot hold, or that would take the images held past
    // their budget, is a mask that cannot be loaded.
    try {
        CountedBytes bytes;
        if (!ReadImageFile(path, &bytes)) return -1;
        PixelBuffer decoded;
        if (!HandedImageOps().decode(bytes.data(), bytes.size(), &decoded)) return -1;
        // Swapping with an empty buffer releases the file's bytes before the mask is allocated,
        // which clear() would not do.
        CountedBytes().swap(bytes);
        const int64_t count = static_cast<int64_t>(decoded.pixels.size());
        // A mask holds one byte per pixel, so the pixel count is its cost.
        if (HeldImageBytes() + count > CeilingInForce(LowerableCeiling::HeldImageBytes)) return -1;
        auto mask = std::make_shared<MaskImage>();
        mask->width = decoded.width;
        mask->height = decoded.height;
        mask->bits.resize(decoded.pixels.size());
        for (size_t i = 0; i < decoded.pixels.size(); ++i) {
            uint32_t p = decoded.pixels[i];
            uint32_t lum = (((p >> 16) & 255) * 299 + ((p >> 8) & 255) * 587 + (p & 255) * 114) / 1000;
            mask->bits[i] = lum >= 128 ? 1 : 0;
        }
        return platform::Handles_Add(HandleKind::Mask, mask);
    } catch (const std::bad_alloc&) {
        return -1;
    }
}

// Only pixels matching the mode are copied, so the other kind leaves the screen mask as it was.
// The clip is done in 64 bits: a mask 10 wide at x -3 covers screen columns 0 to 6, reading its
// own columns 3 to 9.
int Gfx_DrawMask(int x, int y, KitHandle handle, int mode) {
    MaskScreen& m = screenMask();
    auto* mask = platform::Handles_Get<MaskImage>(handle, HandleKind::Mask);
    if (!running() || !m.exists || !mask || (mode != 0 && mode != 1)) return -1;
    FlushDrawList();
    // Mode 0 writes the black pixels (opening), mode 1 the white ones (closing).
    uint8_t written = mode == 0 ? 0 : 1;
    int64_t y0 = std::max<int64_t>(0, y), y1 = std::min<int64_t>(m.height, int64_t{y} + mask->height);
    int64_t x0 = std::max<int64_t>(0, x), x1 = std::min<int64_t>(m.width, int64_t{x} + mask->width);
    for (int64_t py = y0; py < y1; ++py) {
        const uint8_t* src = &mask->bits[static_cast<size_t>(py - y) * mask->width];
        uint8_t* dst = &m.values[static_cast<size_t>(py) * m.width];
        for (int64_t px = x0; px < x1; ++px)
            if (src[px - x] == written) dst[px] = written;
    }
    return 0;
}

// The flag is set even while no mask exists.
int Gfx_UseMask(int on) {
    if (!running()) return -1;
    State().useMask = on != 0;
    return 0;
}

// Needs no running screen, and either out pointer may be null.
int Gfx_GetMaskSize(KitHandle handle, int* width, int* height) {
    auto* mask = platform::Handles_Get<MaskImage>(handle, HandleKind::Mask);
    if (!mask) return -1;
    if (width) *width = mask->width;
    if (height) *height = mask->height;
    return 0;
}

int Gfx_DeleteAllMasks() {
    if (!running()) return -1;
    // Mask images only: the screen mask is left as it is.
    platform::Handles_DeleteAll(HandleKind::Mask);
    return 0;
}
