// The built Game shows a movie with sound as a picture on a virtual X server,
// with SDL writing its sound output to a file (SDL_AUDIODRIVER=disk) as a
// device plays it, in real time: the movie's sound is in what the player
// hears, on its sides, at its pitch from an output that falls behind, and
// whole from its start while the load of the machine rises.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "support/game_process_fixture.h"
#include "support/movie_sync.h"
#include "support/picture_command_writer.h"
#include "support/script_writer.h"
#include "support/small_game_writer.h"
#include "support/sound_writer.h"
#include "support/temp_folder.h"
#include "support/theora_writer.h"
#include "support/virtual_display.h"

namespace {

class PictureMovieProcess : public GameProcessTest {
  protected:
    // The mix that SDL's disk driver writes (float stereo at 48 kHz, the
    // format the engine asks of the device) while Game shows a 32 x 32 movie
    // of the frames and sound given as picture 1 for the ticks given, and
    // ends; the variables given are set besides.
    std::vector<float> HeardWhileShowing(const MovieSoundTrack& track, int frames, int ticks,
                                         const std::vector<std::string>& variables = {}) {
        SmallGameOptions game;
        game.extraFiles = {{"Picture/talk.ogv", blueMovie(track, frames)}};
        game.commonEvents = {
            AutoRunCommonEvent({ShowImage(1, "Picture/talk.ogv", 0, 0).Build(), Wait(ticks), EndGame()})};
        return HeardWhilePlaying(game, variables);
    }

    // The mix SDL's disk driver writes while Game plays the game given to its
    // end; `starting` is called right before the game starts.
    std::vector<float> HeardWhilePlaying(const SmallGameOptions& game,
                                         const std::vector<std::string>& variables,
                                         const std::function<void()>& starting = {}) {
        VirtualDisplay display;
        if (display.Name().empty()) {
            skipped_ = true;
            return {};
        }
        TempFolder folder;
        WriteSmallGame(folder.Path(), game);
        std::filesystem::create_symlink(executable, folder / "Game");
        GameCommand start;
        start.folder = folder.Path();
        start.errors = folder / "stderr.txt";
        start.variables = DisplayVariables(display.Name(), DisplayRenderer::Software);
        start.variables.insert(start.variables.end(),
                               {"SDL_AUDIODRIVER=disk", "SDL_DISKAUDIOFILE=" + (folder / "heard.raw")});
        start.variables.insert(start.variables.end(), variables.begin(), variables.end());
        if (starting) starting();
        const pid_t pid = StartGameCommand(start);
        EXPECT_GT(pid, 0);
        if (pid <= 0) return {};
        EXPECT_EQ(WaitForExit(pid, std::chrono::seconds(60)), 0) << folder.Read("stderr.txt");
        const std::string bytes = folder.Read("heard.raw");
        std::vector<float> heard(bytes.size() / sizeof(float));
        std::memcpy(heard.data(), bytes.data(), heard.size() * sizeof(float));
        return heard;
    }

    static std::vector<uint8_t> blueMovie(const MovieSoundTrack& track, int frames) {
        MovieLayout layout;
        layout.width = layout.height = 32;
        layout.frames = frames;
        layout.quality = 63;
        layout.paint = [](int, std::vector<uint32_t>& pixels) {
            std::fill(pixels.begin(), pixels.end(), 0x3060A0u);
        };
        layout.sound = &track;
        return MakeMovie(layout);
    }

    bool skipped_ = false;  // Xvfb is not installed
};

}  // namespace

