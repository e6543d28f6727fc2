// Fonts that a game ships of its own: the installed DejaVu Sans
// (scripts/setup installs it) under another family name, so that only the
// game's file gives that face, and its glyphs are known.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// The bytes of DejaVu Sans whose name table names the family given, which
// has as many characters as "DejaVu Sans" (11, ASCII); empty when the font
// is not installed or the name does not fit.
std::vector<uint8_t> DejaVuSansNamed(const std::string& family);

// The font with its name table replaced by one of count family names (in
// UTF-16): the family given (ASCII), then names of length characters that
// begin with it, all reading one stretch of text as a hostile file may hold
// them, twelve bytes a name on disk.
std::vector<uint8_t> WithManyLongNames(std::vector<uint8_t> font, const std::string& family, int count,
                                       int length);

// Writes the font to path, followed by zeros (a hole that takes no disk) up
// to size bytes in all, as a font padded to a size; false when it cannot.
bool WritePaddedFont(const std::string& path, const std::vector<uint8_t>& font, int64_t size);
