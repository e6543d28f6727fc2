#include "base/token_conversion.h"

#include <cstdint>
#include <utility>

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

}  // namespace

std::string UpgradeTextTokens(std::string text) {
    if (text.find('\x01') == std::string::npos) return text;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\x01' || i + 1 >= text.size()) continue;
        const uint8_t kind = static_cast<uint8_t>(text[i + 1]);
        for (const UpgradeRow& row : kUpgradeTable) {
            if (row.oldKind != kind) continue;
            text[i + 1] = static_cast<char>(row.length);
            text.insert(text.begin() + static_cast<std::ptrdiff_t>(i) + 2, static_cast<char>(row.newKind));
            // The payload stays in place; the loop's own step lands after it.
            i += row.length;
            break;
        }
    }
    return text;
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

// The decoder of the other token kinds is not connected yet: only the
// literal backslash is written back.
std::string TokensToText(std::string text) {
    return BackslashTokensToText(std::move(text));
}
