// Sample-rate conversion for the mixer, on libsoxr, chosen by measurement
// against libsamplerate's converters and the speexdsp resampler (the mixer
// benchmark and the converter quality test): at each quality it was the
// fastest, and its low quality already keeps aliasing and noise far below
// hearing. Sounds played at a changed frequency get the cheap quality; a
// streamed sound at a rate other than the device's, and decoded sounds
// brought to the device rate once at load, get the high one. A movie's sound
// gets libsoxr's converter of varying rate: its ratio changes from one output
// frame to the next without dropping or repeating what it holds, as the
// movie's speed changes and as the sound is nudged toward its picture. It
// costs some times the others (about 5 ms of a processor per second of
// sound), which one movie at a time can afford.
#pragma once

#include <soxr.h>

#include <cstddef>
#include <vector>

namespace platform {

enum class ConverterQuality { Effect, Stream, Varying };

struct RateConverter {
    soxr_t state = nullptr;
    ConverterQuality quality = ConverterQuality::Effect;
    int channels = 0;
    double inRate = 0;
    int outRate = 0;
    // Varying: the lowest ratio of input to output frames it takes.
    double lowestRatio = 0;
};

// Makes the converter for these rates, or keeps it when they are the ones
// it has; a change of rate starts a new one, but for a varying converter
// that takes the new ratio as it stands. False when none can be made.
bool Converter_Prepare(RateConverter& converter, ConverterQuality quality, int channels, double inRate,
                       int outRate);
// Whether Converter_Prepare keeps what the converter holds for these rates.
bool Converter_Keeps(const RateConverter& converter, ConverterQuality quality, int channels, double inRate,
                     int outRate);
// Forgets the signal so far (a seek); the rates stay.
void Converter_Clear(RateConverter& converter);
void Converter_Free(RateConverter& converter);
// Converts frames; *used tells how many input frames were taken. A null
// input says the signal has ended: what the converter holds comes out.
size_t Converter_Process(RateConverter& converter, const float* in, size_t inFrames, size_t* used, float* out,
                         size_t outFrames);
// A whole signal at once, at the high quality; false when it fails.
bool Converter_ConvertAll(const std::vector<float>& in, int channels, int inRate, int outRate,
                          std::vector<float>* out);

}  // namespace platform
