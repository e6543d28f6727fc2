#include "platform/text/code_page_text.h"

#include <iconv.h>

#include <array>
#include <cerrno>
#include <map>
#include <memory>
#include <string>
#include <vector>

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

// The code page's name is made only to open its converter: a name costs more
// to make than to convert.
iconv_t converter(std::map<int, iconv_t>& open, int codePage, bool toUtf8) {
    auto it = open.find(codePage);
    if (it == open.end()) {
        const std::string name = CodePageConverterName(codePage);
        it = open.emplace(codePage, toUtf8 ? iconv_open("UTF-8", name.c_str()) : iconv_open(name.c_str(), "UTF-8"))
                 .first;
    }
    if (it->second != reinterpret_cast<iconv_t>(-1)) iconv(it->second, nullptr, nullptr, nullptr, nullptr);
    return it->second;
}

iconv_t converterFrom(int codePage) {
    return converter(t_converters.toUtf8, codePage, true);
}

iconv_t converterTo(int codePage) {
    return converter(t_converters.fromUtf8, codePage, false);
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

// The DOS and Windows code pages of one byte per character whose converter
// reads each byte alone (not 1255 or 1258, which join accents): a start reads
// tens of thousands of names in them, so each is read through a table of its
// 256 bytes, made by the converter itself.
bool readsByteByByte(int codePage) {
    switch (codePage) {
        case 437:
        case 737:
        case 775:
        case 850:
        case 852:
        case 857:
        case 862:
        case 866:
        case 1250:
        case 1251:
        case 1252:
        case 1253:
        case 1254:
        case 1257:
            return true;
        default:
            return false;
    }
}

struct ByteTable {
    bool open = false;
    std::array<std::string, 256> readUtf8;
    std::array<bool, 256> reads{};
    // Per character of the Basic Multilingual Plane, 1 + its byte; 0 for none.
    std::vector<uint16_t> written = std::vector<uint16_t>(0x10000, 0);
};

// The table of such a code page; none where a byte reads as more than one
// character, so the converter converts.
const ByteTable* byteTableOf(int codePage) {
    if (!readsByteByByte(codePage)) return nullptr;
    // Each page's number is below 1258; a look at a name asks several.
    thread_local std::array<std::unique_ptr<ByteTable>, 1258> tables;
    thread_local std::array<bool, 1258> made{};
    if (made[codePage]) return tables[codePage].get();
    made[codePage] = true;
    {
        auto table = std::make_unique<ByteTable>();
        table->open = converterFrom(codePage) != reinterpret_cast<iconv_t>(-1);
        bool single = true;
        for (int b = 0; b < 256 && table->open; ++b) {
            std::string utf8;
            if (!convertWhole(converterFrom(codePage), std::string(1, static_cast<char>(b)), &utf8)) continue;
            const std::u32string points = Utf8ToCodePoints(utf8);
            if (points.size() != 1) {
                single = false;
                break;
            }
            table->readUtf8[b] = utf8;
            table->reads[b] = true;
            if (points[0] >= table->written.size()) {
                single = false;
                break;
            }
            if (table->written[points[0]] == 0) table->written[points[0]] = static_cast<uint16_t>(b + 1);
        }
        if (single) tables[codePage] = std::move(table);
    }
    return tables[codePage].get();
}

bool readThrough(const ByteTable& table, std::string_view bytes, std::string* utf8) {
    if (!table.open) return false;
    // A character of the Basic Multilingual Plane takes at most 3 bytes.
    std::string made(bytes.size() * 3, '\0');
    size_t length = 0;
    for (const char c : bytes) {
        const auto b = static_cast<unsigned char>(c);
        if (!table.reads[b]) return false;
        const std::string& read = table.readUtf8[b];
        for (const char r : read)
            made[length++] = r;
    }
    made.resize(length);
    *utf8 = std::move(made);
    return true;
}

bool writeThrough(const ByteTable& table, std::string_view utf8, std::string* bytes) {
    if (!table.open) return false;
    std::string made;
    made.reserve(utf8.size());
    for (size_t i = 0; i < utf8.size();) {
        char32_t point = 0;
        if (!NextUtf8Character(utf8, &i, &point)) return false;
        // The converter writes the tag characters as nothing.
        if (point >= 0xE0000 && point <= 0xE007F) continue;
        if (point >= table.written.size() || table.written[point] == 0) return false;
        made += static_cast<char>(table.written[point] - 1);
    }
    *bytes = std::move(made);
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
    if (const ByteTable* table = byteTableOf(codePage)) return readThrough(*table, bytes, utf8);
    return convertWhole(converterFrom(codePage), bytes, utf8);
}

bool Utf8ToCodePageStrictly(std::string_view utf8, int codePage, std::string* bytes) {
    // A table checks the UTF-8 as it goes.
    if (const ByteTable* table = byteTableOf(codePage)) return writeThrough(*table, utf8, bytes);
    if (!IsWellFormedUtf8(utf8)) return false;
    if (codePage == 0 || codePage == 65001) {
        bytes->assign(utf8);
        return true;
    }
    return convertWhole(converterTo(codePage), utf8, bytes);
}
