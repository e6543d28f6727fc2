/*
 * Lays out and draws a message string one UTF-8 character at a time. DrawMessageText re-lays the
 * text only when its source changed, lets startWalk reset the walk from system state, then sends
 * each token to runToken and each other character to drawGlyph or breakLine. The same walk runs
 * with draw false to record line metrics, which MeasureMessageText reads, and with draw true to
 * render. In draw mode the walk stops once BytePos passes RevealPos plus HiddenBytes.
 * AdvanceMessageReveal grows RevealPos each frame unless a timed or key wait holds it, and token
 * bytes go into HiddenBytes so they cost no reveal time.
 */
#include "screen/message_renderer.h"

#include <algorithm>
#include <cmath>

#include "base/engine_state.h"
#include "base/error_report.h"
#include "data/game_basic_data.h"
#include "platform/graphics/fnt.h"
#include "screen/font_table.h"
#include "screen/message_inline_items.h"
#include "screen/message_token.h"
#include "screen/message_walk.h"
#include "state/game_runtime_state.h"
#include "state/system_state.h"
#include "texts/localized_text.h"
#include "variables/variable_report.h"

namespace {

// Ceiling for RevealPos in AdvanceMessageReveal, so repeated frames cannot grow it without bound.
constexpr double kMaxRevealPos = 5e7;

int32_t dataVersion() {
    return LoadedBasicData.DataVersion;
}

// A byte of the basic data read as a signed value.
int32_t signedBasicByte(size_t index) {
    const std::vector<uint8_t>& bytes = LoadedBasicData.byteBlock;
    return index < bytes.size() ? static_cast<int8_t>(bytes[index]) : 0;
}

// True when the glyph box at the pen lies wholly off screen; rotated text is never culled because
// the test uses unrotated coordinates. The top and left margins allow the scaled font size plus
// two tiles, times PixelScale.
bool glyphCulled(const MessageWalk& walk, int32_t alignment) {
    if (walk.angle != 0.0) return false;
    const MessageText& t = walk.text;
    const int32_t scale = std::max(1, PixelScale);
    const double y = t.OriginY + TruncateToPixel((t.PenY - t.FontSize + walk.lineMax) * walk.sy);
    // The screen edge is rounded down to a multiple of PixelScale, so height 481 at scale 2 gives
    // 480.
    if (y >= (ScreenHeight / scale) * scale ||
        y <= -(TruncateToPixel(t.FontSize * walk.sy) + 2 * TileSize) * scale)
        return true;
    const double x = t.OriginX + alignment + TruncateToPixel(t.PenX * walk.sx);
    return x <= -(TruncateToPixel(t.FontSize * walk.sx) + 2 * TileSize) * scale ||
           x >= (ScreenWidth / scale) * scale;
}

// Draws one glyph at the pen; false when the font cannot draw, which leaves
// the pen where it is.
bool placeGlyph(MessageWalk& walk, std::string_view glyph, KitHandle font) {
    MessageText& t = walk.text;
    const int32_t alignment = AlignmentOffset(walk);
    // A culled glyph reports success, so the pen still advances past it.
    if (glyphCulled(walk, alignment)) return true;
    // Outside soft mode, an unflagged or invalid font handle stops the glyph with an error, and
    // the false return keeps drawGlyph from moving the pen.
    if (SoftModeFlag == 0 && (Fnt_GetHandleFlag(font) == 0 || Fnt_IsHandleValid(font) == 0)) {
        ReportError(
            true,
            FormatLocalized("次の文字がキャッシュできませんでした。サイズを小さくしてください =>　文字「%s」 "
                            "フォントサイズ %d",
                            std::string(glyph).c_str(), t.FontSize),
            "", "");
        return false;
    }
    // Centres a smaller glyph within the tallest size on the line: lineMax 24, FontSize 16 and
    // lineGap 2 give a lift of 8.
    const int32_t lift = (walk.lineMax - t.FontSize) * walk.lineGap / 2;
    const double dx = alignment + t.PenX * walk.sx;
    const double dy = (t.PenY + lift) * walk.sy;
    // A failed draw is reported but still returns true, so the pen moves on.
    if (!DrawMessageTextAt(walk, glyph, font, dx, dy))
        ReportError(true, "Can't Draw Message.", t.SourceText, std::string(glyph));
    return true;
}

void drawGlyph(MessageWalk& walk, std::string_view glyph) {
    MessageText& t = walk.text;
    // lineMax is raised before drawing so the lift and the line height include this glyph;
    // itemCount feeds breakLine's check for older data.
    walk.lineMax = std::max(walk.lineMax, t.FontSize);
    const KitHandle font = CurrentFontHandle(walk);
    walk.itemCount += 1;
    bool advance = true;
    if (walk.draw) advance = placeGlyph(walk, glyph, font);
    if (advance) {
        const int32_t n = static_cast<int32_t>(glyph.size());
        const int32_t edge = (t.OutlineWidth != 0 && glyph == " ") ? 2 : 0;
        // The advance is the font width, minus half of TextScale times spacing, minus a quarter of
        // TextScale times charSpacing for each byte up to two, plus 2 for a space with an outline.
        // Width 20, TextScale 2, spacing 0, charSpacing 4 and a one-byte glyph give 20 - 0 - 2 =
        // 18.
        const int64_t step = static_cast<int64_t>(Fnt_GetStringWidthHandle(glyph, font)) -
                             (t.TextScale * walk.spacing) / 2 -
                             (std::min(n, 2) * t.TextScale * walk.charSpacing) / 4 + edge;
        t.PenX = ClampMessagePen(t.PenX + step);
    }
    // Measure mode records line metrics after every glyph, so the last one on a line sets its
    // width.
    if (!walk.draw) PushMessageLine(t, walk.lineMax);
}

void breakLine(MessageWalk& walk) {
    MessageText& t = walk.text;
    t.PenX = walk.lineStartX;
    const int32_t version = dataVersion();
    // Data above version 202 always moves down and treats an empty line as FontSize tall; older
    // data moves only when the line held items.
    if (version > 202 || walk.itemCount > 0) {
        if (walk.lineMax == 0 && version > 202) walk.lineMax = t.FontSize;
        t.PenY = ClampMessagePen(t.PenY + static_cast<int64_t>(t.TextScale) * walk.lineMax / 2);
    }
    const size_t line = static_cast<size_t>(t.LineIndex);
    if (line < t.LineHeights.size() && t.LineHeights[line] != 0) {
        // The extra gap applies only when the current line has a nonzero recorded height, scaled
        // by basic byte 0 capped at 32, over 32. With k 16, override 20 and TextScale 2:
        // (2*20/2)*16/32 = 10.
        const int64_t k = std::min(signedBasicByte(0), 32);
        int64_t gap;
        if (walk.hasSpaceOverride)
            gap = (static_cast<int64_t>(t.TextScale) * walk.spaceOverride / 2) * k / 32;
        else
            gap = (signedBasicByte(11) * k / 32) * t.TextScale / 2;
        t.PenY = ClampMessagePen(t.PenY + gap);
    }
    t.LineIndex += 1;
    walk.lineMax = t.FontSize;
    // LineHeights grows so the new LineIndex is valid; measure mode fills in the height that the
    // next break tests.
    if (t.LineHeights.size() < static_cast<size_t>(t.LineIndex) + 1)
        t.LineHeights.resize(static_cast<size_t>(t.LineIndex) + 1, 0);
    if (!walk.draw) t.LineHeights[static_cast<size_t>(t.LineIndex)] = t.TextScale * t.FontSize / 2;
}

void changeSpeed(MessageWalk& walk, int32_t value, int32_t payloadStart) {
    MessageText& t = walk.text;
    int64_t v = value;
    // 0 and 65535 select the default speed, and any speed is at least 1.
    if (v == 0 || v == 65535) v = SystemState.DefaultRevealSpeed;
    v = std::max<int64_t>(v, 1);
    if (walk.draw) {
        // HiddenBytes drops by the smaller of the bytes already revealed past the token and the
        // speed difference over one frame. With prevSpeed 10, new speed 4 and TicksPerFrame 30,
        // catchUp is 6; slowing down therefore pulls the reveal limit back, and speeding up pushes
        // it forward.
        const double slack = t.HiddenBytes + t.RevealPos - payloadStart;
        const double catchUp = static_cast<double>(walk.prevSpeed - v) * TicksPerFrame / 30.0;
        t.HiddenBytes = TruncateToPixel(t.HiddenBytes - std::min(slack, catchUp));
        t.RevealSpeed = static_cast<double>(v);
        walk.prevSpeed = TruncateToPixel(static_cast<double>(v));
    }
    walk.itemCount += 1;
}

void movePen(MessageWalk& walk, int32_t kind, int32_t value) {
    MessageText& t = walk.text;
    // The value is divided by TextScalePercent over 100, so 30 at 150 percent gives 20; move kinds
    // add to the pen and pen kinds set it.
    const int64_t amount = static_cast<int64_t>(value) * 100 / std::max(1, TextScalePercent);
    if (kind == kTokenMoveX) t.PenX = ClampMessagePen(t.PenX + amount);
    if (kind == kTokenMoveY) t.PenY = ClampMessagePen(t.PenY + amount);
    if (kind == kTokenPenX) t.PenX = ClampMessagePen(amount);
    if (kind == kTokenPenY) {
        t.PenY = ClampMessagePen(amount);
        // From version 220, setting the pen's Y clears lineMax so the next glyph sets the line
        // height afresh.
        if (dataVersion() >= 220) walk.lineMax = 0;
    }
    if (dataVersion() <= 202) walk.itemCount += 1;
    if (!walk.draw) PushMessageLine(t, walk.lineMax);
}

// Runs the token whose length and kind bytes the walk has just passed.
void runToken(MessageWalk& walk, const MessageTokenView& token) {
    MessageText& t = walk.text;
    // BytePos already stands past the token header, so payloadSize is the bytes after it.
    const int32_t payloadStart = t.BytePos;
    const int32_t payloadSize = static_cast<int32_t>(token.size) - 3;
    switch (token.kind) {
        case kTokenRuby:
            // Ruby returns with BytePos at the payload, which DrawRubyGroup reads itself.
            DrawRubyGroup(walk);
            return;
        case kTokenIcon:
        case kTokenIconNearest:
            // Icon payload bytes are skipped but, unlike an image's, not added to HiddenBytes
            // here.
            t.BytePos += payloadSize;
            DrawTextIcon(walk, MessageTokenNumber(token), token.kind == kTokenIconNearest);
            return;
        case kTokenImage:
        case kTokenImageNearest:
            t.BytePos += payloadSize;
            t.HiddenBytes += payloadSize;
            DrawInlineImage(walk, token.kind == kTokenImageNearest);
            return;
        case kTokenSpeed:
            // After changing speed, the speed token falls through to the shared payload skip
            // below.
            changeSpeed(walk, MessageTokenNumber(token), payloadStart);
            break;
        default:
            break;
    }
    t.BytePos += payloadSize;
    t.HiddenBytes += payloadSize;
    const int32_t n = MessageTokenNumber(token);
    switch (token.kind) {
        case kTokenColour:
            // The index is capped at the last table entry; an empty table gives -1.
            t.ColourIndex = std::min(n, static_cast<int32_t>(t.ColourTable.size()) - 1);
            break;
        case kTokenFontSize:
            t.FontSize = ClampMessageFontSize(n);
            walk.lineMax = std::max(walk.lineMax, t.FontSize);
            break;
        case kTokenFontSizeStep:
            t.FontSize = ClampMessageFontSize(t.FontSize + MessageTokenSignedNumber(token));
            walk.lineMax = std::max(walk.lineMax, t.FontSize);
            break;
        case kTokenLineHeight:
            // Sets lineMax outright, which can lower it, unlike the font size tokens.
            walk.lineMax = n;
            break;
        case kTokenOutlineOn:
            t.OutlineWidth = 1;
            break;
        case kTokenOutlineOff:
            t.OutlineWidth = 0;
            break;
        case kTokenOutlineWidth:
            t.OutlineWidth = std::min(n, 9);
            break;
        case kTokenLetterSpacing:
            // Stored as n minus 120, so 120 means no extra spacing; the line spacing token works
            // the same way around 1000.
            walk.spacing = n - 120;
            break;
        case kTokenInstantOff:
            walk.instant = false;
            break;
        case kTokenInstantOn:
            walk.instant = true;
            break;
        case kTokenWait:
            // WaitPos is set past this byte, so a later walk from the start does not rearm the
            // wait; the main loop stops at WaitPos minus 1 while WaitTicks is positive.
            if (walk.draw && t.BytePos > t.WaitPos) {
                t.WaitTicks = 16;
                t.WaitPos = t.BytePos + 1;
            }
            break;
        case kTokenKeyWait:
            if (walk.draw && t.BytePos > t.KeyWaitPos) {
                t.KeyWaitPos = t.BytePos;
                t.KeyWaitActive = 1;
            }
            break;
        case kTokenAutoClose:
            if (walk.draw) t.AutoClose = 1;
            break;
        case kTokenFace:
            t.FaceSlot = std::clamp(n, 0, 3);
            break;
        case kTokenLineSpacing:
            walk.hasSpaceOverride = true;
            walk.spaceOverride = n - 1000;
            break;
        case kTokenAlignLeft:
        case kTokenAlignCentre:
        case kTokenAlignRight:
            // Gives 0, 1 or 2 from the token kind, which AlignmentOffset multiplies by half the
            // line's slack.
            walk.alignment = token.kind - kTokenAlignLeft;
            break;
        case kTokenMoveX:
        case kTokenMoveY:
        case kTokenPenX:
        case kTokenPenY:
            movePen(walk, token.kind, MessageTokenSignedNumber(token));
            break;
        case kTokenAntialiasOn:
            walk.fontKind = 1;
            break;
        case kTokenAntialiasOff:
            walk.fontKind = 0;
            break;
        case kTokenOutlineColour:
            // Outline and shadow colours are stored one lower, so 0 maps to -1, the value
            // startWalk uses.
            t.OutlineColourIndex = n - 1;
            break;
        case kTokenShadowColour:
            t.ShadowColourIndex = n - 1;
            break;
        case kTokenIconSize:
            walk.iconPercent = n;
            break;
        case kTokenLineStartX:
            walk.lineStartX = ClampMessagePen(static_cast<int64_t>(MessageTokenSignedNumber(token)) * 100 /
                                              std::max(1, TextScalePercent));
            break;
        case kTokenShadowOn:
            walk.shadow = std::max(1, SystemState.TextShadowDistance);
            break;
        case kTokenShadowOff:
            walk.shadow = 0;
            break;
        default:
            break;
    }
}

// Each walk restarts at byte 0 and replays every token, so font, colour and pen come only from the
// text; RevealPos and the wait fields carry over between calls.
void startWalk(MessageWalk& walk, double angle, double scaleX, double scaleY) {
    MessageText& t = walk.text;
    LoadMessageColourTable(t);
    t.BytePos = t.ColourIndex = t.FaceSlot = t.OutlineWidth = 0;
    t.FontSize = ClampMessageFontSize(SystemState.DefaultFontSize);
    t.OutlineColourIndex = t.ShadowColourIndex = -1;
    walk.thickness = SystemState.FontThickness;
    GetFontHandle(0, t.FontSize, walk.thickness, 0, -1);
    t.PenX = t.PenY = t.LineIndex = t.HiddenBytes = 0;
    // TextScale is twice PixelScale, halved at 200 percent, and at least 1: PixelScale 2 gives 4,
    // or 2 at 200 percent. factor is integer division, so 150 percent gives 1.
    t.TextScale = std::max(1, 2 * PixelScale / (TextScalePercent == 200 ? 2 : 1));
    const int32_t factor = TextScalePercent / 100;
    // Rotation is honoured only for data version 230 and later.
    walk.angle = dataVersion() >= 230 ? angle : 0.0;
    walk.sx = scaleX * factor;
    walk.sy = scaleY * factor;
    walk.fontKind = FontTable.ConfiguredKind;
    walk.charSpacing = signedBasicByte(10);
    walk.lineGap = Game_RuntimeState.LegacyMessageLayout ? 2 : 2 * PixelScale;
    if (TextScalePercent == 200) walk.lineGap = std::max(1, walk.lineGap / 2);
    walk.prevSpeed = TruncateToPixel(t.BaseSpeed);
    walk.shadow = SystemState.TextShadowDistance;
}

}  // namespace

