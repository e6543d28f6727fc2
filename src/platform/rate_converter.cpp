/*
 * Converts sample rates with libsoxr, opened on first need: Converter_Load fills the soxr function
 * table through OptionalLibrary_Open. Converter_Prepare keeps a RateConverter's soxr state while
 * its quality, channel count and rates stay the same and builds a new one otherwise;
 * Converter_Process streams interleaved float frames through it, Converter_Clear resets it and
 * Converter_Free deletes it. Converter_ConvertAll converts a whole buffer in one call. Calls on an
 * existing state use soxr() without asking, as a state is only made after a load succeeded.
 */
#include "platform/rate_converter.h"

#include <cmath>

#include "platform/optional_library.h"

namespace platform {
namespace {

// Each name becomes a member of SoxrLibrary and a symbol Converter_Load resolves.
#define ENGINE_SOXR_FUNCTIONS(X) \
    X(soxr_io_spec)              \
    X(soxr_quality_spec)         \
    X(soxr_runtime_spec)         \
    X(soxr_create)               \
    X(soxr_clear)                \
    X(soxr_delete)               \
    X(soxr_process)              \
    X(soxr_oneshot)

// Members stay null until the open resolves them, and go back to null when any one is missing.
struct SoxrLibrary {
#define ENGINE_SOXR_MEMBER(name) decltype(&::name) name = nullptr;
    ENGINE_SOXR_FUNCTIONS(ENGINE_SOXR_MEMBER)
#undef ENGINE_SOXR_MEMBER
};

// A converter exists only once the library is open, so the calls on a
// converter use the table without asking.
const SoxrLibrary& soxr() {
    return LibraryTable<SoxrLibrary>();
}

soxr_quality_spec_t qualitySpec(ConverterQuality quality) {
    // Effect asks for soxr's low quality, every other quality for high quality.
    return soxr().soxr_quality_spec(quality == ConverterQuality::Effect ? SOXR_LQ : SOXR_HQ, 0);
}

// One thread: the mixer already runs on its own.
soxr_runtime_spec_t runtimeSpec() {
    return soxr().soxr_runtime_spec(1);
}

}  // namespace

// After the first answer the open is read from an atomic without the lock, so the mixer's thread
// may call this on every prepare.
bool Converter_Load() {
    SoxrLibrary& t = LibraryTable<SoxrLibrary>();
    // Built once, pointing into the table that is never destroyed.
    static const LibrarySymbol kSymbols[] = {
#define ENGINE_SOXR_SYMBOL(name) {#name, reinterpret_cast<void**>(&t.name)},
        ENGINE_SOXR_FUNCTIONS(ENGINE_SOXR_SYMBOL)
#undef ENGINE_SOXR_SYMBOL
    };
    return OptionalLibrary_Table(OptionalLibrary::Soxr, t, kSymbols) != nullptr;
}

bool Converter_Prepare(RateConverter& c, ConverterQuality quality, int channels, double inRate, int outRate) {
    // inRate is a double, so a changed fractional rate also makes a new converter.
    if (c.state && c.quality == quality && c.channels == channels && c.inRate == inRate &&
        c.outRate == outRate)
        return true;
    // Freed before loading, so a failed load leaves no stale state behind.
    Converter_Free(c);
    if (!Converter_Load()) return false;
    const soxr_io_spec_t io = soxr().soxr_io_spec(SOXR_FLOAT32_I, SOXR_FLOAT32_I);
    const soxr_quality_spec_t q = qualitySpec(quality);
    const soxr_runtime_spec_t runtime = runtimeSpec();
    soxr_error_t error = nullptr;
    c.state = soxr().soxr_create(inRate, outRate, static_cast<unsigned>(channels), &error, &io, &q, &runtime);
    // A state that came with an error is deleted, so failure always means no state.
    if (error && c.state) {
        soxr().soxr_delete(c.state);
        c.state = nullptr;
    }
    // Recorded even on failure; with no state the check above fails and the next call tries again.
    c.quality = quality;
    c.channels = channels;
    c.inRate = inRate;
    c.outRate = outRate;
    return c.state != nullptr;
}

void Converter_Clear(RateConverter& c) {
    if (c.state) soxr().soxr_clear(c.state);
}

void Converter_Free(RateConverter& c) {
    if (c.state) soxr().soxr_delete(c.state);
    c.state = nullptr;
}

size_t Converter_Process(RateConverter& c, const float* in, size_t inFrames, size_t* used, float* out,
                         size_t outFrames) {
    *used = 0;
    if (!c.state) return 0;
    size_t made = 0;
    // A null input passes zero frames, which soxr takes as the end of input so it drains what it
    // holds; an error reports nothing made.
    if (soxr().soxr_process(c.state, in, in ? inFrames : 0, used, out, outFrames, &made) != nullptr) return 0;
    return made;
}

bool Converter_ConvertAll(const std::vector<float>& in, int channels, int inRate, int outRate,
                          std::vector<float>* out) {
    if (!Converter_Load()) return false;
    const size_t inFrames = in.size() / static_cast<size_t>(channels);
    const double ratio = static_cast<double>(outRate) / inRate;
    // Room for every output frame plus 64 spare: 1000 frames from 22050 to 44100 in stereo gives
    // (2000 + 64) × 2 = 4128 floats.
    out->resize((static_cast<size_t>(std::ceil(static_cast<double>(inFrames) * ratio)) + 64) *
                static_cast<size_t>(channels));
    const soxr_io_spec_t io = soxr().soxr_io_spec(SOXR_FLOAT32_I, SOXR_FLOAT32_I);
    const soxr_quality_spec_t q = qualitySpec(ConverterQuality::Stream);
    const soxr_runtime_spec_t runtime = runtimeSpec();
    size_t made = 0;
    // The input frames used are not asked for (null); only the frames made.
    const soxr_error_t error = soxr().soxr_oneshot(
        inRate, outRate, static_cast<unsigned>(channels), in.data(), inFrames, nullptr, out->data(),
        out->size() / static_cast<size_t>(channels), &made, &io, &q, &runtime);
    if (error) return false;
    // Cut down to the frames actually made.
    out->resize(made * static_cast<size_t>(channels));
    return true;
}

}  // namespace platform
