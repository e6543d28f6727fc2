// The image formats, one source each: the decoders behind DecodeImage, the
// writers of the formats that are saved beside their readers, and what they
// share. Internal to the images sources. Every decoder checks sizes and
// counts against the bytes it has before it reads or allocates; each returns
// false for damaged, truncated or too large data and may leave out partly
// filled, for DecodeImage to clear.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/graphics/graphics_internal.h"

namespace platform::gfx {

bool DecodePng(const uint8_t* data, size_t size, PixelBuffer* out);
bool DecodeJpeg(const uint8_t* data, size_t size, PixelBuffer* out);
bool DecodeBmp(const uint8_t* data, size_t size, PixelBuffer* out);
bool DecodeTiff(const uint8_t* data, size_t size, PixelBuffer* out);
bool DecodeTga(const uint8_t* data, size_t size, PixelBuffer* out);

// Writers of straight rows (not premultiplied) of width x height pixels,
// bytes R, G, B and, with alpha, A: the file's bytes into out; false when
// the library fails.
bool EncodePng(const uint8_t* rows, int width, int height, bool alpha, std::vector<uint8_t>* out);
// quality: libjpeg's, 1 to 100.
bool EncodeJpeg(const uint8_t* rows, int width, int height, int quality, std::vector<uint8_t>* out);

// Little-endian 16- and 32-bit values.
inline uint32_t ReadLe16(const uint8_t* p) {
    return p[0] | (uint32_t{p[1]} << 8);
}
inline uint32_t ReadLe32(const uint8_t* p) {
    return ReadLe16(p) | (ReadLe16(p + 2) << 16);
}

// A header that claims more pixels than its bytes can hold is damaged and
// gets no allocation.
bool DecodedSizeIsPlausible(int64_t w, int64_t h, size_t size);
// Sizes out and fills it with opaque black. False past the budget of images
// held, or when memory cannot hold the image.
bool AllocateDecoded(PixelBuffer* out, int64_t w, int64_t h);
// Straight alpha to premultiplied, or alpha forced to 255.
void FinishDecoded(PixelBuffer* out, bool alpha);

}  // namespace platform::gfx
