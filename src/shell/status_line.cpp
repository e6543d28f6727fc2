#include "shell/status_line.h"

#include <cstdint>
#include <cstdio>
#include <string>

#include "data/game_basic_data.h"
#include "platform/sys.h"
#include "platform/win.h"
#include "save/system_state.h"
#include "screen/game_runtime_state.h"
#include "shell/engine_globals.h"
#include "shell/frame_loop.h"
#include "shell/game_ini.h"
#include "texts/localized_text.h"

namespace {

std::string format(const char* pattern, auto... values) {
    char buffer[260];
    std::snprintf(buffer, sizeof buffer, pattern, values...);
    return buffer;
}

void writeGameTitle() {
    const RuntimeStateRecord& rs = Game_RuntimeState;
    const char* soft = SoftModeFlag >= 1 ? LocalizedText("【ソフトウェアモード】") : "";
    const std::string title = LoadedBasicData.GameTitle.Get();
    const std::string plus = LoadedBasicData.GameTitlePlus.Get();
    std::string text;
    if (rs.MouseLockEnabled == 1)
        text = format(LocalizedText("%s%s 　%s　 F4:画面変更 / F8:情報変更 / F9:カーソルロック[%s]"),
                      title.c_str(), plus.c_str(), soft, rs.MouseLocked == 1 ? "ON" : "OFF");
    else
        text =
            format(LocalizedText("%s%s 　%s　 F4:画面変更 / F8:情報変更"), title.c_str(), plus.c_str(), soft);
    Win_SetTitle(text.c_str());
    Game_RuntimeState.TitleInfoMode = 0;
}

void writeFrameRates() {
    StatusLineRecord& s = StatusLineState;
    const RuntimeStateRecord& rs = Game_RuntimeState;
    const int32_t internal = UpdateFrameCounters(false);
    const int32_t mode = SystemState.FrameSkipSetting;
    if (rs.TitleInfoMode == s.lastMode && s.drawnLastSecond == s.shownDrawnFps &&
        internal == s.shownInternalFps && mode == s.shownSkipMode)
        return;
    const char* hint = static_cast<int8_t>(LoadedBasicData.HotkeyPermission[1].Get()) >= 1
                           ? LocalizedText("(F5で変更)")
                           : "";
    const char* modeText = mode == 0   ? LocalizedText("高スペック用/なめらか")
                           : mode == 1 ? LocalizedText("中スペック用/ノーマル")
                                       : LocalizedText("低スペック用/ガクガク");
    std::string text;
    if (rs.MouseLockEnabled == 1)
        text = format(LocalizedText("[描画FPS%d/内部FPS%d] [%s%s]　 F8:情報変更 / F9:カーソルロック[%s]"),
                      s.drawnLastSecond, internal, modeText, hint, rs.MouseLocked == 1 ? "ON" : "OFF");
    else
        text = format(LocalizedText("[描画FPS%d/内部FPS%d] [%s%s]　 F8:情報変更"), s.drawnLastSecond,
                      internal, modeText, hint);
    Win_SetTitle(text.c_str());
    s.shownDrawnFps = s.drawnLastSecond;
    s.shownInternalFps = internal;
    s.shownSkipMode = mode;
}

}  // namespace

// The game-title form and the player's frame-rate form; the test-play form,
// the notice after a scale change, the replay clock and the debug overlay
// are not drawn yet.
void UpdateStatusLine() {
    StatusLineRecord& s = StatusLineState;
    const int32_t now = Sys_GetMilliseconds();
    if (!s.started) {
        s.started = true;
        s.secondStart = now;
    }
    s.callsThisSecond += 1;
    if (now - s.secondStart >= 1000) {
        s.drawnLastSecond = s.callsThisSecond;
        s.callsThisSecond = 0;
        s.secondStart = now;
    }
    const int32_t mode = Game_RuntimeState.TitleInfoMode;
    if ((mode == 0 && s.lastMode != 0) || mode == -10) {
        writeGameTitle();
    } else if (mode == 1 || mode == -11) {
        if (TestPlay) Game_RuntimeState.TitleInfoMode = 1;
        writeFrameRates();
    }
    s.lastMode = Game_RuntimeState.TitleInfoMode;
}
