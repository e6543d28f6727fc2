/*
 * Keeps the window caption as a status line and draws the test-play debug overlay. Each call of
 * UpdateStatusLine counts toward a per-second drawn rate and lets a notice after a window scale
 * change hold the caption. It then publishes the rate to SystemState and, by TitleInfoMode, writes
 * the game title, the player's frame rates or the test-play rates. All of these share
 * StatusLineState, whose lastMode lets a caption be rewritten only when the mode changes or its
 * values differ.
 */
#include "shell/status_line.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "base/text_encoding.h"
#include "data/game_basic_data.h"
#include "map/game_map.h"
#include "platform/graphics/fnt.h"
#include "platform/graphics/gfx.h"
#include "platform/images/img.h"
#include "platform/input/inp.h"
#include "platform/system/sys.h"
#include "platform/window/win.h"
#include "screen/pictures/picture_list.h"
#include "shell/debug_font.h"
#include "shell/engine_globals.h"
#include "shell/frame_loop.h"
#include "shell/game_ini.h"
#include "shell/input_state.h"
#include "shell/replay_record.h"
#include "sound/sound_manager.h"
#include "state/game_runtime_state.h"
#include "state/graphic_cache.h"
#include "state/system_state.h"
#include "texts/localized_text.h"
#include "variables/database.h"

