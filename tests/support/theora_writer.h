// Small Ogg Theora movies for tests: one solid colour per frame.
#pragma once

#include <cstdint>
#include <vector>

// A movie of width x height pixels at fps frames per second, frame i filled
// with colours[i] (0xRRGGBB); the bytes of an .ogv file.
std::vector<uint8_t> SolidColourMovie(int width, int height, int fps, const std::vector<uint32_t>& colours);

// The movie with a sound joined in (an Ogg Vorbis file of one stream, under
// a serial number of its own): the first page of each, then the movie's other
// pages, then the sound's.
std::vector<uint8_t> WithOggSound(const std::vector<uint8_t>& movie, const std::vector<uint8_t>& sound);
