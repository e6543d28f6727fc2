/*
 * Converts text between UTF-8, UTF-16 and numbered code pages, going through iconv with UTF-16LE
 * as the middle form. Functions that return const char pointers write into a per-thread ring of
 * ten strings, so each result stays valid until that function has run ten more times on the same
 * thread. CodePageOfLocale turns a locale text into its code page number. Code pages 0 and 65001
 * skip iconv and use the UTF-8 routines; for the rest, each thread caches one open converter per
 * code page and direction. The width helpers count display columns of UTF-8 text.
 */
#include "base/text_encoding.h"

#include <iconv.h>

#include <array>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <map>
#include <string_view>
#include <utility>

#include "platform/text/txt.h"

// GameLocaleName indexes this table with CodePageIndex, and CodePageOfLocale takes the number
// after the dot: "KOR_KOR.949" gives 949. A row with no digits gives 0, which the conversions
// treat as UTF-8.
const char* const kLocaleNames[10] = {
    "jpn_jpn.932",
    "jpn_jpn.932",
    "KOR_KOR.949",
    "cht_hkg.950",
    "chs_chn.936",
    "ENU_USA.1252",
    "DEU_DEU.1252",
    "",
    "",
    "",
};

const char* GameLocaleName() {
    // Any index outside 0 to 9 falls back to row 1, so the table is never read out of range.
    if (CodePageIndex < 0 || CodePageIndex > 9) return kLocaleNames[1];
    return kLocaleNames[CodePageIndex];
}

