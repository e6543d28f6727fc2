#include "save/pending_saves.h"

#include <vector>

#include "save/save_file.h"

void AddPendingSave(const std::string& name) {
    PendingWrites[name] = 1;
}

void RemovePendingSave(const std::string& name) {
    PendingWrites[name] = 0;
}

void FlushPendingSaveWrites() {
    // A failed write is reported, and the report's wait pumps messages: the
    // names are taken first so nothing done meanwhile disturbs the walk.
    std::vector<std::string> names;
    for (const auto& [name, pending] : PendingWrites)
        if (pending == 1) names.push_back(name);
    for (const std::string& name : names) {
        auto it = PendingWrites.find(name);
        if (it == PendingWrites.end() || it->second != 1) continue;
        WriteSaveFile(name, 2);
    }
    PendingWrites.clear();
}
