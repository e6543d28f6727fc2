// Conversions between UTF-8 (the engine's text), UTF-16 ("wide" text) and the
// game's code page, with the result rings that spare callers any ownership:
// a returned pointer stays valid through the next 9 calls of the same function
// on the same thread.
#pragma once

#include <cstdint>
#include <string>

// Rows naming the game's code page; rows 7 to 9 are empty (the system's own).
extern const char* const kLocaleNames[10];
// The row of kLocaleNames that names the game's code page; Game.dat sets it.
extern int32_t CodePageIndex;
// kLocaleNames[CodePageIndex], with an index outside the table taken as row 1.
const char* GameLocaleName();

// The code page number a locale text names ("jpn_jpn.932" and "932" give 932).
int CodePageOfLocale(const std::string& locale);

const char16_t* Utf8ToWide(const char* text);
const char* WideToUtf8(const char16_t* text);
const char* IntToText(int32_t value);
std::string CodePageToUtf8(const char* text, std::string locale);
const char* Utf8ToCodePage(const char* text, std::string locale);
const char* WideToCodePage(const char16_t* text, std::string locale);
bool IsValidUtf8(const char* text);
int32_t Utf8ColumnWidth(const char* text);
std::string TruncateUtf8ByWidth(const std::string& text, uint32_t width, bool dots);
