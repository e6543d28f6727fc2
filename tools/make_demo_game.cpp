// Writes the demo game that scripts/play runs when it is given no game
// folder: our own data and generated images and sounds, made with the test
// writers. A parallel common event shows the screen effects now and then: a
// tone, a shake and a transition; another moves, turns and fades pictures with
// a caption and a gradient bar; the opening plays music and a chime, shows a
// message and asks a question.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <string>
#include <vector>

#include "support/database_writer.h"
#include "support/image_writer.h"
#include "support/picture_command_writer.h"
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

// A square image with a border of one colour around a fill of another.
std::vector<uint8_t> framedSquare(int size, int border, uint32_t edge, uint32_t fill) {
    std::vector<uint32_t> pixels(static_cast<size_t>(size) * size);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            const bool onEdge = x < border || y < border || x >= size - border || y >= size - border;
            pixels[static_cast<size_t>(y) * size + x] = onEdge ? edge : fill;
        }
    return MakeTga(size, size, pixels, true);
}

// The key-wait cursor: two frames of a small triangle pointing down.
std::vector<uint8_t> keyCursor() {
    const int w = 16, h = 8;
    std::vector<uint32_t> pixels(static_cast<size_t>(w) * h * 2, 0);
    for (int frame = 0; frame < 2; ++frame)
        for (int y = 0; y < h - frame; ++y)
            for (int x = y; x < w - y; ++x)
                pixels[static_cast<size_t>(frame * h + y + frame) * w + x] = 0xFFFFFFFFu;
    return MakeTga(w, h * 2, pixels, true);
}

void addWindows(SmallGameOptions& game) {
    game.extraFiles.push_back({"System/Window.png", framedSquare(48, 4, 0xFFD0D8FFu, 0xE0182050u)});
    game.extraFiles.push_back({"System/Cursor.png", framedSquare(48, 2, 0xFFFFFFFFu, 0x804060C0u)});
    game.extraFiles.push_back({"System/KeyCursor.png", keyCursor()});
    game.editDatabases = [](SmallGameDatabases& dbs) {
        DbTypeSpec windows;
        windows.name = "Windows";
        windows.fields = {{"File", 2, 0}, {"Frames", 1, 1}};
        windows.entries = {
            {{2}, {"System/KeyCursor.png"}}, {{1}, {"System/Window.png"}}, {{1}, {"System/Cursor.png"}}};
        dbs.system.types[10] = windows;
        DbTypeSpec colours;
        colours.name = "Colors";
        colours.fields = {{"R", 1, 0}, {"G", 1, 0}, {"B", 1, 0}};
        colours.entries = {{{255, 255, 255}, {}}, {{255, 220, 80}, {}}, {{120, 220, 255}, {}}};
        dbs.system.types[12] = colours;
    };
}

// The opening: the title's music and a chime, a message, then a question
// answered with the keys or the mouse.
CommonEvent opening() {
    constexpr int32_t kMouseOnWindows = 9000073;  // system variable 73
    return AutoRunCommonEvent({
        playSound(0, 0),
        playSound(2, 0),
        SetVar(kMouseOnWindows, 1),
        Line(101, {}, {"Welcome to the \\c[1]engine demo\\c[0].\nThe arrow keys walk, Enter talks."}),
        Line(101, {}, {"Shall we begin?"}),
        Line(102, {2 | (3 << 4)}, {"Yes", "Not yet"}),
        Case(2),
        Line(101, {}, {"Have fun!"}, 1),
        Case(3),
        Line(101, {}, {"Take your time: \\c[2]Esc\\c[0] or a click also answers."}, 1),
        BranchEnd(),
        SetVar(Var(0), 1),
    });
constexpr int kTile = 32;

// A walking figure on a clear ground: six patterns across, four directions
// down, a body in the given colour with a head and a mark toward its facing.
std::vector<uint8_t> characterSheet(uint32_t body) {
    const int w = 6 * kTile, h = 4 * kTile;
    std::vector<uint32_t> px(static_cast<size_t>(w) * h, 0);
    const int markX[4] = {16, 9, 23, 16}, markY[4] = {14, 10, 10, 6};
    for (int row = 0; row < 4; ++row)
        for (int frame = 0; frame < 6; ++frame)
            for (int y = 0; y < kTile; ++y)
                for (int x = 0; x < kTile; ++x) {
                    const int step = (frame % 3 == 0 ? -1 : frame % 3 == 2 ? 1 : 0);
                    const int dx = x - 16, dy = y - 12;
                    uint32_t colour = 0;
                    if (dx * dx + dy * dy <= 25) colour = 0xFFF0C8A0;
                    if (y >= 17 && y < 30 && x >= 10 && x < 22) colour = 0xFF000000u | body;
                    if (y >= 28 && (x == 12 + step || x == 19 - step)) colour = 0xFF302010;
                    if (std::abs(x - markX[row]) <= 1 && std::abs(y - markY[row]) <= 1) colour = 0xFF202020;
                    px[static_cast<size_t>(row * kTile + y) * w + frame * kTile + x] = colour;
                }
    return MakeTga(w, h, px, true);
}

// A soft dark ellipse under every frame of a six-by-four sheet.
std::vector<uint8_t> shadowSheet() {
    const int w = 6 * kTile, h = 4 * kTile;
    std::vector<uint32_t> px(static_cast<size_t>(w) * h, 0);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const int dx = x % kTile - 16, dy = y % kTile - 28;
            if (dx * dx * 9 + dy * dy * 100 <= 900) px[static_cast<size_t>(y) * w + x] = 0x60000000;
        }
    return MakeTga(w, h, px, true);
}

