// The text icons that message tokens draw, loaded once from the basic-data
// folder: the files that "EncodedIconList.xxxxx" lists, or else the files
// named "icon???.png" and "icon????.png".
#pragma once

#include <cstdint>
#include <vector>

#include "platform/system/sys.h"

constexpr int32_t kTextIconLimit = 10000;

struct TextIconTableRecord {
    std::vector<KitHandle> IconHandles;  // by icon number; 0 none
    std::vector<int32_t> IconWidths = std::vector<int32_t>(kTextIconLimit, 0);
    std::vector<int32_t> IconHeights = std::vector<int32_t>(kTextIconLimit, 0);
};

extern TextIconTableRecord TextIconTable;

// Empties the font table (fonts are made again on demand) and loads the text
// icons again.
void LoadTextIcons();
