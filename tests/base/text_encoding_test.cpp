/*
 * Tests conversions among UTF-8, char16_t text and code pages named by locale texts such as
 * "jpn_jpn.932". An empty locale is UTF-8. Utf8ToWide, WideToUtf8 and IntToText return pointers
 * into per-function rings of ten buffers. The worker test shows that another thread's calls do not
 * overwrite the main thread's results. The file also covers locale parsing, the CodePageIndex
 * global, UTF-8 shape checks, column width and truncation, and agreement with the iconv program.
 */
#include "base/text_encoding.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <thread>

#include "support/temp_folder.h"

namespace {

// Builds text from byte values, so that tables can hold bytes that would not form a valid literal.
std::string bytes(std::initializer_list<int> list) {
    std::string s;
    for (int b : list)
        s += static_cast<char>(b);
    return s;
}

// Copying each char into a char16_t widens ASCII text only.
std::u16string widen(const std::string& ascii) {
    return std::u16string(ascii.begin(), ascii.end());
}

// The eleventh call wraps round to slot 0, so wide[0] now reads "w10" while slots 1 to 9 keep
// their texts.
TEST(TextEncoding, RingsKeepTheLastTenResultsPerFunction) {
    const char16_t* wide[11];
    for (int i = 0; i < 11; ++i)
        wide[i] = Utf8ToWide(("w" + std::to_string(i)).c_str());
    EXPECT_EQ(std::u16string(wide[0]), u"w10");  // the eleventh call reused the first slot
    for (int i = 1; i < 10; ++i)
        EXPECT_EQ(std::u16string(wide[i]), widen("w" + std::to_string(i)));

    // This result takes one slot of IntToText's ring. Nine more calls fill the rest, and the call
    // with 99 then reuses this slot, so first reads "99".
    const char* first = IntToText(7);
    const char* narrow = WideToUtf8(u"x");  // another function's ring leaves it alone
    for (int i = 0; i < 9; ++i)
        IntToText(i);
    EXPECT_STREQ(first, "7");
    EXPECT_STREQ(narrow, "x");
    IntToText(99);
    EXPECT_STREQ(first, "99");
}

// The worker makes 25 calls of each function, more than a ring of ten holds. The main thread's
// pointers survive only because the worker's conversions use buffers of their own.
TEST(TextEncoding, TheDownloadWorkersConversionsLeaveTheMainThreadsResults) {
    const char16_t* wide = Utf8ToWide("main");
    const char* number = IntToText(5);
    const char* coded = WideToCodePage(u"main", "jpn_jpn.932");
    std::thread worker([] {
        for (int i = 0; i < 25; ++i) {
            Utf8ToWide("worker");
            IntToText(i);
            WideToCodePage(u"worker", "jpn_jpn.932");
            CodePageToUtf8("worker", "jpn_jpn.932");
        }
    });
    worker.join();
    EXPECT_EQ(std::u16string(wide), u"main");
    EXPECT_STREQ(number, "5");
    EXPECT_STREQ(coded, "main");
}

TEST(TextEncoding, IntToTextEdges) {
    EXPECT_STREQ(IntToText(0), "0");
    EXPECT_STREQ(IntToText(-2147483647 - 1), "-2147483648");
    EXPECT_STREQ(IntToText(2147483647), "2147483647");
    EXPECT_STREQ(IntToText(-5), "-5");
}

// A locale's number is read even with a space before it and letters after it. Text with no digits
// gives 0, as do rows 7 to 9 of kLocaleNames.
TEST(TextEncoding, LocaleTextsNameCodePages) {
    EXPECT_EQ(CodePageOfLocale("jpn_jpn.932"), 932);
    EXPECT_EQ(CodePageOfLocale("932"), 932);
    EXPECT_EQ(CodePageOfLocale(""), 0);
    EXPECT_EQ(CodePageOfLocale(" 1252x"), 1252);
    EXPECT_EQ(CodePageOfLocale("abc"), 0);
    for (int row = 7; row <= 9; ++row)
        EXPECT_EQ(CodePageOfLocale(kLocaleNames[row]), 0);
}

// An index outside the table, above or below, gives the row-one locale name. Index 2 is read
// directly.
TEST(TextEncoding, GameLocaleOutsideTheTableIsRowOne) {
    CodePageIndex = 42;
    EXPECT_STREQ(GameLocaleName(), "jpn_jpn.932");
    CodePageIndex = -3;
    EXPECT_STREQ(GameLocaleName(), "jpn_jpn.932");
    CodePageIndex = 2;
    EXPECT_STREQ(GameLocaleName(), "KOR_KOR.949");
}

TEST(TextEncoding, CodePageRoundTrips) {
    struct Case {
        const char* locale;
        std::string codePageBytes;
        const char* utf8;
    } cases[] = {
        {"jpn_jpn.932", bytes({0x82, 0xA0, 0x93, 0xFA, 0x96, 0x7B}), "あ日本"},
        {"jpn_jpn.932", bytes({0xB1}), "ｱ"},
        {"KOR_KOR.949", bytes({0xC7, 0xD1}), "한"},
        {"cht_hkg.950", bytes({0xA4, 0xA4}), "中"},
        {"chs_chn.936", bytes({0xD6, 0xD0}), "中"},
        {"ENU_USA.1252", bytes({0xE9, 0x80}), "é€"},
        {"", "plain", "plain"},
    };
    // Every case is checked in both directions, so each conversion must invert the other exactly.
    for (const Case& c : cases) {
        EXPECT_EQ(CodePageToUtf8(c.codePageBytes.c_str(), c.locale), c.utf8) << c.locale;
        EXPECT_EQ(std::string(Utf8ToCodePage(c.utf8, c.locale)), c.codePageBytes) << c.locale;
    }
    // Empty input gives empty output even for an unknown locale name.
    EXPECT_EQ(CodePageToUtf8("", "jpn_jpn.932"), "");
    EXPECT_EQ(CodePageToUtf8("", "whatever"), "");
}

// A character that the target code page cannot hold becomes '?', and the text around it is kept.
TEST(TextEncoding, UnmappableCharactersBecomeTheDefaultCharacter) {
    EXPECT_STREQ(Utf8ToCodePage("aกb", "KOR_KOR.949"), "a?b");
    EXPECT_STREQ(Utf8ToCodePage("a日b", "ENU_USA.1252"), "a?b");
    EXPECT_STREQ(Utf8ToCodePage("", "jpn_jpn.932"), "");
}

// A mark in either byte order is dropped only when more text follows it.
TEST(TextEncoding, WideToCodePageSkipsALeadingByteOrderMark) {
    EXPECT_STREQ(WideToCodePage(u"\uFEFFA", "ENU_USA.1252"), "A");
    EXPECT_STREQ(WideToCodePage(u"\uFFFEA", "ENU_USA.1252"), "A");
    // A lone mark is kept and converted (UTF-8 here, so it survives whole).
    EXPECT_EQ(std::string(WideToCodePage(u"\uFEFF", "")), "\xEF\xBB\xBF");
}

// A cut-short sequence becomes one U+FFFD and the byte after it is kept. A lone surrogate becomes
// U+FFFD in UTF-8 (EF BF BD). A four-byte character becomes a surrogate pair.
TEST(TextEncoding, IllFormedUtf8BecomesReplacementCharacters) {
    EXPECT_EQ(std::u16string(Utf8ToWide("a\xC3z")), u"a\uFFFDz");
    EXPECT_EQ(std::u16string(Utf8ToWide("\xFF")), u"\uFFFD");
    EXPECT_EQ(std::string(WideToUtf8(u"\xD800x")), "\xEF\xBF\xBDx");
    EXPECT_EQ(std::u16string(Utf8ToWide("\xF0\x9F\x98\x80")), u"\U0001F600");
}

// Null text counts as invalid. Only lead bytes and continuation counts are checked, so F4 90 80
// 80, which lies beyond U+10FFFF, passes while a five-byte lead such as F8 fails.
TEST(TextEncoding, IsValidUtf8Table) {
    EXPECT_FALSE(IsValidUtf8(nullptr));
    struct Case {
        std::string text;
        bool valid;
    } cases[] = {
        {"", true},
        {bytes({0xC3, 0xA9}), true},
        {bytes({0xC3}), false},
        {bytes({0xE3, 0x81, 0x41}), false},
        {bytes({0xF4, 0x90, 0x80, 0x80}), true},
        {bytes({0x80}), false},
        {bytes({0xF8, 0x80, 0x80, 0x80, 0x80}), false},
        {bytes({0xC0, 0x80}), true},  // overlong forms pass: only the shape is checked
        {"abc", true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(IsValidUtf8(c.text.c_str()), c.valid) << c.text;
}

// Full-width characters and the four-byte emoji count 2, and half-width katakana counts 1. The
// newline adds nothing, so "a\nb" is 2.
TEST(TextEncoding, ColumnWidthTable) {
    struct Case {
        std::string text;
        int width;
    } cases[] = {
        {"ab", 2},
        {"あ", 2},
        {"ｱ", 1},
        {"｡", 2},
        {"a\nb", 2},
        {bytes({0xF0, 0x9F, 0x98, 0x80}), 2},
        {bytes({0xE3, 0x81}), 2},  // cut short by the end, counted by its lead byte
        {"", 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Utf8ColumnWidth(c.text.c_str()), c.width) << c.text;
}

// The width is a budget in columns. A wide character that would exceed it is dropped whole, so
// "あいう" in 3 columns keeps only "あ". ".." is appended only when text was cut, and CR and LF take
// no width.
TEST(TextEncoding, TruncateByWidthTable) {
    struct Case {
        std::string text;
        uint32_t width;
        bool dots;
        std::string expected;
    } cases[] = {
        {"abcdef", 4, false, "abcd"},
        {"abcdef", 4, true, "abcd.."},
        {"abcd", 4, false, "abcd"},
        {"abcd", 4, true, "abcd"},
        {"あいう", 3, false, "あ"},
        {"あいう", 3, true, "あ.."},
        {"ｱ", 1, false, "ｱ"},
        {"a\r\nb", 2, false, "a\r\nb"},
        {"xyz", 0, false, ""},
        {"xyz", 0, true, ".."},
        {"", 5, true, ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TruncateUtf8ByWidth(c.text, c.width, c.dots), c.expected) << c.text << " " << c.width;
}

// The conversions agree with the iconv program on a small multilingual corpus.
TEST(TextEncoding, AgreesWithTheIconvProgram) {
    struct Case {
        const char* locale;
        const char* iconvName;
        const char* text;
    } corpus[] = {
        {"jpn_jpn.932", "CP932", "ゲームを開始します。ＡＢＣ　漢字ｶﾀｶﾅ"},
        {"KOR_KOR.949", "CP949", "게임을 시작합니다"},
        {"cht_hkg.950", "CP950", "遊戲開始了"},
        {"chs_chn.936", "CP936", "游戏开始了"},
        {"DEU_DEU.1252", "CP1252", "Größe über Straße €"},
    };
    // One folder holds the input and output files of each iconv run.
    TempFolder folder;
    for (const Case& c : corpus) {
        folder.Write("in.txt", std::string(c.text));
        std::string command = "iconv -f UTF-8 -t " + std::string(c.iconvName) + " " + folder / "in.txt" +
                              " > " + folder / "out.bin";
        ASSERT_EQ(std::system(command.c_str()), 0) << command;
        std::string expected = folder.Read("out.bin");
        EXPECT_EQ(std::string(Utf8ToCodePage(c.text, c.locale)), expected) << c.locale;
        // Also decodes iconv's bytes back to the original text, so the check runs in both
        // directions.
        EXPECT_EQ(CodePageToUtf8(expected.c_str(), c.locale), c.text) << c.locale;
    }
}

}  // namespace
