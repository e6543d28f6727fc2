/*
 * Runs the text-code expander and scanner against variables and databases seeded in SetUp.
 * ExpandTextCodes replaces value codes such as \v, \s, \self, \cself and the database codes with
 * their values, and turns display codes into byte tokens. With valueCodesOnly set, display codes
 * stay as written. TakeReportCount returns the reports raised since its last call, so each test
 * reads it after its own expansions. ScanTextCodes lists each code with its byte offset.
 */
#include <gtest/gtest.h>

#include <random>

#include "interpreter/text_codes.h"
#include "screen/pictures/picture_list.h"
#include "shell/engine_globals.h"
#include "support/codes_fixture.h"
#include "variables/database.h"
#include "variables/game_variables.h"

namespace {

// Map 1, map event 2, common event 1 run the texts of these tests.
constexpr int32_t kEvent = 2;
constexpr int32_t kCommon = 1;
constexpr int32_t kMap = 1;

class TextCodes : public CodesTest {
  protected:
    // These are the values read by \v[1], \v[3], \v[5], \v1[4], \s[0], \s[1], \self[3], \cself[12]
    // and \cself[5]. \s[0] holds a code to show inserted text is not scanned again, and \s[1]
    // holds "3]x", so "\v[\s[1]]" becomes "\v[3]x]" and then "5x]".
    void SetUp() override {
        CodesTest::SetUp();
        Variables.SetVariable(2000001, 12);
        Variables.SetVariable(2000003, 5);
        Variables.SetVariable(2000005, 42);
        Variables.SetVariable(2100004, 14);
        Variables.SetVariableString(3000000, nullptr, "\\v[5]");
        Variables.SetVariableString(3000001, nullptr, "3]x");
        Variables.SetVariable(1000023, 77);
        Variables.SetVariable(15000112, 5);
        Variables.SetVariableString(15000105, nullptr, "five");
        UserDb.SetString(0, 2, 0, "\\v[1]");
        // Reports raised by the setup are discarded so each test counts only its own.
        TakeReportCount();
    }
    // The map event, common event and map stay fixed, so \self and \cself resolve against the
    // values seeded above.
    std::string expand(const std::string& text, bool valueCodesOnly = false) {
        return ExpandTextCodes(kEvent, kCommon, kMap, valueCodesOnly, text);
    }
};

TEST_F(TextCodes, ValueCodes) {
    struct Case {
        const char* text;
        std::string expected;
    };
    const Case cases[] = {
        {"\\v[5]", "42"},
        {"a\\v[1]b", "a12b"},
        {"\\v[ +5]", "42"},
        {"\\v1[4]", "14"},
        {"\\v0[4]", "\\v0[4]"},  // no spare set 0: a plain backslash
        {"\\va", "\\va"},
        {"\\v[\\v[3]]", "42"},   // the inner code first
        {"\\v[\\s[1]]", "5x]"},  // the first "]" ends the outer code
        {"\\s[0]", "\\v[5]"},    // inserted, not scanned again
        {"\\self[3]", "77"},
        {"\\cself[12]", "5"},
        {"\\cself[5]", "five"},
        {"\\cself[10]", "0"},
        {"\\udb[0]", "Hero"},
        {"\\udb[0:1]", "Hero1"},
        {"\\udb[0:1:1]", "101"},
        {"\\udb[0:1:0]", "Name1"},
        {"\\cdb[0:1:0]", "8"},
        {"\\udb[0:2:0]", "12"},             // a database text: a second pass
        {"\\s[0]\\udb[0:1:0]", "42Name1"},  // the second pass expands the inserted code
        {"\\sdb[14]", MakeSmallGameDatabases().system.types[14].name},
    };
    // Value codes expand the same way with valueCodesOnly set.
    for (const Case& c : cases) {
        EXPECT_EQ(expand(c.text), c.expected) << c.text;
        EXPECT_EQ(expand(c.text, true), c.expected) << c.text;
    }
    // With no picture 3, \pic gives the not-found text in a full expansion but stays as written in
    // value-codes-only mode.
    EXPECT_EQ(expand("\\pic[3]"), "<<NotFound>>");
    EXPECT_EQ(expand("\\pic[3]", true), "\\pic[3]");
    EXPECT_EQ(TakeReportCount(), 0);
    // \sys[9] is compared against the live value of its variable, not a fixed number.
    EXPECT_EQ(expand("\\sys[9]"), std::to_string(Variables.GetVariable(9000009)));
}

TEST_F(TextCodes, DisplayCodesBecomeTokens) {
    struct Case {
        const char* text;
        std::string expected;
    };
    // An escaped backslash or a backslash with an unknown letter becomes this token, followed by
    // the rest of the text.
    const std::string backslash = Bytes({1, 2, 1});
    const Case cases[] = {
        {"\\\\v[1]", backslash + "v[1]"},
        {"\\z", backslash + "z"},
        {"\\sz", "\\sz"},
        {"end\\", "end" + backslash},
        {"a\r\nb", "a\nb"},
        {"<L>x<C><R><Q>", Bytes({1, 2, 19}) + "x" + Bytes({1, 2, 20, 1, 2, 21}) + "<Q>"},
        {"\\E\\N\\.\\!\\^\\>\\<",
         Bytes({1, 2, 5, 1, 2, 6, 1, 2, 14, 1, 2, 15, 1, 2, 16, 1, 2, 32, 1, 2, 11})},
        {"\\A+\\A-\\sh+\\sh-", Bytes({1, 2, 26, 1, 2, 27, 1, 2, 40, 1, 2, 41})},
        {"\\r[kana,KANA]", Bytes({1, 2, 9}) + "kana,KANA]"},
        {"\\img[a.png]\\imgS[b]", Bytes({1, 2, 23}) + "a.png]" + Bytes({1, 2, 34}) + "b]"},
        {"\\c[12]", Bytes({1, 6, 2, 14, 14, 26, 1})},
        {"\\c[-4]", Bytes({1, 6, 2, 14, 14, 14, 1})},
        {"\\f[20]", Bytes({1, 5, 3, 14, 34, 1})},
        {"\\f[1]", Bytes({1, 5, 3, 14, 16, 1})},
        {"\\m[9999]", Bytes({1, 5, 4, 24, 14, 1})},  // the screen's width, 640
        {"\\m[0]", Bytes({1, 5, 4, 14, 15, 1})},
        {"\\font[2]", Bytes({1, 4, 17, 16, 1})},
        {"\\-[150]", Bytes({1, 3, 7, 220})},
        {"\\-[-150]", Bytes({1, 3, 7, 20})},
        {"\\-[0]", Bytes({1, 3, 7, 120})},
        {"\\sp[0]", Bytes({1, 6, 12, 29, 77, 77, 1})},
        {"\\sp[70000]", Bytes({1, 6, 12, 28, 55, 46, 1})},
        {"\\sp[5]", Bytes({1, 6, 12, 14, 14, 19, 1})},
        {"\\space[-2000]", Bytes({1, 4, 18, 14, 14})},
        {"\\space[5]", Bytes({1, 4, 18, 29, 59})},
        {"\\i[5]", Bytes({1, 5, 22, 14, 14, 19})},
        {"\\iS[10000]", Bytes({1, 5, 31, 16, 42, 29})},
        {"\\mx[-30]", Bytes({1, 5, 24, 91, 56, 1})},
        {"\\my[6000]", Bytes({1, 5, 25, 170, 30, 1})},
        {"\\ax[0]\\ay[1]", Bytes({1, 5, 29, 92, 22, 1, 1, 5, 30, 92, 23, 1})},
        {"\\bx[0]\\f+[-9000]", Bytes({1, 5, 38, 92, 22, 1, 1, 5, 39, 14, 14, 1})},
        {"\\cE[-1]", Bytes({1, 5, 33, 14, 14, 14})},
        {"\\cS[3]", Bytes({1, 5, 36, 14, 14, 18})},
        {"\\wE[9]", Bytes({1, 5, 35, 14, 19, 1})},
        {"\\isize[1000]", Bytes({1, 5, 37, 14, 29, 53})},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(expand(c.text), c.expected) << c.text;
        // In value-codes-only mode every display code is left exactly as written.
        EXPECT_EQ(expand(c.text, true), c.text) << c.text;
    }
    EXPECT_EQ(TakeReportCount(), 0);
}

TEST_F(TextCodes, ReportsAndClamps) {
    struct Case {
        const char* text;
        std::string expected;
        int reports;
    };
    const Case cases[] = {
        {"\\c[12000]", Bytes({1, 6, 2, 16, 42, 29, 1}), 1},
        {"\\font[7]", Bytes({1, 4, 17, 21, 1}), 1},
        {"\\-[150]", Bytes({1, 3, 7, 220}), 0},  // out of range is reported in test play only
        // Without "]" the code is its backslash and first letter, and the
        // number is still read after the "[": the rest of the word stays.
        {"\\c[5 word", Bytes({1, 6, 2, 14, 14, 19, 1}) + "[5 word", 1},
        {"\\v[5", "42[5", 1},
        {"\\v1[4", "141[4", 1},
        {"\\self[3", "77elf[3", 1},
        {"\\i[2", Bytes({1, 5, 22, 14, 14, 16}) + "[2", 1},
        {"\\pic[1", "<<NotFound>>ic[1", 1},
        {"\\v[", "\\v[", 0},            // "\v[" needs a byte after its bracket
        {"\\udb[0:1", "\\udb[0:1", 1},  // a database code without "]" stays
        // The first colon may lie past the code's bracket: the later "]"
        // is then missing too.
        {"\\udb[0] at 12:30", "\\udb[0] at 12:30", 1},
    };
    // Each case checks the output and the number of reports it raised.
    for (const Case& c : cases) {
        EXPECT_EQ(expand(c.text), c.expected) << c.text;
        EXPECT_EQ(TakeReportCount(), c.reports) << c.text;
    }
    // With TestPlay set, \-[-150] is reported. \-[100] gives the same bytes as \-[150] did, with
    // no report.
    TestPlay = 1;
    EXPECT_EQ(expand("\\-[-150]"), Bytes({1, 3, 7, 20}));
    EXPECT_EQ(TakeReportCount(), 1);
    EXPECT_EQ(expand("\\-[100]"), Bytes({1, 3, 7, 220}));
    EXPECT_EQ(TakeReportCount(), 0);
}

TEST_F(TextCodes, AtLineAndWrapping) {
    auto message = [](const std::string& text, const std::string* prefix, const std::string* suffix) {
        return ExpandTextCodes(kEvent, kCommon, kMap, false, true, prefix, suffix, true, text);
    };
    // The variable starts at 99 so that the "@12" line can be seen overwriting it.
    Variables.SetVariable(9000000, 99);
    EXPECT_EQ(message("@12\nrest", nullptr, nullptr), "rest");
    EXPECT_EQ(Variables.GetVariable(9000000), 12);
    // An "@" line without a newline yields empty text and leaves the variable at 12.
    EXPECT_EQ(message("@7", nullptr, nullptr), "");
    EXPECT_EQ(Variables.GetVariable(9000000), 12);
    EXPECT_EQ(TakeReportCount(), 0);
    // "@1234567890" sets the variable to 0 and raises one report.
    EXPECT_EQ(message("@1234567890\nx", nullptr, nullptr), "x");
    EXPECT_EQ(Variables.GetVariable(9000000), 0);
    EXPECT_EQ(TakeReportCount(), 1);

    const std::string prefix = "\\v[1]:";
    const std::string suffix = "\\E";
    // Prefix and suffix are expanded too: "\v[1]:" becomes "12:" ahead of "hi", and the \E token
    // follows.
    EXPECT_EQ(message("@3\nhi", &prefix, &suffix), "12:hi" + Bytes({1, 2, 5}));
    EXPECT_EQ(message("hi", nullptr, &suffix), "hi" + Bytes({1, 2, 5}));
    // Without atLine and wrap both stay.
    EXPECT_EQ(ExpandTextCodes(kEvent, kCommon, kMap, false, false, &prefix, &suffix, false, "@3\nhi"),
              "@3\nhi");
}

// Existing tokens are copied as they are while codes around them still expand, even when a token
// is malformed or cut short.
TEST_F(TextCodes, TokensInTheTextAreSteppedOver) {
    const std::string colour = Bytes({1, 6, 2, 14, 14, 26, 1});
    EXPECT_EQ(expand(colour + "\\v[1]"), colour + "12");
    // A length byte of 0x80 or more: the 0x01 counts as one byte.
    EXPECT_EQ(expand(Bytes({1, 0xFF}) + "\\v[1]"), Bytes({1, 0xFF}) + "12");
    // A token cut off by the end, and a lone 0x01 at the end.
    EXPECT_EQ(expand("\\v[1]" + Bytes({1, 6, 2})), "12" + Bytes({1, 6, 2}));
    EXPECT_EQ(expand("\\v[1]" + Bytes({1})), "12" + Bytes({1}));
    // A token's payload may hold a backslash without it being scanned.
    EXPECT_EQ(expand(Bytes({1, 3, 7, '\\'}) + "x"), Bytes({1, 3, 7, '\\'}) + "x");
}

// Offsets for the expected codes: \v at 1, \c at 6, "\r" at 11, <C> at 12, the escaped backslash
// at 15, and \sys at 21. The \s[0] after the escaped backslash is not listed, and the values-only
// scan keeps just \v and \sys.
TEST_F(TextCodes, ScannerReportsCodesAndPositions) {
    const std::string text = "a\\v[1]\\c[2]\r<C>\\\\s[0]\\sys[3]";
    std::vector<TextCode> all = ScanTextCodes(text, false);
    std::vector<std::pair<int32_t, size_t>> got;
    for (const TextCode& c : all)
        got.push_back({c.code, c.position});
    const std::vector<std::pair<int32_t, size_t>> expected = {{10, 1},   {101, 6}, {100, 11},
                                                              {124, 12}, {1, 15},  {40, 21}};
    EXPECT_EQ(got, expected);
    std::vector<TextCode> values = ScanTextCodes(text, true);
    ASSERT_EQ(values.size(), 2u);
    EXPECT_EQ(values[0].code, 10);
    EXPECT_EQ(values[1].code, 40);
}

TEST_F(TextCodes, PictureTextComesFromThePictures) {
    InsertPictureAt(FindPictureIndex(3), 3).fileName = "face.png";
    RebuildPictureIndex();
    EXPECT_EQ(expand("[\\pic[3]]"), "[face.png]");
    // Picture 4 was never inserted.
    EXPECT_EQ(expand("\\pic[4]"), "<<NotFound>>");
}

TEST_F(TextCodes, RandomBytesFinish) {
    // A fixed seed makes the 200 texts the same on every run.
    std::mt19937 random(1234);
    // Code letters, brackets, line ends, token bytes and high bytes are mixed so that partial
    // codes and partial tokens appear often.
    const char alphabet[] = {'\\', '[', ']', ':',  'v',  's', 'c', 'd', 'b', 'u', '1',    '0',    '-',
                             '<',  '>', 'L', '\r', '\n', '@', 1,   2,   5,   6,   '\x80', '\xFF', 'x'};
    for (int round = 0; round < 200; ++round) {
        std::string text;
        const int length = static_cast<int>(random() % 60);
        for (int i = 0; i < length; ++i)
            text += alphabet[random() % sizeof(alphabet)];
        // The text is also passed as its own prefix and suffix, while valueCodesOnly and the last
        // flag change from round to round.
        const std::string once =
            ExpandTextCodes(kEvent, kCommon, kMap, round % 2 == 0, true, &text, &text, round % 3 == 0, text);
        // Two passes at most: the result of any text is bounded.
        EXPECT_LT(once.size(), 4096u) << round;
        // Scanning the expanded result must also finish.
        ScanTextCodes(once, false);
    }
}

}  // namespace
