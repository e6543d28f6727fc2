#include "shell/game_main.h"
#include "shell/shutdown.h"

int main(int argc, char** argv) {
    ShutdownAndExit(GameMain(argc, argv));
}
