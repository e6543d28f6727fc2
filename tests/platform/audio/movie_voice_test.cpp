// The sound of movies through the mixer: movies with Vorbis sound in several
// layouts, written by the test, played on the virtual clock while the test
// pulls the mix of the same time, as the output would.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "platform/audio/snd.h"
#include "platform/headless/headless.h"
#include "platform/images/img.h"
#include "platform/images/mov.h"
#include "platform/system/sys.h"
#include "support/fixture_files.h"
#include "support/headless_platform.h"
#include "support/sound_writer.h"
#include "support/theora_writer.h"

namespace {

constexpr double kTone = 0.5;  // the amplitude of the tones written
const double kToneRms = kTone / std::sqrt(2.0);

// A sound of the given seconds: channel c carries a 440 Hz tone at the
// amplitude levels[c] × kTone, or during the seconds of `loud` when given.
std::vector<float> tones(int rate, const std::vector<double>& levels, double seconds,
                         double frequency = 440) {
    const int channels = static_cast<int>(levels.size());
    const int frames = static_cast<int>(rate * seconds);
    std::vector<float> out(static_cast<size_t>(frames) * channels);
    for (int i = 0; i < frames; ++i)
        for (int c = 0; c < channels; ++c)
            out[static_cast<size_t>(i) * channels + c] =
                static_cast<float>(levels[c] * kTone * std::sin(2 * M_PI * frequency * i / rate));
    return out;
}

std::vector<uint8_t> movieWith(const MovieSoundTrack& track, double seconds) {
    MovieLayout layout;
    layout.width = layout.height = 16;
    layout.fps = 30;
    layout.frames = static_cast<int>(seconds * 30);
    layout.quality = 63;
    layout.paint = [](int frame, std::vector<uint32_t>& pixels) {
        std::fill(pixels.begin(), pixels.end(), frame % 2 ? 0x2040C0u : 0xC04020u);
    };
    layout.sound = &track;
    return MakeMovie(layout);
}

struct Mix {
    std::vector<float> samples;  // interleaved stereo at the output rate
    double Rms(int side) const {
        double sum = 0;
        for (size_t i = side; i < samples.size(); i += 2)
            sum += samples[i] * samples[i];
        return samples.empty() ? 0 : std::sqrt(sum / (samples.size() / 2));
    }
    // The amplitude of a tone on a side.
    double Tone(int side, double frequency) const {
        double re = 0, im = 0;
        const size_t frames = samples.size() / 2;
        const double step = 2 * M_PI * frequency / platform::Headless_AudioRate();
        for (size_t i = 0; i < frames; ++i) {
            re += samples[2 * i + side] * std::cos(step * i);
            im += samples[2 * i + side] * std::sin(step * i);
        }
        return frames ? 2 * std::hypot(re, im) / frames : 0;
    }
    // Crossings of zero upwards per second of the louder side.
    double Frequency() const {
        const size_t side = Rms(0) >= Rms(1) ? 0 : 1;
        int rises = 0;
        for (size_t i = side + 2; i < samples.size(); i += 2)
            if (samples[i - 2] < 0 && samples[i] >= 0) ++rises;
        return rises / (samples.size() / 2.0 / platform::Headless_AudioRate());
    }
};

class MovieVoice : public ::testing::Test {
  protected:
    void Load(const std::vector<uint8_t>& file) {
        if (movie_ > 0) Sys_DeleteHandle(movie_);
        movie_ = Img_LoadFromMemory(file.data(), file.size());
        ASSERT_GT(movie_, 0);
    }
    // The clock moves on in steps of 10 ms; after each the movie is brought
    // up to it and the mix of that time is pulled.
    Mix Run(int milliseconds) {
        Mix mix;
        const int rate = platform::Headless_AudioRate();
        for (int done = 0; done < milliseconds; done += 10) {
            platform::Headless_AdvanceClock(10000);
            Mov_Tell(movie_);
            std::vector<float> part(static_cast<size_t>(rate / 100) * 2);
            platform::Headless_PullAudioFloat(part.data(), rate / 100);
            mix.samples.insert(mix.samples.end(), part.begin(), part.end());
        }
        return mix;
    }
    HeadlessPlatform platform_;
    KitHandle movie_ = -1;
};

}  // namespace

