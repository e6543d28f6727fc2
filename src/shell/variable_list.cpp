/*
 * Builds the test-play variable list as pages of placed texts, then shows the pages one by one
 * over the captured game screen. BuildVariableListPages first counts every list line for the page
 * bar. It then passes a status line, the headings and one line per entry through Layout. Layout
 * stacks 10-pixel lines in 320-pixel columns, moves to the next column near the bottom edge and
 * opens a new page when a column would start past the page width. ShowVariableList draws each page
 * on a dark panel with its bar, waits for a key, then frees the capture and restores the font
 * size.
 */
#include "shell/variable_list.h"

#include <algorithm>
#include <cstdio>
#include <string>

#include "base/string_utils.h"
#include "base/text_encoding.h"
#include "platform/graphics/fnt.h"
#include "platform/graphics/gfx.h"
#include "platform/images/img.h"
#include "platform/system/sys.h"
#include "platform/window/win.h"
#include "shell/debug_font.h"
#include "shell/engine_globals.h"
#include "shell/engine_trace.h"
#include "shell/game_ini.h"
#include "shell/input_state.h"
#include "shell/main_window_hook.h"
#include "state/game_runtime_state.h"
#include "state/system_state.h"
#include "texts/localized_text.h"
#include "variables/database.h"
#include "variables/game_variables.h"

namespace {

constexpr int32_t kColumnWidth = 320;
constexpr int32_t kLineHeight = 10;

// A negative count from the database counts as 0, so the loops that use it run no times.
int32_t entriesOf(int32_t type) {
    return std::max(0, SystemDb.DataCount(type));
}

std::string nameOf(int32_t type, int32_t entry) {
    return SystemDb.DataName(type, entry, 0);
}

// The value is cut to its first 32 bytes before the entry name is added, then the whole text is
// cut to a width of 40.
std::string stringLine(const char* pattern, int32_t index, int32_t id, int32_t type) {
    std::string value = Variables.GetVariableString(id);
    if (value.size() > 32) value.resize(32);
    value += "(" + nameOf(type, index) + ")";
    return FormatText(LocalizedText(pattern), index, TruncateUtf8ByWidth(value, 40, true).c_str());
}

// Lays the list out as the pages show it, column by column.
class Layout {
  public:
    Layout(double sx, double sy, VariableListPages& out) : sx_(sx), sy_(sy), out_(out) {
        const int32_t p = std::max(1, PixelScale);
        // The page holds as many whole columns as fit in the screen width plus 20, and at least
        // one. For example, width 800 at pixel scale 1 gives (800 + 20) / 320 × 320 = 640, which
        // is two columns.
        pageWidth_ = std::max(kColumnWidth, (ScreenWidth / p * p + 20) / kColumnWidth * kColumnWidth);
        // A first page exists from the start, so text() and finish() can always use back().
        out_.pages.emplace_back();
    }

    void text(int32_t r, int32_t g, int32_t b, std::string value) {
        VariableListText t;
        t.x = static_cast<int32_t>(x_ * sx_);
        t.y = static_cast<int32_t>(y_ * sy_);
        t.red = r;
        t.green = g;
        t.blue = b;
        t.text = std::move(value);
        out_.pages.back().texts.push_back(std::move(t));
    }

    void heading(const char* key) {
        // A heading wraps only in the last 8 pixels and a list line in the last 28; the page bar
        // takes the last 10.
        if (y_ * sy_ >= ScreenHeight - 8) wrap();
        text(255, 255, 111, LocalizedText(key));
        y_ += kLineHeight;
    }

    void line(bool integerSection, std::string value) {
        if (y_ * sy_ >= ScreenHeight - 28) wrap();
        // Tested after the wrap, so a column pushed past the page width starts a new page at x 0,
        // with y already reset.
        if (x_ * sx_ >= pageWidth_) turnPage(integerSection);
        text(255, 255, 255, std::move(value));
        // Only list lines count here, the same unit as the total, so the page bar covers exactly
        // the entries.
        ++reached_;
        y_ += kLineHeight;
    }

    void firstLine(std::string value) {
        text(255, 255, 255, std::move(value));
        y_ = kLineHeight;
    }

    void finish() {
        out_.pages.back().barFirst = pageStart_;
        out_.pages.back().barReached = reached_;
    }

  private:
    void wrap() {
        x_ += kColumnWidth;
        y_ = 0;
    }
    void turnPage(bool integerSection) {
        finish();
        pageStart_ = reached_;
        VariableListPage next;
        // A page begun within the integer variables is drawn over the darkened previous page. A
        // page begun later is drawn over the saved game screen.
        next.onGameScreen = !integerSection;
        out_.pages.push_back(std::move(next));
        x_ = 0;
    }

    double sx_, sy_;
    VariableListPages& out_;
    int32_t pageWidth_ = kColumnWidth;
    int32_t x_ = 0, y_ = 0;
    int32_t reached_ = 0, pageStart_ = 0;
};

void drawPanel() {
    Gfx_SetBlendMode(1, 190);
    Gfx_DrawBox(0, 0, ScreenWidth, ScreenHeight, Gfx_GetColor(0, 0, 0), 1);
    Gfx_SetBlendMode(0, 255);
}

// False when the window closed while waiting.
bool waitForPageKey(int32_t& hold) {
    // A new press or click turns the page at once. A button held for more than 30 polls also turns
    // it, and because hold is not reset on return, a button that stays held turns one page per
    // call after that.
    while (true) {
        if (Win_ProcessMessage() != 0) {
            EndOnClosedWindow();
            return false;
        }
        TraceEngineStep("VariableListWait");
        PollInput();
        const InputStateRecord& in = InputState;
        if (in.decideNew || in.mouseLeftNew) return true;
        if (in.decide || in.mouseLeft) {
            if (++hold > 30) return true;
        } else {
            hold = 0;
        }
        Sys_Wait(16);
    }
}

}  // namespace

