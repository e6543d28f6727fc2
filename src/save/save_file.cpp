#include "save/save_file.h"

#include "save/pending_saves.h"

// Stand-in until the save snapshots land: there is nothing to write yet.
bool WriteSaveFile(const std::string& name, int32_t) {
    RemovePendingSave(name);
    return false;
}
