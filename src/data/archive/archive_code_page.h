// Text in an archive's code page: names and paths inside an archive are
// stored in the code page of its header. Multi-byte characters are stepped
// over whole, so a trail byte is never taken for a separator or a letter.
// Code pages: 932, 936, 949, 950 and 1252 (through iconv), 65001 (UTF-8),
// 1200 and 1201 (UTF-16, little- and big-endian), 32766 and 32767 (UTF-32,
// little- and big-endian), 32764 (single bytes, taken as they are).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

bool ArchiveCodePageAccepted(uint32_t codePage);
// Bytes of one code unit: 1, 2 or 4.
size_t ArchiveCodeUnitSize(uint32_t codePage);

struct ArchiveChar {
    size_t length = 0;  // bytes, at least one code unit
    int ascii = -1;     // the character when it is one unit below 0x80, else -1
};

// The character that starts at byte pos of text. A character cut short by the
// end of the text takes the bytes that remain.
ArchiveChar ArchiveCharAt(uint32_t codePage, std::string_view text, size_t pos);

// Bytes before the first zero code unit (the whole text when there is none).
size_t ArchiveTextLength(uint32_t codePage, std::string_view text);

// Turns "a" to "z" into "A" to "Z"; every other character stays as it is.
std::string ArchiveUpper(uint32_t codePage, std::string_view text);

// Conversions between UTF-8 and the code page.
std::string Utf8ToArchiveText(uint32_t codePage, std::string_view utf8);
std::string ArchiveTextToUtf8(uint32_t codePage, std::string_view text);