namespace {

// A text cut to the buffer of `size` bytes; a character the cut would split
// is dropped whole, so the title stays valid UTF-8.
template <size_t size>
std::string format(const char* pattern, auto... values) {
    char buffer[size];
    // snprintf writes at most size - 1 bytes plus a terminating zero and returns the full length,
    // so a return of size or more means the text was cut.
    const int wanted = std::snprintf(buffer, sizeof buffer, pattern, values...);
    std::string text = buffer;
    if (wanted >= static_cast<int>(size)) {
        size_t end = text.size();
        size_t start = end;
        // Steps back over continuation bytes (10xxxxxx) to the lead byte of the last character.
        while (start > 0 && (static_cast<unsigned char>(text[start - 1]) & 0xC0) == 0x80)
            --start;
        if (start > 0) {
            const auto lead = static_cast<unsigned char>(text[start - 1]);
            // Lead bytes from 0xF0, 0xE0 and 0xC0 start 4-, 3- and 2-byte characters. Example: a
            // 3-byte character cut after two bytes gives end - (start - 1) = 2 < 3, so both bytes
            // are removed.
            const size_t length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
            if (end - (start - 1) < length) text.resize(start - 1);
        }
    }
    return text;
}

const char* lockText() {
    return Game_RuntimeState.MouseLocked == 1 ? "ON" : "OFF";
}

void writeGameTitle() {
    const RuntimeStateRecord& rs = Game_RuntimeState;
    const char* soft = SoftModeFlag >= 1 ? LocalizedText("【ソフトウェアモード】") : "";
    const std::string title = LoadedBasicData.GameTitle.Get();
    const std::string plus = LoadedBasicData.GameTitlePlus.Get();
    std::string text;
    if (rs.MouseLockEnabled == 1)
        text = format<260>(LocalizedText("%s%s 　%s　 F4:画面変更 / F8:情報変更 / F9:カーソルロック[%s]"),
                           title.c_str(), plus.c_str(), soft, lockText());
    else
        text = format<260>(LocalizedText("%s%s 　%s　 F4:画面変更 / F8:情報変更"), title.c_str(),
                           plus.c_str(), soft);
    Win_SetTitle(text.c_str());
    // Setting mode 0 here means the next calls compare lastMode 0 with mode 0 and leave the title
    // alone until the mode changes; a mode of -10 also ends here as 0.
    Game_RuntimeState.TitleInfoMode = 0;
}

void writePlayerFrameRates() {
    StatusLineRecord& s = StatusLineState;
    const RuntimeStateRecord& rs = Game_RuntimeState;
    const int32_t internal = UpdateFrameCounters(false);
    const int32_t mode = SystemState.FrameSkipSetting;
    // The caption is left as it is when the mode matches the last call and the drawn rate, the
    // internal rate and the skip mode all equal what it already shows.
    if (rs.TitleInfoMode == s.lastMode && s.drawnLastSecond == s.shownDrawnFps &&
        internal == s.shownInternalFps && mode == s.shownSkipMode)
        return;
    // The permission is read as a signed byte, so a value whose byte is 128 or more hides the
    // hint.
    const char* hint = static_cast<int8_t>(LoadedBasicData.HotkeyPermission[1].Get()) >= 1
                           ? LocalizedText("(F5で変更)")
                           : "";
    // Any skip mode other than 0 or 1 shows the third text.
    const char* modeText = mode == 0   ? LocalizedText("高スペック用/なめらか")
                           : mode == 1 ? LocalizedText("中スペック用/ノーマル")
                                       : LocalizedText("低スペック用/ガクガク");
    std::string text;
    if (rs.MouseLockEnabled == 1)
        text =
            format<260>(LocalizedText("[描画FPS%d/内部FPS%d] [%s%s]　 F8:情報変更 / F9:カーソルロック[%s]"),
                        s.drawnLastSecond, internal, modeText, hint, lockText());
    else
        text = format<260>(LocalizedText("[描画FPS%d/内部FPS%d] [%s%s]　 F8:情報変更"), s.drawnLastSecond,
                           internal, modeText, hint);
    Win_SetTitle(text.c_str());
    s.shownDrawnFps = s.drawnLastSecond;
    s.shownInternalFps = internal;
    s.shownSkipMode = mode;
}

void writeTestPlayFrameRates(int mouseX, int mouseY) {
    StatusLineRecord& s = StatusLineState;
    // Writes only when the call count of the current second is a multiple of 5, which includes 0
    // right after the count resets.
    if (s.callsThisSecond % 5 != 0) return;
    const RuntimeStateRecord& rs = Game_RuntimeState;
    int64_t u = 0;
    for (int64_t t : rs.FrameUpdateTimes)
        u = std::max(u, t);
    const std::string update = UpdateTimeText(u);

    // stepHistory is a ring of the last five sampled interpreter step counts; k is their maximum,
    // so one busy sample stays visible for five writes.
    s.stepHistory[s.stepIndex] = InterpreterStepCounter;
    s.stepIndex = (s.stepIndex + 1) % 5;
    int32_t k = 0;
    for (int32_t steps : s.stepHistory)
        k = std::max(k, steps);

    // Mouse coordinates are shown divided by the pixel scale when it is 2 or more, so at scale 2 a
    // window x of 300 shows 150.
    const int32_t p = PixelScale >= 2 ? PixelScale : 1;
    const int32_t mode = SystemState.FrameSkipSetting;
    const char* skip = mode == 0 ? "NoSkip" : mode == 1 ? "Skipx2" : "Skipx3";
    // d is shown as whole and tenths of a thousandth: d = 12345 shows 12.3ms. The step count k is
    // shown the same way, so 12345 steps shows 12.3k.
    const long long d = rs.FrameDrawTime;
    const std::string text = format<260>(
        LocalizedText("FPS[描画%d=%lld.%lldms<%s>/内部%d]ﾏｳｽX%d Y%d/ｽﾌﾟﾗｲﾄ%d枚 [(%d.%dk)Ev処理]=%s"),
        s.drawnLastSecond, d / 1000, (d - d / 1000 * 1000) / 100, skip, UpdateFrameCounters(false),
        mouseX / p, mouseY / p, Img_CountHandles(), k / 1000, k % 1000 / 100, update.c_str());
    Win_SetTitle(text.c_str());
}

// True when the notice after a scale change holds the title in this call.
bool stalledScreenNotice(int32_t now) {
    StatusLineRecord& s = StatusLineState;
    const double scale = Win_GetWindowScale();
    // A change of window scale starts a notice of 3.5 seconds. The notice shows only at a scale
    // other than 1 and while the mode is unchanged, and the caption is rewritten only when its
    // whole seconds left change.
    if (scale != s.lastScale) {
        s.noticeEnd = now + 3500;
        s.lastScale = scale;
    }
    if (now < s.noticeEnd && scale != 1.0) {
        if (Game_RuntimeState.TitleInfoMode == s.lastMode) {
            const int32_t seconds = (s.noticeEnd - now) / 1000;
            if (seconds != s.noticeSeconds) {
                s.noticeSeconds = seconds;
                const std::string text =
                    format<256>(LocalizedText("画面が停止した場合は「F4:"
                                              "元サイズ」か「F11：全画面化」を押してプレイを続けてください。"
                                              "[消去まで %d 秒]"),
                                seconds);
                Win_SetTitle(text.c_str());
            }
            // The notice holds the caption while at least one whole second is left. In its last
            // part-second, lastMode -1 makes the mode's caption be written again.
            if (s.noticeSeconds >= 1) return true;
            s.lastMode = -1;
        } else {
            // A mode change ends the notice at once.
            s.noticeEnd = now;
            s.noticeSeconds = -1;
        }
        return false;
    }
    // After the notice ends, lastMode -1 forces the mode's own caption to be written again once.
    if (s.noticeSeconds != 0) {
        s.noticeSeconds = 0;
        s.lastMode = -1;
    }
    return false;
}

void drawReplayClock() {
    // 216000, 3600 and 60 frames make an hour, a minute and a second at 60 frames per second:
    // 100000 frames shows 00:27:46.
    const auto f = static_cast<uint32_t>(GlobalReplayRecord.playedFrames);
    Fnt_DrawFormatString(530, 460, Gfx_GetColor(235, 235, 255), "%.2i:%.2i:%.2i", f / 216000,
                         f % 216000 / 3600, f % 3600 / 60);
}

struct OverlayScale {
    double fx = 1.0, fy = 1.0;
    void text(double x, double y, uint32_t colour, const char* value) const {
        // The value is passed through "%s", so a percent sign in a file name is printed as it is.
        Fnt_DrawFormatString(static_cast<int>(x * fx), static_cast<int>(y * fy), colour, "%s", value);
    }
};

// For each of three kinds (database types 1 to 3), counts the numbers below that type's data count
// whose sound handle is present and nonzero; a negative data count counts as 0.
int32_t loadedSoundCount() {
    int32_t count = 0;
    for (int kind = 0; kind < 3; ++kind) {
        const int32_t n = std::max(0, SystemDb.DataCount(kind + 1));
        const auto& handles = GlobalSoundManager.NumberHandles[kind];
        for (int32_t number = 0; number < n; ++number) {
            const auto found = handles.find(number);
            if (found != handles.end() && found->second != 0) ++count;
        }
    }
    return count;
}

std::string interpreterChainPiece(const Game_EventInterpreter& it) {
    const bool hasEvent = it.eventId != -1;
    const bool hasCommon = it.commonId != -1;
    const std::string eventId = hasEvent ? IntToText(it.eventId) : "";
    const std::string commonId = hasCommon ? IntToText(it.commonId) : "";
    // The Ev and common marks appear only for ids other than -1; an interpreter with children
    // shows one less than its line.
    const int32_t line = it.children.empty() ? it.line : it.line - 1;
    return format<260>(LocalizedText("<%s%s%s%s %d行>"), hasEvent ? "Ev" : "", eventId.c_str(),
                       hasCommon ? LocalizedText(" ｺﾓﾝ") : "", commonId.c_str(), line);
}

void drawDebugOverlay() {
    const int32_t w = ScreenWidth, h = ScreenHeight;
    const uint32_t white = Gfx_GetColor(255, 255, 255);
    const uint32_t label = Gfx_GetColor(255, 120, 120);
    Gfx_SetBrightness(255, 255, 255);
    Gfx_SetBlendMode(1, 180);
    Gfx_DrawBox(0, 0, w, h, Gfx_GetColor(0, 0, 0), 1);
    Gfx_SetBlendMode(0, 255);

    OverlayScale o;
    // Above 1280 wide, the text scale is the inverse of the window scale, at least 1 and at most w
    // / 640 in integer division: w = 1920 at window scale 0.5 gives 2.
    if (w > 1280) {
        const double scale = Win_GetWindowScale();
        const double k = w / 640;
        o.fx = std::min(std::max(1.0, 1 / scale), k);
        o.fy = o.fx;
    }
    CreateDebugFont(o.fx);

    const std::string head = format<260>(
        LocalizedText("[デバッグデータ]　　[ピクチャ %d(画像数%d)] ｽﾌﾟﾗｲﾄ数 %d / [音声数 %d]/ 現在マップ %d"),
        static_cast<int>(Game_PictureList.pictures.size()),
        static_cast<int>(PictureImageCache.entries.size()), Img_CountHandles(), loadedSoundCount(),
        CurrentMap.MapId);
    o.text(0, 0, white, head.c_str());

    o.text(0, 22, label, LocalizedText("[実行中並列コモン]"));
    // Entries start after the label, further right for languages other than index 0. Each running
    // common shows its number and its first interpreter's line, and the list wraps to x 0, 12
    // lower, once x passes w - 50.
    double x = LanguageIndex == 0 ? 120 : 160, y = 22;
    for (const ParallelCommonEvent& common : CurrentMap.ParallelCommons) {
        if (!common.interpreters.empty()) {
            const std::string piece = format<260>("%d(%d),", common.commonEvent,
                                                  static_cast<int>(common.interpreters.front().line));
            o.text(x, y, white, piece.c_str());
            x += 60;
        }
        if (x > w - 50) {
            y += 12;
            x = 0;
        }
    }

    y += 15;
    o.text(0, y, label, LocalizedText("[実行中イベント]"));
    x = 120;
    const Game_EventInterpreter* it = &SystemState.MainInterpreter;
    std::string chain;
    // Follows the first child down from the main interpreter, joining links with arrows, and
    // writes out a row after every fourth arrow so long chains wrap.
    if (it->list != nullptr) {
        int c = 0;
        while (true) {
            chain += interpreterChainPiece(*it);
            if (it->children.empty()) break;
            chain += " -> ";
            if (++c == 4) {
                o.text(x, y, white, chain.c_str());
                x = 10;
                y += 12;
                chain.clear();
                c = 0;
            }
            it = &it->children.front();
        }
    }
    o.text(x, y, white, chain.c_str());

    y += 22;
    o.text(0, y, label, LocalizedText("[読込ピクチャ]"));
    y += 12;
    for (const PictureCacheEntry& entry : PictureImageCache.entries) {
        o.text(0, y, white, entry.fileName.c_str());
        y += 12;
    }

    y += 12;
    o.text(0, y, label, LocalizedText("[読込サウンド]"));
    y += 12;
    for (int kind = 0; kind < 3; ++kind) {
        const auto& handles = GlobalSoundManager.NumberHandles[kind];
        // Only numbers below each kind's SoundSlotBase are listed from the number handles; sounds
        // loaded by name follow from the two name maps.
        for (int32_t row = 0; row < Game_RuntimeState.SoundSlotBase[kind]; ++row) {
            const auto found = handles.find(row);
            if (found == handles.end() || found->second == 0) continue;
            o.text(0, y, white, SystemDb.GetString(kind + 1, row, 0).c_str());
            y += 12;
        }
    }
    for (const auto* byName : {&BgmBgsNameHandles, &SeNameHandles})
        for (const auto& entry : *byName) {
            o.text(0, y, white, entry.first.c_str());
            y += 12;
        }

    o.text(320, 62, label, LocalizedText("[読込スプライト]"));
    // Each file name is placed at its entry index, so sprites list in entry order. Indices outside
    // the map's size and unused slots are left out.
    std::vector<const std::string*> sprites(GraphicCache.entryOfFile.size(), nullptr);
    for (const auto& [name, entry] : GraphicCache.entryOfFile)
        if (entry >= 0 && entry < static_cast<int32_t>(sprites.size())) sprites[entry] = &name;
    y = 76;
    for (const std::string* name : sprites) {
        if (name == nullptr) continue;
        o.text(320, y, white, name->c_str());
        y += 12;
    }

    Gfx_SetBlendMode(1, 120);
    Gfx_DrawBox(0, static_cast<int>(o.fy * 300), w, h, Gfx_GetColor(0, 0, 0), 1);
    Gfx_SetBlendMode(0, 255);

    x = 0;
    y = 322;
    const auto& pictures = Game_PictureList.pictures;
    // The row wraps after indices 10, 20 and so on, so the first row holds 11 numbers and later
    // rows 10.
    for (size_t i = 0; i < pictures.size(); ++i) {
        const std::string number = format<32>("%d,", static_cast<int>(pictures[i].number));
        o.text(x, y, white, number.c_str());
        x += 60;
        if (i != 0 && i % 10 == 0) {
            y += 12;
            x = 0;
        }
    }
}

}  // namespace

