/*
 * Reads and writes text in an archive's code page one code unit at a time. unitAt and putUnit turn
 * 1, 2 or 4 bytes into a unit and back in the page's byte order; ArchiveCharAt builds on them to
 * step over a whole character, and ArchiveUpper uses that stepping to change only single-unit
 * ASCII letters. The conversions pass UTF-8 and 32764 through unchanged, send the pages of
 * isMultiByteCodePage to the text-encoding helpers, and handle UTF-16 and UTF-32 unit by unit.
 */
#include "data/archive/archive_code_page.h"

#include "base/text_encoding.h"
#include "platform/text/txt.h"

namespace {

// A byte below 0xC0, including a stray continuation byte, counts as one byte so that stepping
// always advances; a lead byte of 0xE3 gives 3.
size_t utf8SequenceLength(uint8_t b) {
    if (b < 0xC0) return 1;
    if (b < 0xE0) return 2;
    if (b < 0xF0) return 3;
    return 4;
}

// The caller must ensure a whole unit remains at pos. In page 1201 the bytes 0x00 0x41 give
// 0x0041; any page without a case reads one byte.
uint32_t unitAt(uint32_t codePage, std::string_view text, size_t pos) {
    auto byte = [&](size_t i) { return static_cast<uint32_t>(static_cast<uint8_t>(text[pos + i])); };
    switch (codePage) {
        case 1200:
            return byte(0) | (byte(1) << 8);
        case 1201:
            return (byte(0) << 8) | byte(1);
        case 32766:
            return byte(0) | (byte(1) << 8) | (byte(2) << 16) | (byte(3) << 24);
        case 32767:
            return (byte(0) << 24) | (byte(1) << 16) | (byte(2) << 8) | byte(3);
        default:
            return byte(0);
    }
}

// Writes the unit in the same byte order that unitAt reads; single-byte pages keep only the low 8
// bits.
void putUnit(uint32_t codePage, uint32_t unit, std::string& out) {
    auto put = [&](uint32_t b) { out.push_back(static_cast<char>(b & 0xFF)); };
    switch (codePage) {
        case 1200:
            put(unit);
            put(unit >> 8);
            break;
        case 1201:
            put(unit >> 8);
            put(unit);
            break;
        case 32766:
            put(unit);
            put(unit >> 8);
            put(unit >> 16);
            put(unit >> 24);
            break;
        case 32767:
            put(unit >> 24);
            put(unit >> 16);
            put(unit >> 8);
            put(unit);
            break;
        default:
            put(unit);
            break;
    }
}

// These are the pages that go through Utf8ToCodePage and CodePageToUtf8 rather than being
// converted unit by unit.
bool isMultiByteCodePage(uint32_t codePage) {
    return codePage == 932 || codePage == 936 || codePage == 949 || codePage == 950 || codePage == 1252;
}

}  // namespace

bool ArchiveCodePageAccepted(uint32_t codePage) {
    switch (codePage) {
        case 932:
        case 936:
        case 949:
        case 950:
        case 1200:
        case 1201:
        case 1252:
        case 32764:
        case 32766:
        case 32767:
        case 65001:
            return true;
        default:
            return false;
    }
}

// 32764, 65001 and the iconv pages all step by single bytes.
size_t ArchiveCodeUnitSize(uint32_t codePage) {
    if (codePage == 1200 || codePage == 1201) return 2;
    if (codePage == 32766 || codePage == 32767) return 4;
    return 1;
}

ArchiveChar ArchiveCharAt(uint32_t codePage, std::string_view text, size_t pos) {
    ArchiveChar c;
    // Past the end the result has length 0 and no ASCII value.
    if (pos >= text.size()) return c;
    const size_t left = text.size() - pos;
    const size_t unit = ArchiveCodeUnitSize(codePage);
    // A partial unit at the end takes the remaining bytes: 3 bytes of UTF-16 text read at pos 2
    // give length 1.
    if (left < unit) {
        c.length = left;
        return c;
    }
    const uint32_t first = unitAt(codePage, text, pos);
    size_t length = unit;
    // Only single-byte pages have characters longer than one unit here; UTF-16 surrogate pairs are
    // stepped one unit at a time.
    if (unit == 1) {
        if (IsDoubleByteLead(static_cast<int>(codePage), static_cast<uint8_t>(first)))
            length = 2;
        else if (codePage == 65001)
            length = utf8SequenceLength(static_cast<uint8_t>(first));
    }
    // The length is clamped to what remains, so a 0xE3 lead byte with one byte left gives length
    // 1.
    c.length = length < left ? length : left;
    // Only a full single unit below 0x80 counts as ASCII, so a trail byte or part of a longer
    // character is never taken for a letter; the UTF-16 unit 0x0061 gives 'a'.
    if (c.length == unit && first < 0x80) c.ascii = static_cast<int>(first);
    return c;
}

