/*
 * Checks the MessageRows table: its size and both ends, unique non-null keys, well-formed
 * non-empty UTF-8, and English formats that read the key's arguments as a prefix. One check allows
 * no "I64" conversion and exactly one row using %lld. ArgumentKinds parses printf conversions into
 * argument kinds, and its own test comes first, so the table checks can rely on it.
 */
#include "texts/message_rows.h"

#include <gtest/gtest.h>

#include <cstring>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "base/text_encoding.h"

namespace {

// The argument kinds a printf format consumes, in order: "int" for a "*" width
// or precision, otherwise the length modifier followed by the conversion's
// class (d signed, u unsigned, f floating, c, s, p, n). Nothing when the
// format holds a malformed conversion.
std::optional<std::vector<std::string>> ArgumentKinds(const char* format) {
    std::vector<std::string> kinds;
    for (const char* p = format; *p; ++p) {
        if (*p != '%') continue;
        // p now points just past the "%"; the for loop's ++p later steps past the conversion
        // letter.
        ++p;
        if (*p == '%') continue;
        while (*p && std::strchr("-+ #0", *p))
            ++p;
        // A "*" width consumes its own int argument, ahead of the converted value.
        if (*p == '*') {
            kinds.push_back("int");
            ++p;
        } else {
            while (*p >= '0' && *p <= '9')
                ++p;
        }
        if (*p == '.') {
            ++p;
            if (*p == '*') {
                kinds.push_back("int");
                ++p;
            } else {
                while (*p >= '0' && *p <= '9')
                    ++p;
            }
        }
        std::string length;
        // The two-letter modifiers are tried first: otherwise "%lld" would match "l" and then read
        // 'l' as the conversion and fail.
        for (const char* modifier : {"hh", "ll", "h", "l", "j", "z", "t", "L"}) {
            if (std::strncmp(p, modifier, std::strlen(modifier)) == 0) {
                length = modifier;
                p += length.size();
                break;
            }
        }
        // A format that ends inside a conversion, such as "trailing %" or "%5", is malformed;
        // returning here also keeps the outer ++p from stepping past the terminator.
        if (!*p) return std::nullopt;
        // Example: "%-08.3lld" skips the flags "-0", the width 8 and the precision .3, takes the
        // length "ll" and the conversion 'd', and records "lld".
        char conversion = *p;
        std::string kind;
        if (std::strchr("di", conversion)) {
            kind = "d";
        } else if (std::strchr("ouxX", conversion)) {
            kind = "u";
        } else if (std::strchr("eEfFgGaA", conversion)) {
            kind = "f";
        } else if (std::strchr("cspn", conversion)) {
            kind = std::string(1, conversion);
        } else {
            // An unknown letter fails the whole format, so "%I64d" stops at 'I' rather than being
            // read as some other conversion.
            return std::nullopt;
        }
        kinds.push_back(length + kind);
    }
    return kinds;
}

using Kinds = std::vector<std::string>;

TEST(MessageRows, ArgumentKindsParsesPrintfConversions) {
    struct Case {
        const char* format;
        std::optional<Kinds> expected;
    };
    const Case cases[] = {
        {"plain", Kinds{}},
        {"100%% sure", Kinds{}},
        {"%d行]", Kinds{"d"}},
        {"V%d-%.2i:%5d(%s)", Kinds{"d", "d", "d", "s"}},
        {"%-08.3lld|%lld.%lldms", Kinds{"lld", "lld", "lld"}},
        {"[% s] % d", Kinds{"s", "d"}},
        {"%*d %.*s", Kinds{"int", "d", "int", "s"}},
        {"%x %hhu %zu %c %p %Lf %g", Kinds{"u", "hhu", "zu", "c", "p", "Lf", "f"}},
        {"%I64d", std::nullopt},
        {"%y", std::nullopt},
        {"trailing %", std::nullopt},
        {"%5", std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ArgumentKinds(c.format), c.expected) << c.format;
}

TEST(MessageRows, EveryRowIsThere) {
    EXPECT_EQ(MessageRows().size(), 413u);
    EXPECT_STREQ(MessageRows().front().Key, "Main 初期化開始\n");
    EXPECT_STREQ(MessageRows().back().Key, "ファイル %s のダウンロードが途中中断されてしまいました");
}

TEST(MessageRows, KeysAreUnique) {
    std::set<std::string> seen;
    for (const MessageRow& row : MessageRows()) {
        // The null check comes first because std::set cannot build a string from a null pointer.
        ASSERT_NE(row.Key, nullptr);
        EXPECT_TRUE(seen.insert(row.Key).second) << "duplicate key: " << row.Key;
    }
}

TEST(MessageRows, TextsAreWellFormedUtf8WithoutEmptyEntries) {
    for (const MessageRow& row : MessageRows()) {
        EXPECT_TRUE(IsValidUtf8(row.Key)) << row.Key;
        EXPECT_NE(row.Key[0], '\0');
        if (!row.English) continue;
        EXPECT_TRUE(IsValidUtf8(row.English)) << row.Key;
        EXPECT_NE(row.English[0], '\0') << row.Key;
    }
}

// A caller passes the arguments its key asks for; the English text must not
// read any other kind of argument, or read one more than were passed.
TEST(MessageRows, EnglishFormatsTakeAPrefixOfTheKeysArguments) {
    for (const MessageRow& row : MessageRows()) {
        std::optional<Kinds> keyKinds = ArgumentKinds(row.Key);
        ASSERT_TRUE(keyKinds.has_value()) << "malformed format: " << row.Key;
        if (!row.English) continue;
        std::optional<Kinds> englishKinds = ArgumentKinds(row.English);
        ASSERT_TRUE(englishKinds.has_value()) << "malformed format: " << row.English;
        // Checking the counts first keeps std::equal from reading past the end of the key's kinds.
        ASSERT_LE(englishKinds->size(), keyKinds->size()) << row.Key;
        // The kinds must match one by one from the start: the English may drop trailing arguments,
        // but it may not reorder or retype any.
        EXPECT_TRUE(std::equal(englishKinds->begin(), englishKinds->end(), keyKinds->begin()))
            << row.Key << " / " << row.English;
    }
}

TEST(MessageRows, SixtyFourBitConversionIsPortable) {
    int withLongLong = 0;
    for (const MessageRow& row : MessageRows()) {
        // "I64" is a length modifier specific to Microsoft's printf; other C libraries reject it,
        // as ArgumentKinds does.
        EXPECT_EQ(std::strstr(row.Key, "I64"), nullptr) << row.Key;
        if (row.English) {
            EXPECT_EQ(std::strstr(row.English, "I64"), nullptr) << row.English;
        }
        // This counts rows, not occurrences, so a key with several %lld counts once.
        if (std::strstr(row.Key, "%lld")) ++withLongLong;
    }
    EXPECT_EQ(withLongLong, 1);
}

}  // namespace
