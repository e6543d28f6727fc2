#include "platform/files/disk_names.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <bitset>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <span>

#include "platform/files/fil.h"
#include "platform/text/ascii_case.h"
#include "platform/text/code_page_text.h"
#include "platform/text/unicode.h"

namespace {

std::atomic<int> g_nameCodePage{932};

bool isAscii(std::string_view name) {
    return std::all_of(name.begin(), name.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

// Whether well-formed UTF-8 holds a character of private use: U+E000 to
// U+F8FF (EE, and EF 80 to EF A3), or planes 15 and 16 (F3 B0 on, F4), where
// the code pages' user-defined areas read.
bool holdsPrivateUse(std::string_view text) {
    for (size_t i = 0; i < text.size(); ++i) {
        const auto b = static_cast<unsigned char>(text[i]);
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

// Info-ZIP's table from the DOS code page 850 to Latin-1, bytes 80 to FF.
// unzip keeps only printable bytes of a name, which FF is not.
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

}  // namespace

bool UnzippedNameOf(std::string_view name, int codePage, UnzippedName* form) {
    if (codePage != 932 && codePage != 936 && codePage != 949 && codePage != 950) return false;
    std::string stored;
    if (isAscii(name) || !Utf8ToCodePageStrictly(name, codePage, &stored)) return false;
    form->bytes.clear();
    form->caseBlind.clear();
    bool second = false;  // the byte is the second of a character
    for (const char c : stored) {
        const auto b = static_cast<unsigned char>(c);
        const bool first = !second && IsDoubleByteLead(codePage, b);
        if (b < 0x80) {
            form->bytes += c;
            form->caseBlind += static_cast<char>(!second);
        } else if (const unsigned char made = kOemToLatin1[b - 0x80]; made != kDropped) {
            form->bytes += static_cast<char>(made);
            form->caseBlind += '\0';
        }
        second = first;
    }
    return true;
}

bool StandsAsUnzipped(std::string_view diskName, const UnzippedName& form) {
    if (diskName.size() != form.bytes.size()) return false;
    for (size_t i = 0; i < diskName.size(); ++i)
        if (diskName[i] != form.bytes[i] &&
            !(form.caseBlind[i] && LowerAsciiChar(diskName[i]) == LowerAsciiChar(form.bytes[i])))
            return false;
    return true;
}

namespace {

bool hasUnzippedForm(int codePage) {
    return codePage == 932 || codePage == 936 || codePage == 949 || codePage == 950;
}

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

// Whether every byte of a name is one that unzip writes: 01 to 7F as they
// are, and what its table turns 80 to FF into, which is A0 to FE and 83
// (from 9F). It never writes 80 to 82, 84 to 9F or FF, and most names kept
// in CP932 hold one of them: the first byte of every kanji from 88 to 9F,
// of hiragana (82) and of "ー" (81).
bool unzipMayHaveWritten(std::string_view name) {
    const auto& sources = unzipSources();
    return std::all_of(name.begin(), name.end(),
                       [&](char c) { return !sources[static_cast<unsigned char>(c)].empty(); });
}

// Which bytes, and pairs of bytes, are characters of a code page that may
// stand in a name: no separator or zero byte alone, nothing of the
// user-defined area.
struct CodePageCharacters {
    std::bitset<256> single;
    std::vector<bool> pair = std::vector<bool>(65536);
};

const CodePageCharacters& charactersOf(int codePage) {
    static std::mutex lock;
    static std::map<int, std::unique_ptr<CodePageCharacters>> tables;
    std::lock_guard<std::mutex> guard(lock);
    std::unique_ptr<CodePageCharacters>& table = tables[codePage];
    if (table) return *table;
    table = std::make_unique<CodePageCharacters>();
    std::string text;
    for (int a = 1; a < 0x100; ++a) {
        const auto lead = static_cast<unsigned char>(a);
        if (IsDoubleByteLead(codePage, lead)) {
            for (int b = 1; b < 0x100; ++b) {
                const char bytes[2] = {static_cast<char>(a), static_cast<char>(b)};
                table->pair[a << 8 | b] =
                    CodePageToUtf8Strictly(std::string_view(bytes, 2), codePage, &text) &&
                    text.find_first_of("/\\") == std::string::npos && !holdsPrivateUse(text);
            }
        } else if (a < 0x80) {
            table->single[a] = a != '/' && a != '\\';
        } else {
            const char byte = static_cast<char>(a);
            table->single[a] =
                CodePageToUtf8Strictly(std::string_view(&byte, 1), codePage, &text) && !holdsPrivateUse(text);
        }
    }
    return *table;
}

// UnzippedNamesBack, with the name read back in the code page's bytes.
int unzippedNamesBack(std::string_view diskName, int codePage, std::string* bytes);

}  // namespace

int UnzippedNamesBack(std::string_view diskName, int codePage, std::string* name) {
    std::string bytes;
    const int names = unzippedNamesBack(diskName, codePage, &bytes);
    if (names != 1) return names;
    return CodePageToUtf8Strictly(bytes, codePage, name) ? 1 : 0;
}

namespace {

int unzippedNamesBack(std::string_view diskName, int codePage, std::string* back) {
    if (!hasUnzippedForm(codePage) || diskName.empty() || isAscii(diskName)) return 0;
    // A byte unzip never writes (most of 80 to 9F, which start a name's
    // kana and kanji in the code page): no form, as most names an unpacker
    // kept in the code page show at once.
    if (!unzipMayHaveWritten(diskName)) return 0;
    const auto& sources = unzipSources();
    const CodePageCharacters& characters = charactersOf(codePage);
    const size_t n = diskName.size();
    const auto at = [&](size_t i) { return static_cast<unsigned char>(diskName[i]); };
    // A character that starts at an ASCII byte is taken as that character,
    // as a name that stands in ASCII is, although the table also writes a few
    // half-width katakana so ("ﾜ" as "_"): "_" and "-" would otherwise leave
    // every name that holds them with two readings. The second byte of a
    // character may be any that stands so.
    const auto single = [&](unsigned char first, unsigned char onDisk) {
        return characters.single[first] && (onDisk >= 0x80 || first == onDisk);
    };
    // ways[i]: how many readings the bytes from i on have, counted up to 2;
    // each character of the code page stands as one byte per byte of its own.
    std::vector<int> ways(n + 1, 0);
    ways[n] = 1;
    for (size_t i = n; i-- > 0;) {
        int count = 0;
        for (const unsigned char first : sources[at(i)]) {
            if (single(first, at(i))) count += ways[i + 1];
            if (i + 1 < n && IsDoubleByteLead(codePage, first))
                for (const unsigned char second : sources[at(i + 1)])
                    if (characters.pair[first << 8 | second]) count += ways[i + 2];
            if (count >= 2) break;
        }
        ways[i] = std::min(count, 2);
    }
    if (ways[0] != 1) return ways[0];
    // The one reading: at each step the one way on that leads to the end.
    std::string bytes;
    for (size_t i = 0; i < n;) {
        bool stepped = false;
        for (const unsigned char first : sources[at(i)]) {
            if (single(first, at(i)) && ways[i + 1] == 1) {
                bytes += static_cast<char>(first);
                i += 1;
                stepped = true;
                break;
            }
            if (i + 1 < n && IsDoubleByteLead(codePage, first))
                for (const unsigned char second : sources[at(i + 1)])
                    if (characters.pair[first << 8 | second] && ways[i + 2] == 1) {
                        bytes += static_cast<char>(first);
                        bytes += static_cast<char>(second);
                        i += 2;
                        stepped = true;
                        break;
                    }
            if (stepped) break;
        }
        if (!stepped) return 0;
    }
    std::string text;
    if (!CodePageToUtf8Strictly(bytes, codePage, &text)) return 0;
    *back = std::move(bytes);
    return 1;
}

}  // namespace

namespace {

// The name's text in one way of reading it: as it stands (UTF-8), through
// unzip's form, or in the code page. None that holds a character of private
// use: no name a game gives holds one.
enum class Reading { Utf8, Unzipped, CodePage };

bool readAs(Reading reading, std::string_view name, int codePage, std::string* text) {
    switch (reading) {
        case Reading::Utf8:
            if (!IsWellFormedUtf8(name)) return false;
            text->assign(name);
            break;
        case Reading::Unzipped: {
            std::string back;
            if (unzippedNamesBack(name, codePage, &back) != 1 ||
                !CodePageToUtf8Strictly(back, codePage, text))
                return false;
            break;
        }
        case Reading::CodePage:
            if (!ReadDiskName(name, codePage, text)) return false;
            break;
    }
    return !holdsPrivateUse(*text);
}

// The ways a game's names are read, the way they stand on disk first.
std::span<const Reading> readingsOf(GameNameForm form) {
    static constexpr Reading kCodePageFirst[] = {Reading::CodePage, Reading::Utf8};
    static constexpr Reading kUnzippedFirst[] = {Reading::Unzipped, Reading::Utf8, Reading::CodePage};
    static constexpr Reading kUtf8First[] = {Reading::Utf8, Reading::CodePage};
    if (form == GameNameForm::CodePage) return kCodePageFirst;
    if (form == GameNameForm::Unzipped) return kUnzippedFirst;
    return kUtf8First;
}

// The bytes that a name takes on disk to be read so; false where it has none.
bool writeAs(Reading reading, std::string_view name, int codePage, std::string* bytes) {
    switch (reading) {
        case Reading::Utf8:
            bytes->assign(name);
            return true;
        case Reading::Unzipped: {
            UnzippedName form;
            if (!UnzippedNameOf(name, codePage, &form)) return false;
            *bytes = std::move(form.bytes);
            return true;
        }
        case Reading::CodePage:
            return Utf8ToCodePageStrictly(name, codePage, bytes);
    }
    return false;
}

}  // namespace

std::string ListedName(std::string_view diskName, int codePage, GameNameForm form) {
    if (isAscii(diskName)) return std::string(diskName);
    std::string text;
    for (const Reading reading : readingsOf(form))
        if (readAs(reading, diskName, codePage, &text)) return text;
    return {};
}

namespace {

// Whether a name in UTF-8 shows that the game's names stand so: its bytes
// read in no other form, and the engine would not make them so in a game of
// another form, as it does where that form lacks the name ("😀"). A player's
// file added to the game counts too, but by one name.
bool shownInUtf8Only(std::string_view diskName, int codePage) {
    std::string text;
    if (ReadDiskName(diskName, codePage, &text) || unzippedNamesBack(diskName, codePage, &text) > 0)
        return false;
    if (NewNameOnDisk(diskName, codePage, GameNameForm::CodePage) == diskName) return false;
    return !hasUnzippedForm(codePage) ||
           NewNameOnDisk(diskName, codePage, GameNameForm::Unzipped) != diskName;
}

}  // namespace

GameNameForm FormShownByName(std::string_view diskName, int codePage) {
    // Whatever the bytes could be in a form counts for it, though the list
    // reads no name of the user-defined area: a name shows one form only
    // where no other could have made it.
    if (isAscii(diskName)) return GameNameForm::NotShown;
    if (IsWellFormedUtf8(diskName))
        return shownInUtf8Only(diskName, codePage) ? GameNameForm::Utf8 : GameNameForm::NotShown;
    std::string text;
    if (ReadDiskName(diskName, codePage, &text)) {
        // unzip may have left out a byte (98, of "録"), and what it left
        // then reads in the code page, and through its form as no name or as
        // another: a name made only of bytes unzip writes may be its, and
        // only a byte it never writes tells a name kept in the code page.
        if (hasUnzippedForm(codePage) && unzipMayHaveWritten(diskName)) return GameNameForm::NotShown;
        return MadeWhereUnzipped(diskName, text, codePage) ? GameNameForm::NotShown : GameNameForm::CodePage;
    }
    // Any name of the code page that unzip leaves so, one or several.
    return unzippedNamesBack(diskName, codePage, &text) > 0 ? GameNameForm::Unzipped : GameNameForm::NotShown;
}

bool MadeWhereUnzipped(std::string_view diskName, std::string_view text, int codePage) {
    return hasUnzippedForm(codePage) && NewNameOnDisk(text, codePage, GameNameForm::Unzipped) == diskName;
}

void CountNameForm(NameFormCount* count, std::string_view diskName, int codePage) {
    const GameNameForm shown = FormShownByName(diskName, codePage);
    if (shown == GameNameForm::CodePage) ++count->codePage;
    if (shown == GameNameForm::Unzipped) ++count->unzipped;
    if (shown == GameNameForm::Utf8) ++count->utf8;
}

GameNameForm FormShownByMore(const NameFormCount& count) {
    if (count.codePage > count.unzipped && count.codePage > count.utf8) return GameNameForm::CodePage;
    if (count.unzipped > count.codePage && count.unzipped > count.utf8) return GameNameForm::Unzipped;
    if (count.utf8 > count.codePage && count.utf8 > count.unzipped) return GameNameForm::Utf8;
    return GameNameForm::NotShown;
}

GameNameForm JoinedNameForm(GameNameForm shownSoFar, GameNameForm shownByName) {
    if (shownSoFar == GameNameForm::Unzipped || shownByName == GameNameForm::Unzipped)
        return GameNameForm::Unzipped;
    if (shownSoFar == GameNameForm::CodePage || shownByName == GameNameForm::CodePage)
        return GameNameForm::CodePage;
    return GameNameForm::NotShown;
}

std::vector<std::string> FolderNamesAsText(const std::vector<std::string>& diskNames, int codePage,
                                           GameNameForm form) {
    std::vector<std::string> texts;
    texts.reserve(diskNames.size());
    for (const std::string& name : diskNames)
        texts.push_back(ListedName(name, codePage, form));
    return texts;
}

std::string NewNameOnDisk(std::string_view name, int codePage, GameNameForm form) {
    std::string bytes;
    for (const Reading reading : readingsOf(form)) {
        if (!writeAs(reading, name, codePage, &bytes)) continue;
        // The opener takes a "\" of a name that is not on disk yet as a
        // separator where the bytes before it read as UTF-8 ("ﾝ表").
        std::string separated = bytes;
        UseSlashSeparators(separated, codePage);
        if (separated == bytes && ListedName(bytes, codePage, form) == name) return bytes;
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

// The separators of path[begin, end), which holds no "/". Each name is
// judged from its own start: a path may join a name on disk in the code page
// and a name the game gave in UTF-8 with a "\". A name that reads both ways
// ("ﾝ表" in CP932 is "ݕ\" in UTF-8), and a name that is not UTF-8 and holds
// a "\" that the code page does not take into a character (as unzip leaves
// "十"), is one name, to the end, where the disk holds it whole.
void separateWithin(std::string& path, size_t begin, size_t end, int codePage,
                    const std::function<bool(std::string_view)>& standsOnDisk) {
    const auto heldWhole = [&](size_t from) {
        const std::string_view name = std::string_view(path).substr(from, end - from);
        if (!standsOnDisk || name.find('\\') == std::string_view::npos) return false;
        const bool mayBeWhole = IsWellFormedUtf8(name) ? holdsTrailBackslash(name, codePage)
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
