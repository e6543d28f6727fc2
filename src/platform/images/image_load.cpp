// Image decoding (libpng, libjpeg, libtiff; BMP and TGA by hand) and the
// loading operations. Every reader checks sizes and counts against the bytes
// it has before it reads or allocates.
#include <png.h>

#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <new>

// jpeglib.h needs size_t and FILE declared first, and jerror.h jpeglib.h.
#include <jpeglib.h>

#include <jerror.h>

#include "platform/graphics/graphics_internal.h"
#include "platform/images/img.h"
#include "platform/images/movie_player.h"
#include "platform/libraries/tiff_library.h"

namespace platform::gfx {
namespace {

uint32_t rd16(const uint8_t* p) {
    return p[0] | (uint32_t{p[1]} << 8);
}
uint32_t rd32(const uint8_t* p) {
    return rd16(p) | (rd16(p + 2) << 16);
}

// A header that claims more pixels than its bytes can hold is damaged and
// gets no allocation.
bool plausible(int64_t w, int64_t h, size_t size) {
    return SizeIsAcceptable(w, h) && w * h <= static_cast<int64_t>(size) * kMaxImagePixelsPerByte + 65536;
}

// False past the budget of images held, or when memory cannot hold the image.
bool allocate(PixelBuffer* out, int64_t w, int64_t h) {
    if (!ImageMayBeMade(w, h)) return false;
    try {
        out->pixels.assign(static_cast<size_t>(w * h), 0xFF000000u);
    } catch (const std::bad_alloc&) {
        return false;
    }
    out->width = static_cast<int>(w);
    out->height = static_cast<int>(h);
    return true;
}

// Straight alpha to premultiplied, or alpha forced to 255.
void finish(PixelBuffer* out, bool alpha) {
    out->hasAlpha = alpha;
    for (uint32_t& p : out->pixels)
        p = alpha ? Premultiply(p) : (p | 0xFF000000u);
}

// --- PNG ---
struct PngSource {
    const uint8_t* data;
    size_t size;
    size_t at;
};

void pngRead(png_structp png, png_bytep out, size_t bytes) {
    auto* source = static_cast<PngSource*>(png_get_io_ptr(png));
    if (bytes > source->size - source->at) png_error(png, "the file ends early");
    std::memcpy(out, source->data + source->at, bytes);
    source->at += bytes;
}

[[noreturn]] void pngFail(png_structp png, png_const_charp) {
    png_longjmp(png, 1);
}

void pngWarn(png_structp, png_const_charp) {}

// Read row by row rather than through libpng's whole-image reader, which
// takes 16-bit samples of a file that names no gamma as linear light (half
// grey came out at 186) and scrambles interlaced 16-bit files. Every file is
// sRGB unless a gAMA or sRGB chunk says otherwise; one that names another
// gamma is brought to sRGB, whatever its depth.
bool decodePng(const uint8_t* data, size_t size, PixelBuffer* out) {
    PngSource source{data, size, 0};
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, pngFail, pngWarn);
    if (!png) return false;
    png_infop info = png_create_info_struct(png);
    if (!info) {
        png_destroy_read_struct(&png, nullptr, nullptr);
        return false;
    }
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, &info, nullptr);
        return false;
    }
    png_set_read_fn(png, &source, pngRead);
    png_set_benign_errors(png, 1);
    // libpng reads a text, suggested-palette, calibration or Exif chunk into
    // a buffer of the size the chunk declares (cleared first, for most), and
    // with benign errors a chunk past its limit of chunk sizes is only warned
    // about: a 57-byte file that declared a chunk of 1 GiB took 1 GiB and
    // seconds before it was refused. None of them changes a pixel, so they
    // are skipped unread. The limit stays libpng's own: it also bounds the
    // colour profile a chunk unpacks to, which may be larger than the file.
    static constexpr png_byte kUnusedChunks[] = "tEXt\0zTXt\0iTXt\0sPLT\0pCAL\0sCAL\0eXIf";
    png_set_keep_unknown_chunks(png, PNG_HANDLE_CHUNK_NEVER, kUnusedChunks, 7);
    png_read_info(png, info);
    const png_uint_32 width = png_get_image_width(png, info);
    const png_uint_32 height = png_get_image_height(png, info);
    const bool alpha = (png_get_color_type(png, info) & PNG_COLOR_MASK_ALPHA) != 0 ||
                       png_get_valid(png, info, PNG_INFO_tRNS) != 0;
    bool ok = plausible(width, height, size) && allocate(out, width, height);
    if (ok) {
        png_set_expand(png);
        png_set_gray_to_rgb(png);
        png_set_alpha_mode(png, PNG_ALPHA_PNG, PNG_DEFAULT_sRGB);
        png_set_scale_16(png);
        // Bytes B, G, R, A are the pixel 0xAARRGGBB in memory.
        png_set_bgr(png);
        png_set_filler(png, 0xFF, PNG_FILLER_AFTER);
        const int passes = png_set_interlace_handling(png);
        png_read_update_info(png, info);
        ok = png_get_rowbytes(png, info) == size_t{width} * 4;
        for (int pass = 0; ok && pass < passes; ++pass)
            for (png_uint_32 y = 0; y < height; ++y)
                png_read_row(png, reinterpret_cast<png_bytep>(&out->pixels[size_t{y} * width]), nullptr);
    }
    png_destroy_read_struct(&png, &info, nullptr);
    if (!ok) return false;
    finish(out, alpha);
    return true;
}

