#include "save/pending_saves.h"

#include <vector>

#include "save/save_game.h"
#include "save/save_slot_cache.h"

void AddPendingSave(const std::string& name) {
    SaveCache.PendingWrites[name] = 1;
}

void RemovePendingSave(const std::string& name) {
    SaveCache.PendingWrites[name] = 0;
}

void FlushPendingSaveWrites() {
    // A failed write is reported, and the report's wait pumps messages: the
    // names are taken first so nothing done meanwhile disturbs the walk.
    std::vector<std::string> names;
    for (const auto& [name, pending] : SaveCache.PendingWrites)
        if (pending == 1) names.push_back(name);
    for (const std::string& name : names) {
        auto it = SaveCache.PendingWrites.find(name);
        if (it == SaveCache.PendingWrites.end() || it->second != 1) continue;
        WriteSaveFile(name, 2);
    }
    SaveCache.PendingWrites.clear();
}
