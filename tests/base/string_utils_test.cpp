/*
 * Tests ReplaceAll and its char16_t twin, Base64Encode, UrlFormEncode and IsMovieFile. The encoder
 * is also checked byte for byte against the coreutils base64 program, run through std::system.
 */
#include "base/string_utils.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "support/temp_folder.h"

namespace {

// Replaced text is not searched again, so replacing "a" with "aa" in "aaa" yields six a's rather
// than looping forever.
TEST(StringUtils, ReplaceAllTable) {
    struct Case {
        const char* text;
        const char* from;
        const char* to;
        const char* expected;
    } cases[] = {
        {"aaa", "a", "aa", "aaaaaa"}, {"abcabc", "bc", "", "aa"}, {"abc", "x", "y", "abc"},
        {"abc", "", "y", "abc"},  // an empty search text leaves the text as it is
        {"", "a", "b", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ReplaceAll(c.text, c.from, c.to), c.expected);
    EXPECT_EQ(ReplaceAllWide(u"aaa", u"a", u"aa"), u"aaaaaa");
    EXPECT_EQ(ReplaceAllWide(u"abc", u"", u"z"), u"abc");
}

TEST(StringUtils, Base64IsOneLine) {
    std::vector<uint8_t> data(100);
    for (size_t i = 0; i < data.size(); ++i)
        data[i] = static_cast<uint8_t>(i * 7);
    std::string encoded = Base64Encode(data.data(), 100);
    // 100 bytes make 34 groups of three, the last one padded, and 34 groups of four characters is
    // 136. The result is a single line with no wrapping.
    EXPECT_EQ(encoded.size(), 136u);
    EXPECT_EQ(encoded.find('\n'), std::string::npos);
    EXPECT_EQ(Base64Encode(data.data(), 0), "");
    // Null data returns an empty string even when a non-zero length is given.
    EXPECT_EQ(Base64Encode(nullptr, 5), "");
    const std::string text = "Many hands make light work.";
    EXPECT_EQ(Base64Encode(reinterpret_cast<const uint8_t*>(text.data()), static_cast<int32_t>(text.size())),
              "TWFueSBoYW5kcyBtYWtlIGxpZ2h0IHdvcmsu");
}

TEST(StringUtils, Base64AgreesWithCoreutils) {
    TempFolder folder;
    // The lengths cover each possible padding remainder and both sides of 57 bytes, which encode
    // to the 76-character line where base64 wraps by default.
    for (int length : {1, 2, 3, 4, 5, 57, 58, 200}) {
        std::string bytes;
        for (int i = 0; i < length; ++i)
            bytes += static_cast<char>((i * 37 + length) & 0xFF);
        folder.Write("in.bin", bytes);
        // -w 0 turns off wrapping, so the program's output is compared as one line.
        std::string command = "base64 -w 0 " + folder / "in.bin" + " > " + folder / "out.txt";
        ASSERT_EQ(std::system(command.c_str()), 0);
        EXPECT_EQ(Base64Encode(reinterpret_cast<const uint8_t*>(bytes.data()), length),
                  folder.Read("out.txt"))
            << length;
    }
}

// A space becomes '+', and '%', '~' and '/' are percent-encoded. '*', '.', '-' and '_' are kept.
// Each byte of a UTF-8 character is encoded separately in uppercase hex.
TEST(StringUtils, UrlFormEncodeTable) {
    struct Case {
        std::string text;
        const char* expected;
    } cases[] = {
        {"a b&c=d", "a+b&c=d"},        {"100%", "100%25"}, {"~", "%7E"},
        {"\xE3\x81\x82", "%E3%81%82"}, {"/", "%2F"},       {"*.-_", "*.-_"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(UrlFormEncode(c.text), c.expected);
}

// The extension is matched without regard to case and only after a dot. "mp4" alone, a trailing
// space, .mp3 and .webm are all rejected.
TEST(StringUtils, IsMovieFileTable) {
    struct Case {
        const char* path;
        bool movie;
    } cases[] = {
        {"a.MPG", true}, {"Movie/op.ogv", true}, {"x.Mp4", true},   {"b.avi", true},
        {"mp4", false},  {"a.mp3", false},       {"a.avi ", false}, {"a.webm", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(IsMovieFile(c.path), c.movie) << c.path;
}

}  // namespace
