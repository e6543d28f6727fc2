// BMP, read by hand: core and info headers, palettes of 1, 4 and 8 bits,
// run-length encoded 4 and 8 bits, 16, 24 and 32 bits with or without
// bit-field masks.
#include <vector>

#include "platform/images/image_formats.h"

namespace platform::gfx {
namespace {

// What the file and info headers say.
struct BmpHeader {
    uint32_t offset = 0;  // of the pixels, from the start of the file
    uint32_t header = 0;  // the info header's size: 12 for the core header, else 40 or more
    int64_t width = 0;
    int64_t height = 0;  // made positive; topDown keeps the sign
    bool topDown = false;
    uint32_t bits = 0;
    uint32_t compression = 0;
    uint32_t colours = 0;
    uint32_t masks[4] = {0, 0, 0, 0};  // red, green, blue, alpha
};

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

// The bit-field masks of a compression 3 or 6 file.
bool readMasks(const uint8_t* data, size_t size, BmpHeader* bmp) {
    // Masks follow a 40-byte header, or sit inside a longer one.
    size_t at = 14 + 40;
    if (at + 12 > size) return false;
    bmp->masks[0] = ReadLe32(data + at);
    bmp->masks[1] = ReadLe32(data + at + 4);
    bmp->masks[2] = ReadLe32(data + at + 8);
    if ((bmp->header >= 56 || bmp->compression == 6) && at + 16 <= size)
        bmp->masks[3] = ReadLe32(data + at + 12);
    return true;
}

// The file header and the info header, with the masks of a bit-fields file.
bool readHeader(const uint8_t* data, size_t size, BmpHeader* bmp) {
    if (size < 26 || data[0] != 'B' || data[1] != 'M') return false;
    bmp->offset = ReadLe32(data + 10);
    bmp->header = ReadLe32(data + 14);
    if (bmp->header < 12 || 14 + uint64_t{bmp->header} > size) return false;
    const uint8_t* h = data + 14;
    int64_t height;
    if (bmp->header == 12) {
        bmp->width = ReadLe16(h + 4);
        height = static_cast<int16_t>(ReadLe16(h + 6));
        bmp->bits = ReadLe16(h + 10);
    } else {
        if (bmp->header < 40) return false;
        bmp->width = static_cast<int32_t>(ReadLe32(h + 4));
        height = static_cast<int32_t>(ReadLe32(h + 8));
        bmp->bits = ReadLe16(h + 14);
        bmp->compression = ReadLe32(h + 16);
        bmp->colours = ReadLe32(h + 32);
        if ((bmp->compression == 3 || bmp->compression == 6) && !readMasks(data, size, bmp)) return false;
    }
    bmp->topDown = height < 0;
    bmp->height = bmp->topDown ? -height : height;
    return true;
}

// The colour table of a file of 8 bits or fewer, filled out to 256 entries
// of opaque black; empty for deeper files.
bool readPalette(const uint8_t* data, size_t size, const BmpHeader& bmp, std::vector<uint32_t>* palette) {
    if (bmp.bits > 8) return true;
    // The colour table follows the header (and the masks of a 40-byte one).
    size_t tableAt = 14 + bmp.header + ((bmp.header == 40 && bmp.compression == 3) ? 12 : 0) +
                     ((bmp.header == 40 && bmp.compression == 6) ? 16 : 0);
    int entry = bmp.header == 12 ? 3 : 4;
    uint32_t count = bmp.colours ? bmp.colours : (1u << bmp.bits);
    if (count > 256) return false;
    if (tableAt + uint64_t{count} * entry > size) return false;
    for (uint32_t i = 0; i < count; ++i) {
        const uint8_t* p = data + tableAt + size_t{i} * entry;
        palette->push_back(0xFF000000u | (uint32_t{p[2]} << 16) | (uint32_t{p[1]} << 8) | p[0]);
    }
    palette->resize(256, 0xFF000000u);
    return true;
}

// Places the pixel at (x, y) counted in file order; one outside the image is dropped.
void put(const BmpHeader& bmp, PixelBuffer* out, int64_t x, int64_t y, uint32_t argb) {
    if (x < 0 || x >= bmp.width || y < 0 || y >= bmp.height) return;
    int64_t row = bmp.topDown ? y : bmp.height - 1 - y;
    out->pixels[static_cast<size_t>(row * bmp.width + x)] = argb;
}

// Run-length encoded 8- or 4-bit rows: left bytes of them at pix.
bool readRunLengthRows(const uint8_t* pix, size_t left, const BmpHeader& bmp,
                       const std::vector<uint32_t>& palette, PixelBuffer* out) {
    bool four = bmp.compression == 2;
    if ((four && bmp.bits != 4) || (!four && bmp.bits != 8)) return false;
    int64_t x = 0, y = 0;
    size_t i = 0;
    while (i + 1 < left) {
        uint8_t n = pix[i], v = pix[i + 1];
        i += 2;
        if (n > 0) {
            for (int k = 0; k < n; ++k)
                put(bmp, out, x++, y, palette[four ? ((k & 1) ? (v & 15) : (v >> 4)) : v]);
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
                put(bmp, out, x++, y, palette[four ? ((k & 1) ? (b & 15) : (b >> 4)) : b]);
            }
            i += (bytes + 1) & ~size_t{1};
        }
    }
    return true;
}

// Pixel x of an uncompressed or bit-fields row, straight ARGB.
uint32_t pixelOf(const uint8_t* row, int64_t x, const BmpHeader& bmp, const std::vector<uint32_t>& palette) {
    const uint32_t* masks = bmp.masks;
    uint32_t argb;
    switch (bmp.bits) {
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
            argb =
                0xFF000000u | (uint32_t{row[3 * x + 2]} << 16) | (uint32_t{row[3 * x + 1]} << 8) | row[3 * x];
            break;
        default: {
            uint32_t v = ReadLe32(row + 4 * x);
            if (bmp.compression == 0) {
                argb = v;
            } else {
                argb = (scaleField(v, masks[0]) << 16) | (scaleField(v, masks[1]) << 8) |
                       scaleField(v, masks[2]) | (masks[3] ? scaleField(v, masks[3]) << 24 : 0xFF000000u);
            }
            break;
        }
    }
    return argb;
}

// Uncompressed or bit-fields rows of 1 to 32 bits: left bytes of them at
// pix. *alpha says whether the image carries alpha.
bool readRows(const uint8_t* pix, size_t left, BmpHeader bmp, const std::vector<uint32_t>& palette,
              PixelBuffer* out, bool* alpha) {
    const uint32_t bits = bmp.bits, compression = bmp.compression;
    if (compression != 0 && compression != 3 && compression != 6) return false;
    if (bits != 1 && bits != 4 && bits != 8 && bits != 16 && bits != 24 && bits != 32) return false;
    uint64_t stride = ((uint64_t(bmp.width) * bits + 31) / 32) * 4;
    if (stride * uint64_t(bmp.height) > left) return false;
    if (compression == 0 && bits == 16) {
        bmp.masks[0] = 0x7C00;
        bmp.masks[1] = 0x03E0;
        bmp.masks[2] = 0x001F;
    }
    bool allAlphaZero = true;
    for (int64_t y = 0; y < bmp.height; ++y) {
        const uint8_t* row = pix + stride * y;
        for (int64_t x = 0; x < bmp.width; ++x) {
            const uint32_t argb = pixelOf(row, x, bmp, palette);
            if (argb >> 24) allAlphaZero = false;
            put(bmp, out, x, y, argb);
        }
    }
    // 32-bit files without an alpha mask carry alpha only when some byte is set.
    *alpha = false;
    if (bits == 32 && compression == 0) *alpha = !allAlphaZero;
    if (bits == 32 && bmp.masks[3]) *alpha = true;
    if (bits == 16 && bmp.masks[3]) *alpha = true;
    return true;
}

}  // namespace

bool DecodeBmp(const uint8_t* data, size_t size, PixelBuffer* out) {
    BmpHeader bmp;
    if (!readHeader(data, size, &bmp)) return false;
    if (!DecodedSizeIsPlausible(bmp.width, bmp.height, size) || !AllocateDecoded(out, bmp.width, bmp.height))
        return false;
    std::vector<uint32_t> palette;
    if (!readPalette(data, size, bmp, &palette)) return false;
    if (bmp.offset >= size) return false;
    const uint8_t* pix = data + bmp.offset;
    size_t left = size - bmp.offset;
    if (bmp.compression == 1 || bmp.compression == 2) {
        if (!readRunLengthRows(pix, left, bmp, palette, out)) return false;
        FinishDecoded(out, false);
        return true;
    }
    bool alpha = false;
    if (!readRows(pix, left, bmp, palette, out, &alpha)) return false;
    FinishDecoded(out, alpha);
    return true;
}

}  // namespace platform::gfx
