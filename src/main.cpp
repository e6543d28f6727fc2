#include "platform/libraries/optional_library.h"
#include "shell/game_main.h"
#include "shell/shutdown.h"

int main(int argc, char** argv) {
    OptionalLibrary_KeepSearchPathAbsolute(argv);
    ShutdownAndExit(GameMain(argc, argv));
}
