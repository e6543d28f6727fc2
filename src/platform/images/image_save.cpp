// Saving images and the screen: PNG and JPEG, each written by its own
// source (image_formats.h), into a file of the game folder.
#include <cstdint>
#include <vector>

#include "platform/files/game_files.h"
#include "platform/graphics/graphics_internal.h"
#include "platform/images/image_formats.h"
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

}  // namespace

int Img_SaveImagePng(KitHandle handle, const char* path) {
    if (!ScreenView().pixels) return -1;
    FlushDrawList();
    ImageRecord* image = GetImage(handle);
    if (!image) return -1;
    PixelView v = ViewOf(*image);
    if (!v.pixels) return -1;
    std::vector<uint8_t> rows = rowsOf(v, v.hasAlpha), png;
    if (!EncodePng(rows.data(), v.width, v.height, v.hasAlpha, &png)) return -1;
    return writeFile(path, png) ? 0 : -1;
}

int Img_SaveScreenJpeg(const char* path) {
    FlushDrawList();
    PixelView v = ScreenView();
    if (!v.pixels) return -1;
    std::vector<uint8_t> rows = rowsOf(v, false), jpeg;
    if (!EncodeJpeg(rows.data(), v.width, v.height, 95, &jpeg)) return -1;
    return writeFile(path, jpeg) ? 0 : -1;
}