TEST_F(PictureMovieProcess, TheMoviesSoundReachesTheOutput) {
    // A second of silence, then three of a tone, loud on the left and half as loud on the right.
    MovieSoundTrack track;
    track.rate = 44100;
    track.channels = 2;
    track.samples.assign(44100 * 2, 0.0f);
    const std::vector<float> tone = SineWave(44100 * 3, 44100, 440, 0.5, 2);
    for (size_t i = 0; i < tone.size(); ++i)
        track.samples.push_back(i % 2 ? tone[i] / 2 : tone[i]);
    const std::vector<float> heard = HeardWhileShowing(track, 120, 200);
    if (skipped_) GTEST_SKIP() << "Xvfb is not installed";
    ASSERT_FALSE(HasFailure());
    // Tenths of a second in which the tone is heard on its sides.
    const size_t window = 4800 * 2;
    int toneWindows = 0;
    for (size_t at = 0; at + window <= heard.size(); at += window) {
        double left = 0, right = 0;
        int rises = 0;
        for (size_t i = at; i < at + window; i += 2) {
            left += heard[i] * heard[i];
            right += heard[i + 1] * heard[i + 1];
            if (i >= at + 2 && heard[i - 2] < 0 && heard[i] >= 0) ++rises;
        }
        left = std::sqrt(left / (window / 2));
        right = std::sqrt(right / (window / 2));
        const double toneRms = 0.5 / std::sqrt(2.0);
        if (std::abs(left / toneRms - 1) < 0.1 && std::abs(right / toneRms - 0.5) < 0.05 && rises >= 42 &&
            rises <= 46)
            ++toneWindows;
    }
    EXPECT_GE(toneWindows, 15) << heard.size() / 2 << " frames heard";
}

// SDL's disk driver told to sleep a millisecond longer than each block of the
// mix lasts takes the mix some 5 % more slowly than it plays, as an output
// that falls behind: no clock runs so slow, and what it writes is heard at
// its nominal rate. The movie's sound keeps its own pitch there, a 440 Hz
// tone written within 0.6 % of 440 Hz second by second, and its picture
// stands still as the output falls behind. The sound once followed the
// output's pace as far as a clock's might go, and its tone was written 2.5 %
// sharp.
TEST_F(PictureMovieProcess, TheMoviesSoundKeepsItsPitchOnAnOutputThatFallsBehind) {
    constexpr int kSeconds = 10;
    const std::vector<float> heard = HeardWhileShowing(ClicksAndTone(kSeconds, 0.25, 0.5, 440), kSeconds * 30,
                                                       (kSeconds + 1) * 60, {"SDL_DISKAUDIODELAY=11"});
    if (skipped_) GTEST_SKIP() << "Xvfb is not installed";
    ASSERT_FALSE(HasFailure());
    // The seconds written once the output's clock has been learnt, before the
    // movie ends, counted from the tone's first sound: a loaded machine may
    // take seconds to start the game. The pitch is that of the tone each
    // second holds, half a second of it at least: a machine loaded far past
    // its processors may starve the mix's feeder for a tenth of a second or
    // more, and what the output then plays in its place is silence, not
    // another pitch.
    size_t first = 0;
    while (first < heard.size() / 2 && std::abs(heard[2 * first + 1]) < 0.25f)
        ++first;
    double worst = 0;
    for (int second = 2; second < kSeconds - 2; ++second) {
        const auto from = static_cast<int64_t>(first) + int64_t{second} * 48000;
        const double hertz = ToneHertz(heard, from, from + 48000, 220, 48000);
        ASSERT_GT(hertz, 0) << second << " s after the tone's start at frame " << first << "; "
                            << heard.size() / 2 << " frames written";
        worst = std::max(worst, std::abs(hertz / 440 - 1));
    }
    std::printf("the tone's pitch at most %.2f %% off\n", worst * 100);
    EXPECT_LT(worst, 0.006);
}

