// The escape codes that authors write into texts ("\v[3]", "\c[2]", ...):
// value codes become the value they name, display codes become message
// tokens (0x01, a length byte L, a kind byte, L - 2 payload bytes) for the
// renderers. Texts are UTF-8 byte strings; positions are byte offsets.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// One code found in a text: its number and the byte where it starts.
// Value codes are 10-19, 20, 30, 31, 40, 41 and 50-52; display codes 1, 2
// and 100-149; 150 ("\pic[") inserts a value but counts as a display code.
struct TextCode {
    int32_t code = 0;
    size_t position = 0;
};

// The codes of the text in text order. With valueCodesOnly the display codes
// are left out.
std::vector<TextCode> ScanTextCodes(const std::string& text, bool valueCodesOnly);

// The text with its codes expanded, for the running event (eventId, its map
// mapId) and common event:
// - valueCodesOnly: display codes, "\\", lone backslashes and carriage
//   returns stay as written;
// - wrap: prefix (when not null) before the text and suffix (when not null)
//   after it, expanded like the rest;
// - atLine: a first line "@n" stores n in system variable 0 and goes.
// Database texts inserted in the first pass are expanded by a second one.
// Errors (a missing "]", arguments out of range) are reported and the
// expansion goes on.
std::string ExpandTextCodes(int32_t eventId, int32_t commonEventId, int32_t mapId, bool valueCodesOnly,
                            bool wrap, const std::string* prefix, const std::string* suffix, bool atLine,
                            std::string text);
// The same without wrapping and without the "@" line.
std::string ExpandTextCodes(int32_t eventId, int32_t commonEventId, int32_t mapId, bool valueCodesOnly,
                            std::string text);

// Bytes of the character that starts at `position` of a prepared text: a
// message token counts whole (cut short by the end of the text), a length
// byte of 0x80 or more makes its 0x01 a character of one byte, and any other
// byte gives the length of its UTF-8 character (-1 for a byte that starts
// none, 0 at a zero byte). 0 past the end.
int32_t PreparedCharBytes(const std::string& text, size_t position);

// What "\pic[n]" inserts: the text of picture n, or its file name when it
// shows no text; "<<NotFound>>" when there is no picture n. The pictures set
// it at start-up; without it every picture counts as missing.
extern std::string (*PictureTextLookup)(int32_t number);
