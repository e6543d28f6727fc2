#include "shell/debug_window.h"

#include <algorithm>
#include <cstdio>
#include <vector>

#include "base/error_report.h"
#include "base/paths.h"
#include "base/string_utils.h"
#include "base/text_encoding.h"
#include "base/text_file.h"
#include "platform/files/fil.h"
#include "platform/graphics/fnt.h"
#include "platform/system/sys.h"
#include "platform/text/txt.h"
#include "platform/window/message_box.h"
#include "shell/engine_globals.h"
#include "shell/game_ini.h"
#include "shell/monitor_list.h"
#include "texts/localized_text.h"

namespace {

// The dialog's first size: 132 x 295 dialog units of its 9-point face.
constexpr int kInitialWidth = 198;
constexpr int kInitialHeight = 443;
constexpr int kMinWidth = 100;
constexpr int kMinHeight = 150;
constexpr size_t kShownUnits = 2000;
constexpr int kFontSize = 12;
constexpr int kLineHeight = 13;
// The width of one character when a horizontal scroll position is kept in characters.
constexpr int kScrollCharWidth = 6;
constexpr char kHintText[] = " F3:デバッグウィンドウ切換";
constexpr char kButtonText[] = "ログ保存";

constexpr uint32_t kFaceColour = 0xFFF0F0F0;
constexpr uint32_t kWhite = 0xFFFFFFFF;
constexpr uint32_t kShadow = 0xFFA0A0A0;
constexpr uint32_t kText = 0xFF000000;
constexpr uint32_t kButtonFace = 0xFFE1E1E1;
constexpr uint32_t kButtonEdge = 0xFF707070;

DebugWindowView& view() {
    return DebugWindowViewState;
}

KitHandle windowFont() {
    DebugWindowView& v = view();
    if (v.font <= 0 || !Fnt_IsHandleValid(v.font))
        v.font = Fnt_CreateHandle("MS UI Gothic", kFontSize, -1, 2);
    return v.font;
}

void fillRect(const DebugWindowRect& r, uint32_t colour) {
    DebugWindowView& v = view();
    int x0 = std::max(0, r.x), x1 = std::min(v.clientWidth, r.x + r.w);
    int y0 = std::max(0, r.y), y1 = std::min(v.clientHeight, r.y + r.h);
    for (int y = y0; y < y1; ++y)
        std::fill_n(&v.canvas[static_cast<size_t>(y) * v.clientWidth + x0], std::max(0, x1 - x0), colour);
}

// A one-pixel frame: the top and left edges in one colour, bottom and right in the other.
void frameRect(const DebugWindowRect& r, uint32_t topLeft, uint32_t bottomRight) {
    fillRect({r.x, r.y, r.w, 1}, topLeft);
    fillRect({r.x, r.y, 1, r.h}, topLeft);
    fillRect({r.x, r.y + r.h - 1, r.w, 1}, bottomRight);
    fillRect({r.x + r.w - 1, r.y, 1, r.h}, bottomRight);
}

void drawText(int x, int y, const std::string& text) {
    DebugWindowView& v = view();
    Fnt_DrawStringToPixels(v.canvas.data(), v.clientWidth, v.clientHeight, x, y, text, kText, windowFont());
}

std::vector<std::string> shownLines() {
    std::vector<std::string> lines;
    const std::u16string& text = view().shownText;
    size_t start = 0;
    for (size_t i = 0; i <= text.size(); ++i) {
        if (i < text.size() && text[i] != u'\r' && text[i] != u'\n') continue;
        lines.push_back(Utf16ToUtf8(std::u16string_view(text).substr(start, i - start)));
        if (i + 1 < text.size() && text[i] == u'\r' && text[i + 1] == u'\n') ++i;
        start = i + 1;
    }
    return lines;
}

// The kinds of characters whose runs make the words a line breaks between.
enum class CharKind { Space, Latin, Katakana, Hiragana, Kanji, Other };

CharKind kindOf(std::string_view character) {
    const std::u16string unit = Utf8ToUtf16(character);
    const char16_t c = unit.empty() ? 0 : unit[0];
    if (c == u' ' || c == u'\u3000') return CharKind::Space;
    if (c < 0x80) return CharKind::Latin;
    if ((c >= 0x30A0 && c <= 0x30FF) || (c >= 0x31F0 && c <= 0x31FF) || (c >= 0xFF66 && c <= 0xFF9F))
        return CharKind::Katakana;
    if (c >= 0x3040 && c <= 0x309F) return CharKind::Hiragana;
    if ((c >= 0x4E00 && c <= 0x9FFF) || (c >= 0x3400 && c <= 0x4DBF) || c == u'\u3005')
        return CharKind::Kanji;
    return CharKind::Other;
}

// Whether a line may break between two characters: after a space, and where
// a word of one script meets one of another (the katakana of "ウィンドウ"
// and the kanji of "切換"), but not before a space or a mark of punctuation,
// nor between a kanji and the kana that ends its word.
bool mayBreakBetween(CharKind before, CharKind after) {
    if (after == CharKind::Space || after == CharKind::Other) return false;
    if (before == CharKind::Space || before == CharKind::Other) return true;
    if (before == CharKind::Kanji && after == CharKind::Hiragana) return false;
    return before != after;
}

// The text cut into words (each with the spaces after it) and those into
// lines no wider than the width; a word wider than the width alone is cut
// between characters. A line after a break starts without its spaces.
std::vector<std::string> wrapToWidth(const std::string& text, int width) {
    const auto fits = [width](const std::string& line) {
        return Fnt_GetStringWidthHandle(line, windowFont()) <= width;
    };
    std::vector<std::string> words;
    CharKind last = CharKind::Space;
    for (size_t at = 0; at < text.size();) {
        size_t next = at + 1;
        while (next < text.size() && (static_cast<unsigned char>(text[next]) & 0xC0) == 0x80)
            ++next;
        const std::string character = text.substr(at, next - at);
        const CharKind kind = kindOf(character);
        if (words.empty() || mayBreakBetween(last, kind)) words.emplace_back();
        words.back() += character;
        last = kind;
        at = next;
    }
    std::vector<std::string> lines(1);
    for (const std::string& word : words) {
        if (lines.back().empty() || fits(lines.back() + word)) {
            lines.back() += word;
        } else {
            const size_t kept = word.find_first_not_of(' ');
            lines.push_back(kept == std::string::npos ? std::string() : word.substr(kept));
        }
        // A word too wide for any line: its characters fill lines one after another.
        while (!fits(lines.back())) {
            const std::string& over = lines.back();
            size_t cut = 0;
            for (size_t at = 0; at < over.size();) {
                size_t next = at + 1;
                while (next < over.size() && (static_cast<unsigned char>(over[next]) & 0xC0) == 0x80)
                    ++next;
                if (cut > 0 && !fits(over.substr(0, next))) break;
                cut = next;
                at = next;
            }
            if (cut >= over.size()) break;
            std::string rest = over.substr(cut);
            lines.back().resize(cut);
            lines.push_back(std::move(rest));
        }
    }
    return lines;
}

int visibleRows() {
    return std::max(1, (view().log.h - 4) / kLineHeight);
}

void paint() {
    DebugWindowView& v = view();
    if (!DebugWindowHandle || v.clientWidth <= 0 || v.clientHeight <= 0) return;
    v.canvas.assign(static_cast<size_t>(v.clientWidth) * v.clientHeight, kFaceColour);

    fillRect(v.log, kWhite);
    std::vector<std::string> lines = shownLines();
    const int rows = visibleRows();
    const int total = static_cast<int>(lines.size());
    v.linesFromBottom = std::clamp(v.linesFromBottom, 0, std::max(0, total - rows));
    const int last = total - v.linesFromBottom;
    const int first = std::max(0, last - rows);
    for (int i = first; i < last; ++i)
        drawText(v.log.x + 3 - v.scrollX, v.log.y + 2 + (i - first) * kLineHeight, lines[i]);
    // Text never covers the area below the log box.
    fillRect({0, v.log.y + v.log.h, v.clientWidth, v.clientHeight - v.log.h}, kFaceColour);
    frameRect(v.log, kShadow, kWhite);

    // The label wraps within its width, as a dialog's label does, in lines centred on its height.
    const std::vector<std::string> hint = DebugWindowHintLines(v.hint.w - 4);
    const int hintTop = v.hint.y + (v.hint.h - static_cast<int>(hint.size()) * kLineHeight) / 2;
    for (size_t i = 0; i < hint.size(); ++i)
        drawText(v.hint.x + 2, hintTop + static_cast<int>(i) * kLineHeight, hint[i]);
    // The label's text ends at the label's own edge.
    fillRect({v.hint.x + v.hint.w, v.hint.y, v.clientWidth - v.hint.x - v.hint.w, v.hint.h}, kFaceColour);
    frameRect(v.hint, kShadow, kWhite);

    fillRect(v.button, kButtonFace);
    frameRect(v.button, kButtonEdge, kButtonEdge);
    int labelWidth = Fnt_GetStringWidthHandle(kButtonText, windowFont());
    drawText(v.button.x + (v.button.w - std::max(0, labelWidth)) / 2,
             v.button.y + (v.button.h - kFontSize) / 2, kButtonText);

    Win_PresentAuxWindow(DebugWindowHandle, v.canvas.data(), v.clientWidth, v.clientHeight);
}

void layout(int width, int height) {
    DebugWindowView& v = view();
    v.clientWidth = width;
    v.clientHeight = height;
    v.log = {0, 0, width, height - 45};
    v.hint = {0, height - 40, width - 70, 36};
    v.button = {width - 65, height - 40, 55, 32};
}

void onSize(int width, int height) {
    DebugWindowView& v = view();
    if (v.sizePending) {
        if (width < DebugWindowWidth) v.extraWidth = DebugWindowWidth - width;
        if (height < DebugWindowHeight) v.extraHeight = DebugWindowHeight - height;
        v.sizePending = 0;
    }
    layout(width, height);
    DebugWindowWidth = width + v.extraWidth;
    DebugWindowHeight = height + v.extraHeight;
    paint();
}

void onSaveButton() {
    // The save's report waits for the player even while this window has the focus.
    bool wasRunningInBackground = Win_RunsWhileInactive();
    Win_SetRunWhileInactive(true);
    SaveDebugLog();
    Win_SetRunWhileInactive(wasRunningInBackground);
    Win_FocusMainWindow();
}

void onWheel(int horizontal, int vertical) {
    DebugWindowView& v = view();
    v.linesFromBottom += vertical * 3;
    v.scrollX = std::max(0, v.scrollX + horizontal * 3 * kScrollCharWidth);
    paint();
}

// The right edge that the window may not pass: the start display's, else the main window's display's.
bool rightBound(int* right) {
    MonitorRect area = StartMonitorRect;
    bool known = area.left != 0 || area.top != 0 || area.right != 0 || area.bottom != 0;
    if (!known) known = Win_GetMonitorWorkArea(Win_GetMainWindowMonitor(), &area);
    if (known) *right = area.right;
    return known;
}

}  // namespace

