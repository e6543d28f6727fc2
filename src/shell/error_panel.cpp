#include "shell/error_panel.h"

#include <algorithm>
#include <cstdio>

#include "base/error_location.h"
#include "base/paths.h"
#include "base/size_limits.h"
#include "base/string_utils.h"
#include "base/text_encoding.h"
#include "base/token_conversion.h"
#include "platform/files/fil.h"
#include "platform/graphics/fnt.h"
#include "platform/graphics/gfx.h"
#include "platform/system/sys.h"
#include "platform/window/message_box.h"
#include "platform/window/win.h"
#include "save/pending_saves.h"
#include "shell/debug_font.h"
#include "shell/debug_window.h"
#include "shell/engine_globals.h"
#include "shell/function_keys.h"
#include "shell/input_state.h"
#include "shell/main_window_hook.h"
#include "state/game_runtime_state.h"
#include "state/screen_mask.h"
#include "state/system_state.h"
#include "texts/localized_text.h"

namespace {

// Polls that the decide button or the left button may be held before the
// panel closes without a new press.
constexpr int kHeldPollLimit = 10;

std::string upperAscii(std::string text) {
    for (char& c : text)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return text;
}

// The part of the line after the first mention of the game folder, in any letter case.
std::string cutAfterGameFolder(const std::string& line) {
    if (GameFolder.empty()) return line;
    size_t at = upperAscii(line).find(upperAscii(GameFolder));
    return at == std::string::npos ? line : line.substr(at + GameFolder.size());
}

void drawPanelLine(const std::string& line, int x, int y, int splitY, bool mayWrap, uint32_t white) {
    if (!mayWrap || Fnt_GetStringWidth(line) < ScreenWidth) {
        Fnt_DrawString(x, y, line, white, 0);
        return;
    }
    std::string first = TruncateUtf8ByWidth(line, 100, false);
    Fnt_DrawString(x, y, first, white, 0);
    Fnt_DrawString(x, splitY, line.substr(std::min(first.size(), line.size())), white, 0);
}

void drawPanel(const std::string lines[3]) {
    double fx = 1.0, fy = 1.0;
    if (ScreenWidth > 1280) {
        // A large screen shown shrunk in its window gets a larger panel, so the text stays readable.
        double scale = Win_GetWindowScale();
        double k = ScreenWidth / 480;
        double grow = scale > 0.0 ? std::max(1.0, 1.0 / scale) : 1.0;
        fx = fy = std::min(grow, k);
    }
    CreateDebugFont(fx);
    // A desktop without a face for the report's Japanese reads it in
    // English, as the engine's boxes do; the line of a command's place,
    // which is built of several texts, has its English words kept beside it.
    std::string shown[3] = {lines[0], lines[1], lines[2]};
    std::string english[3];
    for (int i = 0; i < 3; ++i)
        english[i] = EnglishErrorLocationTextOf(lines[i]);
    TakeWordsTheFacesHave(
        shown, [](const std::string& text) { return Fnt_FacesLack(text); }, english);
    Gfx_SetBlendMode(1, 240);
    int width = PixelScale > 0 ? ScreenWidth / PixelScale * PixelScale : ScreenWidth;
    Gfx_DrawBox(0, static_cast<int>(fy * 192), static_cast<int>(width * fx), static_cast<int>(fy * 288),
                Gfx_GetColor(0, 50, 0), 1);
    Gfx_SetBlendMode(0, 255);
    Gfx_SetBrightness(255, 255, 255);
    const uint32_t white = Gfx_GetColor(255, 255, 255);
    const int x = static_cast<int>(fx * 10);
    drawPanelLine(shown[0], x, static_cast<int>(fy * 200), static_cast<int>(fy * 210), true, white);
    drawPanelLine(shown[1], x, static_cast<int>(fy * 234), static_cast<int>(fy * 244), true, white);
    drawPanelLine(shown[2], x, static_cast<int>(fy * 260), 0, false, white);
    Gfx_Present();
}

std::string joinedLines(const std::string lines[3]) {
    return lines[0] + "\n" + lines[1] + "\n" + lines[2];
}

// A player who started the game from a terminal finds every report there too.
void printReport(const std::string lines[3]) {
    std::fprintf(stderr, "%s\n%s\n%s\n", lines[0].c_str(), lines[1].c_str(), lines[2].c_str());
}

void logToDebugWindow(const std::string lines[3]) {
    for (int i = 0; i < 3; ++i)
        AppendDebugLog(BackslashTokensToText(lines[i]));
    std::string where = " -->[";
    if (RunningCommandLocation.mapEventId != -1)
        where += FormatText("MapEv %d/", RunningCommandLocation.mapEventId);
    if (RunningCommandLocation.commonEventId != -1)
        where += FormatText(LocalizedText("ｺﾓﾝ%d/"), RunningCommandLocation.commonEventId);
    where += FormatText(LocalizedText("%d行]"), RunningCommandLocation.line);
    AppendDebugLog(BackslashTokensToText(where));
}

// The one line that says from where on reports are left out, in each place a report goes.
void writeNote(const std::string& note) {
    AppendErrorLogEntry({note});
    AppendDebugLog(note);
    if (Sys_IsRunning()) std::fprintf(stderr, "%s\n", note.c_str());
}

// Whether a report that nobody acknowledges is written. A report that repeats
// the last one written is left out after one note, and once the run has
// written its number of reports every later report is left out after one
// note: a script that reports in a loop then costs neither disk nor memory.
bool admitUnanswered(const std::string lines[3]) {
    UnansweredReportRecord& run = UnansweredReports;
    if (run.limitNoted) return false;
    std::string joined = joinedLines(lines);
    if (run.written > 0 && joined == run.last) {
        if (!run.repeatNoted)
            writeNote(LocalizedText("同じエラーが繰り返されています。以後の繰り返しは記録しません"));
        run.repeatNoted = true;
        return false;
    }
    if (run.written >= kMaxUnansweredReports) {
        writeNote(FormatText(LocalizedText("エラーが多すぎるため、以後のエラーは記録しません（上限 %d 件）"),
                             kMaxUnansweredReports));
        run.limitNoted = true;
        return false;
    }
    run.last = std::move(joined);
    run.repeatNoted = false;
    run.written += 1;
    return true;
}

// A line of a report that nobody acknowledges as the logs get it: cut, with a
// mark, so that every report the run may write fits its budget whatever its size.
std::string loggedLine(const std::string& line) {
    if (static_cast<int64_t>(line.size()) <= kMaxUnansweredReportLineBytes) return line;
    constexpr char kCutMark[] = "...";
    std::string cut = line.substr(0, static_cast<size_t>(kMaxUnansweredReportLineBytes));
    CutUtf8(cut, static_cast<size_t>(kMaxUnansweredReportLineBytes) - (sizeof kCutMark - 1));
    return cut + kCutMark;
}

// The window closed: every interpreter stops at its next step and the main loop ends the engine.
void closingEnd() {
    InterpreterStepCounter = 5'000'000;
    Game_RuntimeState.SceneIndex = -1;
}

// Two pump passes; true when the window has closed.
bool pumpTwice() {
    Win_ProcessMessage();
    return Win_ProcessMessage() == -1;
}

// The window closed while the panel waited. Closed by a termination signal,
// it has nobody left to answer the panel: the wait ends as if answered, and
// the frame runs on for the frame loop to end the game at its end.
bool endWaitOnClose() {
    Fnt_SetDefaultSize(SystemState.DefaultFontSize);
    EndOnClosedWindow();
    return true;
}

}  // namespace

