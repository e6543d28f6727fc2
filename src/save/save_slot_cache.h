// The save-slot cache and the deferred slot writes. Only what the runtime
// shell calls exists so far; the save subsystem adds the slots.
#pragma once

#include <cstdint>
#include <map>
#include <vector>

struct SaveSlotCache {
    std::map<int32_t, std::vector<uint8_t>> slots;
};

extern SaveSlotCache SaveCache;

// Writes every slot that the slot-write commands left pending.
void FlushPendingSaveWrites();
