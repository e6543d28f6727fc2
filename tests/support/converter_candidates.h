// The sample-rate converters the mixer's choice was measured among:
// libsamplerate's, the speexdsp resampler and libsoxr at several qualities,
// and the mixer's own three (mixer-effects, mixer-streams, mixer-movies).
// Each streams interleaved float frames in the mixer's slices at a fixed
// ratio, as a voice does while it plays.
#pragma once

#include <memory>
#include <string>
#include <vector>

struct ConverterCandidate {
    std::string name;
    // A fresh conversion from one rate to another.
    virtual void Start(int channels, int inRate, int outRate) = 0;
    // Converts in; returns output frames written, sets *used to input frames taken.
    virtual long Process(const float* in, long inFrames, long* used, float* out, long outFrames) = 0;
    virtual ~ConverterCandidate() = default;
};

std::vector<std::string> ConverterCandidateNames();
std::unique_ptr<ConverterCandidate> MakeConverterCandidate(const std::string& name);

// Converts a whole signal through the candidate in slices of at most 512
// output frames; the first frames the converter holds back are not dropped,
// so the result may lag the input by the converter's delay.
std::vector<float> ConvertSignal(ConverterCandidate& converter, const std::vector<float>& in, int channels,
                                 int inRate, int outRate);
