/*
 * Prepares a MessageText for a new layout and records what each layout pass measures.
 * ResetMessageText copies SourceText into LaidOutText and WorkText, clears the line lists and
 * waits, and sets where the reveal starts. PushMessageLine is then called per line by the
 * renderer's layout walk. The colour table is rebuilt from database type 12 only while it is
 * marked dirty, and GetMessageColor reads it.
 */
#include "screen/message_text.h"

#include <algorithm>

#include "base/engine_state.h"
#include "platform/graphics/fnt.h"
#include "platform/graphics/gfx.h"
#include "state/system_state.h"
#include "variables/database.h"

namespace {

// The speed token with its usual length byte: 0x01, 6, kind 12.
constexpr char kSpeedTokenHead[] = {0x01, 0x06, 0x0C};

// Only grows a list, filling new entries with zero; a longer list keeps its extra entries.
template <class T>
void growTo(std::vector<T>& list, size_t size) {
    if (list.size() < size) list.resize(size, T{});
}

}  // namespace

// RubySize starts from the system setting, and ResetMessageText takes it again.
MessageText::MessageText() : RubySize(SystemState.RubyFontSize) {
    Fnt_SetDefaultType(34);
    Fnt_SetDefaultThickness(5);
}

void ResetMessageText(MessageText& text) {
    text.LaidOutText = text.SourceText;
    text.LineWidths.clear();
    text.LineTops.clear();
    text.LineHeights.clear();
    text.MaxLineWidth = 0;
    text.MaxLineEndX = 0;
    // A nonzero StartRevealed puts the reveal at 1,000,000 so the whole text counts as reached at
    // once; PrevRevealPos is left as it was.
    if (text.StartRevealed == 0) {
        text.PrevRevealPos = 0.0;
        text.RevealPos = 0.0;
    } else {
        text.RevealPos = 1000000.0;
    }
    text.WorkText = text.SourceText;
    text.WaitPos = text.WaitTicks = text.KeyWaitPos = text.HiddenBytes = 0;
    text.KeyWaitActive = text.AutoClose = 0;
    // A speed token limits the first frame to one byte past it, so that the
    // text before it is not outrun by the speed the window started with.
    const size_t found = text.WorkText.find(std::string_view(kSpeedTokenHead, sizeof kSpeedTokenHead));
    if (found != std::string::npos) {
        // Example: a token at byte 10 with 2 ticks per frame gives 11 × 30 / 2 = 165, so a speed
        // of 240 drops to 165, and the result is never below 1.
        const double limit = (static_cast<double>(found) + 1.0) * 30.0 / std::max(1, TicksPerFrame);
        text.RevealSpeed = std::max(1.0, std::min(text.RevealSpeed, limit));
    }
    text.RubySize = SystemState.RubyFontSize;
}

void PushMessageLine(MessageText& text, int32_t height) {
    const size_t size = static_cast<size_t>(std::max(0, text.LineIndex)) + 1;
    growTo(text.LineWidths, size);
    growTo(text.LineTops, size);
    growTo(text.LineHeights, size);
    growTo(text.LineEndXs, size);
    const size_t line = size - 1;
    const int32_t scale = std::max(1, text.TextScale);
    // Converts pixels to text units, since TextScale is pixels per two units: PenX 150 at scale 3
    // gives 100.
    const int32_t width = text.PenX * 2 / scale;
    // Repeated pushes for a line keep its widest point, and its end x is taken only with a new
    // widest point.
    if (text.LineWidths[line] < width) {
        text.LineWidths[line] = width;
        text.LineEndXs[line] = text.PenX;
        text.MaxLineWidth = std::max(text.MaxLineWidth, width);
        text.MaxLineEndX = std::max(text.MaxLineEndX, text.PenX);
    }
    // Top and height are overwritten on every push, so the line's last item decides them.
    text.LineTops[line] = text.PenY * 2 / scale;
    text.LineHeights[line] = height;
}

uint32_t GetMessageColor(const MessageText& text, int32_t index) {
    if (index >= 0 && static_cast<size_t>(index) < text.ColourTable.size())
        return text.ColourTable[static_cast<size_t>(index)];
    return Gfx_GetColor(0, 0, 0);
}

void LoadMessageColourTable(MessageText& text) {
    if (!text.ColourTableDirty) return;
    text.ColourTableDirty = 0;
    text.ColourTable.clear();
    // A field the type does not have reads as 0 instead of a database error.
    const int32_t count = SystemDb.DataCount(12);
    const int32_t fields = SystemDb.FieldCount(12);
    auto channel = [fields](int32_t data, int32_t field) {
        // Negative database values become 0, and a field index at or beyond the type's field count
        // reads as 0.
        return field < fields ? std::max(0, SystemDb.GetNumber(12, data, field)) : 0;
    };
    for (int32_t i = 0; i < count; ++i)
        text.ColourTable.push_back(Gfx_GetColor(channel(i, 0), channel(i, 1), channel(i, 2)));
}
