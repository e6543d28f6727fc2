// Names as a Mac stores them, decomposed, compose into the characters a game
// gives: Latin and Cyrillic letters with their marks, kana with the voicing
// marks, Hangul syllables from their jamo. The decomposed texts below are
// Python's unicodedata.normalize("NFD", ...) of the composed ones.
#include "platform/text/unicode.h"

#include <gtest/gtest.h>

namespace {

TEST(ComposedText, ComposesWhatAMacDecomposes) {
    struct Case {
        const char* decomposed;
        const char* composed;
    };
    const Case cases[] = {
        {"Cafe\u0301.png", "Café.png"},
        {"Smørrebrød", "Smørrebrød"},  // ø has no decomposition
        {"Ærøskøbing", "Ærøskøbing"},
        {"S\u0327a\u0303o Paulo", "Şão Paulo"},
        {"\u0418\u0306\u043E\u0433\u0443\u0440\u0442", "Йогурт"},
        {"\u0415\u0308\u043B\u043A\u0430", "Ёлка"},
        {"\u30DB\u3099\u30B9", "ボス"},
        {"\u30CF\u309A\u30F3", "パン"},
        {"\u30B1\u3099\u30FC\u30E0\u30AA\u30FC\u30CF\u3099\u30FC", "ゲームオーバー"},
        {"\u304B\u3099\u3063\u3053\u3046", "がっこう"},
        {"\u30A6\u3099", "ヴ"},
        {"\u1100\u1161\u11A8", "각"},
        {"\u1112\u1161\u11AB\u1100\u1173\u11AF", "한글"},
        {"\u1100\u1161", "가"},
        // Two marks: below, then above, as their classes order them, and
        // the other way round, which composes alike.
        {"Vie\u0323\u0302t", "Việt"},
        {"Vie\u0302\u0323t", "Việt"},
        {"a\u0301\u0301", "á\u0301"},  // one acute composes, the second stays
        // A composed letter with a mark after it composes as its parts do.
        {"e\u0323\u0301", "\u1EB9\u0301"},
        {"\u00E9\u0323", "\u1EB9\u0301"},
        {"Vi\u00EA\u0323t", "Việt"},
        {"\u1EC7\u0301", "\u1EC7\u0301"},
        {"\u00C5\u0327", "\u00C5\u0327"},
        {"A\u0327\u030A", "\u00C5\u0327"},
        {"\u01D5\u0323", "\u1EE4\u0308\u0304"},
        {"\u0301a", "\u0301a"},  // a mark with nothing before it stays
        {"勇者", "勇者"},
        {"Map001.mps", "Map001.mps"},
        {"", ""},
        {"\x82\xA0\xCC\x81", "\x82\xA0\xCC\x81"},  // no UTF-8: as it is
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ComposedText(c.decomposed), c.composed) << c.decomposed;
        EXPECT_EQ(ComposesOtherwise(c.decomposed), std::string(c.decomposed) != c.composed) << c.decomposed;
    }
}

TEST(WellFormedUtf8, TakesTheStandardsFormsAndNoOther) {
    struct Case {
        std::string bytes;
        bool wellFormed;
        char32_t first;  // the first character where well-formed
    };
    const Case cases[] = {
        {"A", true, U'A'},
        {"\xC3\xA9", true, 0xE9},
        {"\xE3\x83\x9C", true, 0x30DC},
        {"\xF0\x9F\x98\x80", true, 0x1F600},
        {"\xF4\x8F\xBF\xBF", true, 0x10FFFF},
        {"\xEF\xBF\xBF", true, 0xFFFF},
        {"\xC0\x80", false, 0},          // overlong
        {"\xC1\xBF", false, 0},          // overlong
        {"\xE0\x9F\xBF", false, 0},      // overlong
        {"\xF0\x8F\xBF\xBF", false, 0},  // overlong
        {"\xED\xA0\x80", false, 0},      // a surrogate
        {"\xF4\x90\x80\x80", false, 0},  // above U+10FFFF
        {"\xF5\x80\x80\x80", false, 0},
        {"\xE3\x83", false, 0},          // cut short
        {"\x80", false, 0},              // no first byte
        {"\xC3\x41", false, 0},
        {"\xE3\x83\x41", false, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(IsWellFormedUtf8(c.bytes), c.wellFormed) << c.bytes;
        EXPECT_EQ(IsWellFormedUtf8("ab" + c.bytes + "cd"), c.wellFormed) << c.bytes;
        size_t at = 0;
        char32_t first = 0;
        EXPECT_EQ(NextUtf8Character(c.bytes, &at, &first), c.wellFormed) << c.bytes;
        if (c.wellFormed) {
            EXPECT_EQ(first, c.first) << c.bytes;
            EXPECT_EQ(at, c.bytes.size()) << c.bytes;
            EXPECT_EQ(Utf8ToCodePoints(c.bytes), std::u32string(1, c.first)) << c.bytes;
        }
    }
}

}  // namespace
