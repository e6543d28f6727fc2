/*
 * Reads the control tokens of a prepared text and decodes their numeric payloads. ReadMessageToken
 * checks that a whole token fits in the text and returns views into it. MessageTokenNumber asks
 * numberLayout how many base-64 digits the kind stores, and whether a closing byte follows them,
 * before summing the digits.
 */
#include "screen/message_token.h"

#include <algorithm>

namespace {

struct NumberLayout {
    int32_t digits = 0;
    int32_t closing = 0;  // 1 when a closing 0x01 ends the payload
};

// Kinds not listed store no digits, so their number is 0.
NumberLayout numberLayout(int32_t kind) {
    switch (kind) {
        case kTokenColour:
        case kTokenSpeed:
            return {3, 1};
        case kTokenFontSize:
        case kTokenLineHeight:
        case kTokenMoveX:
        case kTokenMoveY:
        case kTokenPenX:
        case kTokenPenY:
        case kTokenOutlineWidth:
        case kTokenLineStartX:
        case kTokenFontSizeStep:
            return {2, 1};
        case kTokenFace:
            return {1, 1};
        case kTokenLineSpacing:
            return {2, 0};
        case kTokenIcon:
        case kTokenIconNearest:
        case kTokenOutlineColour:
        case kTokenShadowColour:
        case kTokenIconSize:
            return {3, 0};
        default:
            return {};
    }
}

}  // namespace

bool ReadMessageToken(std::string_view text, size_t pos, MessageTokenView* token) {
    // At least three bytes are needed from pos: the start byte, the length byte and the kind byte.
    if (pos + 2 >= text.size() || text[pos] != kMessageTokenStart) return false;
    const size_t length = static_cast<unsigned char>(text[pos + 1]);
    // The token's last byte is pos + length, so the length must stay below the bytes left from
    // pos.
    if (length < 2 || length >= text.size() - pos) return false;
    token->kind = static_cast<unsigned char>(text[pos + 2]);
    token->size = length + 1;
    // The payload is length − 2 bytes: the token's length + 1 bytes minus the start, length and
    // kind bytes.
    token->payload = text.substr(pos + 3, length - 2);
    return true;
}

int32_t MessageTokenNumber(const MessageTokenView& token) {
    if (token.kind == kTokenLetterSpacing)
        return token.payload.empty() ? 0 : static_cast<unsigned char>(token.payload[0]);
    const NumberLayout layout = numberLayout(token.kind);
    const int32_t available =
        std::max<int32_t>(0, static_cast<int32_t>(token.payload.size()) - layout.closing);
    const int32_t digits = std::min(layout.digits, available);
    int32_t value = 0;
    for (int32_t i = 0; i < digits; ++i)
        value = value * 64 + (static_cast<unsigned char>(token.payload[static_cast<size_t>(i)]) - 14);
    return value;
}

int32_t MessageTokenSignedNumber(const MessageTokenView& token) {
    return MessageTokenNumber(token) - 5000;
}