// --- JPEG ---
struct JpegError {
    jpeg_error_mgr manager;
    jmp_buf jump;
    bool truncated;
};

void jpegErrorExit(j_common_ptr info) {
    longjmp(reinterpret_cast<JpegError*>(info->err)->jump, 1);
}

void jpegMessage(j_common_ptr info, int level) {
    // A file that ends early is decoded with made-up data; we refuse it.
    if (level < 0 && info->err->msg_code == JWRN_JPEG_EOF)
        reinterpret_cast<JpegError*>(info->err)->truncated = true;
}

bool decodeJpeg(const uint8_t* data, size_t size, PixelBuffer* out) {
    jpeg_decompress_struct info;
    JpegError error;
    std::vector<uint8_t> row;
    info.err = jpeg_std_error(&error.manager);
    error.manager.error_exit = jpegErrorExit;
    error.manager.emit_message = jpegMessage;
    error.truncated = false;
    if (setjmp(error.jump)) {
        jpeg_destroy_decompress(&info);
        return false;
    }
    jpeg_create_decompress(&info);
    jpeg_mem_src(&info, data, static_cast<unsigned long>(size));
    jpeg_read_header(&info, TRUE);
    bool cmyk = info.jpeg_color_space == JCS_CMYK || info.jpeg_color_space == JCS_YCCK;
    info.out_color_space = cmyk ? JCS_CMYK : JCS_RGB;
    // The row is made before the decoder starts, so that no allocation
    // failure can leave the decoder's own memory behind.
    const auto rowMade = [&] {
        try {
            row.resize(static_cast<size_t>(info.image_width) * 4);
            return true;
        } catch (const std::bad_alloc&) {
            return false;
        }
    };
    if (!plausible(info.image_width, info.image_height, size) ||
        !allocate(out, info.image_width, info.image_height) || !rowMade()) {
        jpeg_destroy_decompress(&info);
        return false;
    }
    jpeg_start_decompress(&info);
    int channels = info.output_components;
    if ((channels != 3 && channels != 4) || info.output_width != info.image_width) longjmp(error.jump, 1);
    while (info.output_scanline < info.output_height) {
        JSAMPROW rows[1] = {row.data()};
        unsigned y = info.output_scanline;
        if (jpeg_read_scanlines(&info, rows, 1) != 1) longjmp(error.jump, 1);
        uint32_t* dst = &out->pixels[static_cast<size_t>(y) * out->width];
        for (unsigned x = 0; x < info.output_width; ++x) {
            const uint8_t* p = &row[static_cast<size_t>(x) * channels];
            uint32_t r, g, b;
            if (cmyk) {
                // Adobe writes CMYK inverted: each byte is already 255 - ink.
                r = p[0] * p[3] / 255;
                g = p[1] * p[3] / 255;
                b = p[2] * p[3] / 255;
            } else {
                r = p[0];
                g = p[1];
                b = p[2];
            }
            dst[x] = 0xFF000000u | (r << 16) | (g << 8) | b;
        }
    }
    jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);
    if (error.truncated) return false;
    finish(out, false);
    return true;
}

// --- BMP ---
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

