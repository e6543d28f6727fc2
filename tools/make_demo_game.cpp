// Writes the demo game that scripts/play runs when it is given no game
// folder: our own data, generated images and sounds, made with the test
// writers.
#include <cstdio>
#include <exception>
#include <string>

#include "support/demo_game_writer.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_demo_game FOLDER\n");
        return 2;
    }
    std::string folder = argv[1];
    if (folder.empty() || folder.back() != '/') folder += '/';
    try {
        WriteDemoGame(folder);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    return 0;
}
