// Names in a code page of one byte per character read and write as the
// system's converter reads and writes them: every byte, every character of
// the Basic Multilingual Plane, the tag characters it writes as nothing, and
// whole names.
#include "platform/text/code_page_text.h"

#include <gtest/gtest.h>
#include <iconv.h>

#include <map>
#include <string>

#include "platform/text/unicode.h"

namespace {

// The system converter's answer: the whole converted, or nothing.
bool systemConverts(const std::string& to, const std::string& from, const std::string& in, std::string* out) {
    // Opened once a direction and page: the cases are a million.
    struct Open {
        // Keyed by direction, as "UTF-8<" plus the page's converter name; a failed iconv_open is
        // kept too, so it is not tried again.
        std::map<std::string, iconv_t> converters;
        // Only descriptors that opened are closed; the kept failures stay as they are.
        ~Open() {
            for (const auto& [direction, cd] : converters)
                if (cd != reinterpret_cast<iconv_t>(-1)) iconv_close(cd);
        }
    };
    // A function-local static, opened on first use and closed when the program ends.
    static Open open;
    auto at = open.converters.find(to + "<" + from);
    if (at == open.converters.end())
        at = open.converters.emplace(to + "<" + from, iconv_open(to.c_str(), from.c_str())).first;
    const iconv_t cd = at->second;
    if (cd == reinterpret_cast<iconv_t>(-1)) return false;
    // The descriptor is shared across calls, so its shift state is reset before each text.
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
    // Four output bytes per input byte plus four: for instance a 255-byte text gets a 1024-byte
    // buffer.
    std::string made(in.size() * 4 + 4, '\0');
    char* inAt = const_cast<char*>(in.data());
    size_t inLeft = in.size();
    char* outAt = made.data();
    size_t outLeft = made.size();
    // The second call, with no input, flushes any pending output; the text counts as converted
    // only when both calls succeed.
    const bool whole = iconv(cd, &inAt, &inLeft, &outAt, &outLeft) != static_cast<size_t>(-1) &&
                       iconv(cd, nullptr, nullptr, &outAt, &outLeft) != static_cast<size_t>(-1);
    if (!whole) return false;
    // Drops the unused tail of the buffer, leaving only the bytes written.
    made.resize(made.size() - outLeft);
    *out = std::move(made);
    return true;
}

TEST(CodePageText, OneBytePagesConvertAsTheSystemConverter) {
    for (const int page : {437, 737, 775, 850, 852, 857, 862, 866, 1250, 1251, 1252, 1253, 1254, 1257}) {
        SCOPED_TRACE(page);
        const std::string name = CodePageConverterName(page);
        // Our reader must refuse exactly what the system refuses; the bytes are compared only when
        // both convert.
        const auto sameRead = [&](const std::string& bytes) {
            std::string expected, got;
            const bool converts = systemConverts("UTF-8", name, bytes, &expected);
            EXPECT_EQ(CodePageToUtf8Strictly(bytes, page, &got), converts) << bytes;
            if (converts) {
                EXPECT_EQ(got, expected);
            }
        };
        const auto sameWrite = [&](const std::string& text) {
            std::string expected, got;
            const bool converts = systemConverts(name, "UTF-8", text, &expected);
            EXPECT_EQ(Utf8ToCodePageStrictly(text, page, &got), converts) << text;
            if (converts) {
                EXPECT_EQ(got, expected);
            }
        };
        std::string every;
        // Each byte is read alone, then bytes 1 to 255 together as one text; byte 0 is left out of
        // the joined text.
        for (int b = 0; b < 256; ++b) {
            sameRead(std::string(1, static_cast<char>(b)));
            if (b > 0) every += static_cast<char>(b);
        }
        sameRead(every);
        int written = 0;
        // Every Basic Multilingual Plane character except the surrogates, which UTF-8 cannot
        // encode; ASSERT stops the test at the first disagreement.
        for (char32_t c = 1; c < 0x10000; ++c) {
            if (c >= 0xD800 && c <= 0xDFFF) continue;
            std::string text;
            AppendUtf8(text, c);
            std::string bytes;
            const bool converts = systemConverts(name, "UTF-8", text, &bytes);
            written += converts;
            std::string got;
            ASSERT_EQ(Utf8ToCodePageStrictly(text, page, &got), converts) << static_cast<uint32_t>(c);
            if (converts) {
                ASSERT_EQ(got, bytes) << static_cast<uint32_t>(c);
            }
        }
        // Both sides refusing everything would pass the loop above, so at least 128 characters
        // must write.
        EXPECT_GE(written, 128);
        // U+E0000 to U+E00FF, set between ASCII and a Latin-1 letter, so a name with them is
        // checked whole.
        for (char32_t c = 0xE0000; c < 0xE0100; ++c) {
            std::string text = "Caf";
            AppendUtf8(text, c);
            sameWrite(text + "é.png");
        }
        sameWrite("Привет1.png");
        sameWrite("Smørrebrød.txt");
        // A character past U+FFFF, which lies outside the loop above.
        sameWrite("😀.png");
        sameWrite("");
    }
}

}  // namespace
