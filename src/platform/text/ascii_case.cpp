/*
 * Lowers and compares text one byte at a time through LowerAsciiChar, so only A-Z change and every
 * other byte stays as it is.
 */
#include "platform/text/ascii_case.h"

std::string LowerAsciiText(std::string_view text) {
    std::string out(text);
    for (char& c : out)
        c = LowerAsciiChar(c);
    return out;
}

bool EqualsIgnoringAsciiCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (LowerAsciiChar(a[i]) != LowerAsciiChar(b[i])) return false;
    return true;
}
