// Prepared texts carry their display codes as escape sequences: 0x01, a length
// byte L (the sequence spans L + 1 bytes), a kind byte, then a payload. These
// helpers treat such a text as text without breaking the sequences apart.
#pragma once

#include <cstdint>
#include <string>

int32_t EscapedFind(const std::string& text, const std::string& needle, int32_t start);
std::string EscapedDecode(const std::string& text);
std::string EscapedCodePageToUtf8(std::string text, std::string locale);
