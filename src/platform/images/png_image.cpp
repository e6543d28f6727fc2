// PNG through libpng, read from memory and written to memory.
#include <png.h>

#include <cstring>
#include <vector>

#include "platform/images/image_formats.h"

namespace platform::gfx {
namespace {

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

void pngWrite(png_structp png, png_bytep data, png_size_t length) {
    auto* out = static_cast<std::vector<uint8_t>*>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + length);
}

void pngFlush(png_structp) {}

}  // namespace

// Read row by row rather than through libpng's whole-image reader, which
// takes 16-bit samples of a file that names no gamma as linear light (half
// grey came out at 186) and scrambles interlaced 16-bit files. Every file is
// sRGB unless a gAMA or sRGB chunk says otherwise; one that names another
// gamma is brought to sRGB, whatever its depth.
bool DecodePng(const uint8_t* data, size_t size, PixelBuffer* out) {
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
    bool ok = DecodedSizeIsPlausible(width, height, size) && AllocateDecoded(out, width, height);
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
    FinishDecoded(out, alpha);
    return true;
}

// libpng reports errors by longjmp: nothing here owns memory across it.
bool EncodePng(const uint8_t* rows, int width, int height, bool alpha, std::vector<uint8_t>* out) {
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    if (!png) return false;
    png_infop info = png_create_info_struct(png);
    if (!info || setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, info ? &info : nullptr);
        return false;
    }
    png_set_write_fn(png, out, pngWrite, pngFlush);
    png_set_compression_level(png, 6);
    png_set_IHDR(png, info, width, height, 8, alpha ? PNG_COLOR_TYPE_RGB_ALPHA : PNG_COLOR_TYPE_RGB,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    size_t stride = static_cast<size_t>(width) * (alpha ? 4 : 3);
    for (int y = 0; y < height; ++y)
        png_write_row(png, rows + stride * y);
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return true;
}

}  // namespace platform::gfx