int32_t TruncateToPixel(double value) {
    // NaN fails this comparison and maps to the lower bound; other values saturate at plus or
    // minus 2e9, then truncate toward zero.
    if (!(value > -2e9)) return -2000000000;
    if (value > 2e9) return 2000000000;
    return static_cast<int32_t>(value);
}

bool MessageTextShown(const MessageText& text) {
    // Shown once the reveal position plus hidden bytes covers all of WorkText.
    return static_cast<int64_t>(std::trunc(text.RevealPos)) + text.HiddenBytes >=
           static_cast<int64_t>(text.WorkText.size());
}

int32_t ClampMessagePen(int64_t value) {
    return static_cast<int32_t>(std::clamp<int64_t>(value, -kMessagePenLimit, kMessagePenLimit));
}

int32_t MessageCharLength(std::string_view text, size_t pos) {
    // Past the end counts as 1; continuation or invalid lead bytes count as 1, and longer lengths
    // are clipped to the bytes left.
    if (pos >= text.size()) return 1;
    const unsigned char lead = static_cast<unsigned char>(text[pos]);
    size_t n = 1;
    if (lead >= 0xC0 && lead < 0xE0)
        n = 2;
    else if (lead >= 0xE0 && lead < 0xF0)
        n = 3;
    else if (lead >= 0xF0 && lead < 0xF8)
        n = 4;
    return static_cast<int32_t>(std::min(n, text.size() - pos));
}