// Formats u as milliseconds with one decimal, then appends one mark per whole millisecond: a bar
// for each of the first 10, a square at 12, 15, 18, 21 and 24, and a star at each multiple of 5
// from 30, with at most 21 marks. Example: u = 16400 gives 16.4ms, ten bars and two squares.
std::string UpdateTimeText(int64_t u) {
    const long long whole = u / 1000;
    std::string text = format<64>("%lld.%lldms", whole, (static_cast<long long>(u) - whole * 1000) / 100);
    int signs = 0;
    for (long long i = 0; i < whole && signs < 21; ++i) {
        const char* sign = nullptr;
        if (i < 10)
            sign = "|";
        else if (i <= 25 && i % 3 == 0)
            sign = LocalizedText("■");
        else if (i >= 26 && i % 5 == 0)
            sign = LocalizedText("★");
        if (sign == nullptr) continue;
        text += sign;
        ++signs;
    }
    return text;
}

void UpdateStatusLine() {
    StatusLineRecord& s = StatusLineState;
    const int32_t now = Sys_GetMilliseconds();
    // The first call only starts the measured second.
    if (!s.started) {
        s.started = true;
        s.secondStart = now;
    }
    s.callsThisSecond += 1;
    // While the notice holds the caption, the call still counts toward the rate, but the rate
    // update, the system variable, the replay clock and the captions are skipped.
    if (stalledScreenNotice(now)) return;
    if (now - s.secondStart >= 1000) {
        s.drawnLastSecond = s.callsThisSecond;
        s.callsThisSecond = 0;
        s.secondStart = now;
    }
    // Scripts read the drawn rate as system variable 32.
    SystemState.StatusValue = s.drawnLastSecond;
    if (ReplayPlaying) drawReplayClock();
    int mouseX = 0, mouseY = 0;
    Inp_GetMousePos(&mouseX, &mouseY);

    const int32_t mode = Game_RuntimeState.TitleInfoMode;
    // Mode 0 writes the title only on a change to 0, while -10 always writes it. Modes 1 and -11
    // show the test-play rates in test play, turning -11 into 1, and the player's rates otherwise,
    // where -11 stays as it is.
    if ((mode == 0 && s.lastMode != 0) || mode == -10) {
        writeGameTitle();
    } else if ((mode == 1 || mode == -11) && TestPlay) {
        Game_RuntimeState.TitleInfoMode = 1;
        writeTestPlayFrameRates(mouseX, mouseY);
    } else if (mode == 1 || mode == -11) {
        writePlayerFrameRates();
    }
    if (TestPlay && InputState.f8) drawDebugOverlay();
    // lastMode records the mode after any writer changed it, so the next call compares against
    // that value.
    s.lastMode = Game_RuntimeState.TitleInfoMode;
}
