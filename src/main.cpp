#include <string>

#include "base/paths.h"
#include "platform/libraries/search_paths.h"
#include "platform/system/sys.h"
#include "shell/game_main.h"
#include "shell/shutdown.h"

int main(int argc, char** argv) {
    // A signal from here on ends the game through its end, which writes
    // "Game.ini" whole: the start writes there before the platform starts.
    Sys_WatchTerminationSignals();
    Sys_SetForcedEndWords(ForcedEndLine);
    // Before the first write ("Game.ini" is written before the platform starts).
    Sys_FailWritesPastTheFileSizeLimit();
    // The game folder as the start will find it, before anything searches a path.
    SetInvokedExecutable(argc > 0 && argv[0] ? argv[0] : "");
    // A name the shell found on PATH becomes the file it found: PATH is cleaned
    // next, and neither a new start nor the game folder's choice may look there again.
    static std::string foundOnPath;
    if (argc > 0 && argv[0] && std::string(argv[0]).find('/') == std::string::npos &&
        !InvokedExecutablePath.empty()) {
        foundOnPath = InvokedExecutablePath;
        argv[0] = foundOnPath.data();
    }
    // Against the folder invoked from now; StartEngine cleans again against the
    // game folder it chooses (a link may lead elsewhere).
    // Should it start Game again, a signal that came goes on to the new process.
    Sys_HoldTerminationSignals();
    SearchPaths_KeepOutOfGameFolder(ExeFolder(), argv);
    Sys_ReleaseTerminationSignals();
    ShutdownAndExit(GameMain(argc, argv));
}