bool decodeBmp(const uint8_t* data, size_t size, PixelBuffer* out) {
    if (size < 26 || data[0] != 'B' || data[1] != 'M') return false;
    uint32_t offset = rd32(data + 10), header = rd32(data + 14);
    if (header < 12 || 14 + uint64_t{header} > size) return false;
    const uint8_t* h = data + 14;
    int64_t width, height;
    uint32_t bits, compression = 0, colours = 0;
    uint32_t masks[4] = {0, 0, 0, 0};
    if (header == 12) {
        width = rd16(h + 4);
        height = static_cast<int16_t>(rd16(h + 6));
        bits = rd16(h + 10);
    } else {
        if (header < 40) return false;
        width = static_cast<int32_t>(rd32(h + 4));
        height = static_cast<int32_t>(rd32(h + 8));
        bits = rd16(h + 14);
        compression = rd32(h + 16);
        colours = rd32(h + 32);
        if (compression == 3 || compression == 6) {
            // Masks follow a 40-byte header, or sit inside a longer one.
            size_t at = 14 + 40;
            if (at + 12 > size) return false;
            masks[0] = rd32(data + at);
            masks[1] = rd32(data + at + 4);
            masks[2] = rd32(data + at + 8);
            if ((header >= 56 || compression == 6) && at + 16 <= size) masks[3] = rd32(data + at + 12);
        }
    }
    bool topDown = height < 0;
    height = topDown ? -height : height;
    if (!plausible(width, height, size) || !allocate(out, width, height)) return false;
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
        finish(out, false);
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
                    uint32_t v = rd16(row + 2 * x);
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
                    uint32_t v = rd32(row + 4 * x);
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
    finish(out, alpha);
    return true;
}

