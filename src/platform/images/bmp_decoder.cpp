// BMP, read by hand: core and info headers, palettes of 1, 4 and 8 bits,
// run-length encoded 4 and 8 bits, 16, 24 and 32 bits with or without
// bit-field masks.
#include <vector>

#include "platform/images/image_decoders.h"

namespace platform::gfx {
namespace {

int lowBit(uint32_t mask) {
    for (int i = 0; i < 32; ++i)
        if (mask & (1u << i)) return i;
    return 0;
}

uint32_t scaleField(uint32_t v, uint32_t mask) {
    if (!mask) return 0;
    v = (v & mask) >> lowBit(mask);
    uint32_t max = mask >> lowBit(mask);
    return max ? (v * 255 + max / 2) / max : 0;
}

}  // namespace

bool DecodeBmp(const uint8_t* data, size_t size, PixelBuffer* out) {
    if (size < 26 || data[0] != 'B' || data[1] != 'M') return false;
    uint32_t offset = ReadLe32(data + 10), header = ReadLe32(data + 14);
    if (header < 12 || 14 + uint64_t{header} > size) return false;
    const uint8_t* h = data + 14;
    int64_t width, height;
    uint32_t bits, compression = 0, colours = 0;
    uint32_t masks[4] = {0, 0, 0, 0};
    if (header == 12) {
        width = ReadLe16(h + 4);
        height = static_cast<int16_t>(ReadLe16(h + 6));
        bits = ReadLe16(h + 10);
    } else {
        if (header < 40) return false;
        width = static_cast<int32_t>(ReadLe32(h + 4));
        height = static_cast<int32_t>(ReadLe32(h + 8));
        bits = ReadLe16(h + 14);
        compression = ReadLe32(h + 16);
        colours = ReadLe32(h + 32);
        if (compression == 3 || compression == 6) {
            // Masks follow a 40-byte header, or sit inside a longer one.
            size_t at = 14 + 40;
            if (at + 12 > size) return false;
            masks[0] = ReadLe32(data + at);
            masks[1] = ReadLe32(data + at + 4);
            masks[2] = ReadLe32(data + at + 8);
            if ((header >= 56 || compression == 6) && at + 16 <= size) masks[3] = ReadLe32(data + at + 12);
        }
    }
    bool topDown = height < 0;
    height = topDown ? -height : height;
    if (!DecodedSizeIsPlausible(width, height, size) || !AllocateDecoded(out, width, height)) return false;
    // The colour table follows the header (and the masks of a 40-byte one).
    size_t tableAt = 14 + header + ((header == 40 && compression == 3) ? 12 : 0) +
                     ((header == 40 && compression == 6) ? 16 : 0);
    int entry = header == 12 ? 3 : 4;
    std::vector<uint32_t> palette;
    if (bits <= 8) {
        uint32_t count = colours ? colours : (1u << bits);
        if (count > 256) return false;
        if (tableAt + uint64_t{count} * entry > size) return false;
        for (uint32_t i = 0; i < count; ++i) {
            const uint8_t* p = data + tableAt + size_t{i} * entry;
            palette.push_back(0xFF000000u | (uint32_t{p[2]} << 16) | (uint32_t{p[1]} << 8) | p[0]);
        }
        palette.resize(256, 0xFF000000u);
    }
    if (offset >= size) return false;
    const uint8_t* pix = data + offset;
    size_t left = size - offset;
    auto put = [&](int64_t x, int64_t y, uint32_t argb) {
        if (x < 0 || x >= width || y < 0 || y >= height) return;
        int64_t row = topDown ? y : height - 1 - y;
        out->pixels[static_cast<size_t>(row * width + x)] = argb;
    };
    bool alpha = false;
    if (compression == 1 || compression == 2) {
        // Run-length encoded 8- or 4-bit rows.
        bool four = compression == 2;
        if ((four && bits != 4) || (!four && bits != 8)) return false;
        int64_t x = 0, y = 0;
        size_t i = 0;
        while (i + 1 < left) {
            uint8_t n = pix[i], v = pix[i + 1];
            i += 2;
            if (n > 0) {
                for (int k = 0; k < n; ++k)
                    put(x++, y, palette[four ? ((k & 1) ? (v & 15) : (v >> 4)) : v]);
            } else if (v == 0) {
                x = 0;
                ++y;
            } else if (v == 1) {
                break;
            } else if (v == 2) {
                if (i + 1 >= left) return false;
                x += pix[i];
                y += pix[i + 1];
                i += 2;
            } else {
                size_t bytes = four ? (v + 1) / 2 : v;
                if (i + bytes > left) return false;
                for (int k = 0; k < v; ++k) {
                    uint8_t b = four ? pix[i + k / 2] : pix[i + k];
                    put(x++, y, palette[four ? ((k & 1) ? (b & 15) : (b >> 4)) : b]);
                }
                i += (bytes + 1) & ~size_t{1};
            }
        }
        FinishDecoded(out, false);
        return true;
    }
    if (compression != 0 && compression != 3 && compression != 6) return false;
    if (bits != 1 && bits != 4 && bits != 8 && bits != 16 && bits != 24 && bits != 32) return false;
    uint64_t stride = ((uint64_t(width) * bits + 31) / 32) * 4;
    if (stride * uint64_t(height) > left) return false;
    if (compression == 0 && bits == 16) {
        masks[0] = 0x7C00;
        masks[1] = 0x03E0;
        masks[2] = 0x001F;
    }
    bool allAlphaZero = true;
    for (int64_t y = 0; y < height; ++y) {
        const uint8_t* row = pix + stride * y;
        for (int64_t x = 0; x < width; ++x) {
            uint32_t argb;
            switch (bits) {
                case 1:
                    argb = palette[(row[x / 8] >> (7 - x % 8)) & 1];
                    break;
                case 4:
                    argb = palette[(row[x / 2] >> ((x & 1) ? 0 : 4)) & 15];
                    break;
                case 8:
                    argb = palette[row[x]];
                    break;
                case 16: {
                    uint32_t v = ReadLe16(row + 2 * x);
                    argb = 0xFF000000u | (scaleField(v, masks[0]) << 16) | (scaleField(v, masks[1]) << 8) |
                           scaleField(v, masks[2]);
                    if (masks[3]) argb = (argb & 0xFFFFFF) | (scaleField(v, masks[3]) << 24);
                    break;
                }
                case 24:
                    argb = 0xFF000000u | (uint32_t{row[3 * x + 2]} << 16) | (uint32_t{row[3 * x + 1]} << 8) |
                           row[3 * x];
                    break;
                default: {
                    uint32_t v = ReadLe32(row + 4 * x);
                    if (compression == 0) {
                        argb = v;
                    } else {
                        argb = (scaleField(v, masks[0]) << 16) | (scaleField(v, masks[1]) << 8) |
                               scaleField(v, masks[2]) |
                               (masks[3] ? scaleField(v, masks[3]) << 24 : 0xFF000000u);
                    }
                    break;
                }
            }
            if (argb >> 24) allAlphaZero = false;
            put(x, y, argb);
        }
    }
    // 32-bit files without an alpha mask carry alpha only when some byte is set.
    if (bits == 32 && compression == 0) alpha = !allAlphaZero;
    if (bits == 32 && masks[3]) alpha = true;
    if (bits == 16 && masks[3]) alpha = true;
    FinishDecoded(out, alpha);
    return true;
}

}  // namespace platform::gfx
