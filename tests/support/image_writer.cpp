/*
 * Builds image files byte by byte in memory. TGA, BMP and TIFF headers and pixels are written by
 * hand, little-endian. A solid PNG is deflated by zlib a row at a time and framed into chunks
 * here, while other PNGs go through libpng writing into a vector. Pixels arrive as 0xAARRGGBB, and
 * each writer reorders the channels into the order its format stores. The PNG helpers also splice
 * a chunk in after the header, or declare a chunk far longer than its data.
 */
#include "support/image_writer.h"

#include <png.h>
#include <zlib.h>

#include <csetjmp>

namespace {

// Little-endian, as TGA and BMP store their fields; only the low 16 bits of v are kept.
void put16(std::vector<uint8_t>& out, uint32_t v) {
    out.push_back(static_cast<uint8_t>(v));
    out.push_back(static_cast<uint8_t>(v >> 8));
}

void put32(std::vector<uint8_t>& out, uint32_t v) {
    put16(out, v & 0xFFFF);
    put16(out, v >> 16);
}

// Stores blue, green, red and then alpha, the order TGA and BMP keep, taken from 0xAARRGGBB.
void putPixel(std::vector<uint8_t>& out, uint32_t p, bool alpha) {
    out.push_back(static_cast<uint8_t>(p));
    out.push_back(static_cast<uint8_t>(p >> 8));
    out.push_back(static_cast<uint8_t>(p >> 16));
    if (alpha) out.push_back(static_cast<uint8_t>(p >> 24));
}

// Big-endian, as PNG stores its lengths and CRCs.
void putBig32(std::vector<uint8_t>& out, uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8)
        out.push_back(static_cast<uint8_t>(v >> shift));
}

// The CRC covers the four type bytes and the body but not the length, so it starts at typeAt.
void pngChunk(std::vector<uint8_t>& out, const char* type, const std::vector<uint8_t>& body) {
    putBig32(out, static_cast<uint32_t>(body.size()));
    const size_t typeAt = out.size();
    out.insert(out.end(), type, type + 4);
    out.insert(out.end(), body.begin(), body.end());
    putBig32(out,
             static_cast<uint32_t>(crc32(0, out.data() + typeAt, static_cast<uInt>(out.size() - typeAt))));
}

}  // namespace

std::vector<uint32_t> SolidPixels(int width, int height, uint32_t argb) {
    return std::vector<uint32_t>(static_cast<size_t>(width) * height, argb);
}

std::vector<uint8_t> MakeTga(int width, int height, const std::vector<uint32_t>& argb, bool alpha, bool rle) {
    // Twelve header bytes: image type 10 is run-length true-colour and 2 is uncompressed; the
    // width and height follow them.
    std::vector<uint8_t> out = {0, 0, static_cast<uint8_t>(rle ? 10 : 2), 0, 0, 0, 0, 0, 0, 0, 0, 0};
    put16(out, width);
    put16(out, height);
    out.push_back(alpha ? 32 : 24);
    // 0x20 marks the rows as top-down, and the low bits give 8 alpha bits when alpha is kept.
    out.push_back(static_cast<uint8_t>(0x20 | (alpha ? 8 : 0)));
    for (size_t i = 0; i < argb.size();) {
        if (!rle) {
            putPixel(out, argb[i++], alpha);
            continue;
        }
        // A run packet covers up to 128 equal pixels, stored as 0x80 plus count − 1 and then one
        // pixel; for example, 5 equal pixels give 0x84. Unequal neighbours each become runs of 1,
        // so this writer never emits raw packets.
        size_t run = 1;
        while (i + run < argb.size() && run < 128 && argb[i + run] == argb[i])
            ++run;
        out.push_back(static_cast<uint8_t>(0x80 | (run - 1)));
        putPixel(out, argb[i], alpha);
        i += run;
    }
    return out;
}

std::vector<uint8_t> MakeGreyAlphaTga(int width, int height, const std::vector<uint32_t>& argb, bool rle,
                                      bool topDown) {
    // Type 11 is run-length grey and type 3 is uncompressed; each pixel is 16 bits, one grey byte
    // and one alpha byte.
    std::vector<uint8_t> out = {0, 0, static_cast<uint8_t>(rle ? 11 : 3), 0, 0, 0, 0, 0, 0, 0, 0, 0};
    put16(out, width);
    put16(out, height);
    out.push_back(16);
    out.push_back(static_cast<uint8_t>((topDown ? 0x20 : 0) | 8));
    // Copies the rows into file order, reversed when bottom-up, so the first row stored is then
    // the image's last.
    std::vector<uint32_t> stored;
    for (int row = 0; row < height; ++row) {
        const auto from =
            argb.begin() + static_cast<std::ptrdiff_t>(topDown ? row : height - 1 - row) * width;
        stored.insert(stored.end(), from, from + width);
    }
    const auto putGrey = [&](uint32_t p) {
        out.push_back(static_cast<uint8_t>(p));
        out.push_back(static_cast<uint8_t>(p >> 24));
    };
    const size_t n = stored.size();
    // True when the pixel at this position has an equal successor, which starts a run packet.
    const auto repeats = [&](size_t at) { return at + 1 < n && stored[at + 1] == stored[at]; };
    for (size_t i = 0; i < n;) {
        if (!rle) {
            putGrey(stored[i++]);
            continue;
        }
        size_t count = 1;
        if (repeats(i)) {
            while (i + count < n && count < 128 && stored[i + count] == stored[i])
                ++count;
            out.push_back(static_cast<uint8_t>(0x80 | (count - 1)));
            putGrey(stored[i]);
        } else {
            // A raw packet grows until the next pixel would begin a run, up to 128 pixels, and its
            // header is count − 1 with the top bit clear. Example: A B C C gives a raw packet of A
            // B (header 1), then a run of two C (0x81).
            while (i + count < n && count < 128 && !repeats(i + count))
                ++count;
            out.push_back(static_cast<uint8_t>(count - 1));
            for (size_t k = 0; k < count; ++k)
                putGrey(stored[i + k]);
        }
        i += count;
    }
    return out;
}