int32_t CurrentFontPixelSize(const MessageWalk& walk) {
    // Half of TextScale times FontSize: size 16 at TextScale 4 gives 32.
    return static_cast<int32_t>(static_cast<int64_t>(walk.text.TextScale) * walk.text.FontSize / 2);
}

KitHandle CurrentFontHandle(MessageWalk& walk) {
    const MessageText& t = walk.text;
    const int32_t size = CurrentFontPixelSize(walk);
    // The handle is created first so that the lookup with the same key finds it.
    GetFontHandle(t.FaceSlot, size, walk.thickness, t.OutlineWidth, walk.fontKind);
    return FontHandleAt(t.FaceSlot, t.OutlineWidth, walk.fontKind, size);
}

int32_t AlignmentOffset(const MessageWalk& walk) {
    const MessageText& t = walk.text;
    const size_t line = static_cast<size_t>(std::max(0, t.LineIndex));
    const int32_t end = line < t.LineEndXs.size() ? t.LineEndXs[line] : 0;
    // Offset is the line's shortfall from MaxLineEndX, times alignment, sx and 0.5: max 200, line
    // end 120 and centre give 40, right gives 80.
    return TruncateToPixel(static_cast<double>(t.MaxLineEndX - end) * walk.alignment * walk.sx * 0.5);
}

