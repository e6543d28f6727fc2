// What the reading of game fonts' character maps has done since the process
// started (tests): font_character_map.cpp reads a map before FreeType opens
// a face.
#pragma once

#include <cstdint>

namespace platform::gfx::fonts {

struct CharacterMapCounts {
    // Maps read through for their records.
    uint64_t mapReads = 0;
    // Subtables read through for the bytes FreeType checks of them and the
    // characters they map.
    uint64_t subtableReads = 0;
};
CharacterMapCounts CharacterMapCountsNow();

}  // namespace platform::gfx::fonts
