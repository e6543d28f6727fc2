#include "base/escaped_text.h"

#include <gtest/gtest.h>

#include "base/text_encoding.h"

namespace {

// A sequence of the given kind with a payload.
std::string seq(int kind, const std::string& payload = "AB") {
    std::string s;
    s += '\x01';
    s += static_cast<char>(payload.size() + 2);  // L: the span minus one
    s += static_cast<char>(kind);
    s += payload;
    return s;
}

TEST(EscapedText, FindStepsOverSequencesForShortNeedles) {
    std::string text = "x" + seq(5, "abcd") + "y";
    EXPECT_EQ(EscapedFind(text, "b", 0), -1);    // only inside the payload
    EXPECT_EQ(EscapedFind(text, "abcd", 0), 4);  // long needles do not step over
    EXPECT_EQ(EscapedFind(text, "y", 0), static_cast<int>(text.size()) - 1);
    EXPECT_EQ(EscapedFind(text, "\x01", 0), 1);  // a needle starting with 0x01 finds sequences
    EXPECT_EQ(EscapedFind(text, "", 0), -1);
    EXPECT_EQ(EscapedFind(text, "x", static_cast<int>(text.size())), -1);
    EXPECT_EQ(EscapedFind(text, "x", 1000), -1);
}

TEST(EscapedText, HighLengthBytesStillMoveForward) {
    std::string text = std::string("\x01\x90") + "abc";
    EXPECT_EQ(EscapedFind(text, "c", 0), -1);  // the stray sequence claims the rest
    std::string decoded = EscapedDecode(text);
    EXPECT_TRUE(decoded.empty());
    EXPECT_EQ(EscapedFind(std::string("\x01"), "a", 0), -1);
}

TEST(EscapedText, DecodeTable) {
    struct Case {
        std::string text;
        std::string expected;
    } cases[] = {
        {seq(5) + seq(17), ""},
        {seq(9) + "漢字,かんじ]です", "漢字です"},
        {seq(9) + "漢字", "漢字"},
        {seq(9) + "漢字,かんじ", "漢字"},
        {seq(23) + "icon.png]OK", "OK"},
        {seq(34) + "icon.png]OK", "OK"},
        {seq(23) + "icon.png", ""},
        {"a" + std::string("\x01\x02\x01") + "b", "a\\b"},
        {"plain", "plain"},
        {"a\x01", "a"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(EscapedDecode(c.text), c.expected);
}

TEST(EscapedText, CodePageConversionKeepsSequences) {
    std::string sjis = "\x82\xA0\x82\xA2";  // あい
    EXPECT_EQ(EscapedCodePageToUtf8(sjis, "jpn_jpn.932"), CodePageToUtf8(sjis.c_str(), "jpn_jpn.932"));
    std::string token = seq(5, "xy");
    std::string mixed = "\x82\xA0" + token + "\x82\xA2";
    EXPECT_EQ(EscapedCodePageToUtf8(mixed, "jpn_jpn.932"), "あ" + token + "い");
    // A length of 16 or more makes the whole text plain.
    std::string odd = std::string("\x82\xA0\x01\x10zz");
    EXPECT_EQ(EscapedCodePageToUtf8(odd, "jpn_jpn.932"), CodePageToUtf8(odd.c_str(), "jpn_jpn.932"));
    // A sequence cut by the end copies only what is there.
    EXPECT_EQ(EscapedCodePageToUtf8(std::string("a\x01\x05\x03", 4), "jpn_jpn.932"),
              std::string("a\x01\x05\x03"));
}

}  // namespace