bool DrawMessageTextAt(const MessageWalk& walk, std::string_view glyphs, KitHandle font, double dx,
                       double dy) {
    const MessageText& t = walk.text;
    // The shadow is the glyphs' shape in its colour, a colour glyph's too.
    auto drawOnce = [&](int32_t shift, uint32_t colour, uint32_t edge, bool shadow) {
        if (walk.angle != 0.0) {
            const double c = std::cos(walk.angle), s = std::sin(walk.angle);
            const int32_t x = TruncateToPixel(t.OriginX + dx * c - dy * s) + shift;
            const int32_t y = TruncateToPixel(t.OriginY + dx * s + dy * c) + shift;
            return Fnt_DrawStringRotatedHandle(x, y, walk.sx, walk.sy, 0.0, 0.0, walk.angle, glyphs, colour,
                                               font, edge, shadow);
        }
        if (walk.sx == 1.0 && walk.sy == 1.0) {
            // The unscaled path rounds the offset through float before truncating.
            const int32_t x = TruncateToPixel(static_cast<float>(dx) + t.OriginX) + shift;
            const int32_t y = TruncateToPixel(static_cast<float>(dy) + t.OriginY) + shift;
            return Fnt_DrawStringHandle(x, y, glyphs, colour, font, edge, shadow);
        }
        return Fnt_DrawStringScaledHandle(t.OriginX + dx + shift, t.OriginY + dy + shift, walk.sx, walk.sy,
                                          glyphs, colour, font, edge, shadow);
    };
    bool drawn = true;
    // The shadow is drawn first, shifted walk.shadow pixels on both axes, so the main text lands
    // over it; the result is true only if both draws succeed.
    if (walk.shadow != 0) {
        const uint32_t shade = GetMessageColor(t, t.ShadowColourIndex);
        drawn = drawOnce(walk.shadow, shade, shade, true) >= 0;
    }
    return drawOnce(0, GetMessageColor(t, t.ColourIndex), GetMessageColor(t, t.OutlineColourIndex), false) >=
               0 &&
           drawn;
}