namespace {

template <class T>
struct Ring {
    std::array<T, 10> slots;
    int counter = 0;
    T& next() {
        // counter starts at 0, so the first call returns slot 1 and slot 0 comes after slot 9. The
        // eleventh call returns the first call's slot again.
        counter = (counter + 1) % 10;
        return slots[counter];
    }
};

// One set of rings per thread, so the download worker never overwrites the
// main thread's results.
thread_local Ring<std::u16string> t_utf8ToWide;
thread_local Ring<std::string> t_wideToUtf8;
thread_local Ring<std::string> t_intToText;
thread_local Ring<std::string> t_utf8ToCodePage;
thread_local Ring<std::string> t_wideToCodePage;

// Counts UTF-16 units up to the terminating zero; both callers check for null before calling.
size_t length16(const char16_t* s) {
    size_t n = 0;
    while (s[n])
        ++n;
    return n;
}

// The unicode character a code page's undecodable bytes turn into.
char16_t undecodableChar(int codePage) {
    return codePage == 932 ? u'\u30FB' : u'?';
}

// Opening a converter costs far more than converting one short text, and data
// files hold thousands of texts: each thread keeps its converters open.
struct ConverterCache {
    // Keyed by code page and direction, with true meaning decode. A failed open is stored as -1,
    // so it is never retried and is skipped when closing.
    std::map<std::pair<int, bool>, iconv_t> converters;
    ~ConverterCache() {
        for (auto& entry : converters)
            if (entry.second != reinterpret_cast<iconv_t>(-1)) iconv_close(entry.second);
    }
};
thread_local ConverterCache t_converters;

// A converter from (decode) or to the code page, reset to its initial state; -1 when unknown.
iconv_t converterFor(int codePage, bool decode) {
    auto key = std::make_pair(codePage, decode);
    auto it = t_converters.converters.find(key);
    if (it == t_converters.converters.end()) {
        // Decoding turns code page bytes into UTF-16LE and encoding does the reverse;
        // CodePageConverterName supplies iconv's name for the number.
        iconv_t cd = decode ? iconv_open("UTF-16LE", CodePageConverterName(codePage).c_str())
                            : iconv_open(CodePageConverterName(codePage).c_str(), "UTF-16LE");
        it = t_converters.converters.emplace(key, cd).first;
    }
    // Calling iconv with null input resets any shift state left by an earlier text, so each
    // conversion starts fresh.
    if (it->second != reinterpret_cast<iconv_t>(-1)) iconv(it->second, nullptr, nullptr, nullptr, nullptr);
    return it->second;
}

// Code page bytes to UTF-16. Undecodable bytes are replaced, never refused.
bool decodeCodePage(std::string_view bytes, int codePage, std::u16string* out) {
    out->clear();
    if (codePage == 0 || codePage == 65001) {
        *out = Utf8ToUtf16(bytes);
        return true;
    }
    iconv_t cd = converterFor(codePage, true);
    if (cd == reinterpret_cast<iconv_t>(-1)) return false;
    // Allows four output bytes per input byte plus slack; if the buffer still fills, the E2BIG
    // case below flushes it and continues.
    std::string buffer(bytes.size() * 4 + 8, '\0');
    char* in = const_cast<char*>(bytes.data());
    size_t inLeft = bytes.size();
    while (inLeft > 0) {
        char* outPtr = buffer.data();
        size_t outLeft = buffer.size();
        size_t r = iconv(cd, &in, &inLeft, &outPtr, &outLeft);
        size_t produced = buffer.size() - outLeft;
        // The output is UTF-16LE, so each pair is low byte then high byte: 0x41 0x00 gives u'A'.
        for (size_t k = 0; k + 1 < produced; k += 2)
            out->push_back(static_cast<char16_t>(static_cast<unsigned char>(buffer[k]) |
                                                 (static_cast<unsigned char>(buffer[k + 1]) << 8)));
        if (r != static_cast<size_t>(-1)) break;
        // E2BIG only means the buffer filled. Its contents are already appended, so the next pass
        // reuses it from the start for the rest of the input.
        if (errno == E2BIG) continue;
        // An undecodable or cut-short sequence: one replacement, skip one byte.
        unsigned char b = static_cast<unsigned char>(*in);
        // When iconv refuses one of these five bytes in 1252, the byte is kept as the UTF-16 unit
        // of the same value.
        if (codePage == 1252 && (b == 0x81 || b == 0x8D || b == 0x8F || b == 0x90 || b == 0x9D)) {
            out->push_back(static_cast<char16_t>(b));  // these bytes stand for themselves in 1252
        } else {
            out->push_back(undecodableChar(codePage));
        }
        ++in;
        --inLeft;
        iconv(cd, nullptr, nullptr, nullptr, nullptr);
    }
    return true;
}

// UTF-16 to code page bytes; characters the code page cannot hold become "?".
bool encodeCodePage(std::u16string_view text, int codePage, std::string* out) {
    out->clear();
    if (codePage == 0 || codePage == 65001) {
        *out = Utf16ToUtf8(text);
        return true;
    }
    iconv_t cd = converterFor(codePage, false);
    if (cd == reinterpret_cast<iconv_t>(-1)) return false;
    std::string input;
    input.reserve(text.size() * 2);
    for (char16_t c : text) {
        input.push_back(static_cast<char>(c & 0xFF));
        input.push_back(static_cast<char>(c >> 8));
    }
    std::string buffer(text.size() * 4 + 8, '\0');
    char* in = input.data();
    size_t inLeft = input.size();
    while (inLeft > 0) {
        char* outPtr = buffer.data();
        size_t outLeft = buffer.size();
        size_t r = iconv(cd, &in, &inLeft, &outPtr, &outLeft);
        out->append(buffer.data(), buffer.size() - outLeft);
        if (r != static_cast<size_t>(-1)) break;
        if (errno == E2BIG) continue;
        out->push_back('?');
        // Skip one character: a surrogate pair counts as one.
        char16_t c = static_cast<char16_t>(static_cast<unsigned char>(in[0]) |
                                           (inLeft > 1 ? static_cast<unsigned char>(in[1]) << 8 : 0));
        size_t skip = 2;
        // A high surrogate followed by a low one counts as one character, so 4 bytes are skipped;
        // a lone surrogate skips 2.
        if (c >= 0xD800 && c <= 0xDBFF && inLeft >= 4) {
            char16_t d = static_cast<char16_t>(static_cast<unsigned char>(in[2]) |
                                               (static_cast<unsigned char>(in[3]) << 8));
            if (d >= 0xDC00 && d <= 0xDFFF) skip = 4;
        }
        skip = std::min(skip, inLeft);
        in += skip;
        inLeft -= skip;
        iconv(cd, nullptr, nullptr, nullptr, nullptr);
    }
    char* outPtr = buffer.data();
    size_t outLeft = buffer.size();
    // Null input asks iconv to write any closing sequence for a stateful code page, and that
    // output is appended too.
    iconv(cd, nullptr, nullptr, &outPtr, &outLeft);
    out->append(buffer.data(), buffer.size() - outLeft);
    // A result never holds a zero byte: the callers treat it as the end.
    size_t zero = out->find('\0');
    if (zero != std::string::npos) out->resize(zero);
    return true;
}

}  // namespace

