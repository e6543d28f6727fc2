/*
 * Byte-level text helpers with no shared state between calls. Most take their input by value and
 * return a new string; CutUtf8 is the exception and shortens the caller's string in place.
 * IsMovieFile compares extensions through LowerAscii, which applies LowerAsciiChar from the
 * platform text header.
 */
#include "base/string_utils.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "platform/text/txt.h"

namespace {

// Shared by ReplaceAll and ReplaceAllWide, which call it with std::string and std::u16string.
template <class S>
S replaceAllIn(S text, const S& from, S to) {
    // An empty search text would match at every position without advancing, so the text is
    // returned as it is.
    if (from.empty()) return text;
    // Texts travel as zero-terminated strings: the replacement ends at its first zero.
    size_t zero = to.find(typename S::value_type(0));
    if (zero != S::npos) to.resize(zero);
    size_t pos = 0;
    while ((pos = text.find(from, pos)) != S::npos) {
        text.replace(pos, from.size(), to);
        // Stepping past the inserted text keeps it out of the search, so "aaa" with "a" replaced
        // by "aa" gives "aaaaaa" and does not loop.
        pos += to.size();
    }
    return text;
}

}  // namespace

std::string ReplaceAll(std::string text, std::string from, std::string to) {
    return replaceAllIn(std::move(text), from, std::move(to));
}

std::u16string ReplaceAllWide(std::u16string text, std::u16string from, std::u16string to) {
    return replaceAllIn(std::move(text), from, std::move(to));
}

int32_t LeadingInteger(std::string_view text) {
    size_t p = 0;
    while (p < text.size() && (text[p] == ' ' || (text[p] >= '\t' && text[p] <= '\r')))
        ++p;
    bool negative = false;
    if (p < text.size() && (text[p] == '+' || text[p] == '-')) negative = text[p++] == '-';
    int64_t value = 0;
    while (p < text.size() && text[p] >= '0' && text[p] <= '9') {
        value = value * 10 + (text[p++] - '0');
        // Capping at 2147483648 keeps the sum from overflowing and still lets a minus sign reach
        // INT32_MIN exactly: "-2147483648" gives INT32_MIN, and "99999999999" gives INT32_MAX
        // after the clamp below.
        if (value > int64_t{INT32_MAX} + 1) value = int64_t{INT32_MAX} + 1;
    }
    if (negative) value = -value;
    if (value > INT32_MAX) value = INT32_MAX;
    return static_cast<int32_t>(value);
}

std::string Base64Encode(const uint8_t* data, int32_t count) {
    static const char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    if (!data || count <= 0) return out;
    out.reserve((static_cast<size_t>(count) + 2) / 3 * 4);
    int32_t i = 0;
    for (; i + 2 < count; i += 3) {
        uint32_t v = (uint32_t{data[i]} << 16) | (uint32_t{data[i + 1]} << 8) | data[i + 2];
        out += kAlphabet[(v >> 18) & 63];
        out += kAlphabet[(v >> 12) & 63];
        out += kAlphabet[(v >> 6) & 63];
        out += kAlphabet[v & 63];
    }
    // With one or two bytes left, the missing bits are zero and '=' pads the group to 4
    // characters. For example, the single byte 0x4D gives "TQ==".
    if (i < count) {
        uint32_t v = uint32_t{data[i]} << 16;
        if (i + 1 < count) v |= uint32_t{data[i + 1]} << 8;
        out += kAlphabet[(v >> 18) & 63];
        out += kAlphabet[(v >> 12) & 63];
        out += (i + 1 < count) ? kAlphabet[(v >> 6) & 63] : '=';
        out += '=';
    }
    return out;
}

std::string UrlFormEncode(std::string text) {
    static const char kHex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(text.size() * 3);
    for (unsigned char c : text) {
        if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
            (c != 0 && std::strchr("*.-_&=", c) != nullptr)) {
            out += static_cast<char>(c);
        } else if (c == ' ') {
            out += '+';
        } else {
            out += '%';
            // Every other byte becomes %XX, including each byte of a UTF-8 character: C3 A9 gives
            // "%C3%A9".
            out += kHex[c >> 4];
            out += kHex[c & 15];
        }
    }
    return out;
}

std::string LowerAscii(std::string text) {
    for (char& c : text)
        c = LowerAsciiChar(c);
    return text;
}

void CutUtf8(std::string& text, size_t maxBytes) {
    if (text.size() <= maxBytes) return;
    size_t cut = maxBytes;
    // text[maxBytes] exists because the text is longer than maxBytes. The cut moves back while it
    // sits on a continuation byte, so "a" followed by C3 A9, cut to 2 bytes, leaves "a".
    while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80)
        --cut;
    text.resize(cut);
}

bool IsMovieFile(std::string path) {
    // Rejecting 3 bytes or fewer also keeps n - 4 in range.
    if (path.size() <= 3) return false;
    size_t n = path.size();
    if (path[n - 4] != '.') return false;
    const std::string ext = LowerAscii(path.substr(n - 3));
    return ext == "avi" || ext == "mp4" || ext == "mpg" || ext == "ogv";
}

std::string FormatText(const char* format, ...) {
    if (!format) return {};
    va_list args;
    va_start(args, format);
    va_list measure;
    // vsnprintf consumes its argument list, so the measuring pass uses a copy and the original is
    // kept for the real write.
    va_copy(measure, args);
    int needed = std::vsnprintf(nullptr, 0, format, measure);
    va_end(measure);
    std::string text;
    if (needed > 0) {
        // The extra byte holds the terminator vsnprintf writes, and the resize after drops it. A
        // zero or negative length leaves the result empty.
        text.resize(static_cast<size_t>(needed) + 1);
        std::vsnprintf(text.data(), text.size(), format, args);
        text.resize(static_cast<size_t>(needed));
    }
    va_end(args);
    return text;
}

std::string WithCrLfLineEnds(const std::string& text) {
    std::string out;
    out.reserve(text.size() + text.size() / 16 + 2);
    for (size_t i = 0; i < text.size(); ++i) {
        // Looking one byte back is what keeps a CR from being doubled: "a\r\nb\n" becomes
        // "a\r\nb\r\n".
        if (text[i] == '\n' && (i == 0 || text[i - 1] != '\r')) out += '\r';
        out += text[i];
    }
    return out;
}
