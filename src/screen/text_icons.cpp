/*
 * Loads the message text icons into TextIconTable. The previous icon handles are freed, and icon
 * file names and numbers are gathered either from a list file in the basic-data folder or, only
 * when that list is missing, by searching for icon files. Each icon with a number in range is
 * loaded into the slot of that number, with its width and height. An icon's number is read from
 * the characters after the fourth of its name.
 */
#include "screen/text_icons.h"

#include <cstdlib>
#include <string>

#include "base/paths.h"
#include "base/size_limits.h"
#include "base/string_utils.h"
#include "data/data_reader.h"
#include "platform/files/fil.h"
#include "platform/images/img.h"
#include "platform/system/sys.h"
#include "screen/font_table.h"
#include "state/graphic_cache.h"

namespace {

struct IconEntry {
    std::string name;  // relative to the data folder
    int32_t number = -1;
};

// The number written in up to `count` characters of a name from its fifth
// on, read as atoi reads it.
int32_t numberInName(const std::string& name, size_t count) {
    // A name shorter than four characters has no number; "icon012.png" with count 3 reads "012"
    // and gives 12.
    if (name.size() < 4) return -1;
    return std::atoi(name.substr(4, count).c_str());
}

std::vector<IconEntry> listedIcons(const std::string& folder, const std::vector<uint8_t>& bytes) {
    std::vector<IconEntry> entries;
    std::string text(bytes.begin(), bytes.end());
    // Carriage returns are dropped so that lines ending in CR LF and in LF split the same way.
    text = ReplaceAll(text, "\r", "");
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        const std::string line = text.substr(start, end - start);
        // Lines shorter than four characters are skipped; the number comes from up to four
        // characters after the fourth.
        if (line.size() >= 4) entries.push_back({folder + line, numberInName(line, 4)});
        start = end + 1;
    }
    return entries;
}

void findIcons(const std::string& folder, const char* pattern, size_t digits, int32_t minimum,
               std::vector<IconEntry>* entries) {
    FileFindEntry found;
    const FileFindHandle find = Fil_FindFirst((DataPath + folder + pattern).c_str(), &found);
    if (find == -1) return;
    do {
        if (found.isDirectory) continue;
        const int32_t number = numberInName(found.name, digits);
        // The minimum keeps four-digit names out of the range three-digit names cover:
        // "icon0999.png" gives 999, below 1000, and is left out.
        if (number >= minimum) entries->push_back({folder + found.name, number});
    } while (Fil_FindNext(find, &found) == 0);
    Fil_FindClose(find);
}

}  // namespace

void LoadTextIcons() {
    ClearFontTable();
    TextIconTableRecord& table = TextIconTable;
    for (KitHandle handle : table.IconHandles)
        if (handle > 0) Sys_DeleteHandle(handle);
    table.IconHandles.clear();
    // Sizes are reset for every number, while the handle list grows only as far as the highest
    // icon loaded.
    table.IconWidths.assign(kTextIconLimit, 0);
    table.IconHeights.assign(kTextIconLimit, 0);

    const std::string folder = ReplaceAll(BasicDataFolderName, "\\", "/");
    std::vector<IconEntry> entries;
    std::vector<uint8_t> list;
    const std::string listPath = DataPath + folder + "EncodedIconList.xxxxx";
    const WholeFileRead read = ReadWholeDataFile(listPath, &list, kMaxIconListBytes);
    // Only a list that does not open lets the icon files be searched for: one
    // that opens but cannot be held names no icons.
    if (read == WholeFileRead::Read) {
        entries = listedIcons(folder, list);
    } else if (read == WholeFileRead::Missing) {
        findIcons(folder, "icon???.png", 3, 0, &entries);
        findIcons(folder, "icon????.png", 4, 1000, &entries);
    }
    for (const IconEntry& entry : entries) {
        // Numbers outside 0 to kTextIconLimit - 1 have no slot and are skipped, as are files that
        // fail to load.
        if (entry.number < 0 || entry.number >= kTextIconLimit) continue;
        const KitHandle handle = LoadDividedGraphic(1, 1, nullptr, false, entry.name);
        if (handle == -1) continue;
        const size_t at = static_cast<size_t>(entry.number);
        // A later entry with the same number replaces the earlier one, whose handle is deleted
        // first.
        if (table.IconHandles.size() < at + 1) table.IconHandles.resize(at + 1, 0);
        if (table.IconHandles[at] > 0) Sys_DeleteHandle(table.IconHandles[at]);
        table.IconHandles[at] = handle;
        Img_GetSize(handle, &table.IconWidths[at], &table.IconHeights[at]);
    }
}
