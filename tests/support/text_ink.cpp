/*
 * Draws a text white at (8, 8) on a cleared screen, reads the screen back, and records the font's
 * width for the text and the rows holding ink, counted from the cell's top.
 */
#include "support/text_ink.h"

#include <algorithm>

#include "platform/graphics/fnt.h"
#include "platform/graphics/gfx.h"

TextInk MeasureTextInk(KitHandle font, const std::string& text) {
    Gfx_SetBlendMode(0, 255);
    Gfx_ClearDrawScreen();
    Fnt_DrawStringHandle(8, 8, text, Gfx_GetColor(255, 255, 255), font);
    TextInk ink;
    ink.width = Fnt_GetStringWidthHandle(text, font);
    int w = 0, h = 0;
    ink.pixels = Gfx_ReadScreenPixels(&w, &h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            if (ink.pixels[static_cast<size_t>(y * w + x)] & 0xFFFFFF) {
                ink.top = std::min(ink.top, y - 8);
                ink.bottom = std::max(ink.bottom, y - 8);
            }
    return ink;
}