std::vector<uint8_t> MakeBmp(int width, int height, const std::vector<uint32_t>& argb) {
    // Each row is padded to a multiple of 4 bytes; for example, width 5 gives 15 bytes, rounded up
    // to 16.
    uint32_t stride = (static_cast<uint32_t>(width) * 3 + 3) & ~3u;
    std::vector<uint8_t> out = {'B', 'M'};
    // The file size, then reserved bytes, then the offset 54 to the pixels (a 14-byte file header
    // plus a 40-byte info header), then the info header's size.
    put32(out, 54 + stride * height);
    put32(out, 0);
    put32(out, 54);
    put32(out, 40);
    put32(out, width);
    put32(out, height);
    put16(out, 1);
    put16(out, 24);
    // Compression, image size, both resolutions and both palette counts, all zero for uncompressed
    // 24-bit pixels.
    for (int i = 0; i < 6; ++i)
        put32(out, 0);
    // Rows are written last first, since a positive height means bottom-up.
    for (int y = height - 1; y >= 0; --y) {
        for (int x = 0; x < width; ++x)
            putPixel(out, argb[static_cast<size_t>(y) * width + x], false);
        for (uint32_t pad = width * 3; pad < stride; ++pad)
            out.push_back(0);
    }
    return out;
}

std::vector<uint8_t> MakeTiff(int width, int height, const std::vector<uint32_t>& argb) {
    const int entries = 10;
    // Layout: the 8-byte header, then the directory at 8 (a count, ten 12-byte entries and the
    // next-directory offset), then three 16-bit sample sizes at bitsAt = 134 and the pixels at
    // 140.
    uint32_t ifd = 8, bitsAt = ifd + 2 + entries * 12 + 4, dataAt = bitsAt + 6;
    std::vector<uint8_t> out = {'I', 'I', 42, 0};
    put32(out, ifd);
    put16(out, entries);
    auto entry = [&](uint16_t tag, uint16_t type, uint32_t count, uint32_t value) {
        put16(out, tag);
        put16(out, type);
        put32(out, count);
        // A single SHORT value sits left-justified in the 4-byte field; anything else is written
        // as a LONG or an offset.
        if (type == 3 && count == 1) {
            put16(out, value);
            put16(out, 0);
        } else {
            put32(out, value);
        }
    };
    // In order: width, length, bits per sample (at bitsAt), no compression, RGB, strip offset, 3
    // samples, all rows in one strip, strip byte count and chunky planar order.
    entry(256, 4, 1, width);
    entry(257, 4, 1, height);
    entry(258, 3, 3, bitsAt);
    entry(259, 3, 1, 1);
    entry(262, 3, 1, 2);
    entry(273, 4, 1, dataAt);
    entry(277, 3, 1, 3);
    entry(278, 4, 1, height);
    entry(279, 4, 1, static_cast<uint32_t>(width) * height * 3);
    entry(284, 3, 1, 1);
    // A zero next-directory offset ends the directory chain.
    put32(out, 0);
    for (int i = 0; i < 3; ++i)
        put16(out, 8);
    for (uint32_t p : argb) {
        // Samples are stored red, green, blue, unlike the BMP and TGA order.
        out.push_back(static_cast<uint8_t>(p >> 16));
        out.push_back(static_cast<uint8_t>(p >> 8));
        out.push_back(static_cast<uint8_t>(p));
    }
    return out;
}