namespace {

constexpr int kMixRate = 48000;
constexpr double kStepAfter = 0.2;  // seconds into each movie's sound
constexpr double kLateSound = 0.5;  // seconds after its picture the late movie's sound starts
// A jump that keeps a sound with its picture on an output of a pace of its
// own: 20 ms off, and 15 ms past its place.
constexpr double kJumpOfTheOutput = 0.04;
// The windows in which the tone is looked for.
constexpr double kWindow = 1.0 / 200;
// How long before the game the busy loops start: the load rises as the game
// starts.
constexpr std::chrono::seconds kLoadRisesFor{2};

// A 440 Hz tone on one side, silence on the other: at 0.2 until its step,
// then at 0.4 for a second.
MovieSoundTrack steppedTone(int side, double startSeconds) {
    MovieSoundTrack track;
    track.startSeconds = startSeconds;
    const int frames = static_cast<int>((kStepAfter + 1) * track.rate);
    for (int i = 0; i < frames; ++i) {
        const double level = i < kStepAfter * track.rate ? 0.2 : 0.4;
        const auto sample = static_cast<float>(level * std::sin(2 * M_PI * 440 * i / track.rate));
        track.samples.push_back(side == 0 ? sample : 0.0f);
        track.samples.push_back(side == 1 ? sample : 0.0f);
    }
    return track;
}

// 20 ms of a loud 9 kHz tone on both sides, at the mix's rate.
std::vector<uint8_t> shortEffect() {
    std::vector<int16_t> samples;
    for (int i = 0; i < kMixRate / 50; ++i) {
        const auto s = static_cast<int16_t>(std::lround(26000 * std::sin(2 * M_PI * 9000 * i / kMixRate)));
        samples.push_back(s);
        samples.push_back(s);
    }
    return MakeWav(samples, kMixRate, 2);
}

// What the mix holds of the stepped tones of two movies, each on its side,
// and of the effect played with them. A mean over 16 frames takes out the
// effect's 9 kHz whole and keeps the 440 Hz tones; the effect is what the
// mean leaves.
struct StartHeard {
    double effect = NAN;  // seconds into the mix
    // For each side, in seconds: from the effect to the step (NaN: no step
    // heard), the quieter tone heard before the step, and the longest
    // silence after the tone's first sound and before its step.
    double step[2] = {NAN, NAN};
    double head[2] = {0, 0};
    double silence[2] = {0, 0};
};

StartHeard startHeard(const std::vector<float>& stereo) {
    StartHeard heard;
    const size_t frames = stereo.size() / 2;
    constexpr size_t kMean = 16;
    std::vector<float> mean(stereo.size(), 0.0f);
    for (int side = 0; side < 2; ++side) {
        double sum = 0;
        for (size_t i = 0; i < frames; ++i) {
            sum += stereo[2 * i + side];
            if (i >= kMean) sum -= stereo[2 * (i - kMean) + side];
            mean[2 * i + side] = static_cast<float>(sum / kMean);
        }
    }
    size_t effect = frames;
    for (size_t i = kMean; i < frames && effect == frames; ++i)
        if (std::abs(stereo[2 * i] - mean[2 * (i - kMean / 2)]) > 0.3f) effect = i;
    if (effect == frames) return heard;
    heard.effect = static_cast<double>(effect) / kMixRate;
    const size_t afterEffect = effect + kMixRate / 50 + kMean;
    constexpr auto kWindowFrames = static_cast<size_t>(kWindow * kMixRate);  // two periods of the tone
    for (int side = 0; side < 2; ++side) {
        size_t step = frames;
        for (size_t i = afterEffect; i < frames && step == frames; ++i)
            if (std::abs(mean[2 * i + side]) > 0.3f) step = i;
        if (step == frames) continue;
        heard.step[side] = static_cast<double>(step - effect) / kMixRate;
        size_t sounding = 0, silent = 0, longest = 0;
        bool started = false;
        for (size_t w = effect >= kMixRate / 10 ? effect - kMixRate / 10 : 0; w + kWindowFrames <= step;
             w += kWindowFrames) {
            float peak = 0;
            for (size_t i = w; i < w + kWindowFrames; ++i)
                peak = std::max(peak, std::abs(mean[2 * i + side]));
            if (peak > 0.1f) {
                started = true;
                ++sounding;
                silent = 0;
            } else if (started && peak < 0.02f) {
                longest = std::max(longest, ++silent);
            }
        }
        heard.head[side] = static_cast<double>(sounding * kWindowFrames) / kMixRate;
        heard.silence[side] = static_cast<double>(longest * kWindowFrames) / kMixRate;
    }
    return heard;
}

// Busy loops on every processor, from Start until the object ends, and 20
// seconds at most.
class BusyLoops {
  public:
    void Start() {
        const unsigned count = std::max(1u, std::thread::hardware_concurrency());
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        for (unsigned i = 0; i < count; ++i)
            loops_.emplace_back([this, until] {
                volatile uint64_t spins = 0;
                while (!stop_.load(std::memory_order_relaxed) && std::chrono::steady_clock::now() < until)
                    for (int k = 0; k < 100000; ++k)
                        spins = spins + 1;
            });
    }
    ~BusyLoops() {
        stop_ = true;
        for (std::thread& t : loops_)
            t.join();
    }