// Every few seconds: a warm tone and back, a shake, and a faded return of the scene.
CommonEvent screenEffects() {
    std::vector<EventCommand> lines = {
        Wait(240), Line(151, {140 | 110 << 8 | 70 << 16, 60}),
        Wait(180), Line(151, {100 | 100 << 8 | 100 << 16, 60}),
        Wait(120), Line(280, {0x100 | 2 | 2 << 4, 40}),
        Wait(180), Line(160, {-1, 40}),
        Line(161), Line(151, {60 | 60 << 8 | 80 << 16, 0}),
        Line(162), Wait(120),
        Line(161), Line(151, {100 | 100 << 8 | 100 << 16, 0}),
        Line(162),
    };
    return ParallelCommonEventRecord(lines, true);
}

// A round emblem: rings of colour on a clear ground.
std::vector<uint8_t> emblem() {
    const int size = 64;
    std::vector<uint32_t> px(static_cast<size_t>(size) * size, 0);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            const int dx = x - 32, dy = y - 32, d = dx * dx + dy * dy;
            if (d > 30 * 30) continue;
            const uint32_t ring = static_cast<uint32_t>(d / 150);
            px[static_cast<size_t>(y) * size + x] =
                0xFF000000u | (200 - ring * 20) << 16 | (80 + ring * 25) << 8 | (60 + ring * 30);
        }
    return MakeTga(size, size, px, true);
}

// Pictures over the map: the emblem fades in, travels turning, swells while
// fading, pulses and is erased with a fade; a caption and a gradient bar stay.
CommonEvent pictureShow() {
    PictureLine caption;
    caption.number = 2;
    caption.source = 2;
    caption.x = 16;
    caption.y = 16;
    caption.frames = 60;
    caption.text = "Pictures move, turn, fade and carry text";
    PictureLine bar;
    bar.number = 3;
    bar.source = 3;
    bar.splitX = 240;
    bar.splitY = 6;
    bar.x = 16;
    bar.y = 40;
    bar.text = "<GRADX-930-039>";
    PictureLine arrive = ShowImage(1, "Picture/emblem.tga", 80, 120);
    arrive.anchor = 1;
    arrive.frames = 60;
    PictureLine travel = MoveTo(1, 560, 160, 120);
    travel.angle = 3600;
    PictureLine swell = MoveTo(1, 320, 300, 120);
    swell.opacity = 90;
    swell.zoom = 200;
    swell.angle = 0;
    std::vector<EventCommand> lines = {
        caption.Build(), bar.Build(),         arrive.Build(),
        Wait(60),        travel.Build(),      Wait(120),
        swell.Build(),   Wait(120),           PictureEffect(17, 1, 1, 200, 0, 0, 40),
        Wait(60),        EraseLine(1, 1, 60), Wait(120),
    };
    return ParallelCommonEventRecord(lines, true);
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
    // The opening plays the title's music and a chime; the screen effects and
    // the pictures run beside.
    game.commonEvents = {opening(), screenEffects(), pictureShow()};
    addWindows(game);
    game.extraFiles.push_back({"CharaChip/hero.png", characterSheet(0x3050C0)});
    game.extraFiles.push_back({"CharaChip/villager.png", characterSheet(0x40A050)});
    game.extraFiles.push_back({"CharaChip/shadow.png", shadowSheet()});
    game.extraFiles.push_back({"Picture/emblem.tga", emblem()});
    // Map settings with the fields the map reads: music kept, no loop, no parallax.
    auto windows = game.editDatabases;
    game.editDatabases = [windows](SmallGameDatabases& dbs) {
        windows(dbs);
        UseMapSettingFields(dbs, 0, -1);
        dbs.system.types[9].entries[0].texts[0] = "CharaChip/shadow.png";
    };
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
