// The built Game shows a movie with sound as a picture on a virtual X server,
// with SDL writing its sound output to a file (SDL_AUDIODRIVER=disk) as a
// device plays it, in real time: the movie's sound is in what the player
// hears, on its sides, and at its pitch from an output that falls behind.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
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
        VirtualDisplay display;
        if (display.Name().empty()) {
            skipped_ = true;
            return {};
        }
        TempFolder folder;
        SmallGameOptions game;
        MovieLayout layout;
        layout.width = layout.height = 32;
        layout.frames = frames;
        layout.quality = 63;
        layout.paint = [](int, std::vector<uint32_t>& pixels) {
            std::fill(pixels.begin(), pixels.end(), 0x3060A0u);
        };
        layout.sound = &track;
        game.extraFiles = {{"Picture/talk.ogv", MakeMovie(layout)}};
        game.commonEvents = {
            AutoRunCommonEvent({ShowImage(1, "Picture/talk.ogv", 0, 0).Build(), Wait(ticks), EndGame()})};
        WriteSmallGame(folder.Path(), game);
        std::filesystem::create_symlink(executable, folder / "Game");
        GameCommand start;
        start.folder = folder.Path();
        start.errors = folder / "stderr.txt";
        start.variables = DisplayVariables(display.Name(), DisplayRenderer::Software);
        start.variables.insert(start.variables.end(),
                               {"SDL_AUDIODRIVER=disk", "SDL_DISKAUDIOFILE=" + (folder / "heard.raw")});
        start.variables.insert(start.variables.end(), variables.begin(), variables.end());
        const pid_t pid = StartGameCommand(start);
        EXPECT_GT(pid, 0);
        if (pid <= 0) return {};
        EXPECT_EQ(WaitForExit(pid, std::chrono::seconds(60)), 0) << folder.Read("stderr.txt");
        const std::string bytes = folder.Read("heard.raw");
        std::vector<float> heard(bytes.size() / sizeof(float));
        std::memcpy(heard.data(), bytes.data(), heard.size() * sizeof(float));
        return heard;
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
// tone written within 0.6 % of 440 Hz second by second, and keeps its
// picture by jumps. The sound once followed the output's pace as far as a
// clock's might go, and its tone was written 2.5 % sharp.
TEST_F(PictureMovieProcess, TheMoviesSoundKeepsItsPitchOnAnOutputThatFallsBehind) {
    constexpr int kSeconds = 10;
    const std::vector<float> heard = HeardWhileShowing(ClicksAndTone(kSeconds, 0.25, 0.5, 440), kSeconds * 30,
                                                       (kSeconds + 1) * 60, {"SDL_DISKAUDIODELAY=11"});
    if (skipped_) GTEST_SKIP() << "Xvfb is not installed";
    ASSERT_FALSE(HasFailure());
    // The seconds written once the output's clock has been learnt, before the movie ends.
    double worst = 0;
    for (int second = 2; second < kSeconds - 2; ++second) {
        const double hertz = ToneHertz(heard, second * 48000, (second + 1) * 48000, 400, 48000);
        ASSERT_GT(hertz, 0) << second << " s; " << heard.size() / 2 << " frames written";
        worst = std::max(worst, std::abs(hertz / 440 - 1));
    }
    std::printf("the tone's pitch at most %.2f %% off\n", worst * 100);
    EXPECT_LT(worst, 0.006);
}
