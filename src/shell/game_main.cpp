#include "shell/game_main.h"

#include "platform/message_box.h"
#include "platform/sys.h"
#include "platform/win.h"
#include "shell/paths.h"

int GameMain(int argc, char** argv) {
    SetInvokedExecutable(argc > 0 && argv[0] ? argv[0] : "");
    GameFolder = ExeFolder();
    DataPath = GameFolder + DataFolderName;
    Win_SetScreenMode(640, 480, 32, 60);
    Win_SetTitle("Game");
    if (Sys_Init() != 0) {
        ShowMessageBox("起動に失敗しました。", "初期化失敗");
        return 1;
    }
    while (Win_ProcessMessage() == 0) Sys_Wait(16);
    Sys_End();
    return 0;
}
