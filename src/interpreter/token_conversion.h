// Filters between message tokens and other text forms. A token is 0x01, a
// length byte L (the token spans L + 1 bytes), a kind byte and a payload.
#pragma once

#include <string>

// Rewrites the two-byte tokens of texts from old save data (0x01 and a kind
// byte) into the current form.
std::string UpgradeTextTokens(std::string text);
// Every literal-backslash token (01 02 01) becomes one plain backslash.
std::string BackslashTokensToText(std::string text);
// The tokens of a prepared text written back as the escape codes an author
// writes. Stand-in until the escape codes land: the text as it is.
std::string TokensToText(const std::string& text);
