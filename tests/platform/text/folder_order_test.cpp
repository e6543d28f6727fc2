// A folder's names come in the order of Windows' own disks: their UTF-16
// units upper-cased one by one (by an NTFS volume's table), compared as
// unsigned numbers, a name that begins another first; names equal so come by
// their bytes. The pairs are each in that order; UTF-8's bytes, or ASCII
// letters alone upper-cased, would put many of them the other way round.
#include "platform/text/folder_order.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <random>

#include "platform/text/upper_case_table.h"

namespace {

struct Pair {
    const char* first;
    const char* second;
};

const Pair kPairs[] = {
    // ASCII letters as capitals, before "[", "\\", "]", "^", "_" and "`".
    {"map.zerk", "_x.zerk"},
    {"z.txt", "[c].txt"},
    {"zz", "\\"},
    {"y", "^a"},
    {"Zebra", "`quote"},
    {"_a", "{b"},
    {"1.txt", "a.txt"},
    // Accented Latin letters in either case, as their capitals.
    {"\u00E91.png", "\u00C92.png"},  // é1, É2
    {"\u00C91.png", "\u00E92.png"},  // É1, é2
    {"f.txt", "\u00E9.txt"},         // F before É
    {"\u00D6", "\u00F8"},            // Ö before ø (as Ø)
    {"\u0101", "\u00FF"},            // ā (as Ā, U+0100) before ÿ (as Ÿ, U+0178)
    {"\u01C61", "\u01C42"},          // ǆ as Ǆ
    {"\u01C42", "\u01C51"},          // ǅ, title case, has no capital on NTFS
    {"I2", "\u01311"},               // nor has the dotless ı
    {"\u00B52", "\u039C1"},          // nor µ, which stays before Μ
    {"SS.txt", "\u00DF.txt"},        // ß has no one capital and stays
    {"\u00DF.txt", "\u1E9E.txt"},
    // Greek and Cyrillic.
    {"\u03B1", "\u0392"},    // α (as Α) before Β
    {"\u03C9", "\u0410"},    // ω before А
    {"\u0430", "\u0411"},    // а before Б
    {"\u0451", "\u0410"},    // ё (as Ё, U+0401) before А
    {"\u0401", "\u044F"},    // Ё before я
    {"\u1FB6", "\u1FB3"},    // ᾶ before ᾳ, which has ᾼ (U+1FBC) as its capital
    {"\u1F88a", "\u1F80b"},  // ᾈa, ᾀb (as ᾈ)
    // Full-width letters, as their capitals, before full-width "[" and "_"
    // and the half-width kana.
    {"\uFF41", "\uFF22"},  // ａ, Ｂ
    {"\uFF5A", "\uFF3B"},  // ｚ, ［
    {"\uFF5A", "\uFF3F"},  // ｚ, ＿
    {"\uFF5A", "\uFF71"},  // ｚ, ｱ
    // A character past U+FFFF is a pair of surrogates, which come before
    // U+E000-U+FFFF and after the rest.
    {"\U0001F600", "\uFF5E"},  // 😀, ～
    {"\U00020BB7", "\uFF5E"},  // 𠮷, ～
    {"\U0001F600", "\uE000"},
    {"\u5B57", "\U0001F600"},        // 字
    {"\U00010400b", "\U00010428a"},  // past U+FFFF nothing is upper-cased (𐐀, 𐐨)
    // A name that begins another comes first.
    {"map", "map1"},
    {"ab", "AB.png"},
    {"\u00E9", "\u00C9t\u00E9"},
    // Names equal as capitals, by their bytes.
    {"ABC", "abc"},
    {"Ab", "aB"},
    {"\u00C9", "\u00E9"},
    {"\u0391", "\u03B1"},
    {"\uFF21", "\uFF41"},
    {"\xEF\xBF\xBD", "\xFF"},  // an ill-formed byte reads as U+FFFD
};

TEST(FolderOrder, EachPairComesInWindowsOrder) {
    for (const Pair& p : kPairs) {
        EXPECT_TRUE(ComesFirstInFolder(p.first, p.second)) << p.first << " / " << p.second;
        EXPECT_FALSE(ComesFirstInFolder(p.second, p.first)) << p.second << " / " << p.first;
        EXPECT_FALSE(ComesFirstInFolder(p.first, p.first)) << p.first;
    }
}

TEST(FolderOrder, UpperCasesAsAnNtfsVolume) {
    struct Case {
        char16_t unit;
        char16_t upper;
    };
    const Case cases[] = {
        {u'a', u'A'},
        {u'z', u'Z'},
        {u'A', u'A'},
        {u'_', u'_'},
        {u'\u00E9', u'\u00C9'},
        {u'\u00FF', u'\u0178'},
        {u'\u01C6', u'\u01C4'},
        {u'\u0250', u'\u2C6F'},
        {u'\u1F80', u'\u1F88'},
        {u'\u1FB3', u'\u1FBC'},
        {u'\u0451', u'\u0401'},
        {u'\u044F', u'\u042F'},
        {u'\uFF41', u'\uFF21'},
        {u'\uFF5A', u'\uFF3A'},
        {u'\u2D00', u'\u10A0'},  // Georgian and Cyrillic either side of the kana and kanji
        {u'\uA641', u'\uA640'},
        // None on NTFS, where Unicode gives one or several: the unit stays.
        {u'\u00B5', u'\u00B5'},
        {u'\u0131', u'\u0131'},
        {u'\u017F', u'\u017F'},
        {u'\u01C5', u'\u01C5'},
        {u'\u03C2', u'\u03C2'},
        {u'\u2D2D', u'\u2D2D'},
        {u'\u10D0', u'\u10D0'},
        {u'\u13F8', u'\u13F8'},
        {u'\u00DF', u'\u00DF'},
        {u'\u0149', u'\u0149'},
        {u'\uFB00', u'\uFB00'},
        {u'\u3072', u'\u3072'},
        {u'\u5B57', u'\u5B57'},
        {u'\uFF71', u'\uFF71'},
        {u'\uFF5E', u'\uFF5E'},
        // Surrogates stay as they are, and so does the highest unit.
        {0xD801, 0xD801},
        {0xDC28, 0xDC28},
        {0xFFFF, 0xFFFF},
    };
    for (const Case& c : cases)
        EXPECT_EQ(static_cast<int>(UpperCaseUnit(c.unit)), static_cast<int>(c.upper))
            << std::hex << static_cast<int>(c.unit);
    // The table is looked up by halves: each unit once, in order.
    EXPECT_TRUE(std::adjacent_find(std::begin(kUpperCaseMappings), std::end(kUpperCaseMappings),
                                   [](const UpperCaseMapping& a, const UpperCaseMapping& b) {
                                       return a.unit >= b.unit;
                                   }) == std::end(kUpperCaseMappings));
    EXPECT_EQ(FolderOrderKey("a\u00E9\U0001F600z"), u"A\u00C9\U0001F600Z");
}

TEST(FolderOrder, SortsAFolderWhateverOrderItWasReadIn) {
    const std::vector<std::string> ordered = {
        "1.txt",   "ABC",     "abc",        "map",    "map.zerk", "Z.txt",  "[c].txt", "_x.zerk", "~d.txt",
        "\u00E91", "\u00C92", "\u0101",     "\u00FF", "\u03B1",   "\u0392", "\u0451",  "\u0410",  "\u0431",
        "\u3072",  "\u5B57",  "\U0001F600", "\uE000", "\uFF41",   "\uFF22", "\uFF5E",  "\uFF71",
    };
    std::vector<std::string> names = ordered;
    std::reverse(names.begin(), names.end());
    SortInFolderOrder(names);
    EXPECT_EQ(names, ordered);
    std::mt19937 random(7);
    for (int round = 0; round < 20; ++round) {
        std::shuffle(names.begin(), names.end(), random);
        SortInFolderOrder(names);
        EXPECT_EQ(names, ordered);
    }
    for (size_t i = 0; i + 1 < ordered.size(); ++i)
        EXPECT_TRUE(ComesFirstInFolder(ordered[i], ordered[i + 1])) << ordered[i] << " / " << ordered[i + 1];
}

}  // namespace