int CodePageOfLocale(const std::string& locale) {
    size_t dot = locale.find('.');
    // Without a dot the whole text is read as the number, so "932" and "jpn_jpn.932" both give
    // 932.
    std::string number = dot == std::string::npos ? locale : locale.substr(dot + 1);
    size_t i = 0;
    while (i < number.size() && std::isspace(static_cast<unsigned char>(number[i])))
        ++i;
    bool negative = false;
    if (i < number.size() && (number[i] == '+' || number[i] == '-')) negative = number[i++] == '-';
    long long value = 0;
    while (i < number.size() && std::isdigit(static_cast<unsigned char>(number[i]))) {
        value = value * 10 + (number[i++] - '0');
        if (value > 0x7FFFFFFF) value = 0x7FFFFFFF;
    }
    return static_cast<int>(negative ? -value : value);
}

const char16_t* Utf8ToWide(const char* text) {
    std::u16string& slot = t_utf8ToWide.next();
    std::u16string converted = Utf8ToUtf16(text ? std::string_view(text) : std::string_view());
    slot.assign(converted.c_str());  // up to the first zero
    return slot.c_str();
}

const char* WideToUtf8(const char16_t* text) {
    std::string& slot = t_wideToUtf8.next();
    // A null text gives an empty string rather than a null pointer.
    slot = text ? Utf16ToUtf8(std::u16string_view(text, length16(text))) : std::string();
    return slot.c_str();
}

const char* IntToText(int32_t value) {
    std::string& slot = t_intToText.next();
    // 16 bytes fit the longest int32 text, "-2147483648", plus its terminator.
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "%d", value);
    slot = buffer;
    return slot.c_str();
}

std::string CodePageToUtf8(const char* text, std::string locale) {
    // Null or empty input, and a code page with no converter, all give an empty string.
    if (!text || !*text) return {};
    std::u16string wide;
    if (!decodeCodePage(text, CodePageOfLocale(locale), &wide)) return {};
    return Utf16ToUtf8(wide);
}

const char* Utf8ToCodePage(const char* text, std::string locale) {
    std::string& slot = t_utf8ToCodePage.next();
    slot.clear();
    if (text && *text) {
        std::u16string wide = Utf8ToUtf16(text);
        // If no converter exists for the code page, the slot stays empty, so the caller gets an
        // empty text, never null.
        encodeCodePage(wide, CodePageOfLocale(locale), &slot);
    }
    return slot.c_str();
}

const char* WideToCodePage(const char16_t* text, std::string locale) {
    std::string& slot = t_wideToCodePage.next();
    slot.clear();
    if (text) {
        std::u16string_view view(text, length16(text));
        // Drops a leading byte-order mark in either byte order; a text made of the mark alone is
        // kept.
        if (view.size() >= 2 && (view[0] == 0xFEFF || view[0] == 0xFFFE)) view.remove_prefix(1);
        encodeCodePage(view, CodePageOfLocale(locale), &slot);
    }
    return slot.c_str();
}

