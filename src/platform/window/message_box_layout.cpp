/*
 * Lays out, paints and hit-tests the engine's own message box window. LayOutMessageBox picks
 * Japanese or English button labels, sizes the buttons, wraps the text with LineBreaker into as
 * many lines as the display height allows, and fixes every rectangle in a MessageBoxLayout.
 * PaintMessageBox renders that layout into an opaque 0xAARRGGBB buffer, shading the focused and
 * pressed buttons, and MessageBoxButtonAt maps a point back to a button index. Both read only the
 * layout, so it must come from a successful LayOutMessageBox.
 */
#include "platform/window/message_box_layout.h"

#include <algorithm>
#include <unordered_map>

#include "platform/graphics/fnt.h"
#include "platform/text/unicode.h"

namespace {

// The sizes of a system's box at an ordinary display's density, in pixels.
constexpr int kTextSize = 16;
constexpr int kLineHeight = 22;
constexpr int kMargin = 24;
constexpr int kWidestText = 560;
constexpr int kNarrowest = 320;
// Height of the lighter band under the text that holds the buttons; a 28-pixel button sits (50 -
// 28) / 2 = 11 pixels below its top.
constexpr int kStripHeight = 50;
constexpr int kButtonHeight = 28;
constexpr int kButtonMinWidth = 88;
constexpr int kButtonPadding = 16;
constexpr int kButtonGap = 10;
constexpr int kStripMargin = 12;
// More text than any display holds in a box: what lies past it is not laid out.
constexpr size_t kMostTextBytes = 64 * 1024;

constexpr uint32_t kTextArea = 0xFFFFFFFF;
constexpr uint32_t kStrip = 0xFFF0F0F0;
constexpr uint32_t kText = 0xFF000000;
constexpr uint32_t kFace = 0xFFE1E1E1;
constexpr uint32_t kBorder = 0xFFADADAD;
constexpr uint32_t kFocusBorder = 0xFF0078D7;
constexpr uint32_t kPressedFace = 0xFFCCE4F7;
constexpr uint32_t kPressedBorder = 0xFF005499;

std::string utf8Of(const std::u32string& text) {
    std::string out;
    for (char32_t c : text)
        AppendUtf8(out, c);
    return out;
}

// Breaks the text into lines no wider than `wrap`: at its own line ends, then
// after the last blank that fits, or between any two characters where none
// does (Japanese has no blanks). At most maxLines; a text cut short ends in
// an ellipsis. Each character is measured once.
class LineBreaker {
  public:
    LineBreaker(int wrap, size_t maxLines) : wrap_(wrap), maxLines_(maxLines) {}

    // cutShort: the text given is the beginning of a longer one.
    std::vector<std::string> Break(const std::u32string& text, bool cutShort) {
        // Set before the loop because full() may also set it once the lines run out.
        cut_ = cutShort;
        for (char32_t c : text) {
            if (full()) break;
            // A CR is dropped, so a CRLF counts as one line end.
            if (c == U'\r') continue;
            if (c == U'\n') {
                endLine(line_.size());
                continue;
            }
            // A tab becomes one blank, so it can serve as a break point.
            add(c == U'\t' ? U' ' : c);
        }
        // The last line has no line feed of its own; once full, what is left in line_ is lost to
        // the cut.
        if (!full() && !line_.empty()) endLine(line_.size());
        // Trailing empty lines add no height; an empty text still yields one empty line.
        while (!lines_.empty() && lines_.back().empty())
            lines_.pop_back();
        if (lines_.empty()) lines_.emplace_back();
        if (cut_) markCut();
        std::vector<std::string> out;
        for (const std::u32string& line : lines_)
            out.push_back(utf8Of(line));
        return out;
    }

  private:
    // Reaching maxLines also marks the text as cut, so Break ends it with an ellipsis.
    bool full() {
        if (lines_.size() < maxLines_) return false;
        cut_ = true;
        return true;
    }

    // Widths are cached per code point, so each distinct character is measured with the font once;
    // a negative width counts as 0.
    int advance(char32_t c) {
        auto found = widths_.find(c);
        if (found != widths_.end()) return found->second;
        std::string one;
        AppendUtf8(one, c);
        const int width = std::max(0, Fnt_GetWindowTextWidth(one, kTextSize));
        widths_[c] = width;
        return width;
    }

    int widthOf(const std::u32string& text) {
        int width = 0;
        for (char32_t c : text)
            width += advance(c);
        return width;
    }

