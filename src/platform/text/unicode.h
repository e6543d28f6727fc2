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
// The character of such UTF-8 that starts at *at (before the end), and *at
// moved past it; false where the bytes there are none.
bool NextUtf8Character(std::string_view utf8, size_t* at, char32_t* c);
// Appends one code point as UTF-8.
void AppendUtf8(std::string& out, char32_t codePoint);

// Well-formed UTF-8 with its characters composed as Unicode's canonical
// composition (NFC) composes them, for the letters names hold: Latin, Greek
// and Cyrillic letters with their marks, kana with the voicing marks (U+3099,
// U+309A), and Hangul syllables. A Mac stores names decomposed ("ボ" as "ホ"
// and U+3099). Other text comes back as it is.
std::string ComposedText(std::string_view utf8);
// Whether ComposedText would change the text: false at once for text
// without a combining mark or a Hangul jamo.
bool ComposesOtherwise(std::string_view utf8);
