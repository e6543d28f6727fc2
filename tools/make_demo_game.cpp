// Writes the demo game that scripts/play runs when it is given no game
// folder: our own data and generated images, made with the test writers.
#include <cmath>
#include <cstdio>
#include <exception>
#include <string>
#include <vector>

#include "support/script_writer.h"
#include "support/small_game_writer.h"
#include "support/sound_writer.h"

namespace {

constexpr int kRate = 44100;

// Eight bars of a pentatonic tune with a soft bass, plucked notes that fade.
std::vector<float> demoTune() {
    const int beat = kRate / 3;
    const int melody[] = {0, 2, 4, 7,  9,  7,  4, 2, 0, 4, 7, 12, 9, 7, 4, 2,
                          4, 7, 9, 12, 14, 12, 9, 7, 4, 2, 0, 2,  4, 2, 0, -3};
    const int beats = static_cast<int>(sizeof melody / sizeof melody[0]);
    std::vector<float> out(static_cast<size_t>(beat) * beats * 2, 0.0f);
    for (int n = 0; n < beats; ++n) {
        const double tone = 440.0 * std::pow(2.0, (melody[n] - 9) / 12.0);
        const double bass = 110.0 * std::pow(2.0, ((n / 8) % 2 ? -5 : 0) / 12.0);
        for (int i = 0; i < beat; ++i) {
            const double t = static_cast<double>(i) / kRate;
            const double pluck =
                std::exp(-4.0 * t) * (std::sin(2 * M_PI * tone * t) + 0.3 * std::sin(4 * M_PI * tone * t));
            const double low = 0.5 * std::sin(2 * M_PI * bass * (n * beat + i) / kRate);
            const size_t at = (static_cast<size_t>(n) * beat + i) * 2;
            out[at] = static_cast<float>(0.25 * pluck + 0.12 * low);
            out[at + 1] = static_cast<float>(0.2 * pluck + 0.15 * low);
        }
    }
    return out;
}

// A short rising chirp.
std::vector<int16_t> demoChime() {
    std::vector<int16_t> out;
    for (int i = 0; i < kRate / 5; ++i) {
        const double t = static_cast<double>(i) / kRate;
        const double v = std::exp(-12.0 * t) * std::sin(2 * M_PI * (880 + 2000 * t) * t);
        out.push_back(static_cast<int16_t>(v * 12000));
    }
    return out;
}

// Sound command (140): play, kind, fixed number.
EventCommand playSound(int kind, int number) {
    return Line(140, {kind << 4 | number << 8, 0, 0, 0, 0, 0, 0});
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_demo_game FOLDER\n");
        return 2;
    }
    std::string folder = argv[1];
    if (folder.empty() || folder.back() != '/') folder += '/';
    SmallGameOptions game;
    game.title = "Engine Demo";
    game.titlePlus = " - a game written by the engine's own tools";
    game.mapWidth = 30;
    game.mapHeight = 20;
    game.eventsPerMap = 4;
    game.mapCount = 2;
    game.sounds[0] = {{"BGM/DemoTune.ogg", 80}};
    game.sounds[2] = {{"SE/Chime.wav"}};
    // The title plays its music and a chime once.
    game.commonEvents = {AutoRunCommonEvent({playSound(0, 0), playSound(2, 0), SetVar(Var(0), 1)}, 0)};
    try {
        WriteSmallGame(folder, game);
        WriteFileBytes(folder + "Data/BGM/DemoTune.ogg", MakeOggVorbis(demoTune(), kRate, 2));
        WriteFileBytes(folder + "Data/SE/Chime.wav", MakeWav(demoChime(), kRate, 1));
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    return 0;
}