// Each layout is heard on its sides: stereo as it is, mono on both, and
// more channels folded by the Vorbis channel order (for four: front left,
// front right, rear left, rear right). A file whose sound stream comes before
// its picture stream plays its sound too.
TEST_F(MovieVoice, EachLayoutIsHeardOnItsSidesAtTheMoviesVolume) {
    struct Case {
        const char* name;
        int rate;
        std::vector<double> levels;
        bool soundFirst;
        double left, right;  // the RMS heard, as parts of the tone's
    };
    const Case cases[] = {
        {"stereo 44.1 kHz, left", 44100, {1, 0}, false, 1, 0},
        {"mono 22.05 kHz", 22050, {1}, false, 1, 1},
        {"stereo 48 kHz, right", 48000, {0, 1}, false, 0, 1},
        {"stereo 44.1 kHz, sound first", 44100, {1, 0.5}, true, 1, 0.5},
        {"4.0 44.1 kHz, rear right", 44100, {0, 0, 0, 1}, false, 0.2114, 0.366},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MovieSoundTrack track;
        track.rate = c.rate;
        track.channels = static_cast<int>(c.levels.size());
        track.samples = tones(c.rate, c.levels, 2.0);
        track.first = c.soundFirst;
        Load(movieWith(track, 2.0));
        Mov_Play(movie_);
        Run(100);
        const Mix full = Run(500);
        EXPECT_NEAR(full.Rms(0), c.left * kToneRms, 0.1 * kToneRms + 0.005);
        EXPECT_NEAR(full.Rms(1), c.right * kToneRms, 0.1 * kToneRms + 0.005);
        EXPECT_NEAR(full.Frequency(), 440, 10);
        // Code 20 at half: 10000 - 50³ / 100, 12.5 dB down.
        Mov_SetVolume(movie_, 8750);
        const Mix half = Run(300);
        const double down = std::pow(10.0, -1250 / 2000.0);
        for (int side : {0, 1})
            EXPECT_NEAR(half.Rms(side), full.Rms(side) * down, 0.03 * full.Rms(side) + 0.002) << side;
        Mov_SetVolume(movie_, 0);
        const Mix silent = Run(100);
        EXPECT_LT(std::max(silent.Rms(0), silent.Rms(1)), 1e-4);
    }
}

// A 5.1 sound from oggenc (a tone of its own on each channel: front left
// 300 Hz, centre 700, front right 500, rear left 1100, rear right 1300, LFE
// 80, each at a quarter of full scale) is folded by the Vorbis channel order,
// as the sound decoder folds it: the centre on both sides, the front right on
// the right alone, the front left on the left alone.
TEST_F(MovieVoice, FiveOneIsFoldedByTheVorbisChannelOrder) {
    MovieSoundTrack track;
    track.oggVorbis = ReadFixture("sounds/six_channels.ogg");
    Load(movieWith(track, 1.0));
    Mov_Play(movie_);
    Run(50);
    const Mix mix = Run(200);
    const struct {
        double frequency, left, right;
    } tones[] = {{300, 0.529, 0},
                 {700, 0.3741, 0.3741},
                 {500, 0, 0.529},
                 {1100, 0.4582, 0.2645},
                 {1300, 0.2645, 0.4582}};
    for (const auto& t : tones) {
        SCOPED_TRACE(t.frequency);
        EXPECT_NEAR(mix.Tone(0, t.frequency), 0.25 * t.left, 0.01);
        EXPECT_NEAR(mix.Tone(1, t.frequency), 0.25 * t.right, 0.01);
    }
}

