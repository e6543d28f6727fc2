// Names match without regard to the case of A-Z only: a byte of a code-page
// or UTF-8 character never folds, even under a locale whose tolower would
// fold it.
#include "platform/text/ascii_case.h"

#include <gtest/gtest.h>

#include <clocale>
#include <string>

namespace {

struct CasePair {
    const char* a;
    const char* b;
    bool same;
};

const CasePair kPairs[] = {
    {"Data/BGM/Title.OGG", "data/bgm/title.ogg", true},
    {"[@\\]^_`{", "[@\\]^_`{", true},
    {"@", "`", false},  // next to the letters, not letters
    {"[", "{", false},
    {"\xC3\xA9", "\xC3\x89", false},  // UTF-8 e and E with acute
    {"\xC9", "\xE9", false},          // the same in Latin-1
    {"\x82\x60", "\x82\x81", false},  // full-width A and a in Shift_JIS
    {"abc", "abcd", false},
};

void expectPairs() {
    for (const CasePair& p : kPairs) {
        EXPECT_EQ(EqualsIgnoringAsciiCase(p.a, p.b), p.same) << p.a << " / " << p.b;
        EXPECT_EQ(LowerAsciiText(p.a) == LowerAsciiText(p.b), p.same) << p.a << " / " << p.b;
    }
    EXPECT_EQ(LowerAsciiText("AZ\xC9\x82\x60z"), "az\xC9\x82\x60z");
}

}  // namespace

TEST(AsciiCase, OnlyAsciiLettersFold) {
    expectPairs();
    // A locale that folds Latin-1 letters changes nothing here.
    const std::string before = std::setlocale(LC_CTYPE, nullptr);
    if (std::setlocale(LC_CTYPE, "C.UTF-8") || std::setlocale(LC_CTYPE, "en_US.ISO-8859-1")) expectPairs();
    std::setlocale(LC_CTYPE, before.c_str());
}