std::vector<std::string> DebugWindowHintLines(int width) {
    return wrapToWidth(kHintText, width);
}

void DebugWindowProc(intptr_t window, AuxWindowEvent event, int a, int b) {
    if (window != DebugWindowHandle) return;
    switch (event) {
        case AuxWindowEvent::Close:
            DestroyDebugWindow();
            break;
        case AuxWindowEvent::Shown:
            if (a == 1 && DebugWindowWidth > 0 && DebugWindowHeight > 0) {
                view().sizePending = 1;
                Win_SetAuxWindowOuterSize(window, DebugWindowWidth, DebugWindowHeight);
            }
            break;
        case AuxWindowEvent::Resized:
            onSize(a, b);
            break;
        case AuxWindowEvent::LeftClick:
            if (view().button.Contains(a, b)) onSaveButton();
            break;
        case AuxWindowEvent::Wheel:
            onWheel(a, b);
            break;
        case AuxWindowEvent::Exposed:
            // Uncovered (say after the game's window went full screen and back): painted again at once.
            paint();
            break;
    }
}

void CreateDebugWindow() {
    if (DebugWindowOpen && DebugWindowHandle) Win_DestroyAuxWindow(DebugWindowHandle);
    DebugWindowView& v = view();
    v.shownText.clear();
    v.scrollX = 0;
    v.linesFromBottom = 0;
    DebugWindowHandle = Win_CreateAuxWindow("デバッグウィンドウ", kInitialWidth, kInitialHeight, kMinWidth,
                                            kMinHeight, &DebugWindowProc);
    Win_SetDialogForMessages(DebugWindowHandle);
    MonitorRect main;
    if (DebugWindowHandle && Win_GetMainWindowRect(&main)) {
        int x = main.right + 2;
        int right = 0;
        if (rightBound(&right)) x = std::min(x, right - 200);
        Win_MoveAuxWindow(DebugWindowHandle, x, main.top);
    }
    Win_ShowAuxWindow(DebugWindowHandle);
    Win_FocusMainWindow();
    DebugLogText.clear();
    DebugLogChanged = 1;
    DebugWindowOpen = 1;
}

