#include "platform/files/disk_names.h"

#include <algorithm>
#include <atomic>
#include <functional>

#include "platform/files/fil.h"
#include "platform/text/code_page_text.h"
#include "platform/text/unicode.h"

namespace {

std::atomic<int> g_nameCodePage{932};

bool isAscii(std::string_view name) {
    return std::all_of(name.begin(), name.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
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

// The separators of path[begin, end), which holds no "/". Each name is
// judged from its own start: a path may join a name on disk in the code page
// and a name the game gave in UTF-8 with a "\". A name that reads both ways
// ("ﾝ表" in CP932 is "ݕ\" in UTF-8) is one name, to the end, where the disk
// holds it whole.
void separateWithin(std::string& path, size_t begin, size_t end, int codePage,
                    const std::function<bool(std::string_view)>& standsOnDisk) {
    const auto heldWhole = [&](size_t from) {
        const std::string_view name = std::string_view(path).substr(from, end - from);
        return standsOnDisk && name.find('\\') != std::string_view::npos && IsWellFormedUtf8(name) &&
               holdsTrailBackslash(name, codePage) && standsOnDisk(std::string_view(path).substr(0, end));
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
