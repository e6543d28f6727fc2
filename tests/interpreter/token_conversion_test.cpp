/*
 * Checks how control tokens embedded in interpreter text are converted. UpgradeTextTokens adds a
 * length byte to tokens written without one. TokensToText and its variants turn tokens back into
 * backslash codes. The round-trip fixture expands display codes with ExpandTextCodes and expects
 * TokensToText to give each code back exactly.
 */
#include <gtest/gtest.h>

#include "base/token_conversion.h"
#include "interpreter/text_codes.h"
#include "support/codes_fixture.h"

namespace {

TEST(TokenConversion, UpgradeOldTokens) {
    struct Case {
        std::string text;
        std::string expected;
    };
    // The inserted byte depends on the kind, not on how many bytes follow: kind 2 gets 6 even
    // where the input ends after 16.
    const Case cases[] = {
        {"plain text", "plain text"},
        {"a" + Bytes({1, 1}) + "b", "a" + Bytes({1, 2, 1}) + "b"},
        {Bytes({1, 2, 14, 14, 26, 1}) + "x", Bytes({1, 6, 2, 14, 14, 26, 1}) + "x"},
        {Bytes({1, 17, 16, 1}), Bytes({1, 4, 17, 16, 1})},
        {Bytes({1, 32}), Bytes({1, 2, 32})},
        // Kind 31 becomes the literal backslash; what followed it stays text.
        {Bytes({1, 31}) + "xy", Bytes({1, 2, 1}) + "xy"},
        {Bytes({1, 8}) + "z", Bytes({1, 8}) + "z"},  // no old form
        // The payload is not looked into; a 0x01 at the very end stays.
        {Bytes({1, 7, 1, 1}), Bytes({1, 3, 7, 1, 1})},
        {Bytes({1, 2, 16}), Bytes({1, 6, 2, 16})},  // payload cut by the end
        {Bytes({1}), Bytes({1})},
    };
    for (const Case& c : cases)
        EXPECT_EQ(UpgradeTextTokens(c.text), c.expected) << c.text;
}

TEST(TokenConversion, TokensBackToText) {
    struct Case {
        std::string text;
        std::string expected;
    };
    // A token is 0x01 followed by a length that counts itself and the bytes after it, then a kind.
    // In "a" + 1, 2, 8 + "b", the 2 covers itself and the 8, so three bytes are dropped and "ab"
    // is left. A token whose length runs past the end, or that has no kind byte, is copied
    // unchanged.
    const Case cases[] = {
        {Bytes({1, 6, 2, 14, 14, 26, 1}), "\\c[12]"},
        {Bytes({1, 5, 24, 91, 56, 1}), "\\mx[-30]"},
        {Bytes({1, 5, 33, 14, 14, 14}), "\\cE[-1]"},
        {Bytes({1, 6, 12, 29, 77, 77, 1}), "\\sp[65535]"},
        {Bytes({1, 2, 1}) + "v[1]", "\\v[1]"},
        {Bytes({1, 3, 7, 220}), "\\-[100]"},
        {Bytes({1, 4, 17, 16, 1}), "\\font[2]"},
        {Bytes({1, 4, 18, 29, 59}), "\\space[5]"},
        {"a" + Bytes({1, 2, 8}) + "b", "ab"},  // unlisted kinds go whole
        {"a" + Bytes({1, 5, 99, 14, 14, 14}) + "b", "ab"},
        {"a" + Bytes({1, 3, 9, 5}) + "b", "ab"},
        {Bytes({1, 4, 5, 1, 1}) + "b", "b"},
        {Bytes({1, 6, 7, 1, 1, 1, 1}) + "b", "b"},
        {Bytes({1, 2, 0}) + "x", Bytes({0}) + "x"},                // kind 0 keeps its byte
        {"x" + Bytes({1, 6, 2, 14}), "x" + Bytes({1, 6, 2, 14})},  // cut off: stays
        {Bytes({1, 2, 5}), "\\E"},
        {Bytes({1, 2}), Bytes({1, 2})},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TokensToText(c.text), c.expected) << c.text;
    // The in-place variant also writes each newline character as backslash n.
    EXPECT_EQ(TokensToTextInPlace("a\nb" + Bytes({1, 2, 6}) + "\n"), "a\\nb\\N\\n");
    // Only kind 1 tokens become a backslash here; the kind 5 token is left as bytes.
    EXPECT_EQ(BackslashTokensToText("a" + Bytes({1, 2, 1}) + "b\\" + Bytes({1, 2, 5, 1, 2, 1})),
              "a\\b\\" + Bytes({1, 2, 5}) + "\\");
    EXPECT_EQ(BackslashTokensToText("no tokens"), "no tokens");
}

class TokenRoundTrip : public CodesTest {};

// Every display code the expander writes comes back as written.
TEST_F(TokenRoundTrip, ExpandedCodesComeBack) {
    const char* texts[] = {
        "\\c[12]",     "\\f[20]",    "\\m[300]",    "\\E",        "\\N",     "\\-[-30]",  "\\r[",
        "\\<",         "\\sp[7]",    "\\.",         "\\!",        "\\^",     "\\font[3]", "\\space[-4]",
        "<L><C><R>",   "\\i[77]",    "\\img[",      "\\mx[-200]", "\\my[9]", "\\A+\\A-",  "\\ax[5]",
        "\\ay[-5]",    "\\iS[4095]", "\\>",         "\\cE[-1]",   "\\imgS[", "\\wE[3]",   "\\cS[9999]",
        "\\isize[64]", "\\bx[1]",    "\\f+[-5000]", "\\sh+\\sh-"};
    for (const char* text : texts) {
        const std::string expanded = ExpandTextCodes(-1, -1, 1, false, text);
        // An unchanged expansion would pass the round trip trivially, so every code must really
        // become a token.
        EXPECT_NE(expanded, text);
        EXPECT_EQ(TokensToText(expanded), text) << text;
    }
    EXPECT_EQ(TokensToText(ExpandTextCodes(-1, -1, 1, false, "\\\\")), "\\");
    EXPECT_EQ(TakeReportCount(), 0);
}

}  // namespace
