// The tokens that place more than one glyph inside a message walk: ruby
// above a base text, text icons and inline images with their cut, animation
// and division options.
#pragma once

#include <cstdint>
#include <string>

struct MessageWalk;

struct InlineImageOptions {
    enum Form { Plain, Cut, Anime, Div };
    Form form = Plain;
    // Cut: x1, x2, y1, y2. Anime: columns, rows, frames per step. Div:
    // columns, rows, piece number counted from 1.
    int32_t values[4] = {0, 0, 0, 0};
    std::string fileName;
};

// The options at the front of an inline image's name and the file name after them.
InlineImageOptions ParseInlineImageOptions(const std::string& name);

// After a ruby token: the base text up to ",", then the ruby text up to "]".
void DrawRubyGroup(MessageWalk& walk);
// Icon n of the text icon table; nearest draws it with nearest-neighbour filtering.
void DrawTextIcon(MessageWalk& walk, int32_t number, bool nearest);
// After an image token: the name up to "]".
void DrawInlineImage(MessageWalk& walk, bool nearest);
