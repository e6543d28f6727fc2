// PNG and JPEG writing of images and of the screen.
#include <png.h>

#include <csetjmp>
#include <cstdio>
#include <string>

// jpeglib.h needs size_t and FILE declared first.
#include <jpeglib.h>

#include "platform/files/game_files.h"
#include "platform/graphics/graphics_internal.h"
#include "platform/images/img.h"

using namespace platform::gfx;

namespace {

// Straight RGB or RGBA rows of a view.
std::vector<uint8_t> rowsOf(const PixelView& v, bool alpha) {
    int channels = alpha ? 4 : 3;
    std::vector<uint8_t> out(static_cast<size_t>(v.width) * v.height * channels);
    size_t at = 0;
    for (int y = 0; y < v.height; ++y)
        for (int x = 0; x < v.width; ++x) {
            uint32_t p = alpha ? Unpremultiply(v.Row(y)[x]) : v.Row(y)[x];
            out[at++] = static_cast<uint8_t>(p >> 16);
            out[at++] = static_cast<uint8_t>(p >> 8);
            out[at++] = static_cast<uint8_t>(p);
            if (alpha) out[at++] = static_cast<uint8_t>(p >> 24);
        }
    return out;
}

bool writeFile(const char* path, const std::vector<uint8_t>& bytes) {
    if (!path || !*path) return false;
    // Screenshots and a game's saved screens stay in the game folder.
    return GameFiles_WriteAll(path, bytes.data(), bytes.size());
}

void pngWrite(png_structp png, png_bytep data, png_size_t length) {
    auto* out = static_cast<std::vector<uint8_t>*>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + length);
}

void pngFlush(png_structp) {}

// libpng reports errors by longjmp: nothing here owns memory across it.
bool encodePng(const uint8_t* rows, int width, int height, bool alpha, std::vector<uint8_t>* out) {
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

struct JpegError {
    jpeg_error_mgr manager;
    jmp_buf jump;
};

void jpegErrorExit(j_common_ptr info) {
    longjmp(reinterpret_cast<JpegError*>(info->err)->jump, 1);
}

bool encodeJpeg(const uint8_t* rows, int width, int height, int quality, std::vector<uint8_t>* out) {
    jpeg_compress_struct info;
    JpegError error;
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    info.err = jpeg_std_error(&error.manager);
    error.manager.error_exit = jpegErrorExit;
    if (setjmp(error.jump)) {
        jpeg_destroy_compress(&info);
        std::free(buffer);
        return false;
    }
    jpeg_create_compress(&info);
    jpeg_mem_dest(&info, &buffer, &size);
    info.image_width = static_cast<JDIMENSION>(width);
    info.image_height = static_cast<JDIMENSION>(height);
    info.input_components = 3;
    info.in_color_space = JCS_RGB;
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, quality, TRUE);
    jpeg_start_compress(&info, TRUE);
    while (info.next_scanline < info.image_height) {
        JSAMPROW row[1] = {const_cast<uint8_t*>(rows) + static_cast<size_t>(info.next_scanline) * width * 3};
        jpeg_write_scanlines(&info, row, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    out->assign(buffer, buffer + size);
    std::free(buffer);
    return true;
}

}  // namespace

int Img_SaveImagePng(KitHandle handle, const char* path) {
    if (!ScreenView().pixels) return -1;
    FlushDrawList();
    ImageRecord* image = GetImage(handle);
    if (!image) return -1;
    PixelView v = ViewOf(*image);
    if (!v.pixels) return -1;
    std::vector<uint8_t> rows = rowsOf(v, v.hasAlpha), png;
    if (!encodePng(rows.data(), v.width, v.height, v.hasAlpha, &png)) return -1;
    return writeFile(path, png) ? 0 : -1;
}

int Img_SaveScreenJpeg(const char* path) {
    FlushDrawList();
    PixelView v = ScreenView();
    if (!v.pixels) return -1;
    std::vector<uint8_t> rows = rowsOf(v, false), jpeg;
    if (!encodeJpeg(rows.data(), v.width, v.height, 95, &jpeg)) return -1;
    return writeFile(path, jpeg) ? 0 : -1;
}
