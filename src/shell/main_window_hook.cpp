#include "shell/main_window_hook.h"

#include "shell/engine_globals.h"
#include "shell/shutdown.h"
#include "shell/window_state.h"

MonitorRect StartMonitorRect;

int MainWindowHook(WindowMessage message) {
    switch (message) {
        case WindowMessage::Close:
            if (ExitInProgress) return 0;
            ShutdownAndExit();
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