// Checks only unit-aligned positions: UTF-16 bytes 41 00 00 00 give 2. With no zero unit, a
// trailing partial unit is dropped, so 5 bytes of UTF-16 give 4.
size_t ArchiveTextLength(uint32_t codePage, std::string_view text) {
    const size_t unit = ArchiveCodeUnitSize(codePage);
    for (size_t pos = 0; pos + unit <= text.size(); pos += unit)
        if (unitAt(codePage, text, pos) == 0) return pos;
    return text.size() - text.size() % unit;
}

std::string ArchiveUpper(uint32_t codePage, std::string_view text) {
    std::string out;
    out.reserve(text.size());
    size_t pos = 0;
    while (pos < text.size()) {
        ArchiveChar c = ArchiveCharAt(codePage, text, pos);
        // The capital is written at the page's unit width, so a 4-byte UTF-32 'a' becomes a 4-byte
        // 'A' and the length never changes.
        if (c.ascii >= 'a' && c.ascii <= 'z')
            putUnit(codePage, static_cast<uint32_t>(c.ascii - 'a' + 'A'), out);
        else
            out.append(text.substr(pos, c.length));
        pos += c.length;
    }
    return out;
}

std::string Utf8ToArchiveText(uint32_t codePage, std::string_view utf8) {
    if (codePage == 65001 || codePage == 32764) return std::string(utf8);
    if (isMultiByteCodePage(codePage)) {
        std::string text(utf8);
        // Copying the view into a string gives c_str a terminating zero that a string_view need
        // not have.
        return Utf8ToCodePage(text.c_str(), std::to_string(codePage));
    }
    std::string out;
    // For UTF-16 each unit is copied as it is, so surrogate pairs stay pairs.
    std::u16string wide = Utf8ToUtf16(utf8);
    if (ArchiveCodeUnitSize(codePage) == 2) {
        for (char16_t u : wide)
            putUnit(codePage, u, out);
        return out;
    }
    for (size_t i = 0; i < wide.size(); ++i) {
        uint32_t cp = wide[i];
        if (cp >= 0xD800 && cp <= 0xDBFF && i + 1 < wide.size() && wide[i + 1] >= 0xDC00 &&
            wide[i + 1] <= 0xDFFF) {
            // A valid pair joins into one code point: D83D DE00 gives 0x1F600. A lone surrogate is
            // written out unchanged.
            cp = 0x10000 + ((cp - 0xD800) << 10) + (wide[i + 1] - 0xDC00);
            ++i;
        }
        putUnit(codePage, cp, out);
    }
    return out;
}

std::string ArchiveTextToUtf8(uint32_t codePage, std::string_view text) {
    // Cuts the text at its first zero unit, so the loops below see only whole units.
    text = text.substr(0, ArchiveTextLength(codePage, text));
    if (codePage == 65001 || codePage == 32764) return std::string(text);
    if (isMultiByteCodePage(codePage))
        return CodePageToUtf8(std::string(text).c_str(), std::to_string(codePage));
    const size_t unit = ArchiveCodeUnitSize(codePage);
    if (unit == 2) {
        std::u16string wide;
        for (size_t pos = 0; pos + 2 <= text.size(); pos += 2)
            wide.push_back(static_cast<char16_t>(unitAt(codePage, text, pos)));
        return Utf16ToUtf8(wide);
    }
    std::string out;
    for (size_t pos = 0; pos + 4 <= text.size(); pos += 4) {
        uint32_t cp = unitAt(codePage, text, pos);
        // Values above 0x10FFFF, such as 0x110000, and surrogate values become U+FFFD.
        AppendUtf8(out,
                   cp <= 0x10FFFF && (cp < 0xD800 || cp > 0xDFFF) ? static_cast<char32_t>(cp) : U'\uFFFD');
    }
    return out;
}
