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
    size_t start = 0;
    while (start < path.size()) {
        size_t end = path.find('/', start);
        if (end == std::string::npos) end = path.size();
        const bool utf8 = IsWellFormedUtf8(std::string_view(path).substr(start, end - start));
        for (size_t i = start; i < end; ++i) {
            if (!utf8 && IsDoubleByteLead(codePage, static_cast<unsigned char>(path[i])) && i + 1 < end)
                ++i;
            else if (path[i] == '\\')
                path[i] = '/';
        }
        start = end + 1;
    }
}