// --- TGA ---
bool decodeTga(const uint8_t* data, size_t size, PixelBuffer* out) {
    if (size < 18) return false;
    uint32_t idLength = data[0], mapType = data[1], type = data[2];
    uint32_t mapFirst = rd16(data + 3), mapLength = rd16(data + 5), mapBits = data[7];
    int64_t width = rd16(data + 12), height = rd16(data + 14);
    uint32_t bits = data[16], descriptor = data[17];
    bool rle = type >= 9;
    uint32_t base = rle ? type - 8 : type;
    if (mapType > 1 || (base != 1 && base != 2 && base != 3)) return false;
    if (base == 1 && (mapType != 1 || bits != 8)) return false;
    if (base == 2 && bits != 15 && bits != 16 && bits != 24 && bits != 32) return false;
    if (base == 3 && bits != 8 && bits != 16) return false;
    // A run packet of a few bytes stands for at most 128 pixels.
    if (!SizeIsAcceptable(width, height) || width * height > static_cast<int64_t>(size) * 128) return false;
    if (!allocate(out, width, height)) return false;
    size_t at = 18 + idLength;
    auto colourOf = [](const uint8_t* p, uint32_t depth, bool* alphaSeen) -> uint32_t {
        switch (depth) {
            case 15:
            case 16: {
                uint32_t v = rd16(p);
                uint32_t r = (v >> 10) & 31, g = (v >> 5) & 31, b = v & 31;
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
        uint32_t entry = (mapBits + 7) / 8;
        if (mapBits != 15 && mapBits != 16 && mapBits != 24 && mapBits != 32) return false;
        if (at + uint64_t{mapLength} * entry > size) return false;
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
            uint32_t head = data[at++], count = (head & 127) + 1;
            if (head & 128) {
                if (at + bpp > size) return false;
                uint32_t c = pixelAt(data + at);
                at += bpp;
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
    finish(out, alpha);
    return true;
}

// --- TIFF ---
struct TiffMemory {
    const uint8_t* data;
    toff_t size;
    toff_t at;
};

tsize_t tiffRead(thandle_t h, tdata_t buf, tsize_t n) {
    auto* m = static_cast<TiffMemory*>(h);
    if (n < 0) return 0;
    toff_t count = std::min<toff_t>(static_cast<toff_t>(n), m->at < m->size ? m->size - m->at : 0);
    std::memcpy(buf, m->data + m->at, count);
    m->at += count;
    return static_cast<tsize_t>(count);
}
tsize_t tiffWrite(thandle_t, tdata_t, tsize_t) {
    return 0;
}
toff_t tiffSeek(thandle_t h, toff_t off, int whence) {
    auto* m = static_cast<TiffMemory*>(h);
    uint64_t base = whence == SEEK_SET ? 0 : whence == SEEK_CUR ? m->at : m->size;
    uint64_t to = base + off;
    if (to > m->size) return static_cast<toff_t>(-1);
    m->at = to;
    return m->at;
}
int tiffClose(thandle_t) {
    return 0;
}
toff_t tiffSize(thandle_t h) {
    return static_cast<TiffMemory*>(h)->size;
}
int tiffMap(thandle_t, tdata_t*, toff_t*) {
    return 0;
}
void tiffUnmap(thandle_t, tdata_t, toff_t) {}

bool decodeTiff(const uint8_t* data, size_t size, PixelBuffer* out) {
    // The reader is loaded by the first TIFF image; without it the image is not read.
    const TiffLibrary* tiff = Tiff_Library();
    if (!tiff) return false;
    static const bool quiet = [tiff] {
        tiff->TIFFSetErrorHandler(nullptr);
        tiff->TIFFSetWarningHandler(nullptr);
        return true;
    }();
    (void)quiet;
    TiffMemory memory{data, size, 0};
    TIFF* tif = tiff->TIFFClientOpen("memory", "rm", &memory, tiffRead, tiffWrite, tiffSeek, tiffClose,
                                     tiffSize, tiffMap, tiffUnmap);
    if (!tif) return false;
    uint32_t w = 0, h = 0;
    uint16_t extra = 0, *extraTypes = nullptr;
    tiff->TIFFGetField(tif, TIFFTAG_IMAGEWIDTH, &w);
    tiff->TIFFGetField(tif, TIFFTAG_IMAGELENGTH, &h);
    tiff->TIFFGetFieldDefaulted(tif, TIFFTAG_EXTRASAMPLES, &extra, &extraTypes);
    bool ok = plausible(w, h, size) && allocate(out, w, h);
    char message[1024];
    if (ok) ok = tiff->TIFFRGBAImageOK(tif, message) != 0;
    if (ok) ok = tiff->TIFFReadRGBAImageOriented(tif, w, h, out->pixels.data(), ORIENTATION_TOPLEFT, 1) != 0;
    tiff->TIFFClose(tif);
    if (!ok) return false;
    // The raster holds premultiplied ABGR.
    for (uint32_t& p : out->pixels)
        p = (TIFFGetA(p) << 24) | (TIFFGetR(p) << 16) | (TIFFGetG(p) << 8) | TIFFGetB(p);
    out->hasAlpha = extra > 0;
    if (!out->hasAlpha)
        for (uint32_t& p : out->pixels)
            p |= 0xFF000000u;
    return true;
}

bool decodeAny(const uint8_t* data, size_t size, PixelBuffer* out) {
    if (data[0] == 0x89 && data[1] == 'P' && data[2] == 'N' && data[3] == 'G')
        return decodePng(data, size, out);
    if (data[0] == 0xFF && data[1] == 0xD8 && data[2] == 0xFF) return decodeJpeg(data, size, out);
    if (data[0] == 'B' && data[1] == 'M') return decodeBmp(data, size, out);
    if ((data[0] == 'I' && data[1] == 'I' && data[2] == 42 && data[3] == 0) ||
        (data[0] == 'M' && data[1] == 'M' && data[2] == 0 && data[3] == 42))
        return decodeTiff(data, size, out);
    return decodeTga(data, size, out);
}

}  // namespace

bool DecodeImage(const uint8_t* data, size_t size, PixelBuffer* out) {
    if (!data || size < 4) return false;
    bool ok = false;
    // Memory that cannot be had while an image is read fails the read.
    try {
        ok = decodeAny(data, size, out);
    } catch (const std::bad_alloc&) {
        ok = false;
    }
    if (!ok) *out = {};
    return ok;
}

}  // namespace platform::gfx

using namespace platform::gfx;

namespace {

bool running() {
    return ScreenView().pixels != nullptr;
}

KitHandle loadDecoded(const uint8_t* data, size_t size, bool grey) {
    auto decoded = std::make_shared<PixelBuffer>();
    if (!DecodeImage(data, size, decoded.get())) return -1;
    if (grey) {
        // Transition images count by brightness alone.
        for (uint32_t& p : decoded->pixels) {
            uint32_t s = Unpremultiply(p);
            uint32_t lum = (((s >> 16) & 255) * 299 + ((s >> 8) & 255) * 587 + (s & 255) * 114) / 1000;
            p = 0xFF000000u | lum * 0x010101u;
        }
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
        return loadDecoded(data, size, grey);
    } catch (const std::bad_alloc&) {
        return -1;
    }
}

int reloadBytes(const uint8_t* data, size_t size, KitHandle handle) {
    ImageRecord* image = GetImage(handle);
    if (!image || image->derived || image->drawable) return -1;
    PixelBuffer decoded;
    if (!DecodeImage(data, size, &decoded)) return -1;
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

KitHandle Img_LoadTransitionImage(const char* path) {
    CountedBytes bytes;
    if (!running() || !ReadImageFile(path, &bytes)) return -1;
    return loadBytes(bytes.data(), bytes.size(), true);
}
