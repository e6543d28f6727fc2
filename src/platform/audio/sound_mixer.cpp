#include "platform/audio/sound_mixer.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstring>
#include <exception>
#include <thread>

#include "platform/audio/midi.h"
#include "platform/audio/movie_voice.h"
#include "platform/audio/output_clock.h"
#include "platform/backend/backend.h"
#include "platform/backend/backend_internal.h"
#include "platform/files/log.h"

namespace platform {
namespace {

constexpr int kHeadlessRate = 48000;
// Frames the feeder keeps mixed ahead of the device: about 40 ms at 48 kHz.
constexpr int kRingFrames = 2048;
constexpr int kFeedSlice = 256;
constexpr int64_t kStreamChunkFrames = 4096;

struct MixerState {
    std::mutex lock;
    // Callers of Mixer_Lock that wait for it: the mix gives way to them
    // between two voices (see Mixer_Render).
    std::atomic<int> waiting{0};
    int rate = kHeadlessRate;
    int curveFactor = 50;
    std::vector<SoundVoice*> voices;
    // Changes whenever the list of voices changes.
    uint64_t listChanges = 0;
    // Counts the slices mixed; a voice notes the last one that mixed it.
    uint64_t slices = 0;
    // The output frame the mix makes next, and the end of the slice it makes.
    int64_t framesOut = 0;
    int64_t sliceEnd = 0;
    std::vector<float> extraBuffer;
    MixerExtraSource extra = nullptr;
    // Read without the lock: every play of a sound asks it, and a mixer
    // with much to mix would hold each of them up.
    std::atomic<bool> deviceOpen{false};
    bool headlessDevicePresent = true;
};

MixerState& mixer() {
    // Never destroyed: sound handles freed at exit still detach from it.
    static MixerState& state = *new MixerState();
    return state;
}

// The output's clock as the taker of the mix learns it, and as it shows it
// to the game's thread.
struct SharedOutputClock {
    // Written by the thread that takes the mix alone.
    OutputClock learnt;
    DeviceTakes takes;
    // What it publishes to the game's thread: a sequence count, odd while
    // it writes.
    std::atomic<uint64_t> sequence{0};
    std::atomic<double> shownFrame{0};
    std::atomic<int64_t> shownMicros{0};
    std::atomic<double> shownRate{0};
    std::atomic<bool> taken{false};
    std::atomic<int64_t> takenFrom{-1};
    // Frames of silence the output played in place of the mix since it
    // started: the clock learns the output's own frames, the mix's and these
    // together, and shows the frames of the mix.
    int64_t silence = 0;
    // Output frames mixed, read by the taker of the mix without the lock.
    std::atomic<int64_t> mixed{0};
};

SharedOutputClock& outputClock() {
    static SharedOutputClock& c = *new SharedOutputClock();
    return c;
}

// Single producer (the feeder), single consumer (the device callback).
struct OutputRing {
    std::vector<float> samples = std::vector<float>(kRingFrames * 2);
    std::atomic<uint64_t> written{0};
    std::atomic<uint64_t> read{0};
    // The output frame of the ring's first, as the feeder started.
    std::atomic<int64_t> firstFrame{0};
    std::atomic<bool> running{false};
    std::thread feeder;
};

OutputRing& ring() {
    static OutputRing& r = *new OutputRing();
    return r;
}

// The ring is made when a device opens: a run that opened none allocates
// nothing for it, not even as it ends.
std::atomic<bool> g_ringMade{false};

void feederLoop() {
    OutputRing& r = ring();
    std::vector<float> slice(kFeedSlice * 2);
    while (r.running.load(std::memory_order_acquire)) {
        const uint64_t w = r.written.load(std::memory_order_relaxed);
        const uint64_t filled = w - r.read.load(std::memory_order_acquire);
        if (kRingFrames - static_cast<int64_t>(filled) < kFeedSlice) {
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
            continue;
        }
        Mixer_Render(slice.data(), kFeedSlice);
        for (int i = 0; i < kFeedSlice; ++i) {
            const size_t at = static_cast<size_t>((w + i) % kRingFrames) * 2;
            r.samples[at] = slice[2 * i];
            r.samples[at + 1] = slice[2 * i + 1];
        }
        r.written.store(w + kFeedSlice, std::memory_order_release);
    }
}

void seekStream(SoundVoice& v, int64_t frame);

void seekData(SoundVoice& v, int64_t dataFrame) {
    dataFrame = std::min(dataFrame, v.data->dataFrames);
    if (!v.movie) dataFrame = std::max<int64_t>(dataFrame, 0);
    v.feedPosition = dataFrame;
    if (!v.data->decoded) seekStream(v, std::max<int64_t>(dataFrame, 0));
}

void seekStream(SoundVoice& v, int64_t frame) {
    v.chunkFrames = v.chunkRead = 0;
    // A decoder that failed was logged as it failed, and is never sought again.
    if (v.decoder->failed) {
        v.playing = false;
        return;
    }
    if (!Decoder_Seek(*v.decoder, frame)) {
        Log_Write("sound: a seek in a streamed sound failed\n");
        v.playing = false;
    }
}

// The frames that a voice plays next, without copying where the data allows:
// the end of the sound or the loop wraps here. 0 when the voice has ended.
int64_t fetch(SoundVoice& v, int64_t maxFrames, const float** out) {
    const SoundData& d = *v.data;
    if (!v.playing) return 0;
    int64_t end = d.dataFrames;
    if (v.looping && v.loopEnd > 0 && v.loopEnd < end) end = v.loopEnd;
    if (v.feedPosition < 0) {
        // Silence until a movie's sound starts.
        static const std::array<float, static_cast<size_t>(kMixSlice) * 2> silence{};
        const int64_t n = std::min({maxFrames, -v.feedPosition, int64_t{kMixSlice}});
        *out = silence.data();
        v.feedPosition += n;
        return n;
    }
    if (v.feedPosition >= end) {
        if (!v.looping) return 0;
        const int64_t start = v.loopStart < end ? v.loopStart : 0;
        if (start >= end) return 0;
        // The converter goes on across the loop, so the loop joins without a seam.
        seekData(v, start);
        if (!v.playing) return 0;
    }
    if (d.decoded) {
        const int64_t n = std::min(maxFrames, end - v.feedPosition);
        *out = d.pcm.data() + v.feedPosition * d.channels;
        v.feedPosition += n;
        return n;
    }
    if (v.chunkRead >= v.chunkFrames) {
        const int64_t want = std::min<int64_t>(kStreamChunkFrames, end - v.feedPosition);
        const int64_t got = Decoder_Read(*v.decoder, v.chunk.data(), want);
        if (got < 0) Log_Write(kDamagedSoundLine);
        if (got <= 0) {
            v.playing = false;
            return 0;
        }
        v.chunkFrames = got;
        v.chunkRead = 0;
    }
    const int64_t n = std::min(maxFrames, v.chunkFrames - v.chunkRead);
    *out = v.chunk.data() + v.chunkRead * d.channels;
    v.chunkRead += n;
    v.feedPosition += n;
    return n;
}

void accumulate(const SoundVoice& v, const float* in, int64_t frames, float* mix) {
    const float gl = v.gainLeft;
    const float gr = v.gainRight;
    if (v.data->channels == 1) {
        for (int64_t i = 0; i < frames; ++i) {
            mix[2 * i] += in[i] * gl;
            mix[2 * i + 1] += in[i] * gr;
        }
        return;
    }
    for (int64_t i = 0; i < frames; ++i) {
        mix[2 * i] += in[2 * i] * gl;
        mix[2 * i + 1] += in[2 * i + 1] * gr;
    }
}

// Data frames per output frame.
double playbackStep(const SoundVoice& v, int rate) {
    const SoundData& d = *v.data;
    const double frequency = v.frequency > 0 ? v.frequency : d.sourceRate;
    const double step = frequency / d.sourceRate * d.dataRate / rate * v.tune;
    return std::clamp(step, 1.0 / 250, 250.0);
}

// A sound whose frequency was changed is a sound effect or a jingle for the
// most part, and gets the cheap converter; a stream at its own frequency but
// another rate is music, and gets the better one. A movie's sound follows
// its picture at a rate that changes as it plays.
ConverterQuality qualityFor(const SoundVoice& v) {
    if (v.movie) return ConverterQuality::Varying;
    const bool changed = v.frequency > 0 && v.frequency != v.data->sourceRate;
    return changed || v.data->decoded ? ConverterQuality::Effect : ConverterQuality::Stream;
}

void renderConverted(SoundVoice& v, float* mix, int frames, int rate, double step) {
    const int channels = v.data->channels;
    const ConverterQuality quality = qualityFor(v);
    // A movie's sound whose converter must be made again goes on from where
    // the old one had brought it, not from what it had taken in.
    if (v.movie && v.converter.state && !Converter_Keeps(v.converter, quality, channels, step * rate, rate)) {
        seekData(v, std::llround(v.mixedData));
        Mixer_RestartConversion(v);
        v.mixedData = static_cast<double>(v.feedPosition);
    }
    if (!Converter_Prepare(v.converter, quality, channels, step * rate, rate)) {
        v.playing = false;
        return;
    }
    int done = 0;
    while (done < frames) {
        if (v.pendingFrames == 0 && !v.draining) {
            v.pendingFrames = fetch(v, kMixSlice, &v.pending);
            if (v.pendingFrames <= 0) {
                v.pendingFrames = 0;
                v.draining = true;
            }
        }
        size_t used = 0;
        const size_t made = Converter_Process(v.converter, v.draining ? nullptr : v.pending,
                                              static_cast<size_t>(v.pendingFrames), &used, v.resampled.data(),
                                              static_cast<size_t>(frames - done));
        if (!v.draining) {
            v.pending += used * static_cast<size_t>(channels);
            v.pendingFrames -= static_cast<int64_t>(used);
        }
        accumulate(v, v.resampled.data(), static_cast<int64_t>(made), mix + static_cast<size_t>(done) * 2);
        done += static_cast<int>(made);
        v.mixedData += static_cast<double>(made) * step;
        if (made == 0 && (v.draining || used == 0)) {
            v.playing = false;
            return;
        }
    }
}

void renderVoice(SoundVoice& v, float* mix, int frames, int rate) {
    const double step = playbackStep(v, rate);
    if (step == 1.0 && !v.movie) {
        int done = 0;
        while (done < frames) {
            const float* in = nullptr;
            const int64_t n = fetch(v, frames - done, &in);
            if (n <= 0) {
                v.playing = false;
                return;
            }
            accumulate(v, in, n, mix + done * 2);
            done += static_cast<int>(n);
        }
        return;
    }
    renderConverted(v, mix, frames, rate, step);
}

// Lets those who wait for the lock have it, and takes it again once they have.
void giveWay(MixerState& m, std::unique_lock<std::mutex>& lock) {
    lock.unlock();
    while (m.waiting.load(std::memory_order_acquire) > 0)
        std::this_thread::yield();
    lock.lock();
}

}  // namespace

SoundVoice::SoundVoice(std::shared_ptr<const SoundData> shared)
    : data(std::move(shared)), resampled(static_cast<size_t>(kMixSlice) * 2) {
    if (!data->decoded) chunk.resize(static_cast<size_t>(kStreamChunkFrames) * data->channels);
}

SoundVoice::~SoundVoice() {
    Converter_Free(converter);
}

int Mixer_Rate() {
    return mixer().rate;
}

std::unique_lock<std::mutex> Mixer_Lock() {
    MixerState& m = mixer();
    std::unique_lock<std::mutex> lock(m.lock, std::try_to_lock);
    if (lock.owns_lock()) return lock;
    m.waiting.fetch_add(1, std::memory_order_acq_rel);
    lock.lock();
    m.waiting.fetch_sub(1, std::memory_order_acq_rel);
    return lock;
}

void Mixer_Attach(SoundVoice& voice) {
    if (voice.listed.load(std::memory_order_relaxed)) return;
    MixerState& m = mixer();
    m.voices.push_back(&voice);
    ++m.listChanges;
    voice.listed.store(true, std::memory_order_relaxed);
}

void Mixer_Detach(SoundVoice& voice) {
    if (!voice.listed.load(std::memory_order_relaxed)) return;
    MixerState& m = mixer();
    m.voices.erase(std::remove(m.voices.begin(), m.voices.end(), &voice), m.voices.end());
    ++m.listChanges;
    voice.listed.store(false, std::memory_order_release);
}

void Mixer_DetachAll() {
    auto lock = Mixer_Lock();
    MixerState& m = mixer();
    size_t kept = 0;
    for (SoundVoice* v : m.voices) {
        if (v->movie) {
            m.voices[kept++] = v;
        } else {
            v->listed.store(false, std::memory_order_release);
        }
    }
    m.voices.resize(kept);
    ++m.listChanges;
}

bool Mixer_VoiceConverts(const SoundVoice& voice) {
    return playbackStep(voice, mixer().rate) != 1.0;
}

bool Mixer_HoldVoice(SoundVoice& v) {
    int64_t bytes = static_cast<int64_t>(sizeof(SoundVoice)) +
                    static_cast<int64_t>((v.chunk.capacity() + v.resampled.capacity()) * sizeof(float));
    if (v.decoder) bytes += static_cast<int64_t>(sizeof(SoundDecoder)) + v.decoder->stateBytes;
    if (v.converterHeld) bytes += kConverterHeldBytes;
    return v.held.TrySet(bytes);
}

void Mixer_SeekVoice(SoundVoice& voice, int64_t dataFrame) {
    seekData(voice, dataFrame);
    Mixer_RestartConversion(voice);
    voice.mixedData = static_cast<double>(voice.feedPosition);
}

void Mixer_RestartConversion(SoundVoice& voice) {
    Converter_Clear(voice.converter);
    voice.pending = nullptr;
    voice.pendingFrames = 0;
    voice.draining = false;
}

int64_t Mixer_NextOutputFrame(const SoundVoice& voice) {
    const MixerState& m = mixer();
    // A voice mixed already in the slice being mixed goes on after it.
    return voice.mixedSlice == m.slices ? m.sliceEnd : m.framesOut;
}

namespace {

// Shows the clock as learnt to the game's thread, in frames of the mix.
void publishClock(SharedOutputClock& c) {
    const uint64_t sequence = c.sequence.load(std::memory_order_relaxed);
    c.sequence.store(sequence + 1, std::memory_order_relaxed);
    std::atomic_thread_fence(std::memory_order_release);
    c.shownFrame.store(c.learnt.Frame() - static_cast<double>(c.silence), std::memory_order_relaxed);
    c.shownMicros.store(c.learnt.Micros(), std::memory_order_relaxed);
    c.shownRate.store(c.learnt.Rate(), std::memory_order_relaxed);
    c.sequence.store(sequence + 2, std::memory_order_release);
}

}  // namespace

void Mixer_NoteOutputTaken(int64_t outputFrame, int64_t heardMicros) {
    SharedOutputClock& c = outputClock();
    if (!c.learnt.Known()) c.learnt.Reset(mixer().rate);
    c.learnt.NoteTaken(outputFrame + c.silence, heardMicros);
    publishClock(c);
    c.taken.store(true, std::memory_order_release);
    c.takenFrom.store(outputFrame, std::memory_order_release);
}

void Mixer_NoteOutputSilence(int silent) {
    SharedOutputClock& c = outputClock();
    c.silence += std::max(silent, 0);
    if (c.learnt.Known()) publishClock(c);
}

namespace {

// The clock as the taker of the mix last showed it.
void shownClock(double* frame, int64_t* micros, double* rate) {
    SharedOutputClock& c = outputClock();
    for (;;) {
        const uint64_t before = c.sequence.load(std::memory_order_acquire);
        *frame = c.shownFrame.load(std::memory_order_relaxed);
        *micros = c.shownMicros.load(std::memory_order_relaxed);
        *rate = c.shownRate.load(std::memory_order_relaxed);
        std::atomic_thread_fence(std::memory_order_acquire);
        if (before % 2 == 0 && c.sequence.load(std::memory_order_relaxed) == before) return;
        std::this_thread::yield();
    }
}

}  // namespace

double Mixer_OutputFrameAt(int64_t micros) {
    if (!outputClock().taken.load(std::memory_order_acquire)) return static_cast<double>(mixer().framesOut);
    double frame = 0, rate = 0;
    int64_t at = 0;
    shownClock(&frame, &at, &rate);
    return frame + static_cast<double>(micros - at) * rate / 1e6;
}

double Mixer_OutputRate() {
    if (!outputClock().taken.load(std::memory_order_acquire)) return mixer().rate;
    double frame = 0, rate = 0;
    int64_t at = 0;
    shownClock(&frame, &at, &rate);
    return rate;
}

int64_t Mixer_OutputTakenFrom() {
    return outputClock().takenFrom.load(std::memory_order_acquire);
}

int64_t Mixer_FramesMixed() {
    return outputClock().mixed.load(std::memory_order_acquire);
}

void Mixer_SetVolumeCurve(int oldCurve) {
    auto lock = Mixer_Lock();
    mixer().curveFactor = oldCurve ? 10 : 50;
}

int Mixer_VolumeToHundredthsDb(int volume) {
    if (volume <= 0) return -10000;
    if (volume >= 255) return 0;
    const double db = std::log10(volume / 255.0) * mixer().curveFactor * 100.0;
    return std::max(-10000, static_cast<int>(db));
}

float Mixer_HundredthsToGain(int hundredths) {
    if (hundredths <= -10000) return 0.0f;
    return static_cast<float>(std::pow(10.0, hundredths / 2000.0));
}

void Mixer_UpdateGains(SoundVoice& voice) {
    const float gain = Mixer_HundredthsToGain(Mixer_VolumeToHundredthsDb(voice.volume));
    // Panning lowers the far side through the same curve.
    const float far = Mixer_HundredthsToGain(Mixer_VolumeToHundredthsDb(255 - std::abs(voice.pan)));
    voice.gainLeft = voice.pan > 0 ? gain * far : gain;
    voice.gainRight = voice.pan < 0 ? gain * far : gain;
}

// Mixing many voices that decode and convert as they play can take longer
// than the sound lasts. The lock is then wanted by the game's thread for each
// change of a sound, and a mixer that took it back at once would keep the
// game waiting for whole slices every time: so between two voices the mix
// gives way to whoever waits, and goes on with the voices it has not mixed yet.
void Mixer_Render(float* stereo, int frames) {
    MixerState& m = mixer();
    std::unique_lock<std::mutex> lock(m.lock);
    std::memset(stereo, 0, sizeof(float) * 2 * static_cast<size_t>(std::max(frames, 0)));
    for (int offset = 0; offset < frames; offset += kMixSlice) {
        const int n = std::min(kMixSlice, frames - offset);
        float* mix = stereo + static_cast<size_t>(offset) * 2;
        const uint64_t slice = ++m.slices;
        m.sliceEnd = m.framesOut + n;
        for (size_t i = 0; i < m.voices.size(); ++i) {
            SoundVoice* v = m.voices[i];
            if (v->mixedSlice == slice) continue;
            if (v->keeper && v->playing.load(std::memory_order_relaxed)) v->keeper->BeforeSlice(*v);
            v->mixedSlice = slice;
            if (v->playing.load(std::memory_order_relaxed)) renderVoice(*v, mix, n, m.rate);
            if (m.waiting.load(std::memory_order_acquire) == 0) continue;
            const uint64_t changes = m.listChanges;
            giveWay(m, lock);
            // A changed list is walked again from its start; the voices mixed
            // already are passed over.
            if (m.listChanges != changes) i = static_cast<size_t>(-1);
        }
        m.framesOut = m.sliceEnd;
        outputClock().mixed.store(m.framesOut, std::memory_order_release);
        // A voice that has ended leaves the list; its mark is the last the mix
        // touches of it.
        size_t kept = 0;
        for (SoundVoice* v : m.voices) {
            if (v->playing.load(std::memory_order_relaxed)) {
                m.voices[kept++] = v;
            } else {
                v->listed.store(false, std::memory_order_release);
            }
        }
        if (kept != m.voices.size()) {
            m.voices.resize(kept);
            ++m.listChanges;
        }
        if (m.extra) m.extra(mix, n);
    }
}

void Mixer_SetExtraSource(MixerExtraSource source) {
    auto lock = Mixer_Lock();
    mixer().extra = source;
}

void Mixer_ReadOutput(float* stereo, int frames) {
    OutputRing& r = ring();
    const uint64_t rd = r.read.load(std::memory_order_relaxed);
    SharedOutputClock& c = outputClock();
    const double nominal = mixer().rate;
    const int64_t heard = c.takes.HeardMicros(Clock_Microseconds(), frames, nominal,
                                              c.learnt.Known() ? c.learnt.Rate() : nominal);
    const uint64_t available = r.written.load(std::memory_order_acquire) - rd;
    const int n = static_cast<int>(std::min<uint64_t>(available, static_cast<uint64_t>(frames)));
    Mixer_NoteOutputTaken(r.firstFrame.load(std::memory_order_relaxed) + static_cast<int64_t>(rd), heard);
    if (n < frames) Mixer_NoteOutputSilence(frames - n);
    for (int i = 0; i < n; ++i) {
        const size_t at = static_cast<size_t>((rd + i) % kRingFrames) * 2;
        stereo[2 * i] = r.samples[at];
        stereo[2 * i + 1] = r.samples[at + 1];
    }
    std::memset(stereo + static_cast<size_t>(n) * 2, 0, sizeof(float) * 2 * static_cast<size_t>(frames - n));
    r.read.store(rd + n, std::memory_order_release);
}

void Sound_Start() {
    MixerState& m = mixer();
    int rate = kHeadlessRate;
    bool open = false;
    if (ActiveBackend() == BackendKind::Sdl) {
        open = detail::RunningBackend().openAudio(&rate);
    } else {
        open = m.headlessDevicePresent && Backend_HeadlessSoundDeviceOpens();
    }
    {
        auto lock = Mixer_Lock();
        m.rate = rate;
        m.deviceOpen = open;
    }
    // Until the new output takes frames, its clock is unknown.
    outputClock().taken.store(false, std::memory_order_release);
    outputClock().takenFrom.store(-1, std::memory_order_release);
    outputClock().learnt = OutputClock();
    outputClock().takes = DeviceTakes();
    outputClock().silence = 0;
    MovieVoice_Connect(open);
    if (ActiveBackend() == BackendKind::Sdl && open) {
        // A ring or a feeder that cannot be made leaves the game without
        // sound, as a device that does not open does.
        try {
            OutputRing& r = ring();
            g_ringMade = true;
            r.written.store(0);
            r.read.store(0);
            r.firstFrame.store(Mixer_FramesMixed());
            r.running.store(true);
            r.feeder = std::thread(feederLoop);
        } catch (const std::exception&) {
            if (g_ringMade) ring().running.store(false);
            detail::RunningBackend().closeAudio();
            auto lock = Mixer_Lock();
            m.deviceOpen = false;
            return;
        }
        detail::RunningBackend().resumeAudio();
    }
}

void Sound_Stop() {
    MovieVoice_Connect(false);
    Midi_CloseDevice();
    MixerState& m = mixer();
    if (g_ringMade) {
        OutputRing& r = ring();
        if (r.feeder.joinable()) {
            r.running.store(false);
            r.feeder.join();
        }
    }
    if (ActiveBackend() == BackendKind::Sdl) detail::RunningBackend().closeAudio();
    auto lock = Mixer_Lock();
    for (SoundVoice* v : m.voices)
        v->listed.store(false, std::memory_order_release);
    m.voices.clear();
    ++m.listChanges;
    m.deviceOpen = false;
}

bool Sound_DeviceOpen() {
    return mixer().deviceOpen.load();
}

void Sound_SetHeadlessDevicePresent(bool present) {
    auto lock = Mixer_Lock();
    mixer().headlessDevicePresent = present;
}

}  // namespace platform