    void add(char32_t c) {
        const int w = advance(c);
        // A line only wraps when it already holds something, so a character wider than wrap still
        // gets a line of its own.
        if (lineWidth_ + w > wrap_ && !line_.empty()) {
            const size_t blank = line_.find_last_of(U' ');
            // Breaks after the last blank and carries the word after it. For example, with wrap
            // 100, line "ab cd" at width 90 and an 'e' of width 15, "ab" is stored and "cd" goes
            // on before 'e'.
            if (c != U' ' && blank != std::u32string::npos && blank > 0) {
                std::u32string rest = line_.substr(blank + 1);
                endLine(blank);
                if (full()) return;
                line_ = std::move(rest);
                lineWidth_ = widthOf(line_);
            } else {
                endLine(line_.size());
                if (full()) return;
                // A blank that ended a line is not carried to the next.
                if (c == U' ') return;
            }
        }
        line_.push_back(c);
        lineWidth_ += w;
    }

    void endLine(size_t length) {
        // Keeps only the first length code points, which drops the blank at a break.
        lines_.push_back(line_.substr(0, length));
        line_.clear();
        lineWidth_ = 0;
    }

    // Trims the last line until it and the ellipsis fit within wrap; an empty line just takes the
    // ellipsis.
    void markCut() {
        std::u32string& last = lines_.back();
        const int ellipsis = advance(U'…');
        while (!last.empty() && widthOf(last) + ellipsis > wrap_)
            last.pop_back();
        last.push_back(U'…');
    }

    int wrap_;
    size_t maxLines_;
    std::vector<std::u32string> lines_;
    std::u32string line_;
    int lineWidth_ = 0;
    bool cut_ = false;
    std::unordered_map<char32_t, int> widths_;
};

// Fills a half-open rectangle row by row with no clipping, so the rectangle must lie inside the
// buffer.
void fill(std::vector<uint32_t>& pixels, int width, const MonitorRect& r, uint32_t colour) {
    for (int y = r.top; y < r.bottom; ++y)
        std::fill(pixels.begin() + static_cast<ptrdiff_t>(y) * width + r.left,
                  pixels.begin() + static_cast<ptrdiff_t>(y) * width + r.right, colour);
}

void frame(std::vector<uint32_t>& pixels, int width, const MonitorRect& r, int thickness, uint32_t colour) {
    fill(pixels, width, {r.left, r.top, r.right, r.top + thickness}, colour);
    fill(pixels, width, {r.left, r.bottom - thickness, r.right, r.bottom}, colour);
    fill(pixels, width, {r.left, r.top, r.left + thickness, r.bottom}, colour);
    fill(pixels, width, {r.right - thickness, r.top, r.right, r.bottom}, colour);
}

}  // namespace

// Counts the characters that the window faces lack at the box's text size; -1 means no face is
// installed.
int MessageBoxFacesLack(const std::string& utf8Text) {
    return Fnt_WindowFacesLack(utf8Text, kTextSize);
}

bool MessageBoxFacesHave(const std::string& utf8Text) {
    return MessageBoxFacesLack(utf8Text) == 0;
}

