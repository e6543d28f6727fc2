// Text in a code page named by its Windows number (932, 936, 949, 950, 1252,
// and those of Windows bitmap fonts' character sets; 0 and 65001 stand for
// UTF-8), through iconv.
#pragma once

#include <string>
#include <string_view>

// Whether a byte starts a character of two bytes in the code page (932, 936,
// 949, 950). The second byte of such a character may be a byte that alone
// would be ASCII: in CP932 "ソ" and "表" end in the byte of "\".
bool IsDoubleByteLead(int codePage, unsigned char byte);

// The converter's name of a code page: "CP932", "MACINTOSH" for 10000, or
// "UTF-8" for 0 and 65001.
std::string CodePageConverterName(int codePage);

// The bytes as UTF-8 when every one of them belongs to a character of the
// code page; false, with nothing made, when one does not or the code page is
// unknown. The engine's texts take a replacement for such bytes instead; a
// name that a lookup compares cannot.
bool CodePageToUtf8Strictly(std::string_view bytes, int codePage, std::string* utf8);

// The UTF-8 text in the code page, as Windows stores a name in it; false,
// with nothing made, when a character of it has no place there (or the text
// is no UTF-8).
bool Utf8ToCodePageStrictly(std::string_view utf8, int codePage, std::string* bytes);
