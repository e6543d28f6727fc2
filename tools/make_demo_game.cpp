// Writes the demo game that scripts/play runs when it is given no game
// folder: our own data and generated images, made with the test writers.
#include <cstdio>
#include <exception>
#include <string>
#include <vector>

#include "support/database_writer.h"
#include "support/image_writer.h"
#include "support/script_writer.h"
#include "support/small_game_writer.h"

namespace {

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

// The opening: a message, then a question answered with the keys or the mouse.
CommonEvent opening() {
    constexpr int32_t kMouseOnWindows = 9000073;  // system variable 73
    return AutoRunCommonEvent({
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
    game.commonEvents = {opening()};
    addWindows(game);
    try {
        WriteSmallGame(folder, game);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    return 0;
}
