#include "save/save_game.h"

#include "save/pending_saves.h"

bool WriteSaveFile(const std::string& name, int32_t) {
    RemovePendingSave(name);
    return false;
}