bool IsValidUtf8(const char* text) {
    if (!text) return false;
    const unsigned char* p = reinterpret_cast<const unsigned char*>(text);
    while (*p) {
        unsigned char b = *p;
        int follow;
        // The lead byte decides how many continuation bytes must follow. A stray continuation
        // byte, or a lead byte above 0xF7, is refused.
        if (b < 0x80)
            follow = 0;
        else if (b >= 0xC0 && b <= 0xDF)
            follow = 1;
        else if (b >= 0xE0 && b <= 0xEF)
            follow = 2;
        else if (b >= 0xF0 && b <= 0xF7)
            follow = 3;
        else
            return false;
        ++p;
        // For example, C3 A9 passes and C3 alone fails.
        for (int k = 0; k < follow; ++k, ++p)
            if ((*p & 0xC0) != 0x80) return false;  // the terminating zero fails here too
    }
    return true;
}

// Sums columns per character: "a" followed by C3 A9 gives 1 + 2 = 3.
int32_t Utf8ColumnWidth(const char* text) {
    if (!text) return 0;
    const unsigned char* p = reinterpret_cast<const unsigned char*>(text);
    int32_t columns = 0;
    while (*p) {
        unsigned char b = *p;
        int length;
        int width;
        if (b >= 0x20 && b <= 0x7E) {
            length = 1;
            width = 1;
        } else if (b >= 0xC2 && b <= 0xDF) {
            length = 2;
            width = 2;
        } else if (b >= 0xE0 && b <= 0xEF) {
            length = 3;
            width = 2;
            // Three-byte characters count 2, except EF BD A6 through EF BF 9F, which count 1. p[1]
            // and p[2] are tested for nonzero first so the read stops at the terminator.
            if (b == 0xEF && p[1] && p[2]) {
                unsigned char b1 = p[1], b2 = p[2];
                if ((b1 == 0xBD && b2 >= 0xA6 && b2 <= 0xBF) || (b1 == 0xBE && b2 >= 0x80 && b2 <= 0xBF) ||
                    (b1 == 0xBF && b2 >= 0x80 && b2 <= 0x9F))
                    width = 1;
            }
        } else if (b >= 0xF0 && b <= 0xF4) {
            length = 4;
            width = 2;
        } else {
            // Control bytes, stray continuation bytes and lead bytes C0, C1 or F5 and above each
            // take one byte and no column.
            length = 1;
            width = 0;
        }
        columns += width;
        // A character cut short by the end still counts; never step past the zero.
        for (int k = 0; k < length && *p; ++k)
            ++p;
    }
    return columns;
}

// Takes whole characters while their columns fit in width. This classifies bytes differently from
// Utf8ColumnWidth: continuation bytes count 1, CR and LF count 0, and the one-column range is EF
// BD A1 to EF BE 9F.
std::string TruncateUtf8ByWidth(const std::string& text, uint32_t width, bool dots) {
    std::string result;
    size_t pos = 0;
    uint64_t total = 0;
    const size_t n = text.size();
    // A width of 0 takes nothing, so a non-empty text then yields only ".." when dots is set.
    if (!text.empty() && width > 0) {
        do {
            unsigned char b = static_cast<unsigned char>(text[pos]);
            size_t length;
            uint32_t columns;
            if (b >= 0xF0) {
                length = 4;
                columns = 2;
            } else if (b >= 0xE0) {
                length = 3;
                columns = 2;
                if (b == 0xEF && pos + 2 < n) {
                    unsigned char b1 = static_cast<unsigned char>(text[pos + 1]);
                    unsigned char b2 = static_cast<unsigned char>(text[pos + 2]);
                    if ((b1 == 0xBD && b2 >= 0xA1 && b2 <= 0xBF) || (b1 == 0xBE && b2 >= 0x80 && b2 <= 0x9F))
                        columns = 1;
                }
            } else if (b >= 0xC0) {
                length = 2;
                columns = 2;
            } else {
                length = 1;
                columns = (b == 0x0A || b == 0x0D) ? 0 : 1;
            }
            total += columns;
            // A character that would push the total past width is not appended, and the loop then
            // ends. min stops a character cut short by the end from reading past it. For "abc"
            // with width 2 and dots: a and b fit, the total reaches 2, and the result is "ab..".
            if (total <= width) result.append(text, pos, std::min(length, n - pos));
            pos += length;
        } while (pos < n && total < width);
    }
    // Dots are added only when bytes remain after the last character examined.
    if (dots && pos < n) result += "..";
    return result;
}
