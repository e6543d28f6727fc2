// The save-slot cache. Only what the runtime shell needs exists so far; the
// save subsystem adds the slots.
#pragma once

#include <cstdint>
#include <map>
#include <vector>

struct SaveSlotCache {
    std::map<int32_t, std::vector<uint8_t>> slots;
};

extern SaveSlotCache SaveCache;
