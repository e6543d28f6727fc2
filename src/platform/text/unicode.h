// UTF-8 and UTF-16 conversion with the replacement rules of the system calls
// that the games were written against: an ill-formed UTF-8 sequence and an
// unpaired surrogate each become U+FFFD; nothing is refused.
#pragma once

#include <string>
#include <string_view>

std::u16string Utf8ToUtf16(std::string_view utf8);
// The code points of a text, by the same rules.
std::u32string Utf8ToCodePoints(std::string_view utf8);
std::string Utf16ToUtf8(std::u16string_view utf16);
// Whether the bytes are UTF-8 as the standard has it: no overlong form, no
// surrogate, nothing above U+10FFFF, no sequence cut short.
bool IsWellFormedUtf8(std::string_view utf8);
// Appends one code point as UTF-8.
void AppendUtf8(std::string& out, char32_t codePoint);
