// Writes the demo game that scripts/play runs when it is given no game
// folder: our own data, generated images and sounds, made with the test
// writers. An optional address of a file on this machine gives the demo's
// courier a letter to download; without it the demo stays off the network.
#include <cstdio>
#include <exception>
#include <string>

#include "support/demo_game_writer.h"

int main(int argc, char** argv) {
    if (argc < 2 || argc > 3 || (argc == 3 && !IsLocalDownloadAddress(argv[2]))) {
        std::fprintf(stderr,
                     "usage: make_demo_game FOLDER [ADDRESS]\n"
                     "  ADDRESS: http:// or https:// on localhost, 127.x.x.x or [::1], naming a file\n");
        return 2;
    }
    std::string folder = argv[1];
    if (folder.empty() || folder.back() != '/') folder += '/';
    try {
        WriteDemoGame(folder, argc == 3 ? argv[2] : "");
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    return 0;
}
