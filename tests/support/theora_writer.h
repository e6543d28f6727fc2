// Small Ogg Theora movies for tests: solid colours or painted frames, with a
// Vorbis sound track of given samples when asked, its stream before or after
// the picture's.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

// A movie of width x height pixels at fps frames per second, frame i filled
// with colours[i] (0xRRGGBB); the bytes of an .ogv file.
std::vector<uint8_t> SolidColourMovie(int width, int height, int fps, const std::vector<uint32_t>& colours);

struct MovieSoundTrack {
    std::vector<float> samples;  // interleaved, in the Vorbis channel order
    int rate = 44100;
    int channels = 2;
    // In place of the samples: the pages of an Ogg Vorbis file made by
    // another encoder, as they are.
    std::vector<uint8_t> oggVorbis;
    // The sound's stream starts the file: its first page and its other
    // headers come before the picture's.
    bool first = false;
    // Where the first sample stands, as the granule positions of the
    // written samples say: this many seconds after the picture's first
    // frame; before it when negative, the samples before the picture's
    // start then to be cut off (the first page's granule position falls
    // short of what it decodes).
    double startSeconds = 0;
};

struct MovieLayout {
    int width = 32;
    int height = 32;
    int fps = 30;
    int frames = 1;
    // The pixels of frame i (0xRRGGBB, row by row, width x height).
    std::function<void(int frame, std::vector<uint32_t>& pixels)> paint;
    // A keyframe at least every this many frames (the encoder adds one where
    // a frame has little of the one before).
    int keyframeEvery = 64;
    // The frames are written this many times one after the other, so that a
    // long movie costs the encoder no more than its first frames.
    // keyframeEvery divides frames when this is above 1.
    int repeats = 1;
    int quality = 48;  // 0-63
    // The granule positions count the first frame as this one: the
    // picture's start stands this many frames into the stream's time.
    int firstFrame = 0;
    const MovieSoundTrack* sound = nullptr;
};

std::vector<uint8_t> MakeMovie(const MovieLayout& layout);

// A movie of grain that the encoder cannot pack (64 x 48 pixels, kilobytes a
// frame) of at least the bytes given: a load of it reads and scans megabytes.
std::vector<uint8_t> GrainMovieOfAtLeast(size_t bytes);
