// Save-data commands: save and load, and reading and writing single values of a slot.
#pragma once

#include <cstdint>
#include <string>

#include "base/link_record.h"

struct EventCommand;
class Game_EventInterpreter;

// The slot operations of the save subsystem and what the commands need of
// the shell and the screen, connected by the globals table
// (shell/engine_globals.h). Unconnected, the commands do nothing.
struct ScriptSaveLinksRecord {
    void (*flushPendingWrites)() = [] {};
    // Copies the key and button permissions of the input into SystemState.
    void (*storeKeySettings)() = [] {};
    void (*saveGame)(const std::string& prefix, int32_t slot) = [](const std::string&, int32_t) {};
    bool (*loadGame)(const std::string& prefix, int32_t slot, bool apply,
                     bool replay) = [](const std::string&, int32_t, bool, bool) { return false; };
    int32_t (*readSlotVariable)(const std::string& prefix, int32_t slot,
                                int32_t id) = [](const std::string&, int32_t, int32_t) { return 0; };
    std::string (*readSlotString)(const std::string& prefix, int32_t slot, int32_t id) =
        [](const std::string&, int32_t, int32_t) { return std::string(); };
    void (*writeSlotVariable)(const std::string& prefix, int32_t slot, int32_t id,
                              int32_t value) = [](const std::string&, int32_t, int32_t, int32_t) {};
    void (*writeSlotString)(const std::string& prefix, int32_t slot, int32_t id, const std::string& text) =
        [](const std::string&, int32_t, int32_t, const std::string&) {};
};
#define SCRIPT_SAVE_LINKS_ENTRIES(X) \
    X(flushPendingWrites)            \
    X(storeKeySettings)              \
    X(saveGame)                      \
    X(loadGame)                      \
    X(readSlotVariable)              \
    X(readSlotString)                \
    X(writeSlotVariable)             \
    X(writeSlotString)
ENGINE_LINK_RECORD(ScriptSaveLinksRecord, SCRIPT_SAVE_LINKS_ENTRIES)

extern ScriptSaveLinksRecord ScriptSaveLinks;

// Save and load (220).
bool CmdSaveLoad(Game_EventInterpreter& interpreter, const EventCommand& command);
// Read save data (221).
bool CmdReadSaveData(Game_EventInterpreter& interpreter, const EventCommand& command);
// Write save data (222).
bool CmdWriteSaveData(Game_EventInterpreter& interpreter, const EventCommand& command);
