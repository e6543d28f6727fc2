/*
 * Builds, resets and moves save snapshots and finds them in the slot cache by key. Whenever a
 * snapshot's parts are replaced, Link is called again so that its variables point at its own
 * system record and not at the record they were taken from.
 */
#include "save/save_slot_cache.h"

#include <utility>

Game_SaveState::Game_SaveState() {
    Link();
}

// A self-move returns early. Both sides are relinked: this side's variables came from other and
// still point at other.system, and other's moved-from variables must point back at its own record.
Game_SaveState& Game_SaveState::operator=(Game_SaveState&& other) noexcept {
    if (this == &other) return *this;
    map = std::move(other.map);
    system = std::move(other.system);
    variables = std::move(other.variables);
    player = std::move(other.player);
    pictures = std::move(other.pictures);
    database = std::move(other.database);
    replaySection = std::move(other.replaySection);
    FileTime = other.FileTime;
    CheckedStamp = other.CheckedStamp;
    Link();
    other.Link();
    return *this;
}

void Game_SaveState::ResetToDefault() {
    map = Game_Map();
    system = SystemStateRecord();
    variables = Game_Variables();
    player = Game_Player();
    pictures = PictureListRecord();
    database = Database();
    replaySection.clear();
    Link();
    // Cleared after the reset. A slot value write marks the snapshot as coming from a file by
    // setting this to 1.
    system.StateFromFile = 0;
}

void Game_SaveState::FillFromLive() {
    variables = Variables;
    system = SystemState;
    map = CurrentMap;
    player = CurrentPlayer;
    pictures = Game_PictureList;
    database = VariableDb;
    Link();
}

void SaveSlotCache::Clear() {
    Snapshots.clear();
    ValidSlots.clear();
    AbsentSlots.clear();
}

// operator[] inserts a default-built snapshot for an unknown key, and the constructor links it, so
// every lookup of a new key adds an entry.
Game_SaveState& SaveSlotCache::Snapshot(const std::string& key) {
    return Snapshots[key];
}
