// Where a text's ink lies once drawn: for tests of faces and sizes.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/handles/handles.h"

struct TextInk {
    // The width the font gives the text, and the first and last row of ink
    // from the cell's top (top past bottom where nothing was drawn).
    int width = 0, top = 1 << 30, bottom = -1;
    std::vector<uint32_t> pixels;  // the screen it was drawn on
};

// The text drawn white on a cleared screen with its cell's top-left at (8, 8).
TextInk MeasureTextInk(KitHandle font, const std::string& text);
