// Writes the demo game that scripts/play runs when it is given no game
// folder: our own data and generated images, made with the test writers.
#include <cstdio>
#include <exception>
#include <string>

#include "support/small_game_writer.h"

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
    try {
        WriteSmallGame(folder, game);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    return 0;
}
