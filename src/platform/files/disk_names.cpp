#include "platform/files/disk_names.h"

#include <algorithm>
#include <atomic>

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

void UseSlashSeparators(std::string& path, int codePage) {
    // Each name is judged from its own start: a path may join a name on disk
    // in the code page and a name the game gave in UTF-8 with a "\".
    size_t checked = 0;  // the name is UTF-8 up to here
    size_t next = 0;     // where its next character in the code page starts
    bool utf8 = true;
    for (size_t i = 0; i < path.size(); ++i) {
        if (path[i] != '\\' && path[i] != '/') continue;
        if (path[i] == '\\') {
            if (utf8) utf8 = IsWellFormedUtf8(std::string_view(path).substr(checked, i - checked));
            checked = i + 1;
            while (next < i)
                next += IsDoubleByteLead(codePage, static_cast<unsigned char>(path[next])) ? 2 : 1;
            if (!utf8 && next > i) continue;  // the second byte of a character
            path[i] = '/';
        }
        checked = next = i + 1;
        utf8 = true;
    }
}
