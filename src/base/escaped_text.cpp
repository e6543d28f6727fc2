/*
 * Walks texts that hold 0x01 escape sequences in three ways: to search them, to reduce them to
 * plain text, and to convert them from a code page to UTF-8. Each walk steps over a sequence by
 * its length byte through sequenceSpan. The functions share no state.
 */
#include "base/escaped_text.h"

#include "base/text_encoding.h"

namespace {

constexpr char kEscape = 0x01;

// Bytes a sequence spans from its 0x01. The length byte is read unsigned, so
// even a stray 0x01 followed by a byte of 0x80 or more moves the walk forward.
size_t sequenceSpan(const std::string& text, size_t i) {
    return static_cast<size_t>(static_cast<unsigned char>(text[i + 1])) + 1;
}

}  // namespace

int32_t EscapedFind(const std::string& text, const std::string& needle, int32_t start) {
    if (needle.empty() || start < 0) return -1;
    const size_t n = needle.size();
    // Needles of four bytes or more take a plain find, which does not step over sequences.
    if (n > 3) {
        size_t found = text.find(needle, static_cast<size_t>(start));
        return found == std::string::npos ? -1 : static_cast<int32_t>(found);
    }
    size_t i = static_cast<size_t>(start);
    while (i + n - 1 < text.size()) {
        // A needle that begins with 0x01 is compared at sequence starts instead of skipping them.
        if (text[i] == kEscape && needle[0] != kEscape) {
            if (i + 1 >= text.size()) return -1;  // the length lies beyond the text
            i += sequenceSpan(text, i);
            continue;
        }
        if (text.compare(i, n, needle) == 0) return static_cast<int32_t>(i);
        ++i;
    }
    return -1;
}

std::string EscapedDecode(const std::string& text) {
    std::string out;
    size_t i = 0;
    const size_t size = text.size();
    while (i < size) {
        if (text[i] != kEscape) {
            out += text[i++];
            continue;
        }
        // Both the length and the kind byte must lie inside the text, so "\x01\x05" at the end
        // stops the decode.
        if (i + 2 >= size) break;  // length or kind beyond the end
        const signed char kind = static_cast<signed char>(text[i + 2]);
        if (kind == 1) {
            out += '\\';
            i += 3;
        } else if (kind == 9) {
            i += sequenceSpan(text, i);
            // The base text stays; the reading up to "]" goes.
            size_t comma = text.find(',', std::min(i, size));
            if (comma == std::string::npos) {
                if (i < size) out.append(text, i, std::string::npos);
                break;
            }
            out.append(text, i, comma - i);
            size_t close = text.find(']', comma);
            if (close == std::string::npos) break;
            i = close + 1;
        } else if (kind == 23 || kind == 34) {
            i += sequenceSpan(text, i);
            size_t close = i < size ? text.find(']', i) : std::string::npos;
            if (close == std::string::npos) break;
            i = close + 1;
        } else {
            i += sequenceSpan(text, i);
        }
    }
    return out;
}

std::string EscapedCodePageToUtf8(std::string text, std::string locale) {
    if (text.empty() || text.find(kEscape) == std::string::npos) return CodePageToUtf8(text.c_str(), locale);
    std::string out;
    out.reserve(text.size() * 4 + 2);
    std::string pending;
    size_t i = 0;
    const size_t size = text.size();
    while (i < size) {
        if (text[i] != kEscape) {
            pending += text[i++];
            continue;
        }
        // Plain runs are converted as one piece before each sequence, and the sequence's bytes are
        // copied unconverted.
        if (!pending.empty()) {
            out += CodePageToUtf8(pending.c_str(), locale);
            pending.clear();
        }
        if (i + 1 >= size) {
            out += text[i];
            break;
        }
        size_t length = static_cast<unsigned char>(text[i + 1]);
        // A length of 16 or more abandons the walk and converts the whole text as if it held no
        // sequences.
        if (length >= 16) return CodePageToUtf8(text.c_str(), locale);
        size_t span = std::min(length + 1, size - i);
        out.append(text, i, span);
        i += span;
    }
    if (!pending.empty()) out += CodePageToUtf8(pending.c_str(), locale);
    // The output ends at its first NUL, such as a zero byte inside a copied sequence.
    size_t zero = out.find('\0');
    if (zero != std::string::npos) out.resize(zero);
    return out;
}
