#include "shell/main_window_hook.h"

#include "platform/system/sys.h"
#include "shell/engine_globals.h"
#include "shell/window_state.h"
#include "state/game_runtime_state.h"

int MainWindowHook(WindowMessage message) {
    switch (message) {
        case WindowMessage::Close:
            if (ExitInProgress) break;
            // A termination signal closes the window too, and the frame it
            // lands in runs on within its grace (a report's pump comes within
            // it): the frame loop ends the game at the frame's end.
            if (Sys_TerminationRequested()) break;
            // Ending from inside the pump would leave a save or a frame half done; every
            // wait notices the closed window at its next pump and the main loop shuts down.
            InterpreterStepCounter = 5'000'000;
            Game_RuntimeState.SceneIndex = -1;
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
