// Filters between message tokens and other text forms. A token is 0x01, a
// length byte L (the token spans L + 1 bytes), a kind byte and a payload.
#pragma once

#include <string>

// Rewrites the two-byte tokens of texts from old save data (0x01 and a kind
// byte) into the current form.
std::string UpgradeTextTokens(std::string text);
// Every token written back as its escape code, for texts used as file names.
std::string TokensToText(std::string text);
// Every literal-backslash token (01 02 01) becomes one plain backslash.
std::string BackslashTokensToText(std::string text);