VariableListPages BuildVariableListPages(double sx, double sy) {
    VariableListPages result;
    // The total is counted before layout so that every page's bar has the same scale.
    const int32_t sets = static_cast<int32_t>(Variables.variableSets.size());
    for (int32_t k = 0; k < sets; ++k)
        result.total += entriesOf(14 + k);
    result.total += entriesOf(4) + entriesOf(6) + entriesOf(5);

    Layout layout(sx, sy, result);
    const Game_EventInterpreter& main = SystemState.MainInterpreter;
    layout.firstLine(
        FormatText(LocalizedText("Ev%d CommonEv%d %d行"), main.eventId, main.commonId, main.line));

    layout.heading("■通常変数-----");
    for (int32_t k = 0; k < sets; ++k) {
        const int32_t lines = entriesOf(14 + k);
        for (int32_t j = 0; j < lines; ++j) {
            // Integer set k, entry j is variable 2000000 + 100000·k + j; set 1, entry 5 is
            // 2100005.
            const int32_t value = Variables.GetVariable(2000000 + 100000 * k + j);
            const std::string name = TruncateUtf8ByWidth(nameOf(14 + k, j), 36, true);
            layout.line(true, FormatText(LocalizedText("■V%d-%.2i:%5d(%s)"), k, j, value, name.c_str()));
        }
    }
    layout.heading("■文字列変数---");
    for (int32_t j = 0; j < entriesOf(4); ++j)
        layout.line(false, stringLine("●S%.2i:%s", j, 3000000 + j, 4));
    layout.heading("■ｼｽﾃﾑ変数-----");
    for (int32_t j = 0; j < entriesOf(6); ++j) {
        const int32_t value = Variables.GetVariable(9000000 + j);
        const std::string name = TruncateUtf8ByWidth(nameOf(6, j), 36, true);
        layout.line(false, FormatText(LocalizedText("★Sys%.2i:%5d(%s)"), j, value, name.c_str()));
    }
    layout.heading("■ｼｽﾃﾑ文字列(読み取り専用)---");
    for (int32_t j = 0; j < entriesOf(5); ++j)
        layout.line(false, stringLine("※SysS%.2i:%s", j, 9900000 + j, 5));
    layout.finish();
    return result;
}

void DrawListScrollBar(int32_t first, int32_t reached, int32_t total) {
    const int32_t w = ScreenWidth, h = ScreenHeight;
    Gfx_DrawBox(5, h - 10, w - 5, h, Gfx_GetColor(225, 225, 255), 0);
    // An empty list has no proportion to show: the frame stays empty.
    if (total <= 0) return;
    // Works in 64 bits so that span × reached cannot overflow. For width 640, first 0, reached 50
    // and total 100, the fill runs from x 5 to 320.
    const int64_t span = w - 10;
    Gfx_DrawBox(static_cast<int>(5 + span * first / total), h - 10,
                static_cast<int>(5 + span * reached / total), h, Gfx_GetColor(125, 125, 255), 1);
}

void ShowVariableList() {
    if (!TestPlay) return;
    const PlayerWaitScope waiting;
    const KitHandle saved = Img_MakeScreen(ScreenWidth, ScreenHeight, 0);
    Img_CaptureScreen(ScreenWidth, ScreenHeight, saved);
    Gfx_SetBrightness(255, 255, 255);
    double sx = 1.0, sy = 1.0;
    // Only screens wider than 1280 scale the text: sx is 1 / window scale, at least 1 and at most
    // ScreenWidth / 640 in whole numbers. For width 1920 at window scale 0.5 this gives min(2, 3)
    // = 2.
    if (ScreenWidth > 1280) {
        const double scale = Win_GetWindowScale();
        const double limit = ScreenWidth / 640;
        sx = std::min(std::max(1.0, 1 / scale), limit);
        sy = sx;
    }
    CreateDebugFont(sx);

    const VariableListPages list = BuildVariableListPages(sx, sy);
    int32_t hold = 0;
    for (size_t i = 0; i < list.pages.size(); ++i) {
        const VariableListPage& page = list.pages[i];
        // The first page lies over the frame as it stands; a later page redraws the capture only
        // when it begins past the integer variables.
        if (i > 0 && page.onGameScreen) Gfx_DrawImage(0, 0, saved, 0);
        drawPanel();
        for (const VariableListText& t : page.texts)
            Fnt_DrawFormatString(t.x, t.y, Gfx_GetColor(t.red, t.green, t.blue), "%s", t.text.c_str());
        Gfx_SetBlendMode(1, 190);
        DrawListScrollBar(page.barFirst, page.barReached, list.total);
        Gfx_SetBlendMode(1, 255);
        Gfx_Present();
        TraceEngineStep("VariableListPage");
        // A window that a signal closed leaves the frame running: the list tidies up as at its end.
        if (!waitForPageKey(hold)) break;
    }
    Gfx_SetBlendMode(0, 255);
    Sys_DeleteHandle(saved);
    // Undoes the size that CreateDebugFont set.
    Fnt_SetDefaultSize(SystemState.DefaultFontSize);
}
