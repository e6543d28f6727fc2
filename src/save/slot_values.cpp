#include "save/slot_values.h"

#include "base/paths.h"
#include "platform/system/sys.h"
#include "save/pending_saves.h"
#include "save/save_game.h"
#include "save/save_slot_cache.h"
#include "texts/localized_text.h"

namespace {

// The self variables of the running event name no value of a slot.
bool inRange(int32_t id, int32_t low) {
    return id >= low && id <= low + 99999;
}

bool relativeSelf(int32_t id) {
    return inRange(id, 1100000) || inRange(id, 1600000);
}

// Makes the slot's snapshot hold the value to change: the file's contents,
// or the default state when there is no valid file, which is written at once
// so that the slot exists before the value is set. Null for a refused name.
Game_SaveState* snapshotForWrite(const std::string& prefix, int32_t slot, std::string* name) {
    if (!SlotFileName(prefix, slot, false, name)) return nullptr;
    const std::string key = SlotKey(*name);
    const uint8_t wasValid = SaveCache.ValidSlots[key];
    // A load that stops because the game is to end tells nothing of the
    // file: the value is not written, rather than into a default state that
    // would replace the slot's save.
    if (!LoadGame(prefix, slot, false, false) && Sys_TerminationDue()) return nullptr;
    Game_SaveState& snapshot = SaveCache.Snapshot(key);
    if (SaveCache.ValidSlots[key] == 0) snapshot.ResetToDefault();
    // A slot without a valid file is written at once. A file that cannot be
    // written is reported by the test before the write and by the write
    // itself; the value still goes into the snapshot.
    if (wasValid == 0 || SaveCache.ValidSlots[key] == 0) {
        if (!SaveFileWritable(*name)) ReportUnwritableSaveFile(*name);
        WriteSaveFile(*name, 1);
    }
    return &snapshot;
}

void markWritten(Game_SaveState& snapshot, const std::string& name) {
    const std::string key = SlotKey(name);
    snapshot.system.StateFromFile = 1;
    AddPendingSave(name);
    SaveCache.AbsentSlots[key] = 0;
    SaveCache.ValidSlots[key] = 1;
}

}  // namespace

int32_t ReadSlotVariable(const std::string& prefix, int32_t slot, int32_t id) {
    if (slot < 0 || relativeSelf(id)) return 0;
    std::string name;
    if (!SlotFileName(prefix, slot, false, &name)) return 0;
    if (!LoadGame(prefix, slot, false, false)) return 0;
    Game_SaveState& s = SaveCache.Snapshot(SlotKey(name));
    s.Link();
    return s.variables.GetVariable(id, &s.database);
}

std::string ReadSlotString(const std::string& prefix, int32_t slot, int32_t id) {
    if (slot < 0) return LocalizedText("ERROR -1番目以下のデータを読みに行っています");
    if (inRange(id, 1600000)) return std::string();
    std::string name;
    if (!SlotFileName(prefix, slot, false, &name)) return std::string();
    if (!LoadGame(prefix, slot, false, false)) return std::string();
    Game_SaveState& s = SaveCache.Snapshot(SlotKey(name));
    s.Link();
    return s.variables.GetVariableString(id, &s.database);
}

void WriteSlotVariable(const std::string& prefix, int32_t slot, int32_t id, int32_t value) {
    if (relativeSelf(id)) return;
    std::string name;
    Game_SaveState* s = snapshotForWrite(prefix, slot, &name);
    if (!s) return;
    s->Link();
    s->variables.SetVariable(id, value, &s->database);
    markWritten(*s, name);
}

void WriteSlotString(const std::string& prefix, int32_t slot, int32_t id, const std::string& text) {
    if (inRange(id, 1600000)) return;
    std::string name;
    Game_SaveState* s = snapshotForWrite(prefix, slot, &name);
    if (!s) return;
    s->Link();
    s->variables.SetVariableString(id, &s->database, text);
    markWritten(*s, name);
}
