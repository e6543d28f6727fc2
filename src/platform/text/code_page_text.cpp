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
    ~Converters() {
        for (auto& entry : toUtf8)
            if (entry.second != reinterpret_cast<iconv_t>(-1)) iconv_close(entry.second);
    }
};
thread_local Converters t_converters;

iconv_t converterFrom(int codePage) {
    auto it = t_converters.toUtf8.find(codePage);
    if (it == t_converters.toUtf8.end())
        it = t_converters.toUtf8
                 .emplace(codePage, iconv_open("UTF-8", CodePageConverterName(codePage).c_str()))
                 .first;
    if (it->second != reinterpret_cast<iconv_t>(-1)) iconv(it->second, nullptr, nullptr, nullptr, nullptr);
    return it->second;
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
    return "CP" + std::to_string(codePage);
}

bool CodePageToUtf8Strictly(std::string_view bytes, int codePage, std::string* utf8) {
    if (codePage == 0 || codePage == 65001) {
        if (!IsWellFormedUtf8(bytes)) return false;
        utf8->assign(bytes);
        return true;
    }
    const iconv_t cd = converterFrom(codePage);
    if (cd == reinterpret_cast<iconv_t>(-1)) return false;
    // A character of these code pages takes at most 4 bytes of UTF-8 per byte.
    std::string out(bytes.size() * 4 + 4, '\0');
    char* in = const_cast<char*>(bytes.data());
    size_t inLeft = bytes.size();
    char* outPtr = out.data();
    size_t outLeft = out.size();
    if (iconv(cd, &in, &inLeft, &outPtr, &outLeft) == static_cast<size_t>(-1) ||
        iconv(cd, nullptr, nullptr, &outPtr, &outLeft) == static_cast<size_t>(-1))
        return false;
    out.resize(out.size() - outLeft);
    *utf8 = std::move(out);
    return true;
}
