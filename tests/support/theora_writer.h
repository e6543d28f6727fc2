// Small Ogg Theora movies for tests: one solid colour per frame.
#pragma once

#include <cstdint>
#include <vector>

// A movie of width x height pixels at fps frames per second, frame i filled
// with colours[i] (0xRRGGBB); the bytes of an .ogv file.
std::vector<uint8_t> SolidColourMovie(int width, int height, int fps, const std::vector<uint32_t>& colours);