std::vector<uint8_t> MakeSolidPng(int width, int height, uint32_t argb) {
    std::vector<uint8_t> header;
    putBig32(header, static_cast<uint32_t>(width));
    putBig32(header, static_cast<uint32_t>(height));
    header.insert(header.end(), {8, 6, 0, 0, 0});  // 8 bits, RGBA, deflate, no filter, no interlace
    // Each row: filter 0, then the pixel as R, G, B, A.
    std::vector<uint8_t> row(1 + static_cast<size_t>(width) * 4, 0);
    for (int x = 0; x < width; ++x) {
        uint8_t* p = &row[1 + static_cast<size_t>(x) * 4];
        p[0] = static_cast<uint8_t>(argb >> 16);
        p[1] = static_cast<uint8_t>(argb >> 8);
        p[2] = static_cast<uint8_t>(argb);
        p[3] = static_cast<uint8_t>(argb >> 24);
    }
    // The same row is fed height times, and the stream is finished on one extra pass with no
    // input. Each call is drained in 64 KiB blocks until deflate leaves output space unused, so
    // the uncompressed image is never held whole.
    std::vector<uint8_t> packed;
    z_stream z{};
    deflateInit(&z, Z_BEST_COMPRESSION);
    uint8_t block[65536];
    for (int y = 0; y <= height; ++y) {
        const bool last = y == height;
        z.next_in = last ? nullptr : row.data();
        z.avail_in = last ? 0 : static_cast<uInt>(row.size());
        do {
            z.next_out = block;
            z.avail_out = sizeof block;
            deflate(&z, last ? Z_FINISH : Z_NO_FLUSH);
            packed.insert(packed.end(), block, block + (sizeof block - z.avail_out));
        } while (z.avail_out == 0);
    }
    deflateEnd(&z);
    // The 8-byte PNG signature.
    std::vector<uint8_t> out = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    pngChunk(out, "IHDR", header);
    pngChunk(out, "IDAT", packed);
    pngChunk(out, "IEND", {});
    return out;
}

std::vector<uint8_t> MakePng(int width, int height, int channels, int bits,
                             const std::vector<uint16_t>& samples, bool interlaced, PngGamma gamma) {
    static const int kTypes[] = {PNG_COLOR_TYPE_GRAY, PNG_COLOR_TYPE_GRAY_ALPHA, PNG_COLOR_TYPE_RGB,
                                 PNG_COLOR_TYPE_RGB_ALPHA};
    // Bytes per sample, 1 or 2; each sample fills its bytes big-endian, so at 8 bits only the low
    // byte of each value is kept.
    const int bytes = bits / 8;
    const size_t rowBytes = static_cast<size_t>(width) * channels * bytes;
    // Rows as libpng takes them: 16-bit samples with the high byte first.
    std::vector<uint8_t> pixels(rowBytes * height);
    for (size_t i = 0; i < pixels.size() / bytes; ++i) {
        if (bytes == 2) pixels[2 * i] = static_cast<uint8_t>(samples[i] >> 8);
        pixels[bytes * i + bytes - 1] = static_cast<uint8_t>(samples[i]);
    }
    std::vector<png_bytep> rows;
    for (int y = 0; y < height; ++y)
        rows.push_back(pixels.data() + rowBytes * y);
    std::vector<uint8_t> out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    // libpng reports errors by jumping back here, and the writer then returns an empty vector.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return {};
    }
    // Output is appended to out through the io pointer rather than written to a file.
    png_set_write_fn(
        png, &out,
        [](png_structp p, png_bytep data, size_t length) {
            auto* to = static_cast<std::vector<uint8_t>*>(png_get_io_ptr(p));
            to->insert(to->end(), data, data + length);
        },
        nullptr);
    // The colour type is kTypes[channels − 1], so channels must be 1 to 4.
    png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), bits,
                 kTypes[channels - 1], interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    if (gamma == PngGamma::Srgb) png_set_sRGB(png, info, PNG_sRGB_INTENT_PERCEPTUAL);
    // 45455 is 1/2.2 in libpng's fixed point of 100000 units; PNG_FP_1 is 1.0.
    if (gamma == PngGamma::Gamma22) png_set_gAMA_fixed(png, info, 45455);
    if (gamma == PngGamma::Linear) png_set_gAMA_fixed(png, info, PNG_FP_1);
    png_write_info(png, info);
    png_write_image(png, rows.data());
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return out;
}

std::vector<uint8_t> WithChunkAfterHeader(const std::vector<uint8_t>& png, const char* type,
                                          const std::vector<uint8_t>& body) {
    // The signature (8 bytes) plus the header chunk's length, type and CRC (12) and its 13-byte
    // body make 33 bytes; shorter input gives an empty vector.
    constexpr size_t kAfterHeader = 8 + 12 + 13;
    if (png.size() < kAfterHeader) return {};
    std::vector<uint8_t> out(png.begin(), png.begin() + kAfterHeader);
    pngChunk(out, type, body);
    out.insert(out.end(), png.begin() + kAfterHeader, png.end());
    return out;
}

std::vector<uint8_t> MakePngDeclaringHugeChunk(const char* type) {
    std::vector<uint8_t> out = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    pngChunk(out, "IHDR", {0, 0, 0, 1, 0, 0, 0, 1, 8, 0, 0, 0, 0});  // 1 x 1, 8-bit grey
    // The second chunk declares 1 << 30 bytes, yet only four bytes follow before the end chunk.
    putBig32(out, uint32_t{1} << 30);
    out.insert(out.end(), type, type + 4);
    out.insert(out.end(), {'a', 'b', 'c', 'd'});
    pngChunk(out, "IEND", {});
    return out;
}
