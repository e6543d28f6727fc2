/*
 * Encodes message tokens: layoutOf gives each kind's payload layout, and MessageTokenBytes writes
 * 0x01, the payload size plus 2, the kind, then the payload. Digits are base 64, each offset by
 * 14, optionally closed by 0x01.
 */
#include "support/message_token_writer.h"

#include <stdexcept>

namespace {

struct TokenLayout {
    int digits;    // -1: one raw byte
    bool closing;  // a closing 0x01 ends the payload
    int32_t bias;  // added to the value before it is stored
};

// Unlisted kinds get an empty payload.
TokenLayout layoutOf(int32_t kind) {
    switch (kind) {
        case 2:
        case 12:
            return {3, true, 0};
        case 3:
        case 4:
        case 35:
            return {2, true, 0};
        case 7:
            return {-1, false, 120};
        case 17:
            return {1, true, 0};
        case 18:
            return {2, false, 1000};
        case 22:
        case 31:
        case 37:
            return {3, false, 0};
        case 24:
        case 25:
        case 29:
        case 30:
        case 38:
        case 39:
            return {2, true, 5000};
        case 33:
        case 36:
            return {3, false, 1};
        default:
            return {0, false, 0};
    }
}

}  // namespace

// Kind 3, value 100: digits 100 / 64 + 14 = 15 and 100 % 64 + 14 = 50, then 0x01, giving bytes 1,
// 5, 3, 15, 50, 1.
std::string MessageTokenBytes(int32_t kind, int32_t value) {
    const TokenLayout layout = layoutOf(kind);
    std::string payload;
    const int32_t stored = value + layout.bias;
    if (layout.digits < 0) {
        // Kind 7 stores value - 1 as 119; values beyond one byte wrap.
        payload.push_back(static_cast<char>(stored));
    } else if (layout.digits > 0) {
        // The first digit takes the whole quotient, so signed values above
        // -905 store it past 63.
        int32_t divisor = 1;
        for (int i = 1; i < layout.digits; ++i)
            divisor *= 64;
        // With three digits the first is stored / 4096, so the largest stored value is 241 x 4096
        // + 4095 = 991231.
        if (stored < 0 || stored / divisor + 14 > 255)
            throw std::out_of_range("value does not fit the token");
        payload.push_back(static_cast<char>(stored / divisor + 14));
        for (divisor /= 64; divisor >= 1; divisor /= 64)
            payload.push_back(static_cast<char>(stored / divisor % 64 + 14));
    }
    if (layout.closing) payload.push_back('\x01');
    std::string token = {'\x01', static_cast<char>(payload.size() + 2), static_cast<char>(kind)};
    return token + payload;
}
