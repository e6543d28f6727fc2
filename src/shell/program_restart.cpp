#include "shell/program_restart.h"

#include <cstdio>
#include <string>

#include "base/error_report.h"
#include "base/paths.h"
#include "platform/audio/snd.h"
#include "platform/files/fil.h"
#include "platform/graphics/fnt.h"
#include "platform/images/img.h"
#include "platform/system/sys.h"
#include "save/pending_saves.h"
#include "shell/debug_window.h"
#include "shell/engine_globals.h"
#include "shell/game_ini.h"
#include "shell/shutdown.h"
#include "state/game_runtime_state.h"
#include "state/system_state.h"
#include "texts/localized_text.h"

void RememberLaunch(const std::string& invokedExecutable, const std::vector<std::string>& arguments) {
    LaunchCommandLine.assign(1, invokedExecutable);
    LaunchCommandLine.insert(LaunchCommandLine.end(), arguments.begin(), arguments.end());
}

void SetProgramStartFunction(ProgramStartFunction function) {
    ProgramStartHandler = function ? function : &Sys_RunSelfAgain;
}

namespace {

// SIGTERM, SIGINT or SIGHUP came, before the restart or while it ends the platform (a
// long flush among its steps): the game ends instead of starting again, as
// the frame the signal lands in would end it.
bool signalled(bool platformEnded) {
    return Sys_TerminationRequested() || (platformEnded && Sys_TerminationRequestedAtEnd());
}

}  // namespace

void RestartProgram() {
    if (signalled(false)) ShutdownAndExit(Game_RuntimeState.ExitCode);
    // The new process reads the slots: nothing queued may be lost.
    FlushPendingSaveWrites();
    if (DebugWindowOpen == 1) DestroyDebugWindow();
    Img_DeleteAll();
    Snd_DeleteAll();
    Fnt_InitAll();
    ExitInProgress = 1;
    Sys_End();
    WriteGameIni(0, FrameSkipMode);
    Fil_SetCurrentDir(GameFolder.c_str());
    for (const std::string& font : PrivateFontFiles)
        Fnt_RemovePrivateFontFile(font.c_str());
    // A signal after the last look would be lost with this process: it waits
    // for the new one, which ends at its start.
    Sys_HoldTerminationSignals();
    if (signalled(true)) {
        Sys_ReleaseTerminationSignals();
        ShutdownAndExit(Game_RuntimeState.ExitCode);
    }
    const int started = ProgramStartHandler(LaunchCommandLine);
    Sys_ReleaseTerminationSignals();
    if (started == 0) return;
    const std::string failed = LocalizedText("再起動に失敗しました");
    AppendErrorLog(failed);
    std::fprintf(stderr, "%s\n", failed.c_str());
    std::fflush(stderr);
    ExitProcess(1);
}
