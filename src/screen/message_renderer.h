// The message text renderer: one walk over a MessageText that either lays it
// out (fills the line lists) or draws the part that the reveal has reached,
// obeying its tokens, waits and key waits.
#pragma once

#include <cstdint>

#include "screen/message_text.h"

// One walk from the first byte. angle in radians; scaleX and scaleY are
// factors (1.0 for the windows).
void DrawMessageText(MessageText& text, bool draw, double angle = 0.0, double scaleX = 1.0,
                     double scaleY = 1.0);
// A layout pass; the widest line and the bottom of the lowest line, in text units.
void MeasureMessageText(MessageText& text, int32_t* width, int32_t* height);
// The reveal (with the bytes that count no units) has reached the end of the text.
bool MessageTextShown(const MessageText& text);
// Once per frame: the reveal grows by the speed unless a timed wait or a key wait holds it.
void AdvanceMessageReveal(MessageText& text);
// The font size used for a requested size.
int32_t ClampMessageFontSize(int32_t size);
