#include "base/paths.h"
#include "platform/libraries/search_paths.h"
#include "shell/game_main.h"
#include "shell/shutdown.h"

int main(int argc, char** argv) {
    // The game folder as the start will find it, before anything searches a path.
    SetInvokedExecutable(argc > 0 && argv[0] ? argv[0] : "");
    SearchPaths_KeepOutOfGameFolder(ExeFolder(), argv);
    ShutdownAndExit(GameMain(argc, argv));
}
