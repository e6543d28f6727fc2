/*
 * Wraps libsoxr for the mixer: Converter_Prepare makes or keeps a streaming converter in a
 * RateConverter, Converter_Process feeds it interleaved float frames, Converter_Clear empties it
 * on a seek and Converter_Free releases it, while Converter_ConvertAll converts a whole buffer in
 * one call. A varying converter is made once at a low ratio and is then set to each new ratio in
 * place. When setting a ratio fails the converter is freed, leaving state null, and Process then
 * makes nothing.
 */
#include "platform/audio/rate_converter.h"

#include <algorithm>
#include <cmath>

namespace platform {
namespace {

soxr_quality_spec_t qualitySpec(ConverterQuality quality) {
    if (quality == ConverterQuality::Varying) return soxr_quality_spec(SOXR_HQ, SOXR_VR);
    return soxr_quality_spec(quality == ConverterQuality::Effect ? SOXR_LQ : SOXR_HQ, 0);
}

// One thread: the mixer already runs on its own.
soxr_runtime_spec_t runtimeSpec() {
    return soxr_runtime_spec(1);
}

}  // namespace

bool Converter_Keeps(const RateConverter& c, ConverterQuality quality, int channels, double inRate,
                     int outRate) {
    if (!c.state || c.quality != quality || c.channels != channels) return false;
    // For example, made for 44100 to 48000 its lowestRatio is about 0.459, so a later ratio of 0.5
    // keeps it.
    if (quality == ConverterQuality::Varying) return inRate / outRate >= c.lowestRatio;
    return c.inRate == inRate && c.outRate == outRate;
}

bool Converter_Prepare(RateConverter& c, ConverterQuality quality, int channels, double inRate, int outRate) {
    const bool varying = quality == ConverterQuality::Varying;
    if (Converter_Keeps(c, quality, channels, inRate, outRate)) {
        if (varying && (c.inRate != inRate || c.outRate != outRate)) {
            c.inRate = inRate;
            c.outRate = outRate;
            // Freed here, state is null, so Prepare returns false.
            if (soxr_set_io_ratio(c.state, inRate / outRate, 0) != nullptr) Converter_Free(c);
        }
        return c.state != nullptr;
    }
    Converter_Free(c);
    const soxr_io_spec_t io = soxr_io_spec(SOXR_FLOAT32_I, SOXR_FLOAT32_I);
    const soxr_quality_spec_t q = qualitySpec(quality);
    const soxr_runtime_spec_t runtime = runtimeSpec();
    soxr_error_t error = nullptr;
    // A varying converter takes any ratio from the one it is made with, or
    // from 1 when that is above 1: made for half the ratio, it follows a
    // speed that halves without being made again.
    c.lowestRatio = std::min(inRate / outRate / 2, 1.0);
    c.state = varying
                  ? soxr_create(c.lowestRatio, 1, static_cast<unsigned>(channels), &error, &io, &q, &runtime)
                  : soxr_create(inRate, outRate, static_cast<unsigned>(channels), &error, &io, &q, &runtime);
    // The varying converter starts at lowestRatio; it is set to the real ratio at once, with no
    // glide.
    if (!error && varying) error = soxr_set_io_ratio(c.state, inRate / outRate, 0);
    if (error && c.state) {
        soxr_delete(c.state);
        c.state = nullptr;
    }
    // Settings are stored even after a failure; the null state still makes Converter_Keeps refuse
    // them next time.
    c.quality = quality;
    c.channels = channels;
    c.inRate = inRate;
    c.outRate = outRate;
    return c.state != nullptr;
}

void Converter_Clear(RateConverter& c) {
    if (!c.state) return;
    soxr_clear(c.state);
    // Cleared, a varying converter is back at the ratio it was made with.
    if (c.quality == ConverterQuality::Varying &&
        soxr_set_io_ratio(c.state, c.inRate / c.outRate, 0) != nullptr)
        Converter_Free(c);
}

void Converter_Free(RateConverter& c) {
    if (c.state) soxr_delete(c.state);
    c.state = nullptr;
}

size_t Converter_Process(RateConverter& c, const float* in, size_t inFrames, size_t* used, float* out,
                         size_t outFrames) {
    *used = 0;
    if (!c.state) return 0;
    size_t made = 0;
    // A soxr error is reported as zero frames made.
    if (soxr_process(c.state, in, in ? inFrames : 0, used, out, outFrames, &made) != nullptr) return 0;
    return made;
}

bool Converter_ConvertAll(const std::vector<float>& in, int channels, int inRate, int outRate,
                          std::vector<float>* out) {
    const size_t inFrames = in.size() / static_cast<size_t>(channels);
    const double ratio = static_cast<double>(outRate) / inRate;
    // Room for the expected output plus 64 frames of slack, for example 1000 frames from 44100 to
    // 48000 gives 1089 + 64 frames; the vector is trimmed to what was made.
    out->resize((static_cast<size_t>(std::ceil(static_cast<double>(inFrames) * ratio)) + 64) *
                static_cast<size_t>(channels));
    const soxr_io_spec_t io = soxr_io_spec(SOXR_FLOAT32_I, SOXR_FLOAT32_I);
    const soxr_quality_spec_t q = qualitySpec(ConverterQuality::Stream);
    const soxr_runtime_spec_t runtime = runtimeSpec();
    size_t made = 0;
    const soxr_error_t error =
        soxr_oneshot(inRate, outRate, static_cast<unsigned>(channels), in.data(), inFrames, nullptr,
                     out->data(), out->size() / static_cast<size_t>(channels), &made, &io, &q, &runtime);
    if (error) return false;
    out->resize(made * static_cast<size_t>(channels));
    return true;
}

}  // namespace platform