void DestroyDebugWindow() {
    Win_DestroyAuxWindow(DebugWindowHandle);
    DebugWindowView& v = view();
    if (v.font > 0) Fnt_DeleteHandle(v.font);
    v.font = -1;
    DebugWindowOpen = 0;
}

void RefreshDebugWindow() {
    if (DebugWindowHandle != 0 && DebugWindowOpen == 1) {
        DebugWindowView& v = view();
        const int kept = v.scrollX;
        v.shownText = DebugLogText.size() > kShownUnits
                          ? DebugLogText.substr(DebugLogText.size() - kShownUnits)
                          : DebugLogText;
        v.scrollX = kept / kScrollCharWidth * kScrollCharWidth;
        v.linesFromBottom = 0;
        paint();
    }
    DebugLogChanged = 0;
}

const std::u16string& DebugWindowShownText() {
    return view().shownText;
}

void SaveDebugLog() {
    std::u16string copy = ReplaceAllWide(DebugLogText, u"\r\n", u"\n");
    // After the failure box a "saved" notice and an open of a file that was
    // never written would only mislead the author.
    if (!WriteTextFile(WideToUtf8(copy.c_str()), "DebugLog.txt")) return;
    Sys_OpenWithDefaultApp(Fil_ResolvePlainPath(GameFolder + "DebugLog.txt"));
    ReportError(true, LocalizedText("デバッグウィンドウの内容をDebugLog.txtにセーブしました"), "", "");
}
