// Small text operations shared across the engine.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// Every occurrence replaced, left to right, the inserted text never searched
// again. An empty search text leaves the text as it is.
std::string ReplaceAll(std::string text, std::string from, std::string to);
std::u16string ReplaceAllWide(std::u16string text, std::u16string from, std::u16string to);
// The number at the start of a text as the C library's atoi reads it: blanks
// skipped, an optional sign, the digits up to the first other byte; 0 without
// digits. Held at the ends of the 32-bit range instead of overflowing.
int32_t LeadingInteger(std::string_view text);
// printf formatting into a string of whatever length the result needs.
std::string FormatText(const char* format, ...) __attribute__((format(printf, 1, 2)));
// Every LF without a CR before it becomes CR LF: the line ends of a text file
// written in text mode, without doubling the CR of a CR LF already there.
std::string WithCrLfLineEnds(const std::string& text);
// Standard Base64 on one line.
std::string Base64Encode(const uint8_t* data, int32_t count);
// Form encoding of the download command's request text.
std::string UrlFormEncode(std::string text);
// The text with A to Z made lower case; every other byte as it was.
std::string LowerAscii(std::string text);
// Cuts a UTF-8 text to at most maxBytes without splitting a character.
void CutUtf8(std::string& text, size_t maxBytes);
// True for names ending in ".avi", ".mp4", ".mpg" or ".ogv" in any letter case.
bool IsMovieFile(std::string path);
