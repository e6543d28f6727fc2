// The control tokens inside a prepared text: 0x01, a length byte L (the token
// spans L + 1 bytes), a kind byte and a payload. Numbers in a payload are
// base-64 digits stored as digit + 14, most significant first; signed values
// are stored plus 5000. Prepared texts come from saves and files as well as
// from the expander, so every read here is bounded by the text.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

constexpr char kMessageTokenStart = 0x01;

enum MessageTokenKind : int32_t {
    kTokenBackslash = 1,
    kTokenColour = 2,
    kTokenFontSize = 3,
    kTokenLineHeight = 4,
    kTokenOutlineOn = 5,
    kTokenOutlineOff = 6,
    kTokenLetterSpacing = 7,
    kTokenRuby = 9,
    kTokenInstantOff = 11,
    kTokenSpeed = 12,
    kTokenWait = 14,
    kTokenKeyWait = 15,
    kTokenAutoClose = 16,
    kTokenFace = 17,
    kTokenLineSpacing = 18,
    kTokenAlignLeft = 19,
    kTokenAlignCentre = 20,
    kTokenAlignRight = 21,
    kTokenIcon = 22,
    kTokenImage = 23,
    kTokenMoveX = 24,
    kTokenMoveY = 25,
    kTokenAntialiasOn = 26,
    kTokenAntialiasOff = 27,
    kTokenPenX = 29,
    kTokenPenY = 30,
    kTokenIconNearest = 31,
    kTokenInstantOn = 32,
    kTokenOutlineColour = 33,
    kTokenImageNearest = 34,
    kTokenOutlineWidth = 35,
    kTokenShadowColour = 36,
    kTokenIconSize = 37,
    kTokenLineStartX = 38,
    kTokenFontSizeStep = 39,
    kTokenShadowOn = 40,
    kTokenShadowOff = 41,
};

// One token as found in a text.
struct MessageTokenView {
    int32_t kind = 0;
    size_t size = 0;           // bytes of the whole token, L + 1
    std::string_view payload;  // the bytes after the kind byte
};

// The token that starts at pos. False when the bytes there are not a whole
// token: no 0x01, a length byte below 2, or a length that runs past the end of
// the text. The walk then takes the 0x01 as an ordinary character.
bool ReadMessageToken(std::string_view text, size_t pos, MessageTokenView* token);

// The number the payload holds: as many digits as the kind stores (fewer when
// the token is shorter), the closing byte of the kinds that have one not read
// as a digit. Kind 7 gives its raw byte. Kind 18 gives the stored value, n + 1000.
int32_t MessageTokenNumber(const MessageTokenView& token);
// A number stored plus 5000 (kinds 24, 25, 29, 30, 38, 39).
int32_t MessageTokenSignedNumber(const MessageTokenView& token);
