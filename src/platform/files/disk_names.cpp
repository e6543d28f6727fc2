#include "platform/files/disk_names.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <climits>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <tuple>

#include "base/size_limits.h"
#include "platform/files/fil.h"
#include "platform/files/school_kanji.h"
#include "platform/text/ascii_case.h"
#include "platform/text/code_page_text.h"
#include "platform/text/unicode.h"

namespace {

std::atomic<int> g_nameCodePage{932};

bool isAscii(std::string_view name) {
    return std::all_of(name.begin(), name.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

bool isPrivateUse(char32_t c) {
    return (c >= 0xE000 && c <= 0xF8FF) || c >= 0xF0000;
}

// Whether well-formed UTF-8 holds a character of private use: U+E000 to
// U+F8FF (EE, and EF 80 to EF A3), or planes 15 and 16 (F3 B0 on, F4), where
// the code pages' user-defined areas read.
bool holdsPrivateUse(std::string_view text) {
    for (size_t i = 0; i < text.size(); ++i) {
        const auto b = static_cast<unsigned char>(text[i]);
        if (b < 0xEE) continue;
        const auto next = i + 1 < text.size() ? static_cast<unsigned char>(text[i + 1]) : 0;
        if (b == 0xEE || b == 0xF4 || (b == 0xEF && next <= 0xA3) || (b == 0xF3 && next >= 0xB0)) return true;
    }
    return false;
}

}  // namespace

void Fil_SetNameCodePage(int codePage) {
    g_nameCodePage = codePage;
}

int Fil_NameCodePage() {
    return g_nameCodePage;
}

bool ReadDiskName(std::string_view name, int codePage, std::string* reading) {
    if (isAscii(name)) {
        reading->assign(name);
        return true;
    }
    // A reading that holds a separator would be no name of one folder.
    return CodePageToUtf8Strictly(name, codePage, reading) && reading->find('/') == std::string::npos &&
           reading->find('\0') == std::string::npos;
}

namespace {

// Info-ZIP's table from the DOS code page 850 to Latin-1, bytes 80 to FF. unzip
// keeps only printable bytes of a name, which FF is not.
constexpr unsigned char kOemToLatin1[128] = {
    0xC7, 0xFC, 0xE9, 0xE2, 0xE4, 0xE0, 0xE5, 0xE7, 0xEA, 0xEB, 0xE8, 0xEF, 0xEE, 0xEC, 0xC4, 0xC5,  // 80
    0xC9, 0xE6, 0xC6, 0xF4, 0xF6, 0xF2, 0xFB, 0xF9, 0xFF, 0xD6, 0xDC, 0xF8, 0xA3, 0xD8, 0xD7, 0x83,  // 90
    0xE1, 0xED, 0xF3, 0xFA, 0xF1, 0xD1, 0xAA, 0xBA, 0xBF, 0xAE, 0xAC, 0xBD, 0xBC, 0xA1, 0xAB, 0xBB,  // A0
    0xA6, 0xA6, 0xA6, 0xA6, 0xA6, 0xC1, 0xC2, 0xC0, 0xA9, 0xA6, 0xA6, 0x2B, 0x2B, 0xA2, 0xA5, 0x2B,  // B0
    0x2B, 0x2D, 0x2D, 0x2B, 0x2D, 0x2B, 0xE3, 0xC3, 0x2B, 0x2B, 0x2D, 0x2D, 0xA6, 0x2D, 0x2B, 0xA4,  // C0
    0xF0, 0xD0, 0xCA, 0xCB, 0xC8, 0x69, 0xCD, 0xCE, 0xCF, 0x2B, 0x2B, 0xA6, 0x5F, 0xA6, 0xCC, 0xAF,  // D0
    0xD3, 0xDF, 0xD4, 0xD2, 0xF5, 0xD5, 0xB5, 0xFE, 0xDE, 0xDA, 0xDB, 0xD9, 0xFD, 0xDD, 0xAF, 0xB4,  // E0
    0xAD, 0xB1, 0x3D, 0xBE, 0xB6, 0xA7, 0xF7, 0xB8, 0xB0, 0xA8, 0xB7, 0xB9, 0xB3, 0xB2, 0xA6, 0xA0,  // F0
};
constexpr unsigned char kDropped = 0xFF;
// The byte unzip leaves out.
constexpr unsigned char kLeftOut = 0x98;

// CP437's characters of the bytes 80 to FF, as Python's codec has them;
// 00 to 7F are ASCII.
constexpr char16_t kCp437[128] = {
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7, 0x00EA, 0x00EB, 0x00E8, 0x00EF,  // 80
    0x00EE, 0x00EC, 0x00C4, 0x00C5, 0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9,  // 8C
    0x00FF, 0x00D6, 0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192, 0x00E1, 0x00ED, 0x00F3, 0x00FA,  // 98
    0x00F1, 0x00D1, 0x00AA, 0x00BA, 0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB,  // A4
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556, 0x2555, 0x2563, 0x2551, 0x2557,  // B0
    0x255D, 0x255C, 0x255B, 0x2510, 0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F,  // BC
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567, 0x2568, 0x2564, 0x2565, 0x2559,  // C8
    0x2558, 0x2552, 0x2553, 0x256B, 0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580,  // D4
    0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4, 0x03A6, 0x0398, 0x03A9, 0x03B4,  // E0
    0x221E, 0x03C6, 0x03B5, 0x2229, 0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7, 0x2248,  // EC
    0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0,                                  // F8
};
// The letters of Western languages among them (80 to A5, and E1, "ß"): a
// name in UTF-8 of these alone may be one a Western game gives.
bool isCp437WesternLetter(unsigned char byte) {
    return (byte >= 0x80 && byte <= 0xA5) || byte == 0xE1;
}

// The byte of CP437 that stands for each character up to the last of its
// own, U+25A0; -1 where none does.
const std::vector<int16_t>& cp437Bytes() {
    static const std::vector<int16_t> bytes = [] {
        std::vector<int16_t> b(0x25A1, -1);
        for (int c = 0; c < 0x80; ++c)
            b[c] = static_cast<int16_t>(c);
        for (int c = 0x80; c < 0x100; ++c)
            if (b[kCp437[c - 0x80]] < 0) b[kCp437[c - 0x80]] = static_cast<int16_t>(c);
        return b;
    }();
    return bytes;
}

// The bytes a reader of CP437 read as the name on disk (UTF-8 of ASCII and
// CP437's characters), where it holds one that is not ASCII; false else.
bool cp437BytesOf(std::string_view diskName, std::string* bytes) {
    if (isAscii(diskName)) return false;
    bytes->clear();
    const std::vector<int16_t>& table = cp437Bytes();
    for (size_t i = 0; i < diskName.size();) {
        char32_t c = 0;
        if (!NextUtf8Character(diskName, &i, &c) || c >= table.size() || table[c] < 0) return false;
        *bytes += static_cast<char>(table[c]);
    }
    return true;
}

bool hasUnzippedForm(int codePage) {
    return codePage == 932 || codePage == 936 || codePage == 949 || codePage == 950;
}

// The code page whose bytes unzip runs through its table, for a name stored
// without the UTF-8 flag: the code page where Windows stores names in it,
// else its DOS code page; none for 1252, whose letters the table turns into
// the code page's own bytes (it reads CP850 as Latin-1).
int unzipPageOf(int codePage) {
    if (hasUnzippedForm(codePage)) return codePage;
    const std::span<const int> oem = OemPagesOf(codePage);
    return codePage != 1252 && !oem.empty() ? oem.front() : 0;
}

// Whether text in UTF-8 is a name of the code page: each character one of it.
bool isTextOf(int codePage, std::string_view text) {
    std::string bytes;
    return Utf8ToCodePageStrictly(text, codePage, &bytes);
}

// The name on disk read in a DOS code page of the code page, the first in
// which it reads as a name of the code page; CP437 left out where asked, as
// CP437 read as CP437 is the name as it stands.
bool readInOemPage(std::string_view bytes, int codePage, bool but437, std::string* text) {
    for (const int page : OemPagesOf(codePage))
        if (!(but437 && page == 437) && ReadDiskName(bytes, page, text) && isTextOf(codePage, *text))
            return true;
    return false;
}

// The form of stored bytes, through unzip's table or as CP437 read them; a
// byte below 80 stands as it is, and may differ in letter case where it is an
// ASCII letter of the name itself (ownLetter tells).
template <class OwnLetter, class Made>
void formBytes(std::string_view stored, const OwnLetter& ownLetter, Made made, FormedName* formed) {
    formed->bytes.clear();
    formed->caseBlind.clear();
    formed->lostBytes = false;
    formed->turnedAscii = false;
    for (size_t i = 0; i < stored.size(); ++i) {
        const auto b = static_cast<unsigned char>(stored[i]);
        if (b < 0x80) {
            formed->bytes += stored[i];
            formed->caseBlind += static_cast<char>(ownLetter(i));
        } else {
            const size_t before = formed->bytes.size();
            made(b, &formed->bytes);
            if (formed->bytes.size() == before) formed->lostBytes = true;
            formed->caseBlind.append(formed->bytes.size() - before, '\0');
        }
    }
}

void throughUnzipsTable(unsigned char b, std::string* out) {
    if (kOemToLatin1[b - 0x80] != kDropped) *out += static_cast<char>(kOemToLatin1[b - 0x80]);
}

// Whether a character of stored bytes (in the code page, or in UTF-8 where
// page is 0) comes out of unzip's table as ASCII alone or as nothing: the
// half-width "ﾜ" (DC) as "_", "ü" in UTF-8 (C3 BC) as "++".
bool turnsAsciiThroughUnzip(std::string_view stored, int page) {
    for (size_t i = 0; i < stored.size();) {
        const auto lead = static_cast<unsigned char>(stored[i]);
        if (lead < 0x80) {
            ++i;
            continue;
        }
        size_t n = 1;
        if (page == 0)
            n = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
        else if (IsDoubleByteLead(page, lead))
            n = 2;
        n = std::min(n, stored.size() - i);
        bool ascii = true;
        for (size_t k = i; k < i + n && ascii; ++k) {
            const auto b = static_cast<unsigned char>(stored[k]);
            ascii = b < 0x80 || kOemToLatin1[b - 0x80] < 0x80 || kOemToLatin1[b - 0x80] == kDropped;
        }
        if (ascii) return true;
        i += n;
    }
    return false;
}

void asCp437Read(unsigned char b, std::string* out) {
    // Each character of CP437 above ASCII takes 2 or 3 bytes of UTF-8.
    static const std::array<std::string, 128> utf8 = [] {
        std::array<std::string, 128> made;
        for (int k = 0; k < 128; ++k)
            AppendUtf8(made[k], kCp437[k]);
        return made;
    }();
    *out += utf8[b - 0x80];
}

void asStored(unsigned char b, std::string* out) {
    *out += static_cast<char>(b);
}

// For bytes in the code page: whether the byte at i is a character of its
// own, not the second of two.
auto ownCharacterIn(std::string_view stored, int codePage) {
    std::vector<bool> second;
    for (size_t i = 0; i < stored.size(); ++i)
        if (IsDoubleByteLead(codePage, static_cast<unsigned char>(stored[i])) && i + 1 < stored.size()) {
            if (second.empty()) second.resize(stored.size());
            second[++i] = true;
        }
    return [second = std::move(second)](size_t i) { return second.empty() || !second[i]; };
}

// The name as Windows stores it in a DOS code page, kept or read as CP437;
// CP437 read as CP437 is the name itself.
bool formedInDosPage(GameNameForm form, std::string_view name, int page, FormedName* formed) {
    std::string stored;
    if ((form == GameNameForm::OemCp437 && page == 437) || !Utf8ToCodePageStrictly(name, page, &stored))
        return false;
    formBytes(
        stored, [](size_t) { return true; },
        [oem = form == GameNameForm::Oem](unsigned char b, std::string* out) {
            oem ? asStored(b, out) : asCp437Read(b, out);
        },
        formed);
    return true;
}

}  // namespace

std::span<const int> OemPagesOf(int codePage) {
    // Windows' pairs; Arabic's (1256 with 720) is left out, as the system's
    // converter lacks CP720.
    static constexpr int kCentralEuropean[] = {852}, kCyrillic[] = {866}, kWestern[] = {850, 437},
                         kGreek[] = {737}, kTurkish[] = {857}, kHebrew[] = {862}, kBaltic[] = {775};
    switch (codePage) {
        case 1250:
            return kCentralEuropean;
        case 1251:
            return kCyrillic;
        case 1252:
            return kWestern;
        case 1253:
            return kGreek;
        case 1254:
            return kTurkish;
        case 1255:
            return kHebrew;
        case 1257:
            return kBaltic;
        default:
            return {};
    }
}

bool FormedNameOf(GameNameForm form, std::string_view name, int codePage, FormedName* formed) {
    if (isAscii(name)) return false;
    std::string stored;
    switch (form) {
        case GameNameForm::Unzipped: {
            const int page = unzipPageOf(codePage);
            if (page == 0 || !Utf8ToCodePageStrictly(name, page, &stored)) return false;
            formBytes(stored, ownCharacterIn(stored, page), throughUnzipsTable, formed);
            formed->turnedAscii = turnsAsciiThroughUnzip(stored, page);
            return true;
        }
        case GameNameForm::Oem:
        case GameNameForm::OemCp437:
            // The first DOS code page that holds the name.
            for (const int page : OemPagesOf(codePage))
                if (formedInDosPage(form, name, page, formed)) return true;
            return false;
        case GameNameForm::Cp437:
            if (!Utf8ToCodePageStrictly(name, codePage, &stored)) return false;
            formBytes(stored, ownCharacterIn(stored, codePage), asCp437Read, formed);
            return true;
        case GameNameForm::UnzippedUtf8:
        case GameNameForm::Cp437Utf8:
            if (!IsWellFormedUtf8(name)) return false;
            // No byte of a character of several in UTF-8 is ASCII.
            formBytes(
                name, [](size_t) { return true; },
                [unzipped = form == GameNameForm::UnzippedUtf8](unsigned char b, std::string* out) {
                    unzipped ? throughUnzipsTable(b, out) : asCp437Read(b, out);
                },
                formed);
            formed->turnedAscii = form == GameNameForm::UnzippedUtf8 && turnsAsciiThroughUnzip(name, 0);
            return true;
        default:
            return false;
    }
}

bool StandsAs(std::string_view diskName, const FormedName& formed) {
    if (diskName.size() != formed.bytes.size()) return false;
    for (size_t i = 0; i < diskName.size(); ++i)
        if (diskName[i] != formed.bytes[i] &&
            !(formed.caseBlind[i] && LowerAsciiChar(diskName[i]) == LowerAsciiChar(formed.bytes[i])))
            return false;
    return true;
}

namespace {

// The bytes of the code page that unzip writes as each byte: the byte itself
// (below 80), and those its table turns into it.
const std::array<std::vector<unsigned char>, 256>& unzipSources() {
    static const std::array<std::vector<unsigned char>, 256> sources = [] {
        std::array<std::vector<unsigned char>, 256> s;
        for (int b = 1; b < 0x80; ++b)
            s[b].push_back(static_cast<unsigned char>(b));
        for (int b = 0x80; b < 0x100; ++b)
            if (kOemToLatin1[b - 0x80] != kDropped)
                s[kOemToLatin1[b - 0x80]].push_back(static_cast<unsigned char>(b));
        return s;
    }();
    return sources;
}

// Whether every byte of a name is one that unzip writes: 01 to 7F, A0 to FE and
// 83. Most names kept in CP932 or in UTF-8 hold some other byte (the first byte
// of a kanji or hiragana, the last bytes of UTF-8), so only such a byte tells
// them from unzip's form.
bool unzipMayHaveWritten(std::string_view name) {
    const auto& sources = unzipSources();
    return std::all_of(name.begin(), name.end(),
                       [&](char c) { return !sources[static_cast<unsigned char>(c)].empty(); });
}

// How likely a character is in a name, to choose among the readings of a
// name unzip folded: the characters most names hold (kana, and the kanji of
// the first two school years), the other kanji taught at school, the other
// common kanji, the code page's others, and those outside it.
enum CharacterKind : uint8_t {
    kFrequent = 0,
    kSchool = 1,
    kCommon = 2,
    kOfCodePage = 3,
    kOutside = 4,
    kNoCharacter = 255
};
constexpr size_t kCharacterKinds = 5;

// The characters of a code page that may stand in a name (no separator or
// zero byte alone, nothing of the user-defined area), by their bytes, and the
// kind of each character of the Basic Multilingual Plane.
struct CodePageCharacters {
    std::array<uint8_t, 256> single{};
    std::vector<uint8_t> pair = std::vector<uint8_t>(65536, kNoCharacter);
    std::vector<uint8_t> point = std::vector<uint8_t>(65536, kOutside);
};

// The school year a kanji is taught in, 1 to 6; 0 for any other character.
int schoolYearOf(char32_t c) {
    static const std::map<char32_t, int> years = [] {
        std::map<char32_t, int> m;
        for (int year = 1; year <= 6; ++year)
            for (const char32_t k : Utf8ToCodePoints(kSchoolKanji[year - 1]))
                m.emplace(k, year);
        return m;
    }();
    const auto at = years.find(c);
    return at == years.end() ? 0 : at->second;
}

// The kind of a character of a code page (its bytes and its one character),
// for names of another code page where the two differ: a DOS code page's
// characters that the game's code page holds are frequent, the others outside
// it. In CP932 the kinds above: ASCII, the half-width katakana, hiragana,
// katakana and "ー" are frequent, then the kanji by school year and level.
uint8_t kindOf(int codePage, int namesCodePage, int bytes, char32_t c) {
    if (codePage != namesCodePage) {
        std::string text;
        AppendUtf8(text, c);
        return isTextOf(namesCodePage, text) ? kFrequent : kOutside;
    }
    if (codePage != 932 || bytes < 0x100) return kFrequent;
    if ((bytes >= 0x829F && bytes <= 0x82F1) || (bytes >= 0x8340 && bytes <= 0x8396) || bytes == 0x815B)
        return kFrequent;
    if (const int year = schoolYearOf(c); year != 0) return year <= 2 ? kFrequent : kSchool;
    return bytes >= 0x889F && bytes <= 0x9872 ? kCommon : kOfCodePage;
}

// The characters of a code page, kinds as a name of namesCodePage holds them.
const CodePageCharacters& charactersOf(int codePage, int namesCodePage) {
    static std::mutex lock;
    static std::map<std::pair<int, int>, std::unique_ptr<CodePageCharacters>> tables;
    std::lock_guard<std::mutex> guard(lock);
    std::unique_ptr<CodePageCharacters>& table = tables[{codePage, namesCodePage}];
    if (table) return *table;
    table = std::make_unique<CodePageCharacters>();
    table->single.fill(kNoCharacter);
    std::string text;
    const auto take = [&](std::string_view bytes, int code) -> uint8_t {
        if (!CodePageToUtf8Strictly(bytes, codePage, &text) ||
            text.find_first_of("/\\") != std::string::npos || holdsPrivateUse(text))
            return kNoCharacter;
        const std::u32string points = Utf8ToCodePoints(text);
        const uint8_t kind =
            points.size() == 1 ? kindOf(codePage, namesCodePage, code, points[0]) : uint8_t{kOfCodePage};
        if (points.size() == 1 && points[0] < 0x10000)
            table->point[points[0]] = std::min(table->point[points[0]], kind);
        return kind;
    };
    for (int a = 1; a < 0x100; ++a) {
        const auto lead = static_cast<unsigned char>(a);
        if (IsDoubleByteLead(codePage, lead)) {
            for (int b = 1; b < 0x100; ++b) {
                const char bytes[2] = {static_cast<char>(a), static_cast<char>(b)};
                table->pair[a << 8 | b] = take(std::string_view(bytes, 2), a << 8 | b);
            }
        } else if (a < 0x80) {
            table->single[a] = a != '/' && a != '\\' ? kFrequent : kNoCharacter;
            if (a >= 0x20 && a != 0x7F) table->point[a] = kFrequent;
        } else {
            const char byte = static_cast<char>(a);
            table->single[a] = take(std::string_view(&byte, 1), a);
        }
    }
    return *table;
}

// One character a name on disk may have been made of, read at a place of it; it
// counts among the readings where it is of the code page.
struct ReadCharacter {
    size_t used = 0;
    std::string bytes;
    int leftOut = 0;
    uint8_t kind = kFrequent;
    // How many characters it stands for that take as many bytes, leave out as
    // many and are of its kind (up to 2), bytes the first of them: they read
    // alike but for themselves.
    int alike = 1;
};

// The readings of a name on disk, each a row of characters from its start to
// its end, of which charactersAt gives those that start at a place: how many
// there are (up to 2) of the code page's characters alone, and of any
// characters; and in *best (where it is given) the one listed (NamesBack),
// in its own bytes.
struct ReadingCount {
    int ofCodePage = 0;
    int all = 0;
};
template <class CharactersAt>
ReadingCount readBack(size_t n, CharactersAt&& charactersAt, std::string* best) {
    constexpr int64_t kNone = INT64_MAX;
    // From each place to the end: the readings counted, and the cost of the
    // one listed (bytes left out first, then kinds), its first character and
    // where the rest starts, so that a reading is not built at every place.
    std::vector<int> ofCodePage(n + 1, 0), all(n + 1, 0);
    std::vector<int64_t> cost(n + 1, kNone);
    std::vector<std::string> first(best ? n + 1 : 0);
    std::vector<size_t> rest(best ? n + 1 : 0, n);
    ofCodePage[n] = all[n] = 1;
    cost[n] = 0;
    // Whether the reading of a character then the listed one from a place
    // comes before the listed one from i, in the order of their bytes.
    const auto before = [&](const std::string& bytes, size_t next, size_t i) {
        std::string_view a = bytes, b = first[i];
        size_t afterA = next, afterB = rest[i];
        for (;;) {
            const size_t common = std::min(a.size(), b.size());
            if (const int order = a.substr(0, common).compare(b.substr(0, common)); order != 0)
                return order < 0;
            a.remove_prefix(common);
            b.remove_prefix(common);
            if (a.empty()) {
                if (afterA == n) return !b.empty() || afterB != n;
                a = first[afterA];
                afterA = rest[afterA];
            }
            if (b.empty()) {
                if (afterB == n) return false;
                b = first[afterB];
                afterB = rest[afterB];
            }
        }
    };
    std::vector<ReadCharacter> at;
    for (size_t i = n; i-- > 0;) {
        at.clear();
        charactersAt(i, &at);
        for (const ReadCharacter& c : at) {
            const size_t next = i + c.used;
            all[i] = std::min(2, all[i] + c.alike * all[next]);
            if (c.kind != kOutside) ofCodePage[i] = std::min(2, ofCodePage[i] + c.alike * ofCodePage[next]);
            if (!best || cost[next] == kNone) continue;
            const int64_t total = cost[next] + (int64_t{c.leftOut} << 20) + c.kind;
            if (total < cost[i] || (total == cost[i] && before(c.bytes, next, i))) {
                cost[i] = total;
                first[i] = c.bytes;
                rest[i] = next;
            }
        }
    }
    if (best && all[0] > 0) {
        best->clear();
        for (size_t i = 0; i < n; i = rest[i])
            *best += first[i];
    }
    return {ofCodePage[0], all[0]};
}

// The characters of the code page that unzip may have written as the bytes of a
// name from a place on. An ASCII byte is taken as itself, though the table
// writes a few half-width katakana so too ("ﾜ" as "_"): else every name with
// "_" or "-" would read two ways.
void unzippedCharactersAt(std::string_view diskName, int codePage, const CodePageCharacters& characters,
                          size_t i, std::vector<ReadCharacter>* out) {
    const auto& sources = unzipSources();
    const auto at = [&](size_t k) { return static_cast<unsigned char>(diskName[k]); };
    for (const unsigned char first : sources[at(i)]) {
        const uint8_t single = characters.single[first];
        if (single != kNoCharacter && (at(i) >= 0x80 || first == at(i)))
            out->push_back({1, std::string(1, static_cast<char>(first)), 0, single});
        if (i + 1 < diskName.size() && IsDoubleByteLead(codePage, first))
            for (const unsigned char second : sources[at(i + 1)])
                if (const uint8_t kind = characters.pair[first << 8 | second]; kind != kNoCharacter)
                    out->push_back({2, {static_cast<char>(first), static_cast<char>(second)}, 0, kind});
    }
}

// The characters of several bytes of UTF-8 that unzip may have written from a
// place of a name on, gathered by the bytes they take, the bytes left out and
// their kind, as the bytes a first byte and each following byte stand for
// multiply (up to eleven each). Per group how many (up to 2), and the first in
// the order of their bytes, as one number.
class Utf8CharacterGroups {
  public:
    static constexpr size_t kTaken = 4, kLeftOuts = 4, kKinds = kCharacterKinds,
                            kGroups = kTaken * kLeftOuts * kKinds;

    Utf8CharacterGroups(std::string_view name, const CodePageCharacters& characters, size_t start)
        : name_(name), characters_(characters), start_(start) {}

    // Gathers the characters of a first byte, of `following` bytes more, the
    // first of those within [low, high].
    void gather(unsigned char lead, int following, unsigned char low, unsigned char high, char32_t point) {
        bytes_[0] = lead;
        following_ = following;
        low_ = low;
        high_ = high;
        follow(0, start_ + 1, point, 0);
    }

    void take(std::vector<ReadCharacter>* out) const {
        for (size_t group = 0; group < kGroups; ++group) {
            if (count_[group] == 0) continue;
            ReadCharacter c;
            c.used = group / (kLeftOuts * kKinds) + 1;
            c.leftOut = static_cast<int>(group / kKinds % kLeftOuts);
            c.kind = static_cast<uint8_t>(group % kKinds);
            c.alike = count_[group];
            for (int b = 0; b < length_[group]; ++b)
                c.bytes += static_cast<char>(first_[group] >> (24 - 8 * b));
            out->push_back(std::move(c));
        }
    }

  private:
    void follow(int k, size_t place, char32_t sofar, int leftOut) {
        if (k == following_) {
            if (sofar < 0xA0 || isPrivateUse(sofar)) return;
            const uint8_t kind = sofar < 0x10000 ? characters_.point[sofar] : uint8_t{kOutside};
            const size_t group = ((place - start_ - 1) * kLeftOuts + leftOut) * kKinds + kind;
            // Characters of one group begin with first bytes of different
            // lengths, so the bytes as a number keep their order.
            uint32_t these = 0;
            for (int b = 0; b < 4; ++b)
                these = these << 8 | (b <= following_ ? bytes_[b] : 0);
            if (count_[group] == 0 || these < first_[group]) {
                first_[group] = these;
                length_[group] = following_ + 1;
            }
            count_[group] = std::min(2, count_[group] + 1);
            return;
        }
        const unsigned char lo = k == 0 ? low_ : 0x80, hi = k == 0 ? high_ : 0xBF;
        if (place < name_.size())
            for (const unsigned char byte : unzipSources()[static_cast<unsigned char>(name_[place])])
                if (byte >= lo && byte <= hi) {
                    bytes_[k + 1] = byte;
                    follow(k + 1, place + 1, sofar << 6 | (byte & 0x3F), leftOut);
                }
        if (kLeftOut >= lo && kLeftOut <= hi) {
            bytes_[k + 1] = kLeftOut;
            follow(k + 1, place, sofar << 6 | (kLeftOut & 0x3F), leftOut + 1);
        }
    }

    std::string_view name_;
    const CodePageCharacters& characters_;
    size_t start_;
    int following_ = 0;
    unsigned char low_ = 0x80, high_ = 0xBF;
    unsigned char bytes_[4] = {};
    std::array<int, kGroups> count_{};
    std::array<uint32_t, kGroups> first_{};
    std::array<int, kGroups> length_{};
};

// The characters in UTF-8 that unzip may have written as the bytes of a name
// from a place on: an ASCII byte as itself, or a character of several bytes
// through its table, any last byte of which may be the 98 it left out. No
// character of private use, no control.
void unzippedUtf8CharactersAt(std::string_view diskName, const CodePageCharacters& characters, size_t i,
                              std::vector<ReadCharacter>* out) {
    const auto onDisk = static_cast<unsigned char>(diskName[i]);
    if (onDisk >= 0x20 && onDisk < 0x7F && onDisk != '/' && onDisk != '\\')
        out->push_back({1, std::string(1, static_cast<char>(onDisk)), 0, characters.point[onDisk]});
    Utf8CharacterGroups groups(diskName, characters, i);
    for (const unsigned char lead : unzipSources()[onDisk]) {
        // The bytes that follow a first byte, the first of them within its
        // own bounds (no overlong form, no surrogate, nothing past U+10FFFF).
        if (lead >= 0xC2 && lead <= 0xDF)
            groups.gather(lead, 1, 0x80, 0xBF, lead & 0x1F);
        else if (lead >= 0xE0 && lead <= 0xEF)
            groups.gather(lead, 2, lead == 0xE0 ? 0xA0 : 0x80, lead == 0xED ? 0x9F : 0xBF, lead & 0x0F);
        else if (lead >= 0xF0 && lead <= 0xF4)
            groups.gather(lead, 3, lead == 0xF0 ? 0x90 : 0x80, lead == 0xF4 ? 0x8F : 0xBF, lead & 0x07);
    }
    groups.take(out);
}

// How unzip's table is read back: to a name of a code page (page, its
// characters of two bytes whole) or to one in UTF-8, the characters' kinds as
// a name of namesCodePage holds them.
struct UnzipReading {
    bool utf8 = false;
    int page = 0;
    const CodePageCharacters* characters = nullptr;
    // The bytes on disk that are a character of their own in every reading:
    // unzip writes them only for themselves, and no character of two bytes
    // starts or ends in them (most ASCII: digits, ".", most letters). No
    // character reaches across one, so the readings of a name are those of
    // the pieces between them one after another.
    std::array<bool, 256> alone{};
    std::array<ReadingCount, 256> aloneCount{};
};

ReadingCount readPiece(const UnzipReading& reading, std::string_view piece, std::string* best) {
    if (reading.utf8)
        return readBack(
            piece.size(),
            [&](size_t i, std::vector<ReadCharacter>* out) {
                unzippedUtf8CharactersAt(piece, *reading.characters, i, out);
            },
            best);
    return readBack(
        piece.size(),
        [&](size_t i, std::vector<ReadCharacter>* out) {
            unzippedCharactersAt(piece, reading.page, *reading.characters, i, out);
        },
        best);
}

const UnzipReading& unzipReadingOf(bool utf8, int page, int namesCodePage) {
    static std::mutex lock;
    static std::map<std::tuple<bool, int, int>, std::unique_ptr<UnzipReading>> readings;
    std::lock_guard<std::mutex> guard(lock);
    std::unique_ptr<UnzipReading>& reading = readings[{utf8, page, namesCodePage}];
    if (reading) return *reading;
    reading = std::make_unique<UnzipReading>();
    reading->utf8 = utf8;
    reading->page = page;
    reading->characters = &charactersOf(page, namesCodePage);
    const auto& sources = unzipSources();
    for (int b = 1; b < 0x80; ++b) {
        const auto byte = static_cast<unsigned char>(b);
        bool alone = sources[b].size() == 1 && sources[b][0] == byte;
        // In UTF-8 no byte below 80 starts or continues a character of
        // several; in a code page of two bytes per character it may end one.
        if (!utf8) {
            alone = alone && !IsDoubleByteLead(page, byte);
            for (int lead = 0x80; lead < 0x100 && alone; ++lead)
                alone = !IsDoubleByteLead(page, static_cast<unsigned char>(lead)) ||
                        reading->characters->pair[lead << 8 | b] == kNoCharacter;
        }
        reading->alone[b] = alone;
        const char c = static_cast<char>(b);
        if (alone) reading->aloneCount[b] = readPiece(*reading, std::string_view(&c, 1), nullptr);
    }
    return *reading;
}

// Reads a name on disk back through unzip's table piece by piece: the count
// multiplies, and the listed reading joins the listed reading of each piece,
// as the cost of a reading adds up over its pieces and no reading of a piece
// begins another of the same piece (each of its bytes but unzip's left-out
// 98, which begins no character, stands for one byte on disk). Games repeat
// the words of their names, so each piece is read once per thread.
ReadingCount unzipReadings(const UnzipReading& reading, std::string_view diskName, std::string* best) {
    struct Read {
        ReadingCount names;
        std::string best;
    };
    struct Hash {
        using is_transparent = void;
        size_t operator()(std::string_view s) const { return std::hash<std::string_view>()(s); }
    };
    thread_local std::map<const UnzipReading*, std::unordered_map<std::string, Read, Hash, std::equal_to<>>>
        kept;
    auto& pieces = kept[&reading];
    ReadingCount total{1, 1};
    std::string joined;
    const auto join = [&](const ReadingCount& names) {
        total.ofCodePage = std::min(2, total.ofCodePage * names.ofCodePage);
        total.all = std::min(2, total.all * names.all);
    };
    size_t start = 0;
    for (size_t i = 0; i <= diskName.size() && total.all > 0; ++i) {
        const auto byte = i < diskName.size() ? static_cast<unsigned char>(diskName[i]) : 0;
        if (i < diskName.size() && !reading.alone[byte]) continue;
        if (i > start) {
            const std::string_view piece = diskName.substr(start, i - start);
            auto at = pieces.find(piece);
            if (at == pieces.end()) {
                if (pieces.size() >= kMaxKeptNamePieces) pieces.clear();
                Read read;
                read.names = readPiece(reading, piece, &read.best);
                at = pieces.emplace(std::string(piece), std::move(read)).first;
            }
            join(at->second.names);
            if (best && total.all > 0) joined += at->second.best;
        }
        if (i < diskName.size()) {
            join(reading.aloneCount[byte]);
            joined += static_cast<char>(byte);
        }
        start = i + 1;
    }
    if (total.all == 0) return {};
    if (best) *best = std::move(joined);
    return total;
}

ReadingCount unzippedUtf8Readings(std::string_view diskName, int codePage, std::string* best) {
    if (!unzipMayHaveWritten(diskName)) return {};
    return unzipReadings(unzipReadingOf(true, codePage, codePage), diskName, best);
}

}  // namespace

int NamesBack(GameNameForm form, std::string_view diskName, int codePage, std::string* text) {
    if (diskName.empty()) return 0;
    if (isAscii(diskName)) {
        text->assign(diskName);
        return 1;
    }
    std::string bytes;
    switch (form) {
        case GameNameForm::Utf8:
            if (!IsWellFormedUtf8(diskName)) return 0;
            text->assign(diskName);
            return 1;
        case GameNameForm::CodePage:
            return ReadDiskName(diskName, codePage, text) ? 1 : 0;
        case GameNameForm::Cp437:
            return cp437BytesOf(diskName, &bytes) && ReadDiskName(bytes, codePage, text) ? 1 : 0;
        case GameNameForm::Cp437Utf8:
            if (!cp437BytesOf(diskName, &bytes) || !IsWellFormedUtf8(bytes)) return 0;
            *text = std::move(bytes);
            return 1;
        case GameNameForm::Unzipped: {
            // Of a DOS code page, only the names of the game's code page.
            const int page = unzipPageOf(codePage);
            if (page == 0 || !unzipMayHaveWritten(diskName)) return 0;
            const int names =
                unzipReadings(unzipReadingOf(false, page, codePage), diskName, &bytes).ofCodePage;
            return names > 0 && CodePageToUtf8Strictly(bytes, page, text) &&
                           (page == codePage || isTextOf(codePage, *text))
                       ? names
                       : 0;
        }
        case GameNameForm::Oem:
            return readInOemPage(diskName, codePage, false, text) ? 1 : 0;
        case GameNameForm::OemCp437:
            return cp437BytesOf(diskName, &bytes) && readInOemPage(bytes, codePage, true, text) ? 1 : 0;
        case GameNameForm::UnzippedUtf8: {
            if (!unzipMayHaveWritten(diskName)) return 0;
            const ReadingCount names = unzippedUtf8Readings(diskName, codePage, text);
            return names.ofCodePage > 0 ? names.ofCodePage : names.all;
        }
        default:
            return 0;
    }
}

namespace {

// Whether some form of unzip reads a name on disk back as a name of the
// code page's characters.
bool readsUnzipped(std::string_view diskName, int codePage) {
    if (hasUnzippedForm(codePage) && unzipMayHaveWritten(diskName)) {
        if (unzipReadings(unzipReadingOf(false, codePage, codePage), diskName, nullptr).all > 0) return true;
    }
    return unzippedUtf8Readings(diskName, codePage, nullptr).ofCodePage > 0;
}

// The ways a name on disk is read: as it stands (UTF-8), in the code page,
// or back through an unpacker's form.
constexpr GameNameForm kEveryReading[] = {
    GameNameForm::Utf8,  GameNameForm::CodePage,  GameNameForm::Unzipped, GameNameForm::UnzippedUtf8,
    GameNameForm::Cp437, GameNameForm::Cp437Utf8, GameNameForm::Oem,      GameNameForm::OemCp437};

// The same, those that cost least to make first: the readings back through
// unzip's table weigh every character it may have made, the others convert.
constexpr GameNameForm kCheapestFirst[] = {
    GameNameForm::Utf8, GameNameForm::CodePage, GameNameForm::Cp437,    GameNameForm::Cp437Utf8,
    GameNameForm::Oem,  GameNameForm::OemCp437, GameNameForm::Unzipped, GameNameForm::UnzippedUtf8};

// The ways a game's names are read, the way they stand on disk first.
std::span<const GameNameForm> readingsOf(GameNameForm form) {
    static constexpr GameNameForm kCodePageFirst[] = {GameNameForm::CodePage, GameNameForm::Utf8};
    static constexpr GameNameForm kUtf8First[] = {GameNameForm::Utf8, GameNameForm::CodePage};
    static constexpr GameNameForm kUnzippedFirst[] = {GameNameForm::Unzipped, GameNameForm::Utf8,
                                                      GameNameForm::CodePage};
    static constexpr GameNameForm kUnzippedUtf8First[] = {GameNameForm::UnzippedUtf8, GameNameForm::Utf8,
                                                          GameNameForm::CodePage};
    static constexpr GameNameForm kCp437First[] = {GameNameForm::Cp437, GameNameForm::Utf8,
                                                   GameNameForm::CodePage};
    static constexpr GameNameForm kCp437Utf8First[] = {GameNameForm::Cp437Utf8, GameNameForm::Utf8,
                                                       GameNameForm::CodePage};
    static constexpr GameNameForm kOemFirst[] = {GameNameForm::Oem, GameNameForm::Utf8,
                                                 GameNameForm::CodePage};
    static constexpr GameNameForm kOemCp437First[] = {GameNameForm::OemCp437, GameNameForm::Utf8,
                                                      GameNameForm::CodePage};
    switch (form) {
        case GameNameForm::CodePage:
            return kCodePageFirst;
        case GameNameForm::Unzipped:
            return kUnzippedFirst;
        case GameNameForm::UnzippedUtf8:
            return kUnzippedUtf8First;
        case GameNameForm::Cp437:
            return kCp437First;
        case GameNameForm::Cp437Utf8:
            return kCp437Utf8First;
        case GameNameForm::Oem:
            return kOemFirst;
        case GameNameForm::OemCp437:
            return kOemCp437First;
        default:
            return kUtf8First;
    }
}

// The bytes that a name takes on disk to be read so; false where it has none.
bool writeAs(GameNameForm reading, std::string_view name, int codePage, std::string* bytes) {
    switch (reading) {
        case GameNameForm::Utf8:
            bytes->assign(name);
            return true;
        case GameNameForm::CodePage:
            return Utf8ToCodePageStrictly(name, codePage, bytes);
        default: {
            FormedName formed;
            if (!FormedNameOf(reading, name, codePage, &formed)) return false;
            *bytes = std::move(formed.bytes);
            return true;
        }
    }
}

}  // namespace

namespace {

// ListedName, and how many names the reading it took gives back (NamesBack).
std::string listedName(std::string_view diskName, int codePage, GameNameForm form, int* names) {
    *names = 1;
    if (isAscii(diskName)) return std::string(diskName);
    std::string text;
    for (const GameNameForm reading : readingsOf(form))
        if ((*names = NamesBack(reading, diskName, codePage, &text)) > 0 && !holdsPrivateUse(text))
            return text;
    return {};
}

}  // namespace

std::string ListedName(std::string_view diskName, int codePage, GameNameForm form) {
    int names = 0;
    return listedName(diskName, codePage, form, &names);
}

namespace {

// Whether the game's names may stand in a form in a game of the code page:
// unzip's where it has a table, the DOS code page's where it has one.
bool formOf(GameNameForm form, int codePage) {
    switch (form) {
        case GameNameForm::Unzipped:
            return unzipPageOf(codePage) != 0;
        case GameNameForm::Oem:
        case GameNameForm::OemCp437:
            return !OemPagesOf(codePage).empty();
        default:
            return true;
    }
}

// Whether the engine would name a file so in a game whose names stand in
// another form than UTF-8, where that form lacks the name ("😀").
bool madeSoInAnotherForm(std::string_view diskName, int codePage) {
    // Those that most often make a name of UTF-8 so first: where unzip's table
    // folds a name's UTF-8, or a DOS code page lacks a letter of it, the
    // engine keeps the name in UTF-8. unzip's form of the code page, which
    // costs most to read back, last.
    static constexpr GameNameForm kMostOftenFirst[] = {
        GameNameForm::UnzippedUtf8, GameNameForm::OemCp437,  GameNameForm::Oem,     GameNameForm::CodePage,
        GameNameForm::Cp437,        GameNameForm::Cp437Utf8, GameNameForm::Unzipped};
    for (const GameNameForm other : kMostOftenFirst)
        if (formOf(other, codePage) && NewNameOnDisk(diskName, codePage, other) == diskName) return true;
    return false;
}

// Whether a name in UTF-8 shows that the game's names stand so: its bytes read
// in no other form, and the engine would not make them so in a game of another
// form.
bool shownInUtf8Only(std::string_view diskName, int codePage) {
    std::string text, bytes;
    if (ReadDiskName(diskName, codePage, &text) || readsUnzipped(diskName, codePage)) return false;
    if (cp437BytesOf(diskName, &bytes) && (ReadDiskName(bytes, codePage, &text) || IsWellFormedUtf8(bytes)))
        return false;
    return !madeSoInAnotherForm(diskName, codePage);
}

// The script of a letter of the names of games of the code pages of one byte
// per character: the Latin letters of Latin-1 and Latin Extended-A with the
// Spanish "¡", "¿", "ª", "º" (1), the Greek (2), the Russian, Ukrainian and
// Belarusian (3) and the Hebrew letters (4); 0 for any other character, the
// symbols, box drawings and rarer letters that the same bytes are in another
// code page. ASCII stands beside each (5).
int plainScriptOf(char32_t c) {
    if (c < 0x80) return c >= 0x20 && c != 0x7F ? 5 : 0;
    if (c == 0xA1 || c == 0xBF || c == 0xAA || c == 0xBA ||
        (c >= 0xC0 && c <= 0x17F && c != 0xD7 && c != 0xF7))
        return 1;
    if (c >= 0x386 && c <= 0x3CE && c != 0x387) return 2;
    if (c == 0x401 || c == 0x404 || c == 0x406 || c == 0x407 || c == 0x40E || (c >= 0x410 && c <= 0x44F) ||
        c == 0x451 || c == 0x454 || c == 0x456 || c == 0x457 || c == 0x45E || c == 0x490 || c == 0x491)
        return 3;
    return c >= 0x5D0 && c <= 0x5EA ? 4 : 0;
}

// The letter case of such a letter not in ASCII: 1 for a capital, -1 for a
// small letter, 0 for none.
int caseOf(char32_t c) {
    if (c >= 0xC0 && c <= 0xFF) return c == 0xD7 || c == 0xF7 ? 0 : c <= 0xDE ? 1 : -1;
    if (c >= 0x100 && c <= 0x17F) {
        // Latin Extended-A pairs each capital with the small letter after it,
        // but where "ĸ" (138) and "ŉ" (149) stand alone.
        if (c == 0x138 || c == 0x149 || c == 0x17F) return -1;
        if (c == 0x178) return 1;
        const bool oddCapitals = (c >= 0x139 && c <= 0x148) || c >= 0x179;
        return (c % 2 == 1) == oddCapitals ? 1 : -1;
    }
    if (c >= 0x386 && c <= 0x3CE) return c <= 0x3AB ? 1 : -1;
    if (c >= 0x400 && c <= 0x45F) return c <= 0x42F ? 1 : -1;
    if (c == 0x490 || c == 0x491) return c == 0x490 ? 1 : -1;
    return 0;
}

// The letter case of any character: an ASCII letter's, else caseOf.
int letterCaseOf(char32_t c) {
    if (c < 0x80) return c >= 'a' && c <= 'z' ? -1 : c >= 'A' && c <= 'Z' ? 1 : 0;
    return caseOf(c);
}

// Whether a character is a letter of a word: of ASCII, or of those scripts
// ("¡" and "¿" are none, "ª" and "º" are).
bool isWordLetter(char32_t c) {
    if (c < 0x80) return letterCaseOf(c) != 0;
    const int script = plainScriptOf(c);
    return script >= 1 && script <= 4 && c != 0xA1 && c != 0xBF;
}

// Whether a name is made of such letters, of one script beside ASCII
// ("Åα¿óÑΓ", CP866's "Привет" read as CP437, is not), as words are: "¡" and
// "¿" open a word ("Mar¡a", CP850's "María" read in 1252, is none), and a
// capital not in ASCII is no letter after a small one ("CafÚ", 1252's
// "Café" read as CP850) nor one inside a word before a small one ("SÆo",
// CP850's "São" read in 1252), and a word of another script holds no ASCII
// letter.
bool isPlainText(const std::string& text) {
    const std::string composed = ComposesOtherwise(text) ? ComposedText(text) : std::string();
    const std::string_view read = composed.empty() ? std::string_view(text) : composed;
    // Read character by character; bytes that are no UTF-8 as a list of its
    // characters, from the start.
    thread_local std::u32string points;
    points.clear();
    for (size_t i = 0; i < read.size();) {
        char32_t c = 0;
        if (!NextUtf8Character(read, &i, &c)) {
            points = Utf8ToCodePoints(read);
            break;
        }
        points.push_back(c);
    }
    // Greek, Cyrillic or Hebrew: a script of its own beside ASCII.
    const auto ofAnotherAlphabet = [](int script) { return script > 1 && script < 5; };
    int script = 5;
    for (size_t k = 0; k < points.size(); ++k) {
        const char32_t c = points[k];
        const int own = plainScriptOf(c);
        if (own == 0 || (own != 5 && script != 5 && own != script)) return false;
        if (own != 5) script = own;
        const bool afterLetter = k > 0 && isWordLetter(points[k - 1]);
        // No Greek, Cyrillic or Hebrew letter inside a word of ASCII letters
        // ("Φcole", 1252's "école" read as CP437).
        if (afterLetter && (points[k - 1] < 0x80) != (c < 0x80) && isWordLetter(c) &&
            (ofAnotherAlphabet(plainScriptOf(points[k - 1])) || ofAnotherAlphabet(own)))
            return false;
        if ((c == 0xA1 || c == 0xBF) && afterLetter) return false;
        if (c >= 0x80 && caseOf(c) == 1 && afterLetter &&
            (letterCaseOf(points[k - 1]) == -1 ||
             (k + 1 < points.size() && letterCaseOf(points[k + 1]) == -1)))
            return false;
    }
    return true;
}

// What a name shows in a game of a code page of one byte per character,
// where nearly every byte reads in the code page and in its DOS code page
// alike: the form of the one reading made of letters alone ("Caf\x82" is
// "Café" in CP850, "Caf‚" in 1252), none where several readings or none are
// ("Fu\xe1ball" is "Fußball" in CP850, "Fuáball" in 1252).
GameNameForm shownByLetters(std::string_view diskName, int codePage) {
    // A second reading in letters ends the look.
    GameNameForm plain = GameNameForm::NotShown;
    int plainReadings = 0;
    std::string text;
    for (const GameNameForm form : kCheapestFirst)
        if (NamesBack(form, diskName, codePage, &text) > 0 && isPlainText(text)) {
            if (++plainReadings > 1) return GameNameForm::NotShown;
            plain = form;
        }
    if (plainReadings != 1 || (plain == GameNameForm::Utf8 && madeSoInAnotherForm(diskName, codePage)))
        return GameNameForm::NotShown;
    return plain;
}

// What a name in UTF-8 of CP437's characters shows: the reader of CP437's form
// it alone reads back through. A name of Western letters alone shows nothing,
// as many read back through the code page's form too ("Übung" as "喘ung").
GameNameForm shownAsCp437Read(std::string_view diskName, const std::string& bytes, int codePage) {
    std::string text;
    const bool inCodePage = ReadDiskName(bytes, codePage, &text);
    const bool inUtf8 = IsWellFormedUtf8(bytes);
    if (inCodePage == inUtf8) return GameNameForm::NotShown;
    if (std::all_of(bytes.begin(), bytes.end(), [](char c) {
            const auto b = static_cast<unsigned char>(c);
            return b < 0x80 || isCp437WesternLetter(b);
        }))
        return GameNameForm::NotShown;
    if (ReadDiskName(diskName, codePage, &text) || readsUnzipped(diskName, codePage))
        return GameNameForm::NotShown;
    return inCodePage ? GameNameForm::Cp437 : GameNameForm::Cp437Utf8;
}

}  // namespace

GameNameForm FormShownByName(std::string_view diskName, int codePage) {
    // A name shows one form only where no other could have made it, so whatever
    // the bytes could be in a form counts, the user-defined area too.
    if (isAscii(diskName)) return GameNameForm::NotShown;
    if (!OemPagesOf(codePage).empty()) return shownByLetters(diskName, codePage);
    std::string text;
    if (IsWellFormedUtf8(diskName)) {
        std::string bytes;
        if (cp437BytesOf(diskName, &bytes) &&
            (ReadDiskName(bytes, codePage, &text) || IsWellFormedUtf8(bytes)))
            return shownAsCp437Read(diskName, bytes, codePage);
        return shownInUtf8Only(diskName, codePage) ? GameNameForm::Utf8 : GameNameForm::NotShown;
    }
    if (ReadDiskName(diskName, codePage, &text)) {
        // unzip may have left out a byte (98, of "録"), so a name made only of
        // bytes unzip writes may be its; only a byte it never writes tells a
        // name kept in the code page.
        if (hasUnzippedForm(codePage) && unzipMayHaveWritten(diskName)) return GameNameForm::NotShown;
        if (unzippedUtf8Readings(diskName, codePage, nullptr).ofCodePage > 0) return GameNameForm::NotShown;
        return MadeWhereUnzipped(diskName, text, codePage) ? GameNameForm::NotShown : GameNameForm::CodePage;
    }
    // What unzip leaves of some name of the code page, or of some name in
    // UTF-8: one of them alone shows its form.
    const bool ofCodePage =
        hasUnzippedForm(codePage) && NamesBack(GameNameForm::Unzipped, diskName, codePage, &text) > 0;
    const bool ofUtf8 = unzippedUtf8Readings(diskName, codePage, nullptr).ofCodePage > 0;
    if (ofCodePage == ofUtf8) return GameNameForm::NotShown;
    return ofCodePage ? GameNameForm::Unzipped : GameNameForm::UnzippedUtf8;
}

bool MadeWhereUnzipped(std::string_view diskName, std::string_view text, int codePage) {
    return hasUnzippedForm(codePage) && NewNameOnDisk(text, codePage, GameNameForm::Unzipped) == diskName;
}

void CountNameForm(NameFormCount* count, std::string_view diskName, int codePage) {
    const GameNameForm shown = FormShownByName(diskName, codePage);
    if (shown != GameNameForm::NotShown) ++count->shown[static_cast<int>(shown)];
}

GameNameForm FormShownByMore(const NameFormCount& count) {
    const int kForms = static_cast<int>(std::size(count.shown));
    for (int form = 1; form < kForms; ++form) {
        bool more = true;
        for (int other = 1; other < kForms && more; ++other)
            more = other == form || count.shown[form] > count.shown[other];
        if (more) return static_cast<GameNameForm>(form);
    }
    return GameNameForm::NotShown;
}

GameNameForm JoinedNameForm(GameNameForm shownSoFar, GameNameForm shownByName) {
    // None, then the code page, then the unpackers' forms in their order.
    const auto weight = [](GameNameForm form) {
        switch (form) {
            case GameNameForm::CodePage:
                return 1;
            case GameNameForm::Unzipped:
                return 2;
            case GameNameForm::UnzippedUtf8:
                return 3;
            case GameNameForm::Cp437:
                return 4;
            case GameNameForm::Cp437Utf8:
                return 5;
            case GameNameForm::Oem:
                return 6;
            case GameNameForm::OemCp437:
                return 7;
            default:
                return 0;
        }
    };
    const GameNameForm joined = weight(shownByName) > weight(shownSoFar) ? shownByName : shownSoFar;
    return weight(joined) > 0 ? joined : GameNameForm::NotShown;
}

namespace {

// Puts name i at the head of the names of its form; indexed from the last
// name to the first, each form leads to its first name.
void indexForm(std::unordered_map<std::string, size_t>* index, std::vector<size_t>* next, std::string form,
               size_t i) {
    auto [at, added] = index->try_emplace(std::move(form), i);
    (*next)[i] = added ? FolderNames::kNone : at->second;
    at->second = i;
}

}  // namespace

FolderNames::FolderNames(std::vector<std::string> names) : names_(std::move(names)) {}

void FolderNames::indexNames() {
    if (indexed_) return;
    indexed_ = true;
    byName_.reserve(names_.size());
    nextByName_.assign(names_.size(), kNone);
    for (size_t i = names_.size(); i-- > 0;)
        indexForm(&byName_, &nextByName_, LowerAsciiText(names_[i]), i);
}

size_t FolderNames::sameInAnyCase(std::string_view name, const std::function<bool(size_t)>& fits) {
    indexNames();
    const auto first = byName_.find(LowerAsciiText(name));
    if (first == byName_.end()) return kNone;
    size_t found = kNone;
    int32_t looked = 0;
    for (size_t i = first->second; i != kNone && looked < kMaxNamesOfOneCase; i = nextByName_[i], ++looked) {
        if (names_[i] == name) return i;
        if (found == kNone && fits(i)) found = i;
    }
    return found;
}

void FolderNames::readIn(int codePage) {
    if (readingCodePage_ == codePage) return;
    readingCodePage_ = codePage;
    readings_.assign(names_.size(), std::string());
    byReading_.clear();
    nextByReading_.assign(names_.size(), kNone);
    std::string reading;
    for (size_t i = names_.size(); i-- > 0;) {
        if (!ReadDiskName(names_[i], codePage, &reading) || reading == names_[i]) continue;
        indexForm(&byReading_, &nextByReading_, LowerAsciiText(reading), i);
        readings_[i] = std::move(reading);
    }
}

const std::string& FolderNames::Reading(size_t i, int codePage) {
    readIn(codePage);
    return readings_[i];
}

std::vector<size_t> FolderNames::Matching(std::string_view name) {
    indexNames();
    std::vector<size_t> found;
    if (auto at = byName_.find(LowerAsciiText(name)); at != byName_.end())
        for (size_t i = at->second; i != kNone; i = nextByName_[i])
            found.push_back(i);
    return found;
}

namespace {

// The forms a lookup tries after the name as it stands, the game's own first.
constexpr GameNameForm kLookupForms[] = {
    GameNameForm::CodePage,  GameNameForm::Unzipped, GameNameForm::UnzippedUtf8, GameNameForm::Cp437,
    GameNameForm::Cp437Utf8, GameNameForm::Oem,      GameNameForm::OemCp437};

// Whether a form is one the game's names may stand in and read first
// (not NotShown, not UTF-8, which only says they read as UTF-8 first).
bool standsInAForm(GameNameForm form) {
    return form != GameNameForm::NotShown && form != GameNameForm::Utf8 && form != GameNameForm::Count;
}

// Whether a form of a name that lost a byte reads as a name of its own:
// ASCII, UTF-8 or a name of the code page. Such bytes are another name's.
bool lossReadsAsAnotherName(const FormedName& formed, int codePage) {
    std::string text;
    return (formed.lostBytes || formed.turnedAscii) &&
           (isAscii(formed.bytes) || IsWellFormedUtf8(formed.bytes) ||
            (ReadDiskName(formed.bytes, codePage, &text) && !holdsPrivateUse(text)));
}

}  // namespace

bool FolderNames::readsAs(size_t i, GameNameForm reading, std::string_view name, int codePage) {
    const std::string& diskName = names_[i];
    if (reading == GameNameForm::CodePage) {
        readIn(codePage);
        return !readings_[i].empty() && LowerAsciiText(readings_[i]) == LowerAsciiText(name);
    }
    FormedName formed;
    if (reading == GameNameForm::Oem || reading == GameNameForm::OemCp437) {
        for (const int page : OemPagesOf(codePage))
            if (formedInDosPage(reading, name, page, &formed) && StandsAs(diskName, formed)) return true;
        return false;
    }
    return FormedNameOf(reading, name, codePage, &formed) && StandsAs(diskName, formed);
}

bool FolderNames::claimedByAnother(size_t i, GameNameForm reading, std::string_view name, int codePage,
                                   GameNameForm form) {
    const std::string& diskName = names_[i];
    std::string text;
    // The game's own form comes first: a name it reads is the name it reads
    // as (but for a reading of private use, which no name a game ships holds).
    if (standsInAForm(form) && form != reading && NamesBack(form, diskName, codePage, &text) > 0 &&
        !holdsPrivateUse(text) && !readsAs(i, form, name, codePage))
        return true;
    if (form == GameNameForm::Oem || form == GameNameForm::OemCp437 || OemPagesOf(codePage).empty() ||
        reading == GameNameForm::CodePage)
        return false;
    // Where no form stands, a name in UTF-8 of letters is that name: an
    // unpacker's form of another name does not find it ("é" of 1252 read as
    // CP437 is "Θ").
    if (!standsInAForm(form) && !isAscii(diskName) && IsWellFormedUtf8(diskName) &&
        LowerAsciiText(diskName) != LowerAsciiText(name) && isPlainText(diskName))
        return true;
    // The DOS code page's bytes read in the code page too ("\xE9" is "é" in
    // 1252, "Ú" in CP850): where the game's names do not stand in the DOS code
    // page, a reading in the code page of letters is the name, but where no
    // form stands and the game asks for a name of letters that only this
    // name on disk is in the DOS code page (askedInDosPageAlone).
    std::string bytes;
    bool readsAsLetters = false;
    if (reading == GameNameForm::Oem)
        readsAsLetters = ReadDiskName(diskName, codePage, &text) &&
                         LowerAsciiText(text) != LowerAsciiText(name) && isPlainText(text);
    else if (reading == GameNameForm::OemCp437)
        readsAsLetters = cp437BytesOf(diskName, &bytes) && ReadDiskName(bytes, codePage, &text) &&
                         LowerAsciiText(text) != LowerAsciiText(name) && isPlainText(text);
    return readsAsLetters && !(!standsInAForm(form) && askedInDosPageAlone(i, name, codePage));
}

bool FolderNames::askedInDosPageAlone(size_t i, std::string_view name, int codePage) {
    if (!isPlainText(std::string(name))) return false;
    // Not in the code page, nor decomposed as a Mac stores it.
    readIn(codePage);
    const std::string lowered = LowerAsciiText(name);
    if (byReading_.count(lowered) != 0) return false;
    composeNames();
    if (byComposed_.count(lowered) != 0) return false;
    // One name on disk alone in the DOS code pages, kept or read as CP437.
    FormedName formed;
    for (const GameNameForm reading : {GameNameForm::Oem, GameNameForm::OemCp437})
        for (const int page : OemPagesOf(codePage)) {
            if (!formedInDosPage(reading, name, page, &formed)) continue;
            const auto first = byName_.find(LowerAsciiText(formed.bytes));
            if (first == byName_.end()) continue;
            int32_t looked = 0;
            for (size_t k = first->second; k != kNone && looked < kMaxNamesOfOneCase;
                 k = nextByName_[k], ++looked)
                if (k != i && StandsAs(names_[k], formed)) return false;
        }
    return true;
}

size_t FolderNames::findInForm(std::string_view name, int codePage, GameNameForm reading, GameNameForm form) {
    if (reading == GameNameForm::CodePage) {
        readIn(codePage);
        const auto at = byReading_.find(LowerAsciiText(name));
        if (at == byReading_.end()) return kNone;
        for (size_t i = at->second; i != kNone; i = nextByReading_[i])
            if (!claimedByAnother(i, reading, name, codePage, form)) return i;
        return kNone;
    }
    const auto findFormed = [&](const FormedName& formed) {
        // A form that lost a byte or turned a character into ASCII is taken
        // where the game's names stand so; where they stand in another form,
        // only where its bytes read as no other name; where no form stands,
        // never: such bytes are another name's as often ("ﾜ.png" as "_.png").
        if (reading != form && (formed.lostBytes || formed.turnedAscii) &&
            (!standsInAForm(form) || lossReadsAsAnotherName(formed, codePage)))
            return kNone;
        const size_t i = sameInAnyCase(formed.bytes, [&](size_t k) { return StandsAs(names_[k], formed); });
        return i != kNone && !claimedByAnother(i, reading, name, codePage, form) ? i : kNone;
    };
    FormedName formed;
    if (reading == GameNameForm::Oem || reading == GameNameForm::OemCp437) {
        // In each DOS code page of the code page that holds the name: a zip
        // made in the USA holds "¢" in CP437 (9B), as one made in Europe does "ø".
        for (const int page : OemPagesOf(codePage))
            if (formedInDosPage(reading, name, page, &formed))
                if (const size_t i = findFormed(formed); i != kNone) return i;
        return kNone;
    }
    return FormedNameOf(reading, name, codePage, &formed) ? findFormed(formed) : kNone;
}

size_t FolderNames::Find(std::string_view name, int codePage, GameNameForm form, GameNameForm* shown) {
    if (shown) *shown = GameNameForm::NotShown;
    // The name itself, else the first in another letter case.
    if (const size_t i = sameInAnyCase(name, [](size_t) { return true; }); i != kNone) return i;
    if (!isAscii(name)) {
        // The game's own form first, then the others in their order.
        GameNameForm order[std::size(kLookupForms)];
        size_t n = 0;
        if (standsInAForm(form)) order[n++] = form;
        for (const GameNameForm other : kLookupForms)
            if (other != form) order[n++] = other;
        size_t found = kNone;
        for (size_t k = 0; k < n; ++k) {
            const size_t i = findInForm(name, codePage, order[k], form);
            if (i == kNone) continue;
            if (found == kNone) {
                found = i;
                if (!shown) break;
                // A name the engine made so in a game unzip unpacked shows nothing.
                if (order[k] != GameNameForm::CodePage ||
                    !MadeWhereUnzipped(names_[i], readings_[i], codePage))
                    *shown = order[k];
            } else if (i != found) {
                // The name stands in two forms: it tells nothing of which.
                *shown = GameNameForm::NotShown;
                break;
            }
        }
        if (found != kNone) return found;
    }
    // The name composed, as a Mac stores it otherwise ("ボ" as "ホ" and
    // U+3099): a name the game gave decomposed, as its names may stand; else
    // a name on disk that is it once both are composed.
    if (isAscii(name) || !IsWellFormedUtf8(name)) return kNone;
    if (ComposesOtherwise(name)) return Find(ComposedText(name), codePage, form, shown);
    composeNames();
    const auto at = byComposed_.find(LowerAsciiText(name));
    return at == byComposed_.end() ? kNone : at->second;
}

namespace {

// Whether a name may be a reader of CP437's UTF-8 of a decomposed name: the
// first byte of every mark that composes (CC, CD, E1, E3) reads as "╠", "═",
// "ß" or "π" (E2 95 A0, E2 95 90, C3 9F, CF 80).
bool mayHoldCp437ReadMarks(std::string_view name) {
    for (const std::string_view mark : {"\xE2\x95\xA0", "\xE2\x95\x90", "\xC3\x9F", "\xCF\x80"})
        if (name.find(mark) != std::string_view::npos) return true;
    return false;
}

}  // namespace

void FolderNames::composeNames() {
    if (composed_) return;
    composed_ = true;
    std::string bytes;
    for (size_t i = names_.size(); i-- > 0;) {
        const std::string& name = names_[i];
        if (isAscii(name)) continue;
        if (ComposesOtherwise(name)) byComposed_[LowerAsciiText(ComposedText(name))] = i;
        if (mayHoldCp437ReadMarks(name) && cp437BytesOf(name, &bytes) && ComposesOtherwise(bytes))
            byComposed_[LowerAsciiText(ComposedText(bytes))] = i;
    }
}

bool FolderNames::finds(const std::string& text, size_t i, int codePage, GameNameForm form) {
    if (text.empty() || text.find('/') != std::string::npos || text.find('\0') != std::string::npos)
        return false;
    if (text.find('\\') != std::string::npos) {
        std::string separated = text;
        UseSlashSeparators(separated, codePage, [&](std::string_view name) { return name == names_[i]; });
        if (separated != text) return false;
    }
    return text == names_[i] || Find(text, codePage, form) == i;
}

std::string FolderNames::ListedAt(size_t i, int codePage, GameNameForm form, const NamedByGame& namedByGame) {
    const std::string& name = names_[i];
    // The name the game gave the file, where that name finds it.
    if (const std::string* named = namedByGame ? namedByGame(name) : nullptr;
        named && finds(*named, i, codePage, form))
        return *named;
    if (isAscii(name)) return name;
    // The game's own readings first, then the others; a reading of private
    // use only where none other finds the name. Each reading is made once
    // (empty where there is none).
    std::array<std::optional<std::string>, kGameNameForms> readings;
    const std::span<const GameNameForm> orders[] = {readingsOf(form), kEveryReading};
    for (const bool privateUse : {false, true})
        for (const std::span<const GameNameForm> order : orders)
            for (const GameNameForm reading : order) {
                std::optional<std::string>& text = readings[static_cast<size_t>(reading)];
                if (!text) {
                    if (NamesBack(reading, name, codePage, &text.emplace()) == 0) text->clear();
                    // A name a Mac stored decomposed, composed as the game
                    // names it, where that finds it.
                    if (ComposesOtherwise(*text))
                        if (std::string composed = ComposedText(*text); finds(composed, i, codePage, form))
                            *text = std::move(composed);
                }
                if (!text->empty() && holdsPrivateUse(*text) == privateUse && finds(*text, i, codePage, form))
                    return *text;
            }
    return name;
}

std::vector<std::string> FolderNames::Listed(int codePage, GameNameForm form,
                                             const NamedByGame& namedByGame) {
    std::vector<std::string> listed(names_.size());
    for (size_t i = 0; i < names_.size(); ++i)
        listed[i] = ListedAt(i, codePage, form, namedByGame);
    return listed;
}

std::vector<std::string> FolderNames::NamesFinding(size_t i, int codePage, GameNameForm form) {
    std::vector<std::string> found;
    const auto add = [&](const std::string& text) {
        if (!text.empty() && std::find(found.begin(), found.end(), text) == found.end() &&
            finds(text, i, codePage, form))
            found.push_back(text);
    };
    add(names_[i]);
    if (isAscii(names_[i])) return found;
    std::string text;
    for (const GameNameForm reading : kEveryReading)
        if (NamesBack(reading, names_[i], codePage, &text) > 0) {
            add(text);
            if (ComposesOtherwise(text)) add(ComposedText(text));
        }
    return found;
}

bool WindowsAllowsName(std::string_view listed, std::string_view diskName, int codePage) {
    if (std::any_of(listed.begin(), listed.end(), [](char c) {
            return (c >= 0 && c < 0x20) || std::string_view("<>:\"/?*").find(c) != std::string_view::npos;
        }))
        return false;
    for (const char mark : {'\\', '|'}) {
        if (listed.find(mark) == std::string_view::npos) continue;
        for (size_t i = 0; i < diskName.size(); ++i) {
            if (IsDoubleByteLead(codePage, static_cast<unsigned char>(diskName[i])) &&
                i + 1 < diskName.size())
                ++i;
            else if (diskName[i] == mark)
                return false;
        }
    }
    return true;
}

std::vector<std::string> FolderNamesAsText(const std::vector<std::string>& diskNames, int codePage,
                                           GameNameForm form, const FolderNames::NamedByGame& namedByGame) {
    return FolderNames(diskNames).Listed(codePage, form, namedByGame);
}

std::string NewNameOnDisk(std::string_view name, int codePage, GameNameForm form) {
    std::string bytes;
    for (const GameNameForm reading : readingsOf(form)) {
        if (!writeAs(reading, name, codePage, &bytes)) continue;
        // The opener takes a "\" of a name that is not on disk yet as a
        // separator where the bytes before it read as UTF-8 ("ﾝ表").
        bool separates = false;
        if (bytes.find('\\') != std::string::npos) {
            std::string separated = bytes;
            UseSlashSeparators(separated, codePage);
            separates = separated != bytes;
        }
        // Bytes that other names leave too would be found by them: a name
        // made so is made where only the name reads back from its bytes.
        int names = 0;
        if (!separates && listedName(bytes, codePage, form, &names) == name && names == 1) return bytes;
    }
    return std::string(name);
}

bool DiskNameAsText(std::string_view name, int codePage, std::string* text) {
    if (!IsWellFormedUtf8(name)) return ReadDiskName(name, codePage, text);
    text->assign(name);
    return true;
}

namespace {

// Whether some "\" of a name is the second byte of a character when the name
// is read in the code page.
bool holdsTrailBackslash(std::string_view name, int codePage) {
    for (size_t i = 0; i + 1 < name.size(); ++i) {
        if (!IsDoubleByteLead(codePage, static_cast<unsigned char>(name[i]))) continue;
        if (name[++i] == '\\') return true;
    }
    return false;
}

// Whether some "\" of a name would separate when the name is read in the
// code page: one that is no second byte of a character.
bool holdsSeparatingBackslash(std::string_view name, int codePage) {
    for (size_t i = 0; i < name.size(); ++i) {
        if (IsDoubleByteLead(codePage, static_cast<unsigned char>(name[i])))
            ++i;
        else if (name[i] == '\\')
            return true;
    }
    return false;
}

// Whether a name in UTF-8 holds a "\" that stands for the second byte of a
// character in the code page, as a reader of CP437 leaves it ("ソ", 83 5C,
// as "â\", C3 A2 5C).
bool holdsTrailBackslashAsCp437Read(std::string_view name, int codePage) {
    std::string bytes;
    return cp437BytesOf(name, &bytes) && holdsTrailBackslash(bytes, codePage);
}

// The separators of path[begin, end), which holds no "/". Each name is judged
// from its own start, as a path may join a name on disk in the code page and
// one the game gave in UTF-8. A name whose "\" may belong to a character
// (UseSlashSeparators) is one name, to the end, where the disk holds it whole.
void separateWithin(std::string& path, size_t begin, size_t end, int codePage,
                    const std::function<bool(std::string_view)>& standsOnDisk) {
    const auto heldWhole = [&](size_t from) {
        const std::string_view name = std::string_view(path).substr(from, end - from);
        if (!standsOnDisk || name.find('\\') == std::string_view::npos) return false;
        const bool mayBeWhole = IsWellFormedUtf8(name) ? holdsTrailBackslash(name, codePage) ||
                                                             holdsTrailBackslashAsCp437Read(name, codePage)
                                                       : holdsSeparatingBackslash(name, codePage);
        return mayBeWhole && standsOnDisk(std::string_view(path).substr(0, end));
    };
    if (heldWhole(begin)) return;
    size_t checked = begin;  // the name is UTF-8 up to here
    size_t next = begin;     // where its next character in the code page starts
    bool utf8 = true;
    for (size_t i = begin; i < end; ++i) {
        if (path[i] != '\\') continue;
        if (utf8) utf8 = IsWellFormedUtf8(std::string_view(path).substr(checked, i - checked));
        checked = i + 1;
        while (next < i)
            next += IsDoubleByteLead(codePage, static_cast<unsigned char>(path[next])) ? 2 : 1;
        if (!utf8 && next > i) continue;  // the second byte of a character
        path[i] = '/';
        if (heldWhole(i + 1)) return;
        checked = next = i + 1;
        utf8 = true;
    }
}

}  // namespace

void UseSlashSeparators(std::string& path, int codePage,
                        const std::function<bool(std::string_view)>& standsOnDisk) {
    size_t start = 0;
    while (start <= path.size()) {
        const size_t end = std::min(path.find('/', start), path.size());
        separateWithin(path, start, end, codePage, standsOnDisk);
        start = end + 1;
    }
}
