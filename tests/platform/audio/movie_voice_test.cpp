// The sound of movies through the mixer: movies with Vorbis sound in several
// layouts, written by the test, played on the virtual clock while the test
// pulls the mix of the same time, as the output would; and the sound against
// its picture, heard as clicks at known times of the movie, with an output
// whose clock runs at the game's or 1 % off it, that starves, that keeps a
// pace of its own or is held back a while, and with the picture as the
// player sees it; and the output's clock as it is learnt.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "platform/audio/output_clock.h"
#include "platform/audio/snd.h"
#include "platform/audio/sound_mixer.h"
#include "platform/backend/backend.h"
#include "platform/headless/headless.h"
#include "platform/images/img.h"
#include "platform/images/mov.h"
#include "platform/system/sys.h"
#include "support/fixture_files.h"
#include "support/headless_platform.h"
#include "support/movie_sync.h"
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

std::vector<uint8_t> movieWith(const MovieSoundTrack& track, double seconds, int firstFrame = 0) {
    MovieLayout layout;
    layout.firstFrame = firstFrame;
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

// A stretch of a movie's play at a speed.
struct SpeedStretch {
    double speed;
    int milliseconds;
};

// A movie played on the virtual clock in steps of 10 ms. At each step the
// clock moves on, the step's acts change the movie (as the commands of a
// frame do), the movie is brought up to the clock (as the picture update
// does) and the output takes the frames of 10 ms of its own clock: more than
// the game's clock says when it runs fast. The movie's time runs from the
// step in which the game reads it moving, once its sound is heard, and the
// picture stands where the movie stood in each step (between two,
// MoviePathAt). The frames an output takes are
// heard from the moment it takes them. An output may hold frames mixed ahead
// of those it takes, as a device's ring does: those are heard only once the
// ones before them have been.
class MovieClockRun {
  public:
    MovieClockRun(KitHandle movie, double outputSpeed, int held = 0)
        : movie_(movie), outputSpeed_(outputSpeed), held_(held), firstMixed_(platform::Mixer_FramesMixed()) {}

    // Plays the movie from its start at the next step.
    void Play() {
        act_ = [this] {
            Mov_Seek(movie_, 0);
            Mov_Play(movie_);
        };
    }
    void SetSpeed(double speed) {
        act_ = [this, speed] { Mov_SetSpeed(movie_, speed); };
        nextSpeed_ = speed;
    }
    // The output takes nothing for this long (a device that stalls).
    void Stall(int milliseconds) { stalled_ = milliseconds / 10; }
    // The seconds the run has lasted.
    double Seconds() const { return static_cast<double>(steps_.size()) / 100; }
    // Plays the movie from its start a stretch at a time; the seconds of the
    // run at which each change of speed came.
    std::vector<double> PlayAtSpeeds(const std::vector<SpeedStretch>& stretches) {
        std::vector<double> changes;
        Play();
        for (size_t i = 0; i < stretches.size(); ++i) {
            if (i > 0) {
                SetSpeed(stretches[i].speed);
                changes.push_back(Seconds());
            }
            Run(stretches[i].milliseconds);
        }
        return changes;
    }

    void Run(int milliseconds) {
        const int rate = platform::Headless_AudioRate();
        for (int done = 0; done < milliseconds; done += 10) {
            platform::Headless_AdvanceClock(10000);
            const bool starts = static_cast<bool>(act_);
            if (act_) act_();
            act_ = nullptr;
            const int told = Mov_Tell(movie_);
            Step step;
            step.start = steps_.empty() ? 0 : steps_.back().start + 0.01;
            step.position = MoviePositionMilliseconds(movie_) / 1000.0;
            if (starts && !playing_) waiting_ = true;
            // The movie's time runs once its sound's first frame is heard.
            if (waiting_ && told > 0) {
                waiting_ = false;
                playing_ = true;
            }
            step.speed = playing_ ? nextSpeed_ : 0;
            step.firstFrame = taken_;
            if (stalled_ > 0) {
                --stalled_;
            } else {
                owed_ += rate / 100.0 * outputSpeed_;
                const int frames = static_cast<int>(owed_);
                owed_ -= frames;
                Take(frames);
            }
            step.frames = taken_ - step.firstFrame;
            steps_.push_back(step);
        }
    }

    // The seconds of the run at which the output played the frame.
    double HeardAt(double frame) const {
        auto s = std::upper_bound(steps_.begin(), steps_.end(), frame,
                                  [](double f, const Step& step) { return f < step.firstFrame; });
        if (s != steps_.begin()) --s;
        while (s != steps_.begin() && s->frames == 0)
            --s;
        return s->start + (frame - s->firstFrame) / std::max<int64_t>(s->frames, 1) * 0.01;
    }
    // The movie's time, in seconds, at which the picture stood at a second of
    // the run; and the movie's speed then (0 before it runs).
    double PictureTime(double runSeconds) const {
        for (size_t i = 0; i < steps_.size(); ++i) {
            const Step& s = steps_[i];
            if (runSeconds >= s.start + 0.01) continue;
            if (i + 1 == steps_.size()) break;
            return MoviePathAt(s.start, runSeconds, s.start + 0.01, s.position, steps_[i + 1].position,
                               s.speed);
        }
        if (steps_.empty()) return 0;
        return steps_.back().position + (runSeconds - steps_.back().start) * steps_.back().speed;
    }
    double SpeedAt(double runSeconds) const {
        for (const Step& s : steps_)
            if (runSeconds < s.start + 0.01) return s.speed;
        return steps_.empty() ? 0 : steps_.back().speed;
    }

    // Each click heard, for clicks at `first` + k × `spacing` of the movie's
    // time, and how far ahead of the picture seen then (in seconds of the run).
    std::vector<HeardClick> Clicks(double first, double spacing) const {
        std::vector<HeardClick> heard;
        for (const double frame : ClickFrames(mix_, platform::Headless_AudioRate())) {
            if (frame >= static_cast<double>(taken_)) break;
            const double at = HeardAt(frame), picture = PictureTime(at), speed = SpeedAt(at);
            const double click = first + spacing * std::round((picture - first) / spacing);
            if (speed > 0) heard.push_back({at, (click - picture) / speed, click});
        }
        return heard;
    }
    const std::vector<float>& Mix() const { return mix_; }
    // The output frame taken first at a second of the run.
    int64_t FrameAt(double runSeconds) const {
        for (const Step& s : steps_)
            if (runSeconds < s.start + 0.01) return s.firstFrame;
        return taken_;
    }

  private:
    // The output takes frames; one that holds frames keeps as many mixed
    // ahead of those it has taken.
    void Take(int frames) {
        if (held_ == 0) {
            std::vector<float> part(static_cast<size_t>(frames) * 2);
            platform::Headless_PullAudioFloat(part.data(), frames);
            mix_.insert(mix_.end(), part.begin(), part.end());
        } else {
            platform::Mixer_NoteOutputTaken(firstMixed_ + taken_, platform::Clock_Microseconds());
            const int64_t more = taken_ + frames + held_ - static_cast<int64_t>(mix_.size() / 2);
            std::vector<float> part(static_cast<size_t>(more) * 2);
            platform::Mixer_Render(part.data(), static_cast<int>(more));
            mix_.insert(mix_.end(), part.begin(), part.end());
        }
        taken_ += frames;
    }

    struct Step {
        double start = 0;     // seconds of the run at which the step began
        double position = 0;  // the movie's time then, seconds
        double speed = 0;     // during the step
        int64_t firstFrame = 0;
        int64_t frames = 0;
    };
    KitHandle movie_;
    double outputSpeed_;
    int held_;
    int64_t firstMixed_;  // the output frame of the run's first
    int64_t taken_ = 0;   // frames the output has taken
    std::function<void()> act_;
    double nextSpeed_ = 1;
    bool playing_ = false;
    bool waiting_ = false;  // played, the movie's time not yet running
    int stalled_ = 0;
    double owed_ = 0;
    std::vector<Step> steps_;
    std::vector<float> mix_;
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

// The sound stands where the granule positions of its stream and of the
// picture's put it: silent before it starts, its head cut off where it
// starts before the picture. Clicks every second from a quarter second into
// the sound are heard when the picture reaches their time.
TEST_F(MovieVoice, StartsWhereTheGranulePositionsPutIt) {
    struct Case {
        const char* name;
        double soundStart;  // seconds, by the sound's granule positions
        int firstFrame;     // by the picture's, at 30 frames a second
    };
    const Case cases[] = {
        {"sound half a second late", 0.5, 0}, {"sound 0.2 s late", 0.2, 0},
        {"sound 0.3 s early", -0.3, 0},       {"picture half a second late", 0, 15},
        {"both half a second late", 0.5, 15}, {"sound a year late", 3.2e7, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MovieSoundTrack track;
        track.rate = 44100;
        track.channels = 1;
        track.samples = ClickTrack(44100, 3.5, 0.25, 1.0);
        track.startSeconds = c.soundStart;
        Load(movieWith(track, 4.0, c.firstFrame));
        MovieClockRun run(movie_, 1.0);
        run.Play();
        run.Run(3500);
        const double start = c.soundStart - c.firstFrame / 30.0;  // against the picture
        // The first click the picture reaches, and the last of the sound.
        const double first = std::fmod(start + 0.25 + 10, 1.0);
        const auto heard = run.Clicks(first, 1.0);
        EXPECT_GT(Mov_Tell(movie_), 3400);
        if (start < 3) {
            ASSERT_FALSE(heard.empty());
            EXPECT_NEAR(run.PictureTime(heard.front().at), start + 0.25 > 0 ? start + 0.25 : first, 0.002);
        }
        for (const auto& h : heard)
            EXPECT_NEAR(h.ahead, 0, 0.002) << "at " << h.at;
        // Silence before the sound's start (all along, for a sound that starts after the movie).
        if (start > 0) {
            const std::vector<float>& mix = run.Mix();
            float loudest = 0;
            for (int64_t i = 0; i < run.FrameAt(start) * 2; ++i)
                loudest = std::max(loudest, std::abs(mix[static_cast<size_t>(i)]));
            EXPECT_LT(loudest, 1e-3);
        }
    }
}

// The sound stays with its picture across changes of speed: clicks every
// quarter second heard as the speed goes 1 → 2 → 1 → 0.4 → 2 → 1 (the slow
// stretch needs another converter), at both rates a movie's sound has most.
TEST_F(MovieVoice, StaysWithItsPictureAcrossChangesOfSpeed) {
    const std::vector<SpeedStretch> stretches = {{1, 1000},   {2, 600}, {1, 1000},
                                                 {0.4, 1000}, {2, 600}, {1, 1000}};
    for (const int rate : {44100, 48000}) {
        SCOPED_TRACE(rate);
        MovieSoundTrack track;
        track.rate = rate;
        track.channels = 1;
        track.samples = ClickTrack(rate, 8.0, 0.125, 0.25);
        Load(movieWith(track, 8.0));
        MovieClockRun run(movie_, 1.0);
        run.PlayAtSpeeds(stretches);
        const auto heard = run.Clicks(0.125, 0.25);
        // A click every quarter second of the movie's 5.8 s.
        EXPECT_GE(heard.size(), 22u);
        // How far ahead the sound ends each stretch.
        std::string ends;
        double stretchEnd = 0;
        for (const SpeedStretch& s : stretches) {
            stretchEnd += s.milliseconds / 1000.0;
            double ahead = 0;
            for (const auto& h : heard)
                if (h.at < stretchEnd) ahead = h.ahead;
            char figure[32];
            std::snprintf(figure, sizeof figure, "%s%.1f", ends.empty() ? "" : ", ", ahead * 1000);
            ends += figure;
        }
        const double worst = FarthestOff(heard);
        std::printf(
            "%d Hz, speed 1 > 2 > 1 > 0.4 > 2 > 1: the sound ends each stretch %s ms ahead; at most "
            "%.2f ms off\n",
            rate, ends.c_str(), worst * 1000);
        EXPECT_LT(worst, 0.002);
    }
}

// A device's output holds what the mix made ahead of what it plays: here
// 2560 frames at 48 kHz, 53 ms, as the ring and the device's buffer do. A
// change of speed is heard only once those have played, at the old speed,
// which puts the sound off its picture by as much at the new one (53 ms
// ahead after 2 > 1, three times that after 4 > 1). What the mix makes from
// the change on is the engine's to place: from 100 ms after each change of
// the speed 1 > 2 > 1 > 4 > 1 > 0.5 > 1 the sound stands with its picture
// again, not held off it while its pitch is bent back over a second or more.
TEST_F(MovieVoice, IsWithItsPictureOnceWhatTheOutputHeldAtAChangeOfSpeedHasPlayed) {
    const std::vector<SpeedStretch> stretches = {{1, 1000}, {2, 1000},   {1, 1500}, {4, 800},
                                                 {1, 2500}, {0.5, 1500}, {1, 1500}};
    MovieSoundTrack track;
    track.rate = 44100;
    track.channels = 1;
    track.samples = ClickTrack(44100, 13.0, 0.125, 0.25);
    Load(movieWith(track, 13.0));
    MovieClockRun run(movie_, 1.0, 2560);
    // The output has played for a while when the movie starts, as it has in a game.
    run.Run(1000);
    const std::vector<double> changes = run.PlayAtSpeeds(stretches);
    // A click every quarter second of most of the 9.25 s of the movie played at up to twice its speed.
    const auto heard = run.Clicks(0.125, 0.25);
    EXPECT_GE(heard.size(), 32u);
    // The first clicks after each change: how long after it, how far ahead.
    for (size_t i = 0; i < changes.size(); ++i) {
        std::printf("%g > %g:", stretches[i].speed, stretches[i + 1].speed);
        int shown = 0;
        for (const auto& h : heard)
            if (h.at >= changes[i] && shown++ < 5)
                std::printf(" %.0f ms %.1f;", (h.at - changes[i]) * 1000, h.ahead * 1000);
        std::printf("\n");
    }
    std::string off;
    for (const auto& h : heard) {
        const auto change =
            std::find_if(changes.rbegin(), changes.rend(), [&](double c) { return c <= h.at; });
        const bool settled = change == changes.rend() || h.at - *change >= 0.1;
        if (!settled || std::abs(h.ahead) < 0.015) continue;
        char figure[64];
        std::snprintf(figure, sizeof figure, " %.0f ms at %.2f s;", h.ahead * 1000, h.at);
        off += figure;
    }
    EXPECT_EQ(off, "") << "ahead of the picture (behind when negative)";
}

// Where the output holds 53 ms mixed ahead, the sound is put back with its
// picture at a change of speed by a jump, not by bending its pitch: from
// 100 ms after each change of the speed 1 > 2 > 1 > 1.05 > 1 > 0.5 > 1 the
// tone plays at its pitch times the speed within a fraction of a percent,
// and the clicks within 15 ms of their picture (the small change too,
// which the nudge alone brings back).
TEST_F(MovieVoice, KeepsItsPitchAtAChangeOfSpeed) {
    constexpr double kToneHertz = 1000;
    const std::vector<SpeedStretch> stretches = {{1, 1000}, {2, 1000},   {1, 1000}, {1.05, 1000},
                                                 {1, 1000}, {0.5, 1500}, {1, 1000}};
    Load(movieWith(ClicksAndTone(9.0, 0.125, 0.25, kToneHertz), 9.0));
    MovieClockRun run(movie_, 1.0, 2560);
    run.Run(1000);
    std::vector<double> changes = run.PlayAtSpeeds(stretches);
    changes.push_back(run.Seconds());
    std::string pitches;
    double worstPitch = 0;
    for (size_t i = 0; i + 1 < changes.size(); ++i) {
        const double speed = stretches[i + 1].speed;
        const double hertz = ToneHertz(run.Mix(), run.FrameAt(changes[i] + 0.1), run.FrameAt(changes[i + 1]),
                                       300, platform::Headless_AudioRate());
        ASSERT_GT(hertz, 0) << speed;
        const double pitch = hertz / (kToneHertz * speed) - 1;
        worstPitch = std::max(worstPitch, std::abs(pitch));
        char figure[48];
        std::snprintf(figure, sizeof figure, "%s%g: %+.2f %%", pitches.empty() ? "" : ", ", speed,
                      pitch * 100);
        pitches += figure;
    }
    std::printf("after each change of speed, the pitch off by %s\n", pitches.c_str());
    EXPECT_LT(worstPitch, 0.006);
    double worst = 0;
    for (const auto& h : run.Clicks(0.125, 0.25)) {
        const bool settled = std::none_of(changes.begin(), changes.end(),
                                          [&](double c) { return h.at >= c && h.at < c + 0.1; });
        if (settled) worst = std::max(worst, std::abs(h.ahead));
    }
    EXPECT_LT(worst, 0.015);
}

// An output whose clock runs 1 % fast or slow against the game's: the sound
// keeps within 40 ms of its picture over a minute without a jump. An output
// that stalls, for 80 ms or for half a second: its picture stands still with
// it, and the sound goes on from where it stood, within 40 ms of its picture
// without a jump (it once jumped to its picture, past what the stall held
// back).
TEST_F(MovieVoice, KeepsWithItsPictureOnAnOutputOfAnotherClock) {
    MovieSoundTrack track;
    track.rate = 44100;
    track.channels = 1;
    track.samples = ClickTrack(44100, 62.0, 0.5, 1.0);
    const std::vector<uint8_t> file = movieWith(track, 62.0);
    struct Case {
        const char* name;
        double outputSpeed;
        int stallAt;  // seconds into the play
        int stall;    // milliseconds; 0 none
        int settle;   // seconds after the stall not counted
    };
    const Case cases[] = {
        {"output 1 % fast", 1.01, 0, 0, 0},
        {"output 1 % slow", 0.99, 0, 0, 0},
        {"output stalls 80 ms", 1.0, 20, 80, 10},
        {"output stalls 0.5 s", 1.0, 20, 500, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Load(file);
        MovieClockRun run(movie_, c.outputSpeed);
        run.Play();
        if (c.stall > 0) {
            run.Run(c.stallAt * 1000);
            run.Stall(c.stall);
        }
        run.Run(60000 - c.stallAt * 1000);
        const auto heard = run.Clicks(0.5, 1.0);
        EXPECT_GE(heard.size(), 58u);
        double worst = 0;
        int jumps = 0;
        for (size_t i = 0; i < heard.size(); ++i) {
            const bool settling =
                c.stall > 0 && heard[i].at > c.stallAt && heard[i].at < c.stallAt + c.settle;
            if (!settling) worst = std::max(worst, std::abs(heard[i].ahead));
            // The stall itself puts the sound behind; the sound's own jumps are counted.
            const bool acrossStall =
                i > 0 && c.stall > 0 && heard[i - 1].at < c.stallAt + 0.5 && heard[i].at > c.stallAt;
            if (i > 0 && !acrossStall && std::abs(heard[i].ahead - heard[i - 1].ahead) > 0.05) ++jumps;
        }
        std::printf("%s: over 60 s the sound at most %.1f ms off its picture, %d jumps\n", c.name,
                    worst * 1000, jumps);
        EXPECT_LT(worst, 0.04);
        EXPECT_EQ(jumps, 0);
    }
}

// The output's clock as a device shows it: it takes 512 frames at a time at
// 1 % above 48 kHz, and the times at which it asks waver by up to 3 ms
// either way. The frames it takes a second are learnt within a tenth of a
// percent, and the frame heard at a time within a millisecond; a stall of
// 100 ms moves the frame heard at once and leaves the rate as it was.
TEST(OutputClock, IsLearntFromTakesWhoseTimesWaver) {
    HeadlessPlatform platform;
    const double rate = 48000 * 1.01;
    std::mt19937 random(7);
    std::uniform_real_distribution<double> waver(-0.003, 0.003);
    const int64_t start = 5'000'000;
    double lost = 0;  // seconds the device stalled
    double worstRate = 0, worstFrame = 0;
    for (int64_t frame = 0; frame < static_cast<int64_t>(rate * 20); frame += 512) {
        const double at = static_cast<double>(frame) / rate + lost;
        if (at > 10 && lost == 0) lost = 0.1;
        platform::Mixer_NoteOutputTaken(frame, start + std::llround((at + waver(random)) * 1e6));
        const bool settled = at > 3 && std::abs(at - 10.1) > 1;
        if (!settled) continue;
        auto lock = platform::Mixer_Lock();
        worstRate = std::max(worstRate, std::abs(platform::Mixer_OutputRate() / rate - 1));
        const double heard = platform::Mixer_OutputFrameAt(start + std::llround(at * 1e6));
        worstFrame = std::max(worstFrame, std::abs(heard - static_cast<double>(frame)));
    }
    EXPECT_LT(worstRate, 0.001);
    EXPECT_LT(worstFrame, 48);
    // Just after the stall: the frame heard follows at once, the rate stays.
    auto lock = platform::Mixer_Lock();
    EXPECT_LT(std::abs(platform::Mixer_OutputRate() / rate - 1), 0.001);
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

// An output that starves, as on a machine too busy to feed it: every 100 to
// 200 ms it plays 10 ms of silence, and what it plays after is heard later by
// as much, and so is the picture, which stands still as long. Its clock runs
// at the game's all along, so the sound keeps its pitch within a fraction of
// a percent, second by second, and stays within 40 ms of its picture,
// whether the output holds frames mixed ahead or not.
TEST_F(MovieVoice, KeepsItsPitchAndPlaceOnAStarvedOutput) {
    constexpr double kToneHertz = 1000;
    constexpr int kSeconds = 20;
    const MovieSoundTrack track = ClicksAndTone(kSeconds + 2, 0.125, 0.25, kToneHertz);
    const std::vector<uint8_t> file = movieWith(track, kSeconds + 2);
    struct Case {
        const char* name;
        int every;  // milliseconds from one gap to the next
        int held;   // frames the output holds mixed ahead
    };
    const Case cases[] = {
        {"a gap every 100 ms", 100, 2560},
        {"a gap every 200 ms", 200, 2560},
        {"a gap every 150 ms, an output that holds nothing", 150, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Load(file);
        MovieClockRun run(movie_, 1.0, c.held);
        run.Run(1000);
        run.Play();
        for (int done = 0; done < kSeconds * 1000; done += c.every) {
            run.Stall(10);
            run.Run(c.every);
        }
        // A click every quarter second of the movie, heard 10 ms in every 100 to 200 ms later.
        const auto heard = run.Clicks(0.125, 0.25);
        EXPECT_GE(heard.size(), static_cast<size_t>(kSeconds * 4 * 0.85));
        double worst = 0;
        for (const auto& h : heard)
            worst = std::max(worst, std::abs(h.ahead));
        // The tone's pitch each second.
        double worstPitch = 0;
        for (int second = 1; second < kSeconds; ++second) {
            const double hertz = ToneHertz(run.Mix(), run.FrameAt(second + 1.0), run.FrameAt(second + 2.0),
                                           850, platform::Headless_AudioRate());
            ASSERT_GT(hertz, 0) << second;
            worstPitch = std::max(worstPitch, std::abs(hertz / kToneHertz - 1));
        }
        std::printf("%s: the sound at most %.1f ms off its picture, its pitch at most %.2f %% off\n", c.name,
                    worst * 1000, worstPitch * 100);
        EXPECT_LT(worst, 0.04);
        EXPECT_LT(worstPitch, 0.006);
    }
}

// Takes of 512 frames whose times waver by a millisecond either way, with a
// gap of 10 ms every 100 to 200 ms in which the output takes nothing: the
// frames it takes a second are learnt within a quarter of a percent, from
// 1 % below 48 kHz to 1 % above, and the frame heard at a time within two
// milliseconds, the gaps' shifts followed at once.
TEST(OutputClock, TakesNoGapForASlowClock) {
    struct Case {
        double rate;
        int every;  // milliseconds from one gap to the next
    };
    const Case cases[] = {{48000, 100}, {48000, 200}, {48000 * 1.01, 150}, {48000 * 0.99, 100}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.rate << " Hz, a gap every " << c.every << " ms");
        HeadlessPlatform platform;
        const int64_t start = 5'000'000;
        std::mt19937 random(11);
        std::uniform_real_distribution<double> waver(-0.001, 0.001);
        double lost = 0, nextGap = c.every / 1000.0;
        double worstRate = 0, worstFrame = 0;
        for (int64_t frame = 0; frame < static_cast<int64_t>(c.rate * 20); frame += 512) {
            double at = static_cast<double>(frame) / c.rate + lost;
            if (at >= nextGap) {
                lost += 0.01;
                at += 0.01;
                nextGap += c.every / 1000.0;
            }
            platform::Mixer_NoteOutputTaken(frame, start + std::llround((at + waver(random)) * 1e6));
            if (at < 3) continue;
            auto lock = platform::Mixer_Lock();
            worstRate = std::max(worstRate, std::abs(platform::Mixer_OutputRate() / c.rate - 1));
            const double heard = platform::Mixer_OutputFrameAt(start + std::llround(at * 1e6));
            worstFrame = std::max(worstFrame, std::abs(heard - static_cast<double>(frame)) / c.rate);
        }
        std::printf("%.0f Hz, a gap every %d ms: the rate at most %.3f %% off, the frame heard %.2f ms\n",
                    c.rate, c.every, worstRate * 100, worstFrame * 1000);
        EXPECT_LT(worstRate, 0.0025);
        EXPECT_LT(worstFrame, 0.002);
    }
}

// Takes of 512 frames whose times waver by a millisecond either way, from an
// output whose pace is far from its rate and changes at once: 10 % fast,
// then 10 % slow, then 6.5 % slow (SDL's disk driver that sleeps a
// millisecond more than each block lasts), then 60 % and 90 % slow (a device
// that falls behind), three times as fast, and back at its rate. From 0.3 s
// (or six takes) after each change the frame heard is learnt within 1.5 ms,
// and from a second (or twenty takes) after it the pace within a tenth of a
// percent; right after the change, the frame heard within
// 12 ms, or two takes' spacing where that is longer. Held within 2 % of its
// rate, the clock once stood 15 to 30 ms off for good; held within a half,
// it read every take of an output 40 % slow or more as a gap, and ran on
// past what the output took.
TEST(OutputClock, FollowsAPaceFarFromItsRateAndItsChanges) {
    HeadlessPlatform platform;
    const double paces[] = {1.10, 0.90, 0.935, 0.4, 0.1, 3.0, 1.0};
    const int64_t start = 5'000'000;
    std::mt19937 random(5);
    std::uniform_real_distribution<double> waver(-0.001, 0.001);
    double at = 0;
    int64_t frame = 0;
    for (const double pace : paces) {
        SCOPED_TRACE(pace);
        const double spacing = 512 / (48000 * pace);
        double worstRate = 0, worstFrame = 0, worstAtChange = 0;
        int takes = 0;
        for (const double changed = at; at < changed + 5; at += spacing, frame += 512, ++takes) {
            platform::Mixer_NoteOutputTaken(frame, start + std::llround((at + waver(random)) * 1e6));
            auto lock = platform::Mixer_Lock();
            // Halfway to the next take.
            const double heard =
                platform::Mixer_OutputFrameAt(start + std::llround((at + spacing / 2) * 1e6));
            const double off = std::abs(heard - static_cast<double>(frame + 256)) / (48000 * pace);
            worstAtChange = std::max(worstAtChange, off);
            if (at >= changed + 0.3 && takes >= 6) worstFrame = std::max(worstFrame, off);
            if (at >= changed + 1 && takes >= 20)
                worstRate = std::max(worstRate, std::abs(platform::Mixer_OutputRate() / (48000 * pace) - 1));
        }
        std::printf(
            "pace %.3f: the rate at most %.3f %% off, the frame heard %.2f ms (%.1f ms at the change)\n",
            pace, worstRate * 100, worstFrame * 1000, worstAtChange * 1000);
        EXPECT_LT(worstRate, 0.001);
        EXPECT_LT(worstFrame, 0.0015);
        EXPECT_LT(worstAtChange, std::max(0.012, 2 * spacing));
    }
}

// A device whose period holds several of SDL's buffers asks for them at
// once, as the period starts: two or eight of 512 frames, 50 µs apart, a
// period whose start wavers by 0.3 ms either way, on a clock at its rate
// or 1 % off.
// Each buffer of a burst is heard after the one before it, so the takes
// tell the rate within a tenth of a percent, and each buffer is heard
// within a millisecond of where the period's first one puts it. Heard as
// soon as they were taken, a burst's buffers made the rate swing to either
// bound of what it may be.
// So too once such a device has fallen behind to 40 % of its rate for two
// seconds (a machine too busy to run it), or taken 50 % faster (a driver
// that sleeps too little), and keeps its rate again: the clock learns it
// anew within three seconds. A burst's buffers were once heard one after
// another at the pace learnt, however far from a clock's, which held the
// clock at that pace for good: a frame heard up to 45 ms off after a slow
// spell, and the movie's sound placed by it.
TEST(OutputClock, LearnsADeviceThatTakesInBursts) {
    struct Case {
        int buffers;
        double pace;
        double before = 0;  // the pace of single takes over the first two seconds; 0 none
    };
    for (const Case c : {Case{2, 1.0}, Case{8, 1.0}, Case{2, 0.99}, Case{8, 1.01}, Case{2, 1.0, 0.4},
                         Case{4, 1.0, 0.4}, Case{8, 1.0, 0.4}, Case{4, 1.0, 1.5}}) {
        SCOPED_TRACE(testing::Message()
                     << c.buffers << " buffers at a time, pace " << c.pace << ", before " << c.before);
        HeadlessPlatform platform;
        platform::DeviceTakes takes;
        std::mt19937 random(3);
        std::uniform_real_distribution<double> waver(-0.0003, 0.0003);
        const double rate = 48000 * c.pace, buffer = 512 / 48000.0;
        const int64_t start = 5'000'000;
        const auto take = [&](double at, int64_t frame) {
            double learnt = 0;
            {
                auto lock = platform::Mixer_Lock();
                learnt = platform::Mixer_OutputRate();
            }
            const int64_t now = start + std::llround(at * 1e6);
            platform::Mixer_NoteOutputTaken(frame, takes.HeardMicros(now, 512, 48000, learnt));
        };
        double worstRate = 0, worstFrame = 0;
        int64_t frame = 0;
        double from = 0;  // the seconds at which the bursts begin
        for (; c.before > 0 && from < 2; from += 512 / (48000 * c.before), frame += 512)
            take(from, frame);
        for (double period = 0; period < 20; period += c.buffers * 512 / rate) {
            const double at = from + period + waver(random);
            for (int b = 0; b < c.buffers; ++b, frame += 512)
                take(at + b * 50e-6, frame);
            if (period < 3) continue;
            auto lock = platform::Mixer_Lock();
            worstRate = std::max(worstRate, std::abs(platform::Mixer_OutputRate() / rate - 1));
            // The period's first buffer is heard a buffer after it is taken.
            const double first = static_cast<double>(frame - 512 * c.buffers);
            for (int b = 0; b < c.buffers; ++b) {
                const double heard = from + period + buffer + b * 512 / rate;
                const double off =
                    platform::Mixer_OutputFrameAt(start + std::llround(heard * 1e6)) - first - 512 * b;
                worstFrame = std::max(worstFrame, std::abs(off) / rate);
            }
        }
        std::printf(
            "%d buffers at a time, pace %.2f, before %.1f: the rate at most %.3f %% off, the frame heard "
            "%.2f ms\n",
            c.buffers, c.pace, c.before, worstRate * 100, worstFrame * 1000);
        EXPECT_LT(worstRate, 0.001);
        EXPECT_LT(worstFrame, 0.001);
    }
}

namespace {

// The clicks heard, each counted once, and those heard again right after
// themselves, as a sound that goes back plays them.
struct Repeats {
    int distinct = 0;
    int again = 0;
};
Repeats repeatsOf(const std::vector<HeardClick>& heard) {
    Repeats r;
    double last = -1;
    for (const HeardClick& h : heard) {
        if (h.click == last) {
            ++r.again;
        } else {
            ++r.distinct;
        }
        last = h.click;
    }
    return r;
}

}  // namespace

// Whatever pace the output keeps, and however it stalls, the sound comes
// back within 40 ms of its picture and stays there: SDL's disk driver at its
// own pace, 3 % fast, and sleeping a millisecond more each block, 6.5 %
// slow; devices 10 % fast or slow; a device that takes 85 ms at once; one
// that stalls for 0.3 s every 6 s, or for 2 s (what it held then is heard
// late by as much, and is not counted); and a pulled output 6.5 % slow that
// holds nothing ahead; devices that fall 40, 60 or 90 % behind, and the disk
// driver 60 % slow; the disk driver twice or three times as fast; a device
// whose takes come up to 21 ms early at random, at its rate or 40 % slow;
// one whose takes are of 128 to 896 frames, at its rate or 60 % slow; an
// output that stalls 40 ms and catches up in the next 40, over and over, and
// devices that stall 30 or 80 ms in every 200 and catch up in the rest.
// Every click is heard once, but on an output faster than the clock, whose
// sound goes back to its picture; and from 5 s after the play on the movie's
// time keeps the output's pace within 30 ms: on one that stalls and catches
// up, the clock's, the picture running on to meet the sound it stood still
// for. Never given back, the stands once held the movie's time to 0.6 of
// the clock there for good, and the sound went back to it, heard twice.
// With the output's rate held within 2 %, the sound was up to 53 ms off,
// and its pitch up to 2.5 % off; held within a half, and placed only as the
// game looked at the movie, up to 60 ms off 60 % slow, 56 ms 90 % slow, 45
// and 54 ms twice and three times as fast, 64 ms 40 % slow with irregular
// takes and 113 ms 60 % slow with takes of changing sizes.
// Where a nudge of the pitch cannot bring back a sound ahead of its picture,
// it jumps; its pitch stays its own within 0.6 % between the jumps, as heard
// at the rate of a clock 1 % fast and at the nominal rate of an output
// further off. A sound behind its picture, on an output that falls behind
// or stalls, holds its picture still instead, and is heard whole: it once
// jumped there too, at every turn of an output that falls behind.
TEST_F(MovieVoice, ComesBackToItsPictureWhateverThePaceOfTheOutput) {
    constexpr double kToneHertz = 1000;
    constexpr int kSeconds = 40;
    const std::vector<uint8_t> file =
        movieWith(ClicksAndTone(kSeconds + 2, 0.25, 0.5, kToneHertz), kSeconds + 2);
    struct Case {
        const char* name;
        OutputPace output;
        int stallEvery;  // seconds; 0 none
        int stall;       // milliseconds
    };
    const Case cases[] = {
        {"device 1 % fast", {1.01, 512, 1, 512, 2048}, 0, 0},
        {"disk driver, 3 % fast", {1.03, 512, 1, 0, 2048, false}, 0, 0},
        {"disk driver, 6.5 % slow", {0.935, 512, 1, 0, 2048, false}, 0, 0},
        {"device 10 % fast", {1.10, 512, 1, 512, 2048, false}, 0, 0},
        {"device 10 % slow", {0.90, 512, 1, 512, 2048, false}, 0, 0},
        {"device that takes 85 ms at once", {1.0, 512, 8, 512, 2048}, 0, 0},
        {"device that stalls 0.3 s every 6 s", {1.0, 512, 1, 512, 2048}, 6, 300},
        {"device that stalls 2 s", {1.0, 512, 1, 512, 2048}, 20, 2000},
        {"pulled output, 6.5 % slow", {0.935, 480, 1, 0, 0, false}, 0, 0},
        {"device 40 % slow", {0.6, 512, 1, 512, 2048, false}, 0, 0},
        {"device 60 % slow", {0.4, 512, 1, 512, 2048, false}, 0, 0},
        {"device 90 % slow", {0.1, 512, 1, 512, 2048, false}, 0, 0},
        {"disk driver, 60 % slow", {0.4, 512, 1, 0, 2048, false}, 0, 0},
        {"disk driver, twice as fast", {2.0, 512, 1, 0, 2048, false}, 0, 0},
        {"disk driver, three times as fast", {3.0, 512, 1, 0, 2048, false}, 0, 0},
        {"device with irregular takes", {1.0, 512, 1, 256, 2048, true, 1024}, 0, 0},
        {"device 40 % slow with irregular takes", {0.6, 512, 1, 256, 2048, false, 1024}, 0, 0},
        {"device with takes of 128 to 896 frames", {1.0, 512, 1, 512, 2048, true, 0, 384}, 0, 0},
        {"device 60 % slow with takes of 128 to 896 frames", {0.4, 512, 1, 512, 2048, false, 0, 384}, 0, 0},
        {"output that stalls 40 ms and catches up in the next 40",
         {1.0, 512, 1, 512, 2048, false, 0, 0, 80, 40},
         0,
         0},
        {"device that stalls 30 ms in every 200 and catches up in the rest",
         {1.0, 512, 1, 512, 2048, true, 0, 0, 200, 30},
         0,
         0},
        {"device that stalls 80 ms in every 200 and catches up in the rest",
         {1.0, 512, 1, 512, 2048, true, 0, 0, 200, 80},
         0,
         0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Load(file);
        PacedOutputRun run(movie_, c.output);
        run.Run(1000);
        run.Play();
        // Each stall comes as the output holds a click, 47 ms before it is
        // due: the movie's time runs from its sound's first frame heard, what
        // the output holds (53 ms) after the play.
        std::vector<double> stallEnds;
        int done = 0;
        for (int at = c.stallEvery * 1000 + 273; c.stallEvery > 0 && at < kSeconds * 1000;
             at += c.stallEvery * 1000) {
            run.Run(at - done);
            run.Stall(c.stall);
            done = at;
            stallEnds.push_back(1 + (at + c.stall) / 1000.0);
        }
        // The movie's time from 5 s after the play on, where the output
        // holds it back no more than by its pace.
        int toldAt5 = -1;
        if (c.stallEvery == 0) {
            run.Run(5000);
            toldAt5 = Mov_Tell(movie_);
            done = 5000;
        }
        run.Run(kSeconds * 1000 - done);
        // An output that takes more slowly than it plays holds back its
        // picture as much, and the movie gets no further than the output
        // plays: one 10 % slow, nine tenths as far.
        const double kept = std::min(c.output.pace, 1.0);
        const auto heard = run.Clicks(0.25, 0.5);
        const Repeats repeats = repeatsOf(heard);
        EXPECT_GE(repeats.distinct, static_cast<int>(kSeconds * 2 * kept * 0.8));
        // Only an output that plays faster than the clock hears clicks again:
        // its sound goes back to its picture. One that stalls and catches up
        // has its picture run on to meet the sound instead, and loses none.
        if (c.output.pace <= 1 || c.output.clock) {
            EXPECT_EQ(repeats.again, 0);
        }
        const double ran = toldAt5 >= 0 ? (Mov_Tell(movie_) - toldAt5) / 1000.0 : NAN;
        if (toldAt5 >= 0) {
            EXPECT_NEAR(ran, kept * (kSeconds - 5), 0.03) << "the movie's time keeps the output's pace";
            const int inTime = static_cast<int>((Mov_Tell(movie_) / 1000.0 - 0.25) / 0.5) + 1;
            EXPECT_GE(repeats.distinct, inTime - 1) << "every click of the movie's time so far is heard";
        }
        // What the output held as it stalled (53 ms) is heard late by the stall.
        double worst = 0;
        for (const HeardClick& h : heard) {
            const bool held = std::any_of(stallEnds.begin(), stallEnds.end(), [&](double end) {
                return h.at >= end - c.stall / 1000.0 && h.at < end + 0.1;
            });
            if (!held) worst = std::max(worst, std::abs(h.ahead));
        }
        // The tone's pitch, second by second, as the output plays it.
        const double heardRate = c.output.clock ? c.output.pace : 1.0;
        double worstPitch = 0;
        for (int second = 2; second < kSeconds; ++second) {
            const double hertz = ToneHertz(run.Mix(), run.FrameAt(second + 0.0), run.FrameAt(second + 1.0),
                                           static_cast<size_t>(800 * kept), platform::Headless_AudioRate());
            if (hertz == 0) continue;  // a stall
            worstPitch = std::max(worstPitch, std::abs(hertz * heardRate / kToneHertz - 1));
        }
        const int breaks = ToneBreaks(run.Mix(), run.FrameAt(2), run.FrameAt(kSeconds));
        std::printf(
            "%s: %d clicks, %d heard again, at most %.1f ms off their picture; %.1f breaks in the tone a "
            "second (jumps); its pitch at most %.2f %% off; the movie's time ran %.3f s in the last %d s\n",
            c.name, repeats.distinct, repeats.again, worst * 1000, breaks / (kSeconds - 2.0), worstPitch * 100,
            ran, kSeconds - 5);
        EXPECT_LT(worst, 0.04);
        EXPECT_LT(worstPitch, 0.006);
    }
}

// A movie drawn on the screen in each frame of the game and presented at the
// next, as the frame loop presents what it drew in the turn before: a player
// sees its picture 1/60 s after its time was taken, and hears its sound with
// it. Clicks heard against the picture as it is seen then stand within 8 ms
// of it on average (the jumps of an output faster than the nudge follows
// leave them some 4 ms to one side, the stands of the picture for a slower
// one some 2 ms to either side) and 40 ms at most, on a device at
// its rate, SDL's disk driver at its own pace or 6.5 % slow, and a device
// that falls 60 % behind. Placed for the picture as it was drawn, the sound
// was heard 17 ms early. So too through turns that stand still after
// drawing the movie, each presenting it late once, and modal waits in a
// frame's update that hold the game's thread while the movie's time runs
// on; on an output whose clock the nudge follows, the sound keeps on through
// them without a break (a jump). A turn 60 to 100 ms long once made it jump
// by a tenth of that (0.8 breaks a second at one such turn every half second).
TEST_F(MovieVoice, IsHeardWithItsPictureAsThePlayerSeesIt) {
    constexpr int kSeconds = 20;
    // A tone whose period divides no jump of whole milliseconds.
    const std::vector<uint8_t> file = movieWith(ClicksAndTone(kSeconds + 2, 0.25, 0.5, 913), kSeconds + 2);
    struct Case {
        const char* name;
        OutputPace output;
        int standStill = 0;  // the most milliseconds of a turn that stands still, every half second
        int hold = 0;        // milliseconds of a modal wait every 5 s
    };
    const Case cases[] = {
        {"device at its rate", {1.0, 512, 1, 512, 2048}},
        {"disk driver, 3 % fast", {1.03, 512, 1, 0, 2048, false}},
        {"disk driver, 6.5 % slow", {0.935, 512, 1, 0, 2048, false}},
        {"device 60 % slow", {0.4, 512, 1, 512, 2048, false}},
        {"turns of 60 to 100 ms, device at its rate", {1.0, 512, 1, 512, 2048}, 100},
        {"turns of 60 to 100 ms, device 1 % fast", {1.01, 512, 1, 512, 2048}, 100},
        {"modal waits of 2 s, device at its rate", {1.0, 512, 1, 512, 2048}, 0, 2000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Load(file);
        PacedOutputRun run(movie_, c.output);
        run.ShowOnScreen();
        run.Run(1000);
        run.Play();
        std::mt19937 random(9);
        for (int at = 0; at < kSeconds * 1000; at += 500) {
            if (c.standStill > 0)
                run.StandStill(
                    std::uniform_int_distribution<int>(c.standStill * 3 / 5, c.standStill)(random));
            if (c.hold > 0 && at % 5000 == 2500) run.Hold(c.hold);
            run.Run(500);
        }
        const auto heard = run.Clicks(0.25, 0.5);
        ASSERT_GE(heard.size(), static_cast<size_t>(kSeconds * 2 * std::min(c.output.pace, 1.0) * 0.8));
        double worst = 0, sum = 0;
        for (const HeardClick& h : heard) {
            worst = std::max(worst, std::abs(h.ahead));
            sum += h.ahead;
        }
        const double mean = sum / static_cast<double>(heard.size());
        const int breaks = ToneBreaks(run.Mix(), run.FrameAt(2), run.FrameAt(kSeconds));
        std::printf(
            "%s: the sound %.1f ms ahead of the picture seen on average, at most %.1f ms off; %d breaks\n",
            c.name, mean * 1000, worst * 1000, breaks);
        EXPECT_LT(std::abs(mean), 0.008);
        EXPECT_LT(worst, 0.04);
        if (c.output.clock) {
            EXPECT_EQ(breaks, 0);
        }
    }
}

namespace {

// A movie of `movieSeconds` whose mono sound of `seconds` starts
// `soundStart` seconds into it, with a click every quarter second from 20 ms
// into the sound.
std::vector<uint8_t> clickMovie(double soundStart, double seconds, double movieSeconds) {
    MovieSoundTrack track;
    track.rate = 44100;
    track.channels = 1;
    track.samples = ClickTrack(44100, seconds, 0.02, 0.25);
    track.startSeconds = soundStart;
    return movieWith(track, movieSeconds);
}

struct NamedOutput {
    const char* name;
    OutputPace pace;
};
const NamedOutput kDeviceAtItsRate = {"device at its rate", {1.0, 512, 1, 512, 2048}};
const NamedOutput kDeviceThatHoldsMore = {"device that plays 43 ms after it takes",
                                          {1.0, 512, 1, 2048, 2048}};
// The bound the sound keeps with its picture once it runs, on these outputs:
// a jump's 20 ms and a slice's 10.7. A picture that starts off its sound
// (taking the present that shows the window for how late pictures are seen)
// puts the clicks after the start past it.
constexpr double kKeptWithin = 0.031;

}  // namespace

// A movie starts from its first picture with its sound's first frame, on a
// busy machine too: its time runs from the moment the sound's first frame
// is heard, so that whatever holds up the start holds up both alike. Of
// clicks every quarter second from 20 ms into the sound the first is heard,
// and each within the bound the sound keeps with its picture; the first
// picture presented is the movie's first. A sound that starts half a second
// after its picture is heard that much later. On a device at its rate and
// on SDL's disk driver at its own pace. Placed where the movie's clock had
// run to since the play, the sound lost its head to the output's latency,
// to an output that stalled as the movie started and, with the picture its
// first frames, to a game's thread held after the play (a slow first
// decode, a long turn). A movie played in the game's first frame, whose
// present shows the window late, ran that much ahead of its sound, which
// jumped after it, over the late sound's first click too. A picture ran
// from when its sound had said, a look before, that its first frame would
// be heard: held up since while the mix fell behind, it ran as far ahead.
// The first present learnt, alone, was taken as how late pictures are seen,
// however far past the others it came; and learnt once the picture ran, it
// moved the sound, which was heard to jump. A picture waited a second at most
// from the play, however long the game's thread was held before its sound
// could start: held 1.2 s, it ran 0.2 s ahead and its sound jumped after it,
// past its first click.
TEST_F(MovieVoice, StartsFromItsFirstFrameWithItsFirstPictureHoweverLateTheStartComes) {
    struct Late {
        const char* name;
        int held = 0;        // milliseconds the game's thread is held right after the play
        int stalled = 0;     // milliseconds the output stalls from the play on
        int standStill = 0;  // milliseconds the frame of the play stands still before it presents
        // The movie is played in the game's first frame, whose present shows the window.
        bool firstFrame = false;
        // Milliseconds the game stands still after a drawing as the output
        // holds the sound's first frame and the picture waits for it, and the
        // output stalls meanwhile.
        int standStillAsItStarts = 0;
        int stalledAsItStarts = 0;
        int nextStandStill = 0;  // milliseconds the frame after the play stands still before it presents
    };
    const Late lates[] = {
        {"at rest"},
        {"the game's thread held 0.3 s after the play", 300},
        {"the game's thread held 1.2 s after the play", 1200},
        {"the output stalled 0.3 s as the movie starts", 0, 300},
        {"the game's thread held 0.1 s and the output stalled 0.2 s", 100, 200},
        {"the first picture presented 0.1 s late", 0, 0, 100},
        {"played in the game's first frame, the window shown 0.2 s later", 0, 0, 200, true},
        {"played in the game's first frame, the window shown 0.2 s later, the next present 60 ms late", 0, 0,
         200, true, 0, 0, 60},
        {"the game standing still 0.3 s as its picture waits for the sound the output holds, the output "
         "stalled 0.15 s meanwhile",
         0, 0, 0, false, 300, 150},
    };
    const NamedOutput outputs[] = {
        kDeviceAtItsRate, kDeviceThatHoldsMore, {"disk driver, 3 % fast", {1.03, 512, 1, 0, 2048, false}}};
    for (const double soundStart : {0.0, 0.5}) {
        const std::vector<uint8_t> file = clickMovie(soundStart, 2.5, 3.5);
        const double first = soundStart + 0.02;  // the first click, in the movie's time
        for (const NamedOutput& output : outputs) {
            for (const Late& late : lates) {
                SCOPED_TRACE(std::string(late.name) + ", " + output.name + ", sound from " +
                             std::to_string(soundStart) + " s");
                if (late.firstFrame) {
                    Sys_End();
                    ASSERT_EQ(Sys_Init(), 0);
                }
                Load(file);
                PacedOutputRun run(movie_, output.pace);
                run.ShowOnScreen();
                if (!late.firstFrame) run.Run(500);
                if (late.standStill > 0) run.StandStill(late.standStill);
                run.Play(late.held, late.stalled);
                if (late.nextStandStill > 0) {
                    run.Run(1);
                    run.StandStill(late.nextStandStill);
                }
                if (late.standStillAsItStarts > 0)
                    run.StandStillWhileTheOutputHoldsThePlay(late.standStillAsItStarts,
                                                             late.stalledAsItStarts);
                run.Run(3000);
                const auto heard = run.Clicks(first, 0.25);
                ASSERT_GE(heard.size(), 5u);
                EXPECT_LT(run.FirstPictureSeen(), 1 / 30.0) << "the first picture seen";
                EXPECT_NEAR(heard.front().click, first, 1e-9) << "the first click heard";
                // Nor does it jump as it starts: on an output that plays at its
                // clock, the clicks of its first second are heard as far apart
                // as they stand but for the nudge (half a percent at most).
                for (size_t i = 1; output.pace.clock && i < heard.size() && heard[i].click < first + 1; ++i)
                    EXPECT_NEAR(heard[i].at - heard[i - 1].at, 0.25, 0.002)
                        << "the click at " << heard[i].click;
                const double worst = FarthestOff(heard);
                std::printf(
                    "%s, %s, sound from %.1f s: first picture seen at %.3f s, first click at %.2f s %.1f ms "
                    "ahead of its picture, the clicks at most %.1f ms off\n",
                    late.name, output.name, soundStart, run.FirstPictureSeen(), heard.front().click,
                    heard.front().ahead * 1000, worst * 1000);
                EXPECT_LT(worst, kKeptWithin);
            }
        }
    }
}

// A looping picture is sought to its start and played again once its movie
// has ended, and each round starts with its sound's first frame, as the
// first did: the picture waits for the sound as at any play, and reads as
// playing while it does, so that nothing takes it for ended and starts it
// again. Placed where the movie's clock had run to, the sound of each round
// after the first lost its head to the output's latency.
TEST_F(MovieVoice, EachRoundOfALoopingMovieStartsWithItsSoundsFirstFrame) {
    for (const double soundStart : {0.0, 0.5}) {
        const std::vector<uint8_t> file = clickMovie(soundStart, 1.1, soundStart + 1.1);
        const double first = soundStart + 0.02;
        for (const NamedOutput& output : {kDeviceAtItsRate, kDeviceThatHoldsMore}) {
            SCOPED_TRACE(std::string(output.name) + ", sound from " + std::to_string(soundStart) + " s");
            Load(file);
            PacedOutputRun run(movie_, output.pace);
            run.ShowOnScreen();
            run.Run(500);
            int ran = 500;
            for (int round = 0; round < 3; ++round) {
                SCOPED_TRACE("round " + std::to_string(round));
                run.Play();
                run.Run(20);
                EXPECT_EQ(Mov_Tell(movie_), 0) << "the picture waits for its sound";
                EXPECT_EQ(Mov_GetState(movie_), 1) << "and reads as playing meanwhile";
                run.Run(static_cast<int>((soundStart + 1.4) * 1000));
                ASSERT_EQ(Mov_GetState(movie_), 0) << "the round has ended";
                std::vector<HeardClick> heard;
                for (const HeardClick& h : run.Clicks(first, 0.25))
                    if (h.at > ran / 1000.0) heard.push_back(h);
                ASSERT_GE(heard.size(), 3u);
                EXPECT_NEAR(heard.front().click, first, 1e-9) << "the first click heard";
                std::printf(
                    "%s, sound from %.1f s, round %d: first click at %.2f s %.1f ms ahead of its "
                    "picture, the clicks at most %.1f ms off\n",
                    output.name, soundStart, round, heard.front().click, heard.front().ahead * 1000,
                    FarthestOff(heard) * 1000);
                EXPECT_LT(FarthestOff(heard), kKeptWithin);
                ran += 20 + static_cast<int>((soundStart + 1.4) * 1000);
            }
        }
    }
}

namespace {

// Holds back the output in a run: at `after` milliseconds from the play, for
// `lasting` milliseconds.
struct HoldBack {
    const char* name;
    OutputPace output;
    int after;
    int lasting;
    double slowTo = 0;     // the part of its pace the output keeps; 0: not slowed
    bool starved = false;  // the mix is made for nobody: silence in its place
    bool stalls = false;   // the output takes and plays nothing
};

void holdBack(PacedOutputRun& run, const HoldBack& h) {
    if (h.slowTo > 0) run.SlowDown(h.slowTo, h.lasting);
    if (h.starved) run.StarveMix(h.lasting);
    if (h.stalls) run.Stall(h.lasting);
}

// The click frames of a run's mix: the gaps between them in seconds of the
// sound, as the output plays them at its nominal rate.
std::vector<double> clickGaps(const PacedOutputRun& run) {
    const std::vector<double> frames = ClickFrames(run.Mix(), platform::Headless_AudioRate());
    std::vector<double> gaps;
    for (size_t i = 1; i < frames.size(); ++i)
        gaps.push_back((frames[i] - frames[i - 1]) / platform::Headless_AudioRate());
    return gaps;
}

}  // namespace

// Whatever holds back the output as a movie starts holds back its picture
// alike, so that the sound is heard whole from its first frame: an output
// whose pace falls to 70 % for 1.5 s from the play (SDL's disk driver on a
// machine whose load rises as the game starts, at its own pace 3 % fast;
// a device that falls behind), one whose mix is made too late, so that it
// plays silence in its place for 0.3 s, and one that stalls for 0.3 s. Each
// click of the sound's first two seconds is heard, the first first, none
// nearer the one before in the mix than they stand in the sound (nothing of
// the sound is lost; but for the nudge, half a percent); and each within the
// bound the sound keeps with its picture, which stands still as long as the
// output fell behind the clock (but for the 50 ms the output's pace, as
// learnt, may lag a change of it by), less what one faster than the clock
// (the disk driver) made up since. The sound jumped to its picture as the
// output fell behind it, 35 ms at a time, and the silence and the stall cut
// as much from its head.
TEST_F(MovieVoice, IsHeardWholeFromItsStartWhateverHoldsBackTheOutput) {
    const OutputPace diskDriver = {1.03, 512, 1, 0, 2048, false};
    const OutputPace fallsBehind = {1.0, 512, 1, 512, 2048, false};
    const OutputPace device = {1.0, 512, 1, 512, 2048};
    const HoldBack cases[] = {
        {"SDL's disk driver slowed to 70 % for 1.5 s", diskDriver, 0, 1500, 0.7},
        {"a device that falls behind to 70 % for 1.5 s", fallsBehind, 0, 1500, 0.7},
        {"a device whose mix is made too late for 0.3 s", device, 150, 300, 0, true},
        {"SDL's disk driver whose mix is made too late for 0.3 s", diskDriver, 150, 300, 0, true},
        {"a device that stalls for 0.3 s", device, 150, 300, 0, false, true},
    };
    for (const double soundStart : {0.0, 0.5}) {
        const std::vector<uint8_t> file = clickMovie(soundStart, 3.0, 4.0);
        const double first = soundStart + 0.02;  // the first click, in the movie's time
        for (const HoldBack& c : cases) {
            SCOPED_TRACE(std::string(c.name) + ", sound from " + std::to_string(soundStart) + " s");
            // How far the movie's time stands behind the clock 3.5 s after
            // the play, held back or not; and the run held back: the clicks
            // heard, and what the output fell behind the clock by from the
            // hold on (a starved mix's silence, played once what was mixed
            // ahead has been).
            double behind[2];
            std::vector<HeardClick> heard;
            std::vector<double> gaps;
            double shortfall = 0;
            for (const bool held : {false, true}) {
                Load(file);
                PacedOutputRun run(movie_, c.output);
                run.ShowOnScreen();
                run.Run(1000);
                run.Play();
                run.Run(c.after);
                if (held) holdBack(run, c);
                run.Run(3500 - c.after);
                behind[held] = 3.5 - Mov_Tell(movie_) / 1000.0;
                heard = run.Clicks(first, 0.25);
                gaps = clickGaps(run);
                // The seconds of the clock from the hold on, less those of
                // the mix the output played.
                const double from = 1 + c.after / 1000.0, to = 4.5;
                shortfall = to - from -
                            static_cast<double>(run.FrameAt(to) - run.FrameAt(from)) / platform::Headless_AudioRate();
            }
            ASSERT_GE(heard.size(), 9u);
            EXPECT_NEAR(heard.front().click, first, 1e-9) << "the first click heard";
            for (size_t i = 1; i < 9; ++i)
                EXPECT_NEAR(heard[i].click, first + 0.25 * static_cast<double>(i), 1e-9) << "click " << i;
            double nearest = 1;
            for (size_t i = 0; i < 8 && i < gaps.size(); ++i)
                nearest = std::min(nearest, gaps[i]);
            std::printf(
                "%s, sound from %.1f s: the clicks at most %.1f ms off their picture, the nearest two "
                "%.1f ms apart in the mix; the picture stood still %.3f s for the %.3f s held back\n",
                c.name, soundStart, FarthestOff(heard) * 1000, nearest * 1000, behind[1] - behind[0],
                shortfall);
            EXPECT_GT(nearest, 0.25 * (1 - 0.006)) << "nothing of the sound is lost";
            EXPECT_LT(FarthestOff(heard), kKeptWithin);
            EXPECT_NEAR(behind[1] - behind[0], shortfall, 0.05) << "the picture stood still as long";
        }
    }
}

// An output that stalls for 3 s, or whose mix is made for nobody for 3 s,
// holds its picture still for a second at most, as a start the output does
// not play does: then the picture runs on, and the sound, once the output
// plays again, jumps to it, and keeps with it. Once the sound has kept with
// its picture a second, the next time the output is held back (0.3 s, 2 s
// later) holds the picture as long again, and nothing of the sound is lost.
TEST_F(MovieVoice, APictureStandsStillForItsSoundASecondAtMostAtAStretch) {
    const std::vector<uint8_t> file = clickMovie(0, 8.0, 9.0);
    const OutputPace device = {1.0, 512, 1, 512, 2048};
    const HoldBack cases[][2] = {
        {{"a device that stalls for 3 s", device, 200, 3000, 0, false, true},
         {"then for 0.3 s", device, 2000, 300, 0, false, true}},
        {{"a device whose mix is made too late for 3 s", device, 200, 3000, 0, true},
         {"then for 0.3 s", device, 2000, 300, 0, true}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c[0].name);
        // The movie's time behind the clock once the output plays again and
        // at the end, held back or not; and the run held back.
        double behind[2][2];
        std::vector<HeardClick> heard;
        std::vector<double> gaps;
        double back = 0;  // seconds of the run at which the output first plays again
        for (const bool held : {false, true}) {
            Load(file);
            PacedOutputRun run(movie_, c[0].output);
            run.ShowOnScreen();
            run.Run(1000);
            run.Play();
            run.Run(c[0].after);
            if (held) holdBack(run, c[0]);
            run.Run(c[0].lasting);
            back = 1 + (c[0].after + c[0].lasting) / 1000.0;
            run.Run(500);
            behind[held][0] = back + 0.5 - 1 - Mov_Tell(movie_) / 1000.0;
            run.Run(c[1].after - 500);
            if (held) holdBack(run, c[1]);
            run.Run(2000);
            behind[held][1] = back + c[1].after / 1000.0 + 2 - 1 - Mov_Tell(movie_) / 1000.0;
            heard = run.Clicks(0.02, 0.25);
            gaps = clickGaps(run);
        }
        const double first = behind[1][0] - behind[0][0];
        const double second = (behind[1][1] - behind[1][0]) - (behind[0][1] - behind[0][0]);
        double worst = 0;
        for (const HeardClick& h : heard)
            if (h.at > back + 0.1) worst = std::max(worst, std::abs(h.ahead));
        // The clicks about the second time: as far apart in the mix as in the sound.
        double nearest = 1;
        for (size_t i = 0; i < gaps.size() && i + 1 < heard.size(); ++i)
            if (heard[i].at > back + c[1].after / 1000.0 - 0.5) nearest = std::min(nearest, gaps[i]);
        std::printf(
            "%s: the picture stood still %.3f s, then %.3f s for the next; once the output played again the "
            "clicks at most %.1f ms off their picture; about the next the nearest two %.1f ms apart\n",
            c[0].name, first, second, worst * 1000, nearest * 1000);
        EXPECT_GT(first, 0.95);
        EXPECT_LT(first, 1.05);
        // A starved mix's silence comes once what was mixed ahead has played.
        EXPECT_NEAR(second, c[1].starved ? 0.3 - 2048.0 / 48000 : 0.3, 0.03);
        EXPECT_LT(worst, kKeptWithin);
        EXPECT_GT(nearest, 0.25 * (1 - 0.006)) << "nothing of the sound is lost";
    }
}
