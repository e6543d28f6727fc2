#include "shell/debug_window.h"

#include "shell/engine_globals.h"

// Stand-ins until the window itself lands: the log is kept, nothing is shown.
void CreateDebugWindow() {
    DebugLogText.clear();
    DebugLogChanged = 1;
    DebugWindowOpen = 1;
}
void DestroyDebugWindow() { DebugWindowOpen = 0; }
void RefreshDebugWindow() {}
void SaveDebugLog() {}
bool WriteTextFile(const std::string&, const std::string&) { return false; }
