// Letter case as game names know it: games are made where file, archive and
// font names match without regard to case, and only A-Z and a-z have case
// there. Every other byte, those of code-page and UTF-8 characters included,
// stays as it is, whatever the process's locale.
#pragma once

#include <string>
#include <string_view>

constexpr char LowerAsciiChar(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

std::string LowerAsciiText(std::string_view text);

// True when a and b differ at most in the case of their ASCII letters.
bool EqualsIgnoringAsciiCase(std::string_view a, std::string_view b);
