#include "shell/program_restart.h"

#include "platform/fil.h"
#include "platform/fnt.h"
#include "platform/img.h"
#include "platform/snd.h"
#include "platform/sys.h"
#include "platform/system_services.h"
#include "save/pending_saves.h"
#include "save/system_state.h"
#include "shell/debug_window.h"
#include "shell/engine_globals.h"
#include "base/error_report.h"
#include "shell/game_ini.h"
#include "base/paths.h"
#include "shell/shutdown.h"
#include "texts/localized_text.h"

namespace {

std::vector<std::string> g_launch;
ProgramStartFunction g_start = &Sys_RunSelfAgain;

}  // namespace

void RememberLaunch(const std::string& invokedExecutable, const std::vector<std::string>& arguments) {
    g_launch.assign(1, invokedExecutable);
    g_launch.insert(g_launch.end(), arguments.begin(), arguments.end());
}

void SetProgramStartFunction(ProgramStartFunction function) {
    g_start = function ? function : &Sys_RunSelfAgain;
}

void RestartProgram() {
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
    if (g_start(g_launch) == 0) return;
    AppendErrorLog(LocalizedText("再起動に失敗しました"));
    ExitProcess(1);
}
