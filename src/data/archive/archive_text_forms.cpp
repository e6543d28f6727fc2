/*
 * Converts byte strings to text and back in two forms: 6 bits per character with the Base64
 * alphabet, or 7 bits per character with a 128-character alphabet built once on first use. encode
 * packs a 4-byte little-endian byte count as its own group of characters, then the payload. decode
 * unpacks that count first and then the payload. A null output makes either direction report only
 * the length, so a caller can size its buffer and call again.
 */
#include "data/archive/archive_text_forms.h"

#include <array>

namespace {

const char kBase64[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// Printable ASCII without the blank, the quote and the backslash (92
// characters), then the half-width katakana 0xA6 to 0xC9 of code page 932.
const std::array<char, 128>& alphabet7() {
    // The lambda runs once and the static copy is returned afterwards; the first loop yields 92
    // characters and the second fills the remaining 36 slots.
    static const std::array<char, 128> table = [] {
        std::array<char, 128> t{};
        int k = 0;
        for (int c = 0x21; c <= 0x7E; ++c)
            if (c != '"' && c != '\\') t[k++] = static_cast<char>(c);
        for (int c = 0xA6; k < 128; ++c)
            t[k++] = static_cast<char>(c);
        return t;
    }();
    return table;
}

struct Alphabet {
    const char* chars;
    int width;  // bits per character
};

// Rounds up to whole characters; for the 4-byte count, (32 + 5) / 6 gives 6 characters at width 6,
// and (32 + 6) / 7 gives 5 at width 7.
size_t charsFor(size_t n, int width) {
    return (n * 8 + width - 1) / width;
}

// Bytes read most significant bit first, cut into groups of width bits; the
// last group is filled up with zero bits.
void pack(const uint8_t* bytes, size_t n, const Alphabet& a, char* out) {
    uint32_t acc = 0;
    int held = 0;
    size_t k = 0;
    // acc is never cleared, so older bits shift out of the 32-bit word; only the low held bits are
    // read through mask, and held stays below width + 8.
    const uint32_t mask = (1u << a.width) - 1;
    for (size_t i = 0; i < n; ++i) {
        acc = (acc << 8) | bytes[i];
        held += 8;
        while (held >= a.width) {
            held -= a.width;
            out[k++] = a.chars[(acc >> held) & mask];
        }
    }
    // For one byte at width 6, the first character takes the top 6 bits, which leaves 2 held; this
    // last character is those 2 bits followed by 4 zero bits.
    if (held > 0) out[k++] = a.chars[(acc << (a.width - held)) & mask];
}

// A linear search over the 64 or 128 alphabet entries; -1 marks a character that is not in the
// alphabet.
int valueOf(char c, const Alphabet& a) {
    for (int v = 0; v < (1 << a.width); ++v)
        if (a.chars[v] == c) return v;
    return -1;
}

bool unpack(const char* text, size_t n, const Alphabet& a, uint8_t* out) {
    uint32_t acc = 0;
    int held = 0;
    size_t produced = 0;
    size_t chars = charsFor(n, a.width);
    // The loop stops once n bytes are produced, so the fill bits of the last character are never
    // checked.
    for (size_t i = 0; i < chars && produced < n; ++i) {
        int v = valueOf(text[i], a);
        if (v < 0) return false;
        acc = (acc << a.width) | static_cast<uint32_t>(v);
        held += a.width;
        if (held >= 8) {
            held -= 8;
            out[produced++] = static_cast<uint8_t>(acc >> held);
        }
    }
    return produced == n;
}

size_t encode(const uint8_t* bytes, size_t n, char* output, const Alphabet& a) {
    // The count is packed separately, so the payload always starts on a character boundary after 6
    // or 5 count characters.
    const size_t countChars = charsFor(4, a.width);
    const size_t total = countChars + charsFor(n, a.width);
    if (!output) return total;
    uint8_t count[4] = {static_cast<uint8_t>(n), static_cast<uint8_t>(n >> 8), static_cast<uint8_t>(n >> 16),
                        static_cast<uint8_t>(n >> 24)};
    pack(count, 4, a, output);
    pack(bytes, n, a, output + countChars);
    return total;
}

int64_t decode(const char* text, size_t textLength, uint8_t* output, size_t capacity, const Alphabet& a) {
    const size_t countChars = charsFor(4, a.width);
    if (!text || textLength < countChars) return -1;
    uint8_t count[4];
    if (!unpack(text, 4, a, count)) return -1;
    const size_t n = static_cast<size_t>(count[0]) | (static_cast<size_t>(count[1]) << 8) |
                     (static_cast<size_t>(count[2]) << 16) | (static_cast<size_t>(count[3]) << 24);
    // With no output, only the stored count is returned; the text is not checked for holding that
    // many bytes.
    if (!output) return static_cast<int64_t>(n);
    // The capacity and the length of the remaining text are both checked before anything is
    // written to output.
    if (n > capacity || textLength - countChars < charsFor(n, a.width)) return -1;
    if (!unpack(text + countChars, n, a, output)) return -1;
    return static_cast<int64_t>(n);
}

}  // namespace

size_t BinaryToText3(const uint8_t* bytes, size_t n, char* output) {
    return encode(bytes, n, output, {kBase64, 6});
}

int64_t TextToBinary3(const char* text, size_t textLength, uint8_t* output, size_t capacity) {
    return decode(text, textLength, output, capacity, {kBase64, 6});
}

size_t BinaryToText7(const uint8_t* bytes, size_t n, char* output) {
    return encode(bytes, n, output, {alphabet7().data(), 7});
}

int64_t TextToBinary7(const char* text, size_t textLength, uint8_t* output, size_t capacity) {
    return decode(text, textLength, output, capacity, {alphabet7().data(), 7});
}
