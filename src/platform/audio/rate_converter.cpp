#include "platform/audio/rate_converter.h"

#include <cmath>

namespace platform {
namespace {

soxr_quality_spec_t qualitySpec(ConverterQuality quality) {
    return soxr_quality_spec(quality == ConverterQuality::Effect ? SOXR_LQ : SOXR_HQ, 0);
}

// One thread: the mixer already runs on its own.
soxr_runtime_spec_t runtimeSpec() {
    return soxr_runtime_spec(1);
}

}  // namespace

bool Converter_Prepare(RateConverter& c, ConverterQuality quality, int channels, double inRate, int outRate) {
    if (c.state && c.quality == quality && c.channels == channels && c.inRate == inRate &&
        c.outRate == outRate)
        return true;
    Converter_Free(c);
    const soxr_io_spec_t io = soxr_io_spec(SOXR_FLOAT32_I, SOXR_FLOAT32_I);
    const soxr_quality_spec_t q = qualitySpec(quality);
    const soxr_runtime_spec_t runtime = runtimeSpec();
    soxr_error_t error = nullptr;
    c.state = soxr_create(inRate, outRate, static_cast<unsigned>(channels), &error, &io, &q, &runtime);
    if (error && c.state) {
        soxr_delete(c.state);
        c.state = nullptr;
    }
    c.quality = quality;
    c.channels = channels;
    c.inRate = inRate;
    c.outRate = outRate;
    return c.state != nullptr;
}

void Converter_Clear(RateConverter& c) {
    if (c.state) soxr_clear(c.state);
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
    if (soxr_process(c.state, in, in ? inFrames : 0, used, out, outFrames, &made) != nullptr) return 0;
    return made;
}

bool Converter_ConvertAll(const std::vector<float>& in, int channels, int inRate, int outRate,
                          std::vector<float>* out) {
    const size_t inFrames = in.size() / static_cast<size_t>(channels);
    const double ratio = static_cast<double>(outRate) / inRate;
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