bool ShowErrorReport(bool flushSaves, std::string message, std::string location, std::string detail) {
    if (Game_RuntimeState.RebuildSceneFlag || Game_RuntimeState.SceneIndex <= 0) return false;
    // The panel is drawn whole; the picture bands switch the mask on again for themselves.
    if (Game_ScreenMask.MaskScreenCreated == 1) Gfx_UseMask(0);
    if (flushSaves) FlushPendingSaveWrites();

    const std::string lines[3] = {cutAfterGameFolder(message), cutAfterGameFolder(location),
                                  cutAfterGameFolder(detail)};
    // Without a window, without anybody to close it, or once a termination
    // signal came, the report passes at once to the logs only, within the run's
    // budget, so that a signal's frame runs on past its reports.
    const bool answered = Sys_IsRunning() && !Sys_IsUnattended() && !Sys_TerminationRequested();
    const bool written = answered || admitUnanswered(lines);
    // Scripts read the whole of the last report; the logs of a report that
    // passes at once get its lines cut.
    LastErrorText = joinedLines(lines);
    std::string cut[3];
    if (!answered && written)
        for (int i = 0; i < 3; ++i)
            cut[i] = loggedLine(lines[i]);
    const std::string* logged = answered ? lines : cut;
    if (written) AppendErrorLogEntry({logged[0], logged[1], logged[2]});

    // A window the player closed ends the game at the report, one a signal
    // closed at the frame's end. The request is looked at after the close, as a
    // signal that landed meanwhile closed the window too.
    if ((Win_IsClosePosted() && !Sys_TerminationRequested()) || Game_RuntimeState.SceneIndex == -1) {
        closingEnd();
        return true;
    }
    if (!answered || Sys_TerminationRequested()) {
        // A run in a script goes on, or ends as the report's caller decides.
        if (!written) return true;
        if (Sys_IsRunning()) printReport(logged);
        logToDebugWindow(logged);
        return true;
    }

    printReport(lines);
    drawPanel(lines);
    logToDebugWindow(lines);
    RefreshDebugWindow();
    const PlayerWaitScope waiting;
    if (pumpTwice()) return endWaitOnClose();

    int heldPolls = 0;
    for (;;) {
        ReportErrorPollInput();
        const InputStateRecord& input = InputState;
        if (input.f12 || input.f11) {
            HandleHotkeys();
            break;
        }
        if (input.decideNew || input.mouseLeftNew) break;
        if (input.decide || input.mouseLeft) {
            if (++heldPolls > kHeldPollLimit) break;
        } else {
            heldPolls = 0;
        }
        Sys_Wait(16);
        if (pumpTwice()) return endWaitOnClose();
    }
    Fnt_SetDefaultSize(SystemState.DefaultFontSize);
    return true;
}
