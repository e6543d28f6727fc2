#include "shell/shutdown.h"

#include <cstdint>

#include "base/error_report.h"
#include "base/paths.h"
#include "base/string_utils.h"
#include "download/game_download.h"
#include "platform/audio/snd.h"
#include "platform/files/fil.h"
#include "platform/graphics/fnt.h"
#include "platform/graphics/gfx.h"
#include "platform/images/img.h"
#include "platform/system/sys.h"
#include "save/pending_saves.h"
#include "shell/archive_mount.h"
#include "shell/debug_window.h"
#include "shell/engine_globals.h"
#include "shell/engine_trace.h"
#include "shell/game_ini.h"
#include "sound/midi_player.h"
#include "state/system_state.h"
#include "texts/localized_text.h"

void SetProcessExitFunction(ProcessExitFunction function) {
    ProcessExitHandler = function;
}

void ExitProcess(int32_t code) {
    if (ProcessExitHandler) ProcessExitHandler(code);
    Sys_ExitProcess(code);
}

std::string ForcedEndLine(const char* signal) {
    return FormatText(LocalizedText("%s の後、ゲームが時間内に終わらなかったため強制終了しました。書き込み中"
                                    "だったファイルは元のまま残ります。"),
                      signal);
}

void LogForcedEnd(const std::string& line) {
    AppendErrorLogEntry({line});
}

void ShutdownAndExit(int32_t exitCode) {
    TraceEngineStep("ShutdownAndExit");
    // What the end writes is written whole, also after SIGTERM, SIGINT or SIGHUP: the
    // frame that the signal ended has already stopped what it stops.
    Sys_BeginOrderlyEnd();
    TraceEngineStep("FlushPendingSaveWrites");
    FlushPendingSaveWrites();
    if (DebugWindowOpen == 1) {
        TraceEngineStep("DestroyDebugWindow");
        DestroyDebugWindow();
    }
    if (MidiAvailable == 1) {
        TraceEngineStep("MidiPlayer::Stop");
        MidiPlayer::Instance().Stop();
        MidiPlayer::Instance().ClearList();
        Sys_Sleep(100);
    }
    TraceEngineStep("AbortDownload");
    AbortDownload();
    TraceEngineStep("UnmountArchives");
    UnmountArchives();
    TraceEngineStep("ReleasePlatformObjects");
    Gfx_DeleteMaskScreen();
    Img_DeleteAll();
    Img_DeleteAllSoft();
    Fnt_InitAll();
    Snd_DeleteAll();
    TraceEngineStep("WriteGameIni");
    if (!GameIniReadWhole) {
        // A stop before the start read the player's settings whole: they go
        // back as the player left them, not as the defaults they still hold.
        int32_t start = 0;
        ReadGameIni(&start, &SoftModeFlag, &WindowModeFlag, &SEandBGM, &FrameSkipMode);
        WriteGameIni(0, FrameSkipMode);
    } else {
        WriteGameIni(0, SystemState.FrameSkipSetting);
    }
    Sys_Sleep(100);
    Fil_SetCurrentDir(GameFolder.c_str());
    TraceEngineStep("RemovePrivateFonts");
    for (const std::string& font : PrivateFontFiles)
        Fnt_RemovePrivateFontFile(font.c_str());
    TraceEngineStep("Sys_End");
    ExitInProgress = 1;
    Sys_End();
    // The preloaded archive images stay valid until the platform has ended.
    ArchiveImageBuffers.clear();
    TraceEngineStep("Exit");
    ExitProcess(exitCode);
}
