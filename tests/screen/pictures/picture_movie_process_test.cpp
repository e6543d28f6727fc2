// The built Game shows a movie with sound as a picture on a virtual X server,
// with SDL writing its sound output to a file (SDL_AUDIODRIVER=disk) as a
// device plays it, in real time: the movie's sound is in what the player
// hears, on its sides.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "support/game_process_fixture.h"
#include "support/picture_command_writer.h"
#include "support/script_writer.h"
#include "support/small_game_writer.h"
#include "support/sound_writer.h"
#include "support/temp_folder.h"
#include "support/theora_writer.h"
#include "support/virtual_display.h"

namespace {

using PictureMovieProcess = GameProcessTest;

}  // namespace

TEST_F(PictureMovieProcess, TheMoviesSoundReachesTheOutput) {
    VirtualDisplay display;
    if (display.Name().empty()) GTEST_SKIP() << "Xvfb is not installed";
    TempFolder folder;
    SmallGameOptions game;
    // A second of silence, then three of a tone, loud on the left and half as loud on the right.
    MovieSoundTrack track;
    track.rate = 44100;
    track.channels = 2;
    track.samples.assign(44100 * 2, 0.0f);
    const std::vector<float> tone = SineWave(44100 * 3, 44100, 440, 0.5, 2);
    for (size_t i = 0; i < tone.size(); ++i)
        track.samples.push_back(i % 2 ? tone[i] / 2 : tone[i]);
    MovieLayout layout;
    layout.width = layout.height = 32;
    layout.frames = 120;
    layout.quality = 63;
    layout.paint = [](int, std::vector<uint32_t>& pixels) {
        std::fill(pixels.begin(), pixels.end(), 0x3060A0u);
    };
    layout.sound = &track;
    game.extraFiles = {{"Picture/talk.ogv", MakeMovie(layout)}};
    game.commonEvents = {
        AutoRunCommonEvent({ShowImage(1, "Picture/talk.ogv", 0, 0).Build(), Wait(200), EndGame()})};
    WriteSmallGame(folder.Path(), game);
    std::filesystem::create_symlink(executable, folder / "Game");
    GameCommand start;
    start.folder = folder.Path();
    start.errors = folder / "stderr.txt";
    // In a sanitizer build: the system's D-Bus library, which SDL uses on a
    // real display, keeps an allocation to the end; the leak check leaves it be.
    const std::string leaks = folder.Write("leaks.supp", "leak:libdbus-1.so\n");
    start.variables = {"DISPLAY=" + display.Name(), "SDL_VIDEODRIVER", "SDL_AUDIODRIVER=disk",
                       "SDL_DISKAUDIOFILE=" + (folder / "heard.raw"), "LSAN_OPTIONS=suppressions=" + leaks};
    const pid_t pid = StartGameCommand(start);
    ASSERT_GT(pid, 0);
    ASSERT_EQ(WaitForExit(pid, std::chrono::seconds(60)), 0) << folder.Read("stderr.txt");

    // Float stereo at 48 kHz, the format the engine asks of the device.
    const std::string bytes = folder.Read("heard.raw");
    std::vector<float> heard(bytes.size() / sizeof(float));
    std::memcpy(heard.data(), bytes.data(), heard.size() * sizeof(float));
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
