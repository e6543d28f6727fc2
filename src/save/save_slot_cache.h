// Save snapshots and the slot cache. A snapshot holds a whole play state in
// the live game's own types; the cache keeps one per slot file touched since
// the last reset or applied load, so that single values of a slot are read
// from memory while its file is unchanged.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "map/game_map.h"
#include "map/game_player.h"
#include "screen/pictures/picture_list.h"
#include "state/system_state.h"
#include "variables/database.h"
#include "variables/game_variables.h"

struct Game_SaveState {
    Game_Map map;
    SystemStateRecord system;
    // Linked to this snapshot's own system record.
    Game_Variables variables;
    Game_Player player;
    PictureListRecord pictures;
    Database database;
    // The replay section as stored; the shell turns it into a replay record.
    std::vector<uint8_t> replaySection;
    // The slot file's last-write time when the snapshot last matched it; 0 never.
    uint64_t FileTime = 0;
    // The play-time stamp at which FileTime was last confirmed; -1 never.
    int32_t CheckedStamp = -1;

    Game_SaveState();
    // Snapshots are only moved, never copied.
    Game_SaveState(const Game_SaveState& other) = delete;
    Game_SaveState& operator=(const Game_SaveState& other) = delete;
    // A checked scratch snapshot goes into the cache without a copy.
    Game_SaveState& operator=(Game_SaveState&& other) noexcept;

    // Points the variables at this snapshot's own system record.
    void Link() { variables.systemState = &system; }
    // Back to the state of a fresh snapshot, keeping the file marks.
    void ResetToDefault();
    // Copies the live game in.
    void FillFromLive();
};

struct SaveSlotCache {
    // Keys: the slot file's path lower-cased byte by byte.
    std::map<std::string, Game_SaveState> Snapshots;
    std::map<std::string, uint8_t> ValidSlots;   // 1: the snapshot holds the file's contents
    std::map<std::string, uint8_t> AbsentSlots;  // 1: the last read found no file
    // The key of the file being read.
    std::string CurrentSaveFile;
    // Slot file name, as built, to 1 while its write waits for the end of the
    // frame; 0 after an attempt. A reset drops them with the snapshots they
    // would write.
    std::map<std::string, int32_t> PendingWrites;

    // Forgets every snapshot and mark; the file being read and the pending
    // writes stay.
    void Clear();
    // The key's snapshot, inserted fresh when missing.
    Game_SaveState& Snapshot(const std::string& key);
};

extern SaveSlotCache SaveCache;
