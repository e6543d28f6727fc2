#include "base/token_conversion.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <utility>

#include "base/text_encoding.h"

namespace {

struct UpgradeRow {
    uint8_t oldKind;
    uint8_t length;
    uint8_t newKind;
};

// Searched in this order; the first row whose old kind matches wins.
constexpr UpgradeRow kUpgradeTable[] = {
    {1, 2, 1},   {2, 6, 2},   {17, 4, 17}, {3, 5, 3},   {4, 5, 4},   {5, 2, 5},   {6, 2, 6},
    {7, 3, 7},   {9, 2, 9},   {32, 2, 32}, {11, 2, 11}, {12, 6, 12}, {14, 2, 14}, {15, 2, 15},
    {16, 2, 16}, {18, 4, 18}, {19, 2, 19}, {20, 2, 20}, {21, 2, 21}, {22, 5, 22}, {23, 2, 23},
    {24, 5, 24}, {25, 5, 25}, {26, 2, 26}, {27, 2, 27}, {29, 5, 29}, {30, 5, 30}, {31, 2, 1},
};

// The escape codes of the tokens without payload (L = 2), by kind.
const char* shortTokenText(uint8_t kind) {
    switch (kind) {
        case 1:
            return "\\";
        case 5:
            return "\\E";
        case 6:
            return "\\N";
        case 9:
            return "\\r[";
        case 11:
            return "\\<";
        case 14:
            return "\\.";
        case 15:
            return "\\!";
        case 16:
            return "\\^";
        case 19:
            return "<L>";
        case 20:
            return "<C>";
        case 21:
            return "<R>";
        case 23:
            return "\\img[";
        case 26:
            return "\\A+";
        case 27:
            return "\\A-";
        case 32:
            return "\\>";
        case 34:
            return "\\imgS[";
        case 40:
            return "\\sh+";
        case 41:
            return "\\sh-";
        default:
            return "";
    }
}

// The prefix of a token of five payload-and-closing bytes (L = 5) and how
// its number is decoded: 2 two digits, 3 three digits, 4 three digits less
// one, 5 two digits less the +5000 of the signed kinds. Null: not listed.
const char* fiveByteTokenPrefix(uint8_t kind, int* form) {
    switch (kind) {
        case 3:
            *form = 2;
            return "\\f";
        case 4:
            *form = 2;
            return "\\m";
        case 35:
            *form = 2;
            return "\\wE";
        case 22:
            *form = 3;
            return "\\i";
        case 31:
            *form = 3;
            return "\\iS";
        case 37:
            *form = 3;
            return "\\isize";
        case 33:
            *form = 4;
            return "\\cE";
        case 36:
            *form = 4;
            return "\\cS";
        case 24:
            *form = 5;
            return "\\mx";
        case 25:
            *form = 5;
            return "\\my";
        case 29:
            *form = 5;
            return "\\ax";
        case 30:
            *form = 5;
            return "\\ay";
        case 38:
            *form = 5;
            return "\\bx";
        case 39:
            *form = 5;
            return "\\f+";
        default:
            return nullptr;
    }
}

// The first pair 0x01, L in the text when at least `need` bytes follow it;
// npos when there is none, or when the first one is cut off by the end.
size_t findTokenOfLength(const std::string& text, uint8_t length, size_t need) {
    size_t from = 0;
    while (from < text.size()) {
        const void* hit = std::memchr(text.data() + from, '\x01', text.size() - from);
        if (!hit) return std::string::npos;
        const size_t at = static_cast<size_t>(static_cast<const char*>(hit) - text.data());
        if (at + 1 < text.size() && static_cast<uint8_t>(text[at + 1]) == length)
            return at + 2 + need <= text.size() ? at : std::string::npos;
        from = at + 1;
    }
    return std::string::npos;
}

int32_t byteAt(const std::string& text, size_t at) {
    return static_cast<uint8_t>(text[at]);
}

std::string bracketed(const char* prefix, int32_t number) {
    return std::string(prefix) + "[" + IntToText(number) + "]";
}

// Converts the first token of the highest-priority length class that the
// text holds (shortest tokens first). False when there is none left.
bool convertFirstToken(std::string& text) {
    size_t at = findTokenOfLength(text, 2, 1);
    if (at != std::string::npos) {
        const uint8_t kind = static_cast<uint8_t>(text[at + 2]);
        // A kind byte 0 loses only the 0x01 and the length byte.
        if (kind == 0) {
            text.erase(at, 2);
        } else {
            text.replace(at, 3, shortTokenText(kind));
        }
        return true;
    }
    at = findTokenOfLength(text, 3, 2);
    if (at != std::string::npos) {
        const uint8_t kind = static_cast<uint8_t>(text[at + 2]);
        text.replace(at, 4, kind == 7 ? bracketed("\\-", byteAt(text, at + 3) - 120) : std::string());
        return true;
    }
    at = findTokenOfLength(text, 4, 3);
    if (at != std::string::npos) {
        const uint8_t kind = static_cast<uint8_t>(text[at + 2]);
        std::string replacement;
        if (kind == 17) {
            replacement = bracketed("\\font", byteAt(text, at + 3) - 14);
        } else if (kind == 18) {
            replacement = bracketed("\\space", byteAt(text, at + 3) * 64 + byteAt(text, at + 4) - 1910);
        }
        text.replace(at, 5, replacement);
        return true;
    }
    at = findTokenOfLength(text, 5, 4);
    if (at != std::string::npos) {
        int form = 0;
        const char* prefix = fiveByteTokenPrefix(static_cast<uint8_t>(text[at + 2]), &form);
        std::string replacement;
        if (prefix) {
            const int32_t a = byteAt(text, at + 3);
            const int32_t b = byteAt(text, at + 4);
            const int32_t c = byteAt(text, at + 5);
            int32_t number = 0;
            if (form == 2) number = a * 64 + b - 910;
            if (form == 3) number = a * 4096 + b * 64 + c - 58254;
            if (form == 4) number = a * 4096 + b * 64 + c - 58255;
            if (form == 5) number = a * 64 + b - 5910;
            replacement = bracketed(prefix, number);
        }
        text.replace(at, 6, replacement);
        return true;
    }
    at = findTokenOfLength(text, 6, 5);
    if (at != std::string::npos) {
        const uint8_t kind = static_cast<uint8_t>(text[at + 2]);
        const int32_t number =
            byteAt(text, at + 3) * 4096 + byteAt(text, at + 4) * 64 + byteAt(text, at + 5) - 58254;
        std::string replacement;
        if (kind == 2) replacement = bracketed("\\c", number);
        if (kind == 12) replacement = bracketed("\\sp", number);
        text.replace(at, 7, replacement);
        return true;
    }
    return false;
}

}  // namespace

