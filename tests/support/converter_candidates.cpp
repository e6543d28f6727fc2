/*
 * Wraps three resampling libraries and the engine's own converter behind one streaming interface,
 * so that tests can compare them by name. Each candidate builds its converter state in Start,
 * first freeing any earlier state, and Process converts as much input as fits in the output
 * buffer, reporting how many input frames it took. kCandidates maps each name to a family and a
 * setting, and MakeConverterCandidate builds the matching wrapper. ConvertSignal drives a
 * candidate through a whole signal in 512-frame slices, then feeds silence until the expected
 * length is reached.
 */
#include "support/converter_candidates.h"

#include <samplerate.h>
#include <soxr.h>
#include <speex/speex_resampler.h>

#include <algorithm>
#include <cmath>

#include "platform/audio/rate_converter.h"

namespace {

struct SamplerateCandidate : ConverterCandidate {
    int type = SRC_LINEAR;
    SRC_STATE* state = nullptr;
    // Output rate over input rate, passed on every process call; for example, 44100 to 48000 gives
    // about 1.088.
    double ratio = 1;
    void Start(int channels, int inRate, int outRate) override {
        int error = 0;
        if (state) src_delete(state);
        state = src_new(type, channels, &error);
        ratio = static_cast<double>(outRate) / inRate;
    }
    long Process(const float* in, long inFrames, long* used, float* out, long outFrames) override {
        // Zero-initialising leaves end_of_input at 0, so libsamplerate may keep frames back for
        // the calls that follow.
        SRC_DATA d{};
        d.data_in = in;
        d.input_frames = inFrames;
        d.data_out = out;
        d.output_frames = outFrames;
        d.src_ratio = ratio;
        src_process(state, &d);
        *used = d.input_frames_used;
        return d.output_frames_gen;
    }
    ~SamplerateCandidate() override {
        if (state) src_delete(state);
    }
};

struct SpeexCandidate : ConverterCandidate {
    int quality = 0;
    SpeexResamplerState* state = nullptr;
    void Start(int channels, int inRate, int outRate) override {
        if (state) speex_resampler_destroy(state);
        int error = 0;
        state = speex_resampler_init(static_cast<spx_uint32_t>(channels), static_cast<spx_uint32_t>(inRate),
                                     static_cast<spx_uint32_t>(outRate), quality, &error);
        // Drops the resampler's leading zero samples, so its output does not start with the
        // filter's startup delay.
        speex_resampler_skip_zeros(state);
    }
    long Process(const float* in, long inFrames, long* used, float* out, long outFrames) override {
        // Speex takes both lengths by pointer: they go in as the capacities and come back as the
        // frames consumed and produced.
        auto inLen = static_cast<spx_uint32_t>(inFrames);
        auto outLen = static_cast<spx_uint32_t>(outFrames);
        speex_resampler_process_interleaved_float(state, in, &inLen, out, &outLen);
        *used = static_cast<long>(inLen);
        return static_cast<long>(outLen);
    }
    ~SpeexCandidate() override {
        if (state) speex_resampler_destroy(state);
    }
};

struct SoxrCandidate : ConverterCandidate {
    unsigned long recipe = SOXR_QQ;
    soxr_t state = nullptr;
    void Start(int channels, int inRate, int outRate) override {
        if (state) soxr_delete(state);
        // Interleaved 32-bit floats in and out, the same frame layout that the other candidates
        // take.
        const soxr_io_spec_t io = soxr_io_spec(SOXR_FLOAT32_I, SOXR_FLOAT32_I);
        const soxr_quality_spec_t quality = soxr_quality_spec(recipe, 0);
        // A single thread, so the libsoxr timings are comparable with the other candidates, which
        // run on one thread.
        const soxr_runtime_spec_t runtime = soxr_runtime_spec(1);
        soxr_error_t error = nullptr;
        state =
            soxr_create(inRate, outRate, static_cast<unsigned>(channels), &error, &io, &quality, &runtime);
    }
    long Process(const float* in, long inFrames, long* used, float* out, long outFrames) override {
        size_t inDone = 0, outDone = 0;
        soxr_process(state, in, static_cast<size_t>(inFrames), &inDone, out, static_cast<size_t>(outFrames),
                     &outDone);
        *used = static_cast<long>(inDone);
        return static_cast<long>(outDone);
    }
    ~SoxrCandidate() override {
        if (state) soxr_delete(state);
    }
};

// The mixer's own, as it uses it.
struct EngineCandidate : ConverterCandidate {
    platform::ConverterQuality quality = platform::ConverterQuality::Effect;
    platform::RateConverter converter;
    void Start(int channels, int inRate, int outRate) override {
        // Free comes before every Prepare, the first one included, so Start can be called again
        // for a new conversion.
        platform::Converter_Free(converter);
        platform::Converter_Prepare(converter, quality, channels, inRate, outRate);
    }
    long Process(const float* in, long inFrames, long* used, float* out, long outFrames) override {
        size_t taken = 0;
        const size_t made = platform::Converter_Process(converter, in, static_cast<size_t>(inFrames), &taken,
                                                        out, static_cast<size_t>(outFrames));
        *used = static_cast<long>(taken);
        return static_cast<long>(made);
    }
    ~EngineCandidate() override { platform::Converter_Free(converter); }
};

struct Named {
    const char* name;
    int family;  // 0 libsamplerate, 1 speexdsp, 2 libsoxr, 3 the mixer's
    // The library's converter type, the speex quality level, the soxr recipe or the mixer's
    // quality value, depending on the family.
    int setting;
};

// Names are searched in order; a name that is not in this table makes MakeConverterCandidate
// return null.
constexpr Named kCandidates[] = {
    {"src-linear", 0, SRC_LINEAR},
    {"src-zoh", 0, SRC_ZERO_ORDER_HOLD},
    {"src-sinc-fastest", 0, SRC_SINC_FASTEST},
    {"src-sinc-medium", 0, SRC_SINC_MEDIUM_QUALITY},
    {"speex-q0", 1, 0},
    {"speex-q1", 1, 1},
    {"speex-q3", 1, 3},
    {"speex-q5", 1, 5},
    {"soxr-quick", 2, SOXR_QQ},
    {"soxr-low", 2, SOXR_LQ},
    {"soxr-medium", 2, SOXR_MQ},
    {"soxr-high", 2, SOXR_HQ},
    {"mixer-effects", 3, static_cast<int>(platform::ConverterQuality::Effect)},
    {"mixer-streams", 3, static_cast<int>(platform::ConverterQuality::Stream)},
    {"mixer-movies", 3, static_cast<int>(platform::ConverterQuality::Varying)},
};

}  // namespace