// The sound stands where the movie stands: a movie of a silent second, a loud
// one and a quiet one, played, paused, sought, sped up, run to its end and
// started again; letting go of every sound handle leaves it playing.
TEST_F(MovieVoice, FollowsThePlaySeekPauseSpeedAndEnd) {
    MovieSoundTrack track;
    track.rate = 44100;
    track.channels = 2;
    const std::vector<float> loud = tones(44100, {1, 1}, 1.0), quiet = tones(44100, {0.2, 0.2}, 1.0);
    track.samples.assign(44100 * 2, 0.0f);
    track.samples.insert(track.samples.end(), loud.begin(), loud.end());
    track.samples.insert(track.samples.end(), quiet.begin(), quiet.end());
    Load(movieWith(track, 3.0));
    const auto level = [](const Mix& mix) { return mix.Rms(0) / kToneRms; };

    // Loaded, the movie stands still and so does its sound.
    EXPECT_LT(level(Run(200)), 0.01);
    Mov_Play(movie_);
    EXPECT_LT(level(Run(800)), 0.01);  // 0 to 0.8 s
    Run(300);
    EXPECT_NEAR(level(Run(500)), 1.0, 0.1);  // 1.1 to 1.6 s
    Snd_DeleteAll();
    EXPECT_NEAR(level(Run(200)), 1.0, 0.1);

    Mov_Pause(movie_);
    const int pausedAt = Mov_Tell(movie_);
    EXPECT_LT(level(Run(500)), 0.01);
    EXPECT_EQ(Mov_Tell(movie_), pausedAt);
    Mov_Play(movie_);
    EXPECT_NEAR(level(Run(100)), 1.0, 0.1);

    Mov_Seek(movie_, 2200);
    EXPECT_NEAR(level(Run(300)), 0.2, 0.03);
    Mov_Seek(movie_, 300);
    EXPECT_LT(level(Run(300)), 0.01);

    // At twice the speed the tone is an octave up and the loud second lasts half.
    Mov_Seek(movie_, 1000);
    Mov_SetSpeed(movie_, 2.0);
    Run(50);
    const Mix fast = Run(350);
    EXPECT_NEAR(level(fast), 1.0, 0.1);
    EXPECT_NEAR(fast.Frequency(), 880, 20);
    Run(200);
    EXPECT_NEAR(level(Run(200)), 0.2, 0.03);
    Mov_SetSpeed(movie_, 1.0);

    // The end: the movie stops there and its sound with it.
    Run(800);
    EXPECT_EQ(Mov_GetState(movie_), 0);
    EXPECT_LT(level(Run(300)), 0.01);
    // Started again from the top, as a looping picture is.
    Mov_Seek(movie_, 0);
    Mov_Play(movie_);
    EXPECT_LT(level(Run(800)), 0.01);
    Run(300);
    EXPECT_NEAR(level(Run(300)), 1.0, 0.1);

    Sys_DeleteHandle(movie_);
    movie_ = -1;
    EXPECT_LT(level(Run(100)), 1e-4);
}

// The sound's stream is held in the total of sounds held while the movie is
// loaded, with what its voice holds to play. Where the total has no room for
// it the movie plays without sound.
TEST_F(MovieVoice, CountsInTheTotalOfSoundsHeld) {
    MovieSoundTrack track;
    track.samples = tones(44100, {1, 1}, 4.0);
    const std::vector<uint8_t> file = movieWith(track, 4.0);
    const int64_t before = Snd_HeldBytes();
    Load(file);
    const int64_t held = Snd_HeldBytes() - before;
    // The Vorbis stream alone is some tens of kilobytes; its voice holds a converter besides.
    EXPECT_GT(held, 512 * 1024);
    EXPECT_LT(held, static_cast<int64_t>(file.size()) + 2 * 1024 * 1024);
    Sys_DeleteHandle(movie_);
    movie_ = -1;
    EXPECT_EQ(Snd_HeldBytes(), before);

    Snd_SetHeldBytesLimit(before + held / 2);
    Load(file);
    EXPECT_EQ(Snd_HeldBytes(), before);
    Mov_Play(movie_);
    const Mix mix = Run(300);
    EXPECT_LT(mix.Rms(0), 1e-4);
    EXPECT_GT(Mov_Tell(movie_), 250);
    Snd_SetHeldBytesLimit(0);
}

// A movie whose sound's library fails as the sound first plays (libvorbis
// cannot build a book of one used entry whose codeword is longer than a bit)
// plays on without its sound, through plays, seeks and drift: the sound's
// decoder is never read or sought again. The sound once went on playing
// after its failed seek; libvorbis decoded with the books it had not built,
// and the process died (SIGFPE).
TEST_F(MovieVoice, AMovieWhoseSoundFailsAsItPlaysPlaysOnWithoutIt) {
    MovieSoundTrack track;
    track.oggVorbis = WithExtraVorbisCodebooks(MakeOggVorbis(tones(44100, {1}, 2.0), 44100, 1),
                                               {VorbisCodebook{{0, 3, 0}}});
    Load(movieWith(track, 2.0));
    Mov_Play(movie_);
    EXPECT_LT(Run(600).Rms(0), 1e-4);
    Mov_Seek(movie_, 200);
    EXPECT_LT(Run(600).Rms(0), 1e-4);
    EXPECT_GT(Mov_Tell(movie_), 700);
}
