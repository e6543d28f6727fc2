// Filters between message tokens and other text forms. A token is 0x01, a
// length byte L (the token spans L + 1 bytes), a kind byte and a payload.
// None of them reports anything or keeps state.
#pragma once

#include <string>

// Rewrites the two-byte tokens of texts from old save data (0x01 and a kind
// byte) into the current form.
std::string UpgradeTextTokens(std::string text);
// Every token of a known kind becomes its escape code again ("\c[12]",
// "\E", ...; the literal-backslash token one plain backslash); tokens of
// other kinds are removed. A token cut off by the end of the text stays.
std::string TokensToText(std::string text);
// TokensToText, then every line feed becomes the two characters "\n".
std::string TokensToTextInPlace(std::string text);
// Every literal-backslash token (01 02 01) becomes one plain backslash.
std::string BackslashTokensToText(std::string text);
