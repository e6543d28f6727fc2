#include "shell/main_window_hook.h"

#include "platform/system/sys.h"
#include "shell/engine_globals.h"
#include "shell/window_state.h"
#include "state/game_runtime_state.h"

int MainWindowHook(WindowMessage message) {
    switch (message) {
        case WindowMessage::Close:
            if (!ExitInProgress) EndOnClosedWindow();
            break;
        case WindowMessage::Maximize:
            WindowMaximized = 1;
            break;
        case WindowMessage::Restore:
            WindowMaximized = 0;
            break;
        default:
            break;
    }
    return 0;
}

void EndOnClosedWindow() {
    // The handler sets the request before it closes the window: a close it
    // made is seen with its request.
    if (Sys_TerminationRequested()) return;
    InterpreterStepCounter = 5'000'000;
    Game_RuntimeState.SceneIndex = -1;
}
