// Small image files built in memory, for the image loaders and pixel tests.
// Pixels are straight (not premultiplied) 0xAARRGGBB, row by row from the top.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

std::vector<uint32_t> SolidPixels(int width, int height, uint32_t argb);
// Uncompressed or run-length TGA, 24-bit (alpha dropped) or 32-bit, top-down.
std::vector<uint8_t> MakeTga(int width, int height, const std::vector<uint32_t>& argb, bool alpha,
                             bool rle = false);
// 16-bit grey-with-alpha TGA (image type 3, or 11 run-length with raw and
// run packets), top-down or bottom-up: the grey is each pixel's low byte.
std::vector<uint8_t> MakeGreyAlphaTga(int width, int height, const std::vector<uint32_t>& argb, bool rle,
                                      bool topDown);
// 24-bit bottom-up BMP.
std::vector<uint8_t> MakeBmp(int width, int height, const std::vector<uint32_t>& argb);
// Uncompressed baseline RGB TIFF, one strip.
std::vector<uint8_t> MakeTiff(int width, int height, const std::vector<uint32_t>& argb);
// 8-bit RGBA PNG of one colour, deflated row by row: a file of a few hundred
// kilobytes for the largest image side, made without the image in memory.
std::vector<uint8_t> MakeSolidPng(int width, int height, uint32_t argb);

// The chunk that says how a PNG's samples are coded: none, "sRGB", a gAMA
// of 1/2.2 (as sRGB), or a gAMA of 1.0 (linear light).
enum class PngGamma { None, Srgb, Gamma22, Linear };
// PNG written by libpng, as paint programs write it: grey (1 channel), grey
// with alpha (2), RGB (3) or RGBA (4) samples of 8 or 16 bits, row by row
// from the top, plain or Adam7-interlaced.
std::vector<uint8_t> MakePng(int width, int height, int channels, int bits,
                             const std::vector<uint16_t>& samples, bool interlaced,
                             PngGamma gamma = PngGamma::None);

// The PNG with a chunk of the type and body given after its header chunk.
std::vector<uint8_t> WithChunkAfterHeader(const std::vector<uint8_t>& png, const char* type,
                                          const std::vector<uint8_t>& body);
// A PNG of one grey pixel whose second chunk, of the type given, declares
// 1 GiB but holds four bytes, followed by the end chunk: 57 bytes, as the
// "huge chunk" crashers of libpng's own test set.
std::vector<uint8_t> MakePngDeclaringHugeChunk(const char* type);