std::vector<std::string> ConverterCandidateNames() {
    std::vector<std::string> names;
    for (const Named& c : kCandidates)
        names.emplace_back(c.name);
    return names;
}

std::unique_ptr<ConverterCandidate> MakeConverterCandidate(const std::string& name) {
    for (const Named& c : kCandidates) {
        if (name != c.name) continue;
        std::unique_ptr<ConverterCandidate> made;
        if (c.family == 0) {
            auto s = std::make_unique<SamplerateCandidate>();
            s->type = c.setting;
            made = std::move(s);
        } else if (c.family == 1) {
            auto s = std::make_unique<SpeexCandidate>();
            s->quality = c.setting;
            made = std::move(s);
        } else if (c.family == 2) {
            auto s = std::make_unique<SoxrCandidate>();
            s->recipe = static_cast<unsigned long>(c.setting);
            made = std::move(s);
        } else {
            auto s = std::make_unique<EngineCandidate>();
            s->quality = static_cast<platform::ConverterQuality>(c.setting);
            made = std::move(s);
        }
        // The name stored on the candidate is the one it was looked up by, so results can be
        // reported under that name.
        made->name = name;
        return made;
    }
    return nullptr;
}

std::vector<float> ConvertSignal(ConverterCandidate& converter, const std::vector<float>& in, int channels,
                                 int inRate, int outRate) {
    converter.Start(channels, inRate, outRate);
    const double ratio = static_cast<double>(outRate) / inRate;
    const long inFrames = static_cast<long>(in.size()) / channels;
    std::vector<float> out;
    std::vector<float> slice(512 * static_cast<size_t>(channels));
    long at = 0;
    // Silence after the signal flushes what the converter holds back.
    const std::vector<float> tail(4096 * static_cast<size_t>(channels), 0.0f);
    long tailAt = 0;
    // The expected output length is the floor of input frames times the ratio; 1000 frames from
    // 22050 to 44100 gives 2000.
    const long wanted = static_cast<long>(std::floor(inFrames * ratio));
    while (static_cast<long>(out.size()) / channels < wanted) {
        const bool inSignal = at < inFrames;
        const float* from = inSignal ? in.data() + at * channels : tail.data() + tailAt * channels;
        // Inside the signal, at most the 512 frames that remain; in the tail, always 512 frames of
        // silence.
        const long left = inSignal ? std::min<long>(inFrames - at, 512) : 512;
        // Stops when another slice would run past the 4096 silent frames, so a converter that
        // falls short ends the loop.
        if (!inSignal && tailAt + left > 4096) break;
        long used = 0;
        const long made = converter.Process(from, left, &used, slice.data(), 512);
        // Only the frames that were made are copied; the samples are interleaved, so each frame
        // spans `channels` floats.
        out.insert(out.end(), slice.begin(), slice.begin() + made * channels);
        if (inSignal) {
            at += used;
        } else {
            tailAt += used;
        }
    }
    // Trims any extra frames the flush produced down to the wanted length; a converter that fell
    // short leaves the result shorter.
    out.resize(static_cast<size_t>(std::min<long>(wanted, static_cast<long>(out.size()) / channels)) *
               channels);
    return out;
}