std::string UpgradeTextTokens(std::string text) {
    if (text.find('\x01') == std::string::npos) return text;
    std::string out;
    out.reserve(text.size() + text.size() / 2);
    size_t i = 0;
    while (i < text.size()) {
        const UpgradeRow* row = nullptr;
        if (text[i] == '\x01' && i + 1 < text.size()) {
            for (const UpgradeRow& r : kUpgradeTable) {
                if (r.oldKind == static_cast<uint8_t>(text[i + 1])) {
                    row = &r;
                    break;
                }
            }
        }
        if (!row) {
            out += text[i++];
            continue;
        }
        out += '\x01';
        out += static_cast<char>(row->length);
        out += static_cast<char>(row->newKind);
        // The payload stays as it is; the walk goes on after it.
        const size_t payloadStart = i + 2;
        const size_t payloadEnd = std::min(text.size(), payloadStart + row->length - 2);
        out.append(text, payloadStart, payloadEnd - payloadStart);
        i = payloadEnd;
    }
    return out;
}

std::string TokensToText(std::string text) {
    if (text.find('\x01') == std::string::npos) return text;
    // Every conversion removes a 0x01 byte and adds none, so this ends.
    while (convertFirstToken(text)) {
    }
    return text;
}

std::string TokensToTextInPlace(std::string text) {
    text = TokensToText(std::move(text));
    if (text.find('\n') == std::string::npos) return text;
    std::string out;
    out.reserve(text.size() + 16);
    for (char c : text) {
        if (c == '\n') {
            out += "\\n";
        } else {
            out += c;
        }
    }
    return out;
}

std::string BackslashTokensToText(std::string text) {
    static const std::string kToken("\x01\x02\x01", 3);
    size_t at = text.find(kToken);
    if (at == std::string::npos) return text;
    std::string out;
    out.reserve(text.size());
    size_t from = 0;
    while (at != std::string::npos) {
        out.append(text, from, at - from);
        out.push_back('\\');
        from = at + kToken.size();
        at = text.find(kToken, from);
    }
    out.append(text, from, std::string::npos);
    return out;
}
