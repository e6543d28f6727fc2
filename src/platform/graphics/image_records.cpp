// The images as the drawing reads them: their records and pixels, the bytes
// they hold against the budget, image files read whole, and what images/
// hands the drawing.
#include <algorithm>
#include <atomic>
#include <cerrno>

#include "platform/files/fil.h"
#include "platform/graphics/graphics_internal.h"

namespace platform::gfx {

namespace {

// Running total of bytes held by images, read and changed with relaxed ordering: it is only a
// count compared against a ceiling, and no other data is published through it.
std::atomic<int64_t> g_heldImageBytes{0};
// The operations table set by HandImageOps. ViewOf reads it to refresh movies, and Gfx_LoadMask
// reads it through HandedImageOps to decode.
ImageOps g_imageOps;

}  // namespace

int64_t HeldImageBytes() {
    return g_heldImageBytes.load(std::memory_order_relaxed);
}

// A negative count lowers the total.
void CountImageBytes(int64_t bytes) {
    g_heldImageBytes.fetch_add(bytes, std::memory_order_relaxed);
}

// The side checks come first, so the product is only formed for sides already within
// kMaxImageSide.
bool SizeIsAcceptable(int64_t width, int64_t height) {
    return width > 0 && height > 0 && width <= kMaxImageSide && height <= kMaxImageSide &&
           width * height <= kMaxImagePixels;
}

// Four bytes per pixel count against the ceiling: a 100 x 50 image needs 20000 bytes of room on
// top of what is already held.
bool ImageMayBeMade(int64_t width, int64_t height) {
    return SizeIsAcceptable(width, height) && HeldImageBytes() + width * height * int64_t{sizeof(uint32_t)} <=
                                                  CeilingInForce(LowerableCeiling::HeldImageBytes);
}

// Images without alpha start as opaque black, with the alpha byte at 0xFF. Images with alpha start
// fully transparent, as 0. The record's w and h cover the whole buffer.
std::shared_ptr<ImageRecord> NewImage(int width, int height, bool alpha, bool drawable) {
    auto image = std::make_shared<ImageRecord>();
    image->buffer = std::make_shared<PixelBuffer>();
    image->buffer->width = width;
    image->buffer->height = height;
    image->buffer->hasAlpha = alpha;
    image->buffer->pixels.assign(static_cast<size_t>(width) * height, alpha ? 0u : 0xFF000000u);
    image->w = width;
    image->h = height;
    image->drawable = drawable;
    return image;
}

ImageRecord* GetImage(KitHandle handle) {
    return Handles_Get<ImageRecord>(handle, HandleKind::Image);
}

void SizeOf(const ImageRecord& image, int* width, int* height) {
    *width = image.derived ? image.w : image.buffer->width;
    *height = image.derived ? image.h : image.buffer->height;
}

// A buffer with a movie is refreshed through the handed ops before its pixels are viewed. A
// derived record's origin is clamped into the buffer and its size to what remains: in a 100-wide
// buffer, x 90 with w 20 gives w 10.
PixelView ViewOf(const ImageRecord& image) {
    PixelBuffer& b = *image.buffer;
    if (b.movie) g_imageOps.refreshMovie(*b.movie);
    int x = 0, y = 0, w = b.width, h = b.height;
    if (image.derived) {
        x = std::min(image.x, b.width);
        y = std::min(image.y, b.height);
        w = std::clamp(image.w, 0, b.width - x);
        h = std::clamp(image.h, 0, b.height - y);
    }
    if (w <= 0 || h <= 0) return {};
    // Rows are b.width pixels apart, so that is the stride.
    return {b.pixels.data() + static_cast<size_t>(y) * b.width + x, w, h, b.width, b.hasAlpha};
}

// Each channel becomes c * a / 255, rounded, without a division: for c 255 and a 128, t is 32768
// and (32768 + 128) >> 8 gives 128.
uint32_t Premultiply(uint32_t argb) {
    uint32_t a = argb >> 24;
    if (a == 255) return argb;
    if (a == 0) return 0;
    auto m = [a](uint32_t c) {
        uint32_t t = c * a + 128;
        return (t + (t >> 8)) >> 8;
    };
    return (a << 24) | (m((argb >> 16) & 255) << 16) | (m((argb >> 8) & 255) << 8) | m(argb & 255);
}

uint32_t Unpremultiply(uint32_t pixel) {
    uint32_t a = pixel >> 24;
    if (a == 255 || a == 0) return a == 0 ? 0 : pixel;
    // A channel above its alpha would pass 255, so it is capped there.
    auto d = [a](uint32_t c) { return std::min(255u, (c * 255 + a / 2) / a); };
    return (a << 24) | (d((pixel >> 16) & 255) << 16) | (d((pixel >> 8) & 255) << 8) | d(pixel & 255);
}

// Never negative: with a ceiling of 100 MB and 90 MB held, at most 10 MB is read, or
// kMaxImageFileBytes if that is smaller.
int64_t ImageFileLimit() {
    const int64_t room =
        std::max<int64_t>(CeilingInForce(LowerableCeiling::HeldImageBytes) - HeldImageBytes(), 0);
    return std::min(kMaxImageFileBytes, room);
}

// A read of a large image or movie (up to 1 GiB) stops once the game is to end.
bool ReadImageFile(const char* path, CountedBytes* out) {
    const WholeFileRead read = Fil_ReadWholeFileInto(path, ImageFileLimit(), out, true);
    // A stopped read sets ECANCELED, so callers can tell it from an unreadable file. An empty file
    // counts as a failure.
    if (read == WholeFileRead::Stopped) errno = ECANCELED;
    return read == WholeFileRead::Read && !out->empty();
}

void HandImageOps(const ImageOps& ops) {
    g_imageOps = ops;
}

const ImageOps& HandedImageOps() {
    return g_imageOps;
}

}  // namespace platform::gfx
