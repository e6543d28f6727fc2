#include "platform/audio/movie_voice.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <new>

#include "platform/audio/sound_mixer.h"
#include "platform/files/log.h"
#include "platform/images/movie_sound.h"

namespace platform {
namespace {

std::atomic<bool> g_connected{false};

// The frequencies a sound may play at; a movie whose speed takes its sound
// outside them plays silent.
constexpr double kLowestFrequency = 100;
constexpr double kHighestFrequency = 400000;

// The mix runs ahead of what is heard by the output's ring, a slice and what
// a converter holds, some tens of milliseconds; a sound further than this
// from its movie has drifted (the output's clock is not the game's) and goes
// back to it.
constexpr double kDriftSeconds = 0.25;

// Mov_SetVolume's 0 to 10000 is hundredths of a decibel above -100 dB, as
// the volumes of sounds are counted: 10000 the sound as it is, 0 silence.
float gainOf(int volume) {
    return Mixer_HundredthsToGain(std::clamp(volume, 0, 10000) - 10000);
}

class MovieVoice final : public MovieSound {
  public:
    explicit MovieVoice(std::shared_ptr<const SoundData> data) : voice_(std::move(data)) {
        voice_.movie = true;
    }
    ~MovieVoice() override {
        if (!voice_.listed.load(std::memory_order_acquire)) return;
        auto lock = Mixer_Lock();
        Mixer_Detach(voice_);
    }
    MovieVoice(const MovieVoice&) = delete;
    MovieVoice& operator=(const MovieVoice&) = delete;

    SoundVoice& Voice() { return voice_; }

    void Follow(const MovieSoundState& state) override {
        if (!g_connected.load(std::memory_order_acquire)) return;
        SoundVoice& v = voice_;
        const SoundData& d = *v.data;
        const double frequency = d.sourceRate * state.rate;
        const auto at = static_cast<int64_t>(std::llround(state.position * d.sourceRate / 1000.0));
        const bool audible = state.playing && frequency >= kLowestFrequency &&
                             frequency <= kHighestFrequency && at < d.dataFrames;
        auto lock = Mixer_Lock();
        v.gainLeft = v.gainRight = gainOf(state.volume);
        // A sound whose decoder has failed stays silent: it is never read or sought again.
        if (!audible || v.decoder->failed) {
            v.playing = false;
            Mixer_Detach(v);
            started_ = false;
            return;
        }
        // A sound that ended or failed by itself while its movie played on
        // waits for a seek or a new play.
        if (started_ && !v.playing.load(std::memory_order_relaxed) && !state.jumped) return;
        v.frequency = static_cast<int>(std::lround(frequency));
        const double drift = std::abs(static_cast<double>(v.feedPosition - at));
        if (state.jumped || !started_ || drift > kDriftSeconds * std::max(state.rate, 1.0) * d.sourceRate)
            Mixer_SeekVoice(v, at);
        if (v.decoder->failed) return;
        v.looping = false;
        v.playing = true;
        Mixer_Attach(v);
        started_ = true;
    }

  private:
    SoundVoice voice_;
    bool started_ = false;  // the movie played with its sound since the sound last stopped
};

int64_t room() {
    return std::max<int64_t>(Sound_HeldBytesLimit() - Sound_HeldBytes(), 0);
}

// The stream is held as a sound decoded while it plays is: its file counts
// in the total of sounds held, and so does what its voice holds of its own,
// a converter always, as the movie's speed may change at any time.
std::unique_ptr<MovieSound> make(std::vector<uint8_t>&& oggVorbis) {
    if (!g_connected.load(std::memory_order_acquire)) return nullptr;
    try {
        auto data = std::make_shared<SoundData>();
        if (!data->held.TrySet(static_cast<int64_t>(oggVorbis.size()))) {
            Log_Write("movie: the sounds held leave no room for a movie's sound; it plays without\n");
            return nullptr;
        }
        auto image = std::make_shared<const std::vector<uint8_t>>(std::move(oggVorbis));
        auto decoder = std::make_unique<SoundDecoder>();
        // What libvorbis will hold must fit in what the total has left, as
        // for any sound decoded as it plays.
        if (!Decoder_Open(*decoder, image, room())) {
            if (decoder->lackedRoom)
                Log_Write("movie: the sounds held leave no room for a movie's sound; it plays without\n");
            return nullptr;
        }
        data->image = image;
        data->decoded = false;
        data->channels = decoder->channels;
        data->sourceRate = decoder->rate;
        data->dataRate = decoder->rate;
        data->sourceFrames = data->dataFrames = decoder->lengthFrames;
        auto sound = std::make_unique<MovieVoice>(std::move(data));
        SoundVoice& v = sound->Voice();
        v.decoder = std::move(decoder);
        v.converterHeld = true;
        if (!Mixer_HoldVoice(v)) {
            Log_Write("movie: the sounds held leave no room for a movie's sound; it plays without\n");
            return nullptr;
        }
        return sound;
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

const MovieSoundMaker kMaker{room, make};

}  // namespace

void MovieVoice_Connect(bool connect) {
    g_connected.store(connect, std::memory_order_release);
    Movie_SetSoundMaker(connect ? &kMaker : nullptr);
}

}  // namespace platform
