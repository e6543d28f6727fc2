// The state of one walk of the message renderer, shared by the renderer and
// the tokens that place more than one glyph (ruby, icons, inline images).
// Rebuilt at every walk; only the MessageText outlives it.
#pragma once

#include <cstdint>
#include <string_view>

#include "platform/system/sys.h"
#include "screen/message_text.h"

struct MessageWalk {
    MessageText& text;
    bool draw = false;
    double angle = 0.0;
    double sx = 1.0;
    double sy = 1.0;
    int32_t fontKind = 1;  // 0 plain, 1 anti-aliased
    int32_t spacing = 0;   // letter-spacing reduction
    bool hasSpaceOverride = false;
    int32_t spaceOverride = 0;  // line spacing
    int32_t alignment = 0;      // 0 left, 1 centre, 2 right
    int32_t charSpacing = 0;    // per-character spacing reduction of the game
    int32_t lineGap = 2;        // scale of line heights
    int32_t itemCount = 0;      // glyphs and items placed so far
    int32_t prevSpeed = 0;
    int32_t shadow = 0;  // shadow offset in pixels, 0 none
    int32_t iconPercent = 100;
    int32_t lineStartX = 0;
    bool instant = false;
    int32_t lineMax = 0;  // largest size on the current line
    int32_t thickness = 5;

    explicit MessageWalk(MessageText& t) : text(t) {}
};

// Pen positions stay inside this range whatever a text asks for, so that
// long hostile texts cannot overflow them.
constexpr int32_t kMessagePenLimit = 1 << 28;
int32_t ClampMessagePen(int64_t value);
// A drawing position truncated toward zero, kept inside the i32 range.
int32_t TruncateToPixel(double value);

// The pixel size of the current font, and the handle for it (made on demand).
int32_t CurrentFontPixelSize(const MessageWalk& walk);
KitHandle CurrentFontHandle(MessageWalk& walk);
// The horizontal shift of the current line by the alignment, from the last layout pass.
int32_t AlignmentOffset(const MessageWalk& walk);
// Draws text in the current colours, outline colour and shadow, its cell's
// top-left at (dx, dy) from the text origin, already scaled: plain, scaled or
// rotated about the origin as the walk's scales and angle say. False when a
// draw call failed.
bool DrawMessageTextAt(const MessageWalk& walk, std::string_view glyphs, KitHandle font, double dx,
                       double dy);
// Characters of the UTF-8 text at pos: the byte length of the one there, at
// least 1 and never past the end.
int32_t MessageCharLength(std::string_view text, size_t pos);
