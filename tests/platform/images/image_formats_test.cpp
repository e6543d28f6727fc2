// The formats that are saved: each one's writer and reader stand in its own
// source, and what the writer makes its reader reads back.
#include "platform/images/image_formats.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "platform/graphics/graphics_internal.h"
#include "support/headless_platform.h"

namespace {

using platform::gfx::PixelBuffer;

// Straight 0xAARRGGBB pixels of smooth ramps, and with alpha a ramp of
// alpha from clear to opaque.
std::vector<uint32_t> rampPixels(int width, int height, bool alpha) {
    std::vector<uint32_t> pixels;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const uint32_t r = static_cast<uint32_t>(x * 255 / std::max(width - 1, 1));
            const uint32_t g = static_cast<uint32_t>(y * 255 / std::max(height - 1, 1));
            const uint32_t b = (r + g) / 2;
            const uint32_t a = alpha ? (r + 2 * g) / 3 : 255;
            pixels.push_back(a << 24 | r << 16 | g << 8 | b);
        }
    return pixels;
}

// The rows a writer takes: R, G, B and, with alpha, A.
std::vector<uint8_t> rowsOf(const std::vector<uint32_t>& pixels, bool alpha) {
    std::vector<uint8_t> rows;
    for (uint32_t p : pixels) {
        rows.push_back(static_cast<uint8_t>(p >> 16));
        rows.push_back(static_cast<uint8_t>(p >> 8));
        rows.push_back(static_cast<uint8_t>(p));
        if (alpha) rows.push_back(static_cast<uint8_t>(p >> 24));
    }
    return rows;
}

int farthest(uint32_t a, uint32_t b) {
    int most = 0;
    for (int shift = 0; shift < 32; shift += 8)
        most = std::max(
            most, std::abs(static_cast<int>((a >> shift) & 255) - static_cast<int>((b >> shift) & 255)));
    return most;
}

}  // namespace

// PNG gives back every pixel as it was, alpha too (the reader premultiplies
// it); JPEG at the quality the screen is saved at comes within a few steps.
// A picture without pixels is no file either writes.
TEST(ImageFormats, WhatEachWriterMakesItsReaderReadsBack) {
    HeadlessPlatform platform;
    enum class Format { Png, Jpeg };
    struct Case {
        const char* name;
        Format format;
        bool alpha;
        int width, height;
        bool written;
        int tolerance;
    };
    const Case cases[] = {
        {"PNG of one pixel", Format::Png, false, 1, 1, true, 0},
        {"PNG", Format::Png, false, 33, 17, true, 0},
        {"PNG with alpha", Format::Png, true, 33, 17, true, 0},
        {"PNG with alpha, narrow", Format::Png, true, 3, 9, true, 0},
        {"PNG without pixels", Format::Png, false, 0, 5, false, 0},
        {"JPEG of one pixel", Format::Jpeg, false, 1, 1, true, 6},
        {"JPEG", Format::Jpeg, false, 33, 17, true, 6},
        {"JPEG without pixels", Format::Jpeg, false, 0, 5, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<uint32_t> pixels = rampPixels(c.width, c.height, c.alpha);
        const std::vector<uint8_t> rows = rowsOf(pixels, c.alpha);
        std::vector<uint8_t> file;
        const bool written = c.format == Format::Png
                                 ? platform::gfx::EncodePng(rows.data(), c.width, c.height, c.alpha, &file)
                                 : platform::gfx::EncodeJpeg(rows.data(), c.width, c.height, 95, &file);
        ASSERT_EQ(written, c.written);
        if (!written) continue;
        PixelBuffer read;
        ASSERT_TRUE(c.format == Format::Png ? platform::gfx::DecodePng(file.data(), file.size(), &read)
                                            : platform::gfx::DecodeJpeg(file.data(), file.size(), &read));
        ASSERT_EQ(read.width, c.width);
        ASSERT_EQ(read.height, c.height);
        EXPECT_EQ(read.hasAlpha, c.alpha);
        int worst = 0;
        for (size_t i = 0; i < pixels.size(); ++i)
            worst = std::max(worst, farthest(read.pixels[i], platform::gfx::Premultiply(pixels[i])));
        EXPECT_LE(worst, c.tolerance);
    }
}