bool LayOutMessageBox(const std::string& utf8Text, MessageBoxButtons buttons, int maxWidth, int maxHeight,
                      bool japanese, MessageBoxLayout* layout) {
    struct Choice {
        const char* japanese;
        const char* english;
        MessageBoxResult answer;
    };
    std::vector<Choice> choices;
    switch (buttons) {
        case MessageBoxButtons::Ok:
            choices = {{"OK", "OK", MessageBoxResult::Ok}};
            break;
        case MessageBoxButtons::OkCancel:
            choices = {{"OK", "OK", MessageBoxResult::Ok},
                       {"キャンセル", "Cancel", MessageBoxResult::Cancel}};
            break;
        case MessageBoxButtons::YesNo:
            choices = {{"はい(Y)", "Yes", MessageBoxResult::Yes}, {"いいえ(N)", "No", MessageBoxResult::No}};
            break;
    }
    // Japanese labels are used only when every label can be drawn, so the buttons never mix
    // languages.
    for (const Choice& choice : choices)
        japanese = japanese && MessageBoxFacesHave(choice.japanese);
    MessageBoxLayout out;
    int buttonsWidth = 0;
    for (const Choice& choice : choices) {
        MessageBoxButton button;
        button.label = japanese ? choice.japanese : choice.english;
        button.answer = choice.answer;
        const int labelWidth = Fnt_GetWindowTextWidth(button.label, kTextSize);
        // A negative width means the label cannot be measured, and the caller then falls back to
        // the system's box.
        if (labelWidth < 0) return false;
        // Until the placement loop, rect.right holds only the width; a 30-pixel label gives
        // max(88, 62) = 88.
        button.rect.right = std::max(kButtonMinWidth, labelWidth + 2 * kButtonPadding);
        buttonsWidth += button.rect.right + (out.buttons.empty() ? 0 : kButtonGap);
        out.buttons.push_back(button);
    }
    // The box may grow past the display so its buttons fit side by side.
    maxWidth = std::max(maxWidth, buttonsWidth + 2 * kStripMargin);
    // With maxWidth 1000 the wrap is min(560, 952) = 560; it never goes below 22.
    const int wrap = std::max(kLineHeight, std::min(kWidestText, maxWidth - 2 * kMargin));
    const int chrome = 2 * kMargin + kStripHeight;
    // With maxHeight 720 this allows (720 - 98) / 22 = 28 lines, and never fewer than one.
    const size_t maxLines = static_cast<size_t>(std::max(1, (maxHeight - chrome) / kLineHeight));
    // A cut inside a UTF-8 sequence decodes as U+FFFD, and the flag adds the ellipsis.
    const bool cutShort = utf8Text.size() > kMostTextBytes;
    out.lines = LineBreaker(wrap, maxLines)
                    .Break(Utf8ToCodePoints(std::string_view(utf8Text).substr(0, kMostTextBytes)), cutShort);
    int textWidth = 0;
    for (const std::string& line : out.lines)
        textWidth = std::max(textWidth, Fnt_GetWindowTextWidth(line, kTextSize));
    out.width =
        std::min(maxWidth, std::max({kNarrowest, textWidth + 2 * kMargin, buttonsWidth + 2 * kStripMargin}));
    out.textLeft = kMargin;
    out.textTop = kMargin;
    out.lineHeight = kLineHeight;
    out.stripTop = kMargin + static_cast<int>(out.lines.size()) * kLineHeight + kMargin;
    out.height = out.stripTop + kStripHeight;
    // The buttons stand at the right of their band, in order.
    int right = out.width - kStripMargin;
    const int top = out.stripTop + (kStripHeight - kButtonHeight) / 2;
    // Placed from the right edge leftwards in reverse, so the first choice ends up leftmost.
    for (auto it = out.buttons.rbegin(); it != out.buttons.rend(); ++it) {
        const int width = it->rect.right;
        it->rect = {right - width, top, right, top + kButtonHeight};
        right -= width + kButtonGap;
    }
    *layout = std::move(out);
    return true;
}

void PaintMessageBox(const MessageBoxLayout& layout, int focused, int pressed,
                     std::vector<uint32_t>* pixels) {
    const int w = layout.width, h = layout.height;
    // Resized to the layout on each call, so the fills and text stay inside the buffer.
    pixels->assign(static_cast<size_t>(w) * h, kTextArea);
    fill(*pixels, w, {0, layout.stripTop, w, h}, kStrip);
    // Centres 16-pixel text in a 22-pixel line, 3 pixels down.
    const int lineOffset = (layout.lineHeight - kTextSize) / 2;
    for (size_t i = 0; i < layout.lines.size(); ++i)
        Fnt_DrawWindowText(pixels->data(), w, h, layout.textLeft,
                           layout.textTop + static_cast<int>(i) * layout.lineHeight + lineOffset,
                           layout.lines[i], kText, kTextSize);
    for (size_t i = 0; i < layout.buttons.size(); ++i) {
        const MessageBoxButton& b = layout.buttons[i];
        const bool down = static_cast<int>(i) == pressed;
        const bool keyed = static_cast<int>(i) == focused;
        fill(*pixels, w, b.rect, down ? kPressedFace : kFace);
        // Pressed wins over focus for the colour; focus alone gives a two-pixel blue border.
        frame(*pixels, w, b.rect, keyed ? 2 : 1, down ? kPressedBorder : keyed ? kFocusBorder : kBorder);
        const int labelWidth = std::max(0, Fnt_GetWindowTextWidth(b.label, kTextSize));
        Fnt_DrawWindowText(pixels->data(), w, h, (b.rect.left + b.rect.right - labelWidth) / 2,
                           (b.rect.top + b.rect.bottom - kTextSize) / 2, b.label, kText, kTextSize);
    }
}

// Uses the same half-open test as fill; -1 means no button, which BoxWindow treats as a miss.
int MessageBoxButtonAt(const MessageBoxLayout& layout, int x, int y) {
    for (size_t i = 0; i < layout.buttons.size(); ++i) {
        const MonitorRect& r = layout.buttons[i].rect;
        if (x >= r.left && x < r.right && y >= r.top && y < r.bottom) return static_cast<int>(i);
    }
    return -1;
}