  private:
    std::atomic<bool> stop_{false};
    std::vector<std::thread> loops_;
};

}  // namespace

// A game plays a short effect and shows two movies in the same frame, one
// whose sound starts with its picture, one whose sound starts half a second
// after it, while busy loops on every processor, started two seconds before
// the game, slow SDL's disk driver and the mixer as the game starts. Each
// sound is heard from its first frame: nothing of its quieter tone lost
// before its step, the effect in the same frame as its start. The output's
// pace ahead of the clock puts the sound ahead of its picture, which it
// keeps by jumps back of 35 ms (kJumpOfTheOutput allows one); where the
// output falls behind, or plays silence as the mix does not reach it in
// time, the picture stands still as long, so that the sound goes on from
// where it stood. A picture waited a second at most from its play, and ran
// ahead of its sound after a game's thread held up longer; an output that
// fell behind, and silence in place of the mix, had the sound jump ahead to
// its picture, past what it had not played, which was lost from its head
// (15 ms of one in 2 of 5 runs at a load of 20 to 48).
TEST_F(PictureMovieProcess, AMoviesSoundIsHeardWholeFromItsStartWhileTheLoadRisesAsTheGameStarts) {
    const MovieSoundTrack plain = steppedTone(0, 0), late = steppedTone(1, kLateSound);
    SmallGameOptions game;
    game.sounds[2] = {{"SE/effect.wav"}};
    game.extraFiles = {{"Picture/plain.ogv", blueMovie(plain, 54)},
                       {"Picture/late.ogv", blueMovie(late, 54)},
                       {"SE/effect.wav", shortEffect()}};
    game.commonEvents = {AutoRunCommonEvent({ShowImage(1, "Picture/plain.ogv", 0, 0).Build(),
                                             ShowImage(2, "Picture/late.ogv", 64, 0).Build(),
                                             Line(140, {2 << 4, 0, 0, 0, 0, 0, 0}), Wait(150), EndGame()})};
    BusyLoops busy;
    const std::vector<float> heard = HeardWhilePlaying(game, {}, [&] {
        busy.Start();
        std::this_thread::sleep_for(kLoadRisesFor);
    });
    if (skipped_) GTEST_SKIP() << "Xvfb is not installed";
    ASSERT_FALSE(HasFailure());
    const StartHeard start = startHeard(heard);
    std::printf(
        "the effect at %.3f s; the plain movie's step %.3f s after it, its quieter tone heard %.3f s, "
        "silence within it %.3f s; the late movie's %.3f s, %.3f s, %.3f s\n",
        start.effect, start.step[0], start.head[0], start.silence[0], start.step[1], start.head[1],
        start.silence[1]);
    ASSERT_FALSE(std::isnan(start.effect)) << "the effect is heard";
    for (int side = 0; side < 2; ++side) {
        SCOPED_TRACE(side == 0 ? "the movie whose sound starts with its picture"
                               : "the movie whose sound starts half a second after its picture");
        ASSERT_FALSE(std::isnan(start.step[side])) << "its step is heard";
        EXPECT_GE(start.head[side], kStepAfter - kWindow)
            << "nothing of its quieter tone lost before its step";
        EXPECT_LE(start.head[side], kStepAfter + kJumpOfTheOutput)
            << "its quieter tone heard before its step";
    }
}
