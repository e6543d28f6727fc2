// Image loading: DecodeImage picks the decoder by the first bytes (PNG,
// JPEG, BMP, TIFF, else TGA; each in its own source, image_formats.h) and
// the loading operations.
#include <new>

#include "platform/graphics/graphics_internal.h"
#include "platform/images/image_formats.h"
#include "platform/images/images_internal.h"
#include "platform/images/img.h"
#include "platform/images/movie_player.h"

namespace platform::gfx {

bool DecodedSizeIsPlausible(int64_t w, int64_t h, size_t size) {
    // A size is plausible only if SizeIsAcceptable passes and there are at most
    // kMaxImagePixelsPerByte pixels per input byte, plus 65536. This keeps a small file from
    // claiming an enormous image.
    return SizeIsAcceptable(w, h) && w * h <= static_cast<int64_t>(size) * kMaxImagePixelsPerByte + 65536;
}

bool AllocateDecoded(PixelBuffer* out, int64_t w, int64_t h) {
    if (!ImageMayBeMade(w, h)) return false;
    try {
        // Pixels a decoder never writes stay opaque black. Width and height are set only after
        // this succeeds, so a failed allocation leaves them as they were.
        out->pixels.assign(static_cast<size_t>(w * h), 0xFF000000u);
    } catch (const std::bad_alloc&) {
        return false;
    }
    out->width = static_cast<int>(w);
    out->height = static_cast<int>(h);
    return true;
}

void FinishDecoded(PixelBuffer* out, bool alpha) {
    // Without alpha, the alpha byte is forced to 255 whatever the decoder left there.
    out->hasAlpha = alpha;
    for (uint32_t& p : out->pixels)
        p = alpha ? Premultiply(p) : (p | 0xFF000000u);
}

namespace {

bool decodeAny(const uint8_t* data, size_t size, PixelBuffer* out) {
    // Reading four bytes is covered by the size check in DecodeImage. Data that matches no
    // signature falls through to TGA.
    if (data[0] == 0x89 && data[1] == 'P' && data[2] == 'N' && data[3] == 'G')
        return DecodePng(data, size, out);
    if (data[0] == 0xFF && data[1] == 0xD8 && data[2] == 0xFF) return DecodeJpeg(data, size, out);
    if (data[0] == 'B' && data[1] == 'M') return DecodeBmp(data, size, out);
    if ((data[0] == 'I' && data[1] == 'I' && data[2] == 42 && data[3] == 0) ||
        (data[0] == 'M' && data[1] == 'M' && data[2] == 0 && data[3] == 42))
        return DecodeTiff(data, size, out);
    return DecodeTga(data, size, out);
}

}  // namespace

bool DecodeImage(const uint8_t* data, size_t size, PixelBuffer* out) {
    // Null data, or fewer than four bytes, fails before decodeAny reads the signature.
    if (!data || size < 4) return false;
    bool ok = false;
    // Memory that cannot be had while an image is read fails the read.
    try {
        ok = decodeAny(data, size, out);
    } catch (const std::bad_alloc&) {
        ok = false;
    }
    // On failure out is reset to empty, so a partly filled buffer never reaches a caller.
    if (!ok) *out = {};
    return ok;
}

}  // namespace platform::gfx

namespace platform {

void Images_Start() {
    Movie_ForgetPresents();
    // Registers DecodeImage and the movie hooks with the graphics code.
    gfx::HandImageOps({.decode = gfx::DecodeImage,
                       .refreshMovie = [](MoviePlayer& movie) { MoviePlayer_Read(movie); },
                       .presented = Movie_NotePresented});
}

}  // namespace platform

using namespace platform::gfx;

namespace {

bool running() {
    return ScreenView().pixels != nullptr;
}

// Returns -1 when decoding fails. Otherwise the image record covers the whole decoded buffer and
// gets a new image handle.
KitHandle loadDecoded(const uint8_t* data, size_t size, bool grey) {
    auto decoded = std::make_shared<PixelBuffer>();
    if (!DecodeImage(data, size, decoded.get())) return -1;
    if (grey) {
        // Transition images count by brightness alone.
        for (uint32_t& p : decoded->pixels) {
            uint32_t s = Unpremultiply(p);
            // Luma weights are per thousand. For example, pure red 255 gives 255 * 299 / 1000 =
            // 76.
            uint32_t lum = (((s >> 16) & 255) * 299 + ((s >> 8) & 255) * 587 + (s & 255) * 114) / 1000;
            // Multiplying by 0x010101 copies the grey into red, green and blue.
            p = 0xFF000000u | lum * 0x010101u;
        }
        // Every pixel is now opaque, so the buffer no longer carries alpha.
        decoded->hasAlpha = false;
    }
    auto image = std::make_shared<ImageRecord>();
    image->buffer = decoded;
    image->w = decoded->width;
    image->h = decoded->height;
    return platform::Handles_Add(HandleKind::Image, image);
}

KitHandle loadBytes(const uint8_t* data, size_t size, bool grey) {
    try {
        // Memory that runs out anywhere after decoding, during the grey pass or while the record
        // is made, gives -1 rather than an exception.
        return loadDecoded(data, size, grey);
    } catch (const std::bad_alloc&) {
        return -1;
    }
}

int reloadBytes(const uint8_t* data, size_t size, KitHandle handle) {
    ImageRecord* image = GetImage(handle);
    // Only images marked neither derived nor drawable can be reloaded; the handle stays the same.
    if (!image || image->derived || image->drawable) return -1;
    PixelBuffer decoded;
    // Decoding comes before the flush, so a failed reload leaves both the image and the draw list
    // untouched.
    if (!DecodeImage(data, size, &decoded)) return -1;
    // Queued draws are flushed before the buffer changes, so they use the old pixels. Images
    // derived from this one share the buffer and so read the new pixels.
    FlushDrawList();
    *image->buffer = std::move(decoded);
    image->w = image->buffer->width;
    image->h = image->buffer->height;
    return 0;
}

}  // namespace

KitHandle Img_LoadFile(const char* path) {
    CountedBytes bytes;
    if (!running() || !ReadImageFile(path, &bytes)) return -1;
    // Theora data becomes a movie; the player takes the bytes by move.
    if (platform::Movie_LooksLikeTheora(bytes.data(), bytes.size()))
        return platform::MoviePlayer_Load(std::move(bytes));
    return loadBytes(bytes.data(), bytes.size(), false);
}

KitHandle Img_LoadFromMemory(const void* data, size_t size) {
    if (!running() || !data) return -1;
    const uint8_t* bytes = static_cast<const uint8_t*>(data);
    if (platform::Movie_LooksLikeTheora(bytes, size)) return platform::MoviePlayer_Load(bytes, size);
    return loadBytes(bytes, size, false);
}

int Img_ReloadFile(const char* path, KitHandle image) {
    CountedBytes bytes;
    if (!running() || !ReadImageFile(path, &bytes)) return -1;
    return reloadBytes(bytes.data(), bytes.size(), image);
}

int Img_ReloadFromMemory(const void* data, size_t size, KitHandle image) {
    if (!running() || !data) return -1;
    return reloadBytes(static_cast<const uint8_t*>(data), size, image);
}

// Same as Img_LoadFile without the movie check, except that the pixels are turned to grey.
KitHandle Img_LoadTransitionImage(const char* path) {
    CountedBytes bytes;
    if (!running() || !ReadImageFile(path, &bytes)) return -1;
    return loadBytes(bytes.data(), bytes.size(), true);
}
