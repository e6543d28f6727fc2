// TGA, read by hand: colour-mapped, true-colour and grey, plain or
// run-length encoded.
#include <algorithm>
#include <vector>

#include "platform/images/image_formats.h"

namespace platform::gfx {

// Decodes a TGA file held in memory into out as 0xAARRGGBB pixels, returning false for any header,
// size or data it cannot take. The 18-byte header picks a base kind (1 colour-mapped, 2
// true-colour, 3 grey), and types 9 to 11 are the run-length forms of the same kinds. The ID field
// is skipped, a colour map is read into a 256-entry palette, and pixelAt turns each stored pixel
// into a colour through colourOf or the palette. Rows are then reordered from the descriptor, and
// alpha is kept only when the depth can carry it and an alpha byte read was not 255.
bool DecodeTga(const uint8_t* data, size_t size, PixelBuffer* out) {
    if (size < 18) return false;
    uint32_t idLength = data[0], mapType = data[1], type = data[2];
    uint32_t mapFirst = ReadLe16(data + 3), mapLength = ReadLe16(data + 5), mapBits = data[7];
    int64_t width = ReadLe16(data + 12), height = ReadLe16(data + 14);
    uint32_t bits = data[16], descriptor = data[17];
    bool rle = type >= 9;
    uint32_t base = rle ? type - 8 : type;
    // Types 4 to 8 and types above 11 leave a base outside 1 to 3 and are refused.
    if (mapType > 1 || (base != 1 && base != 2 && base != 3)) return false;
    if (base == 1 && (mapType != 1 || bits != 8)) return false;
    if (base == 2 && bits != 15 && bits != 16 && bits != 24 && bits != 32) return false;
    if (base == 3 && bits != 8 && bits != 16) return false;
    // A run packet of a few bytes stands for at most 128 pixels.
    if (!SizeIsAcceptable(width, height) || width * height > static_cast<int64_t>(size) * 128) return false;
    if (!AllocateDecoded(out, width, height)) return false;
    size_t at = 18 + idLength;
    auto colourOf = [](const uint8_t* p, uint32_t depth, bool* alphaSeen) -> uint32_t {
        switch (depth) {
            case 15:
            case 16: {
                uint32_t v = ReadLe16(p);
                uint32_t r = (v >> 10) & 31, g = (v >> 5) & 31, b = v & 31;
                // Five bits per channel are scaled to 0..255 with rounding: 31 gives (7905+15)/31
                // = 255 and 16 gives 4095/31 = 132. The top bit is ignored, so the colour is
                // always opaque.
                return 0xFF000000u | (((r * 255 + 15) / 31) << 16) | (((g * 255 + 15) / 31) << 8) |
                       ((b * 255 + 15) / 31);
            }
            case 24:
                return 0xFF000000u | (uint32_t{p[2]} << 16) | (uint32_t{p[1]} << 8) | p[0];
            case 32:
                if (p[3] != 255) *alphaSeen = true;
                return (uint32_t{p[3]} << 24) | (uint32_t{p[2]} << 16) | (uint32_t{p[1]} << 8) | p[0];
        }
        return 0xFF000000u;
    };
    bool alphaSeen = false;
    std::vector<uint32_t> palette;
    if (mapType == 1) {
        // Bytes per entry are 2 for 15 and 16 bits, 3 for 24 and 4 for 32.
        uint32_t entry = (mapBits + 7) / 8;
        if (mapBits != 15 && mapBits != 16 && mapBits != 24 && mapBits != 32) return false;
        if (at + uint64_t{mapLength} * entry > size) return false;
        // Entries the map does not give stay opaque black, and those past index 255 are dropped,
        // so any 8-bit index reads within the palette.
        palette.assign(256, 0xFF000000u);
        for (uint32_t i = 0; i < mapLength; ++i) {
            uint32_t c = colourOf(data + at + size_t{i} * entry, mapBits, &alphaSeen);
            if (mapFirst + i < 256) palette[mapFirst + i] = c;
        }
        at += size_t{mapLength} * entry;
    }
    uint32_t bpp = (bits + 7) / 8;
    auto pixelAt = [&](const uint8_t* p) -> uint32_t {
        if (base == 1) return palette[p[0]];
        if (base == 3) {
            // 16-bit grey carries its alpha in the second byte.
            const uint32_t alphaByte = bits == 16 ? p[1] : 255;
            if (alphaByte != 255) alphaSeen = true;
            return (alphaByte << 24) | (uint32_t{p[0]} * 0x010101u);
        }
        return colourOf(p, bits, &alphaSeen);
    };
    int64_t total = width * height, n = 0;
    PixelVector& px = out->pixels;
    if (!rle) {
        if (at + uint64_t(total) * bpp > size) return false;
        for (; n < total; ++n)
            px[n] = pixelAt(data + at + n * bpp);
    } else {
        while (n < total) {
            if (at >= size) return false;
            // The low seven bits give 1 to 128 pixels, and the top bit chooses one repeated colour
            // over that many literal ones.
            uint32_t head = data[at++], count = (head & 127) + 1;
            if (head & 128) {
                if (at + bpp > size) return false;
                uint32_t c = pixelAt(data + at);
                at += bpp;
                // A run that reaches past the last pixel is cut at total.
                for (uint32_t k = 0; k < count && n < total; ++k)
                    px[n++] = c;
            } else {
                if (at + uint64_t{count} * bpp > size) return false;
                for (uint32_t k = 0; k < count && n < total; ++k, at += bpp)
                    px[n++] = pixelAt(data + at);
            }
        }
    }
    // Rows are stored bottom-up unless bit 5 says top-down; bit 4 mirrors them.
    if (!(descriptor & 0x20))
        for (int64_t y = 0; y < height / 2; ++y)
            std::swap_ranges(px.begin() + y * width, px.begin() + (y + 1) * width,
                             px.begin() + (height - 1 - y) * width);
    if (descriptor & 0x10)
        for (int64_t y = 0; y < height; ++y)
            std::reverse(px.begin() + y * width, px.begin() + (y + 1) * width);
    bool alpha = (bits == 32 || (base == 3 && bits == 16) || (mapType == 1 && mapBits == 32)) && alphaSeen;
    FinishDecoded(out, alpha);
    return true;
}

}  // namespace platform::gfx
