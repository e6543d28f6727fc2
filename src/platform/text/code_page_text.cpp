#include "platform/text/code_page_text.h"

#include <iconv.h>

#include <cerrno>
#include <map>

#include "platform/text/unicode.h"

namespace {

// Opening a converter costs far more than converting one name, and a folder
// holds thousands: each thread keeps its converters open.
struct Converters {
    std::map<int, iconv_t> toUtf8;
    std::map<int, iconv_t> fromUtf8;
    ~Converters() {
        for (const auto* converters : {&toUtf8, &fromUtf8})
            for (const auto& entry : *converters)
                if (entry.second != reinterpret_cast<iconv_t>(-1)) iconv_close(entry.second);
    }
};
thread_local Converters t_converters;

iconv_t converter(std::map<int, iconv_t>& open, int codePage, const char* to, const char* from) {
    auto it = open.find(codePage);
    if (it == open.end()) it = open.emplace(codePage, iconv_open(to, from)).first;
    if (it->second != reinterpret_cast<iconv_t>(-1)) iconv(it->second, nullptr, nullptr, nullptr, nullptr);
    return it->second;
}

iconv_t converterFrom(int codePage) {
    return converter(t_converters.toUtf8, codePage, "UTF-8", CodePageConverterName(codePage).c_str());
}

iconv_t converterTo(int codePage) {
    return converter(t_converters.fromUtf8, codePage, CodePageConverterName(codePage).c_str(), "UTF-8");
}

// The whole of the bytes converted, or false with nothing made. Each byte in
// grows to at most four out, either way between UTF-8 and these code pages.
bool convertWhole(iconv_t cd, std::string_view bytes, std::string* out) {
    if (cd == reinterpret_cast<iconv_t>(-1)) return false;
    std::string made(bytes.size() * 4 + 4, '\0');
    char* in = const_cast<char*>(bytes.data());
    size_t inLeft = bytes.size();
    char* outPtr = made.data();
    size_t outLeft = made.size();
    if (iconv(cd, &in, &inLeft, &outPtr, &outLeft) == static_cast<size_t>(-1) ||
        iconv(cd, nullptr, nullptr, &outPtr, &outLeft) == static_cast<size_t>(-1))
        return false;
    made.resize(made.size() - outLeft);
    *out = std::move(made);
    return true;
}

}  // namespace

bool IsDoubleByteLead(int codePage, unsigned char b) {
    switch (codePage) {
        case 932:
            return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC);
        case 936:
        case 949:
        case 950:
            return b >= 0x81 && b <= 0xFE;
        default:
            return false;
    }
}

std::string CodePageConverterName(int codePage) {
    if (codePage == 0 || codePage == 65001) return "UTF-8";
    // Windows's Mac Roman, which iconv names by its name alone.
    if (codePage == 10000) return "MACINTOSH";
    return "CP" + std::to_string(codePage);
}

bool CodePageToUtf8Strictly(std::string_view bytes, int codePage, std::string* utf8) {
    if (codePage == 0 || codePage == 65001) {
        if (!IsWellFormedUtf8(bytes)) return false;
        utf8->assign(bytes);
        return true;
    }
    return convertWhole(converterFrom(codePage), bytes, utf8);
}

bool Utf8ToCodePageStrictly(std::string_view utf8, int codePage, std::string* bytes) {
    if (!IsWellFormedUtf8(utf8)) return false;
    if (codePage == 0 || codePage == 65001) {
        bytes->assign(utf8);
        return true;
    }
    return convertWhole(converterTo(codePage), utf8, bytes);
}
