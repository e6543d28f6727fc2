// Shared by the font sources of the platform only: the faces, glyphs and
// texts (fonts.cpp) and the reader of a face's name table
// (font_name_table.cpp).
#pragma once

#include <ft2build.h>
#include FT_FREETYPE_H

#include <string>
#include <vector>

namespace platform::gfx::fonts {

// --- The name table (font_name_table.cpp) ---

// The family and full names of a face, lower-case, each once, within the
// ceilings of names and their bytes.
std::vector<std::string> NamesOf(FT_Face face);

}  // namespace platform::gfx::fonts