int32_t ClampMessageFontSize(int32_t size) {
    // Data before version 220 caps sizes at 80 or 128; at PixelScale 2 or more, size times scale
    // stays within 128, so scale 3 limits 50 to 42.
    const bool old = dataVersion() < 220;
    if (PixelScale >= 2) {
        if (old) size = std::min(size, 80);
        size = std::max(size, 2);
        return std::min(size, 128 / PixelScale);
    }
    if (old) size = std::min(size, 128);
    size = std::max(size, old ? 7 : 4);
    return std::min(size, 128);
}

void DrawMessageText(MessageText& text, bool draw, double angle, double scaleX, double scaleY) {
    if (text.SourceText.empty()) return;
    // Layout is rebuilt only when the source differs from what was laid out, or no work text
    // exists.
    if (text.SourceText != text.LaidOutText || text.WorkText.empty()) ResetMessageText(text);
    MessageWalk walk(text);
    walk.draw = draw;
    startWalk(walk, angle, scaleX, scaleY);
    const std::string_view work = text.WorkText;
    while (static_cast<size_t>(text.BytePos) < work.size()) {
        // A pending timed wait halts the walk at its position.
        if (text.WaitTicks > 0 && text.BytePos >= text.WaitPos - 1) break;
        const size_t start = static_cast<size_t>(text.BytePos);
        const int32_t n = MessageCharLength(work, start);
        text.BytePos += n;
        // Multibyte characters hide all but two bytes, so each costs two reveal units and a single
        // byte costs one.
        text.HiddenBytes += std::max(0, n - 2);
        if (draw) {
            // Instant mode drags RevealPos up to the walk; otherwise the walk stops at the first
            // byte beyond the reveal limit.
            if (walk.instant)
                text.RevealPos =
                    std::max(text.RevealPos, static_cast<double>(text.BytePos - text.HiddenBytes));
            else if (text.BytePos > static_cast<int64_t>(std::trunc(text.RevealPos)) + text.HiddenBytes)
                break;
        }
        // An active key wait halts the walk just past its position.
        if (text.KeyWaitActive && text.BytePos > text.KeyWaitPos) break;
        MessageTokenView token;
        if (work[start] == kMessageTokenStart && ReadMessageToken(work, start, &token)) {
            // The start byte was already consumed; two more bytes and three hidden ones make the
            // whole header invisible.
            text.BytePos += 2;
            text.HiddenBytes += 3;
            if (token.kind != kTokenBackslash) {
                runToken(walk, token);
                continue;
            }
            // A backslash token skips its payload and draws a literal backslash.
            const int32_t extra = static_cast<int32_t>(token.size) - 3;
            text.BytePos += extra;
            text.HiddenBytes += extra;
            drawGlyph(walk, "\\");
            continue;
        }
        const char c = work[start];
        // Carriage returns are skipped and only newlines break lines.
        if (c == '\n')
            breakLine(walk);
        else if (c != '\r')
            drawGlyph(walk, work.substr(start, static_cast<size_t>(n)));
    }
}

void MeasureMessageText(MessageText& text, int32_t* width, int32_t* height) {
    // Measure mode uses unit scale and no rotation; width is the widest line, height the lowest
    // line bottom.
    DrawMessageText(text, false, 0.0, 1.0, 1.0);
    int32_t w = 0, h = 0;
    for (int32_t lineWidth : text.LineWidths)
        w = std::max(w, lineWidth);
    const size_t lines = std::min(text.LineTops.size(), text.LineHeights.size());
    for (size_t i = 0; i < lines; ++i)
        h = std::max(h, text.LineTops[i] + text.LineHeights[i]);
    *width = w;
    *height = h;
}

void AdvanceMessageReveal(MessageText& text) {
    text.PrevRevealPos = text.RevealPos;
    if (text.KeyWaitActive == 0 && text.WaitTicks <= 0)
        text.RevealPos = std::min(kMaxRevealPos, text.RevealPos + TicksPerFrame * text.RevealSpeed / 30.0);
    // The timed wait counts down by TicksPerFrame and releases the reveal once it reaches zero or
    // below.
    if (text.WaitTicks >= 1) text.WaitTicks -= TicksPerFrame;
}
