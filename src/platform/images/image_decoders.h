// The image decoders behind DecodeImage, one source each, and what they
// share. Internal to the images sources. Every decoder checks sizes and
// counts against the bytes it has before it reads or allocates; each returns
// false for damaged, truncated or too large data and may leave out partly
// filled, for DecodeImage to clear.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/graphics/graphics_internal.h"

namespace platform::gfx {

bool DecodePng(const uint8_t* data, size_t size, PixelBuffer* out);
bool DecodeJpeg(const uint8_t* data, size_t size, PixelBuffer* out);
bool DecodeBmp(const uint8_t* data, size_t size, PixelBuffer* out);
bool DecodeTiff(const uint8_t* data, size_t size, PixelBuffer* out);
bool DecodeTga(const uint8_t* data, size_t size, PixelBuffer* out);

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
