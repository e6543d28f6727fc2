// What saving and loading reach in the shell above: the replay record, the
// input permissions and the program's end. The shell connects them
// (shell/engine_globals.h); unconnected, a save carries no replay, the
// permissions stay where they are and an end request is ignored.
#pragma once

#include <cstdint>
#include <vector>

#include "base/link_record.h"

struct SystemStateRecord;

struct SaveShellLinksRecord {
    // True while a recorded replay is being played back.
    bool (*replayPlaying)() = nullptr;
    // Reads the replay section at the save cursor into a scratch record;
    // false when it is damaged.
    bool (*readReplaySection)() = nullptr;
    // Makes the stored section the global replay record. With restart the
    // game goes back to the title and plays it back from there.
    void (*useReplaySection)(const std::vector<uint8_t>& section, bool restart) = nullptr;
    // The key-input permissions from the record back into the input state.
    void (*restoreInputPermissions)(const SystemStateRecord& state) = nullptr;
    // Ends the program after a fatal report.
    void (*endProgram)() = nullptr;
};
#define SAVE_SHELL_LINKS_ENTRIES(X) \
    X(replayPlaying)                \
    X(readReplaySection)            \
    X(useReplaySection)             \
    X(restoreInputPermissions)      \
    X(endProgram)
ENGINE_LINK_RECORD(SaveShellLinksRecord, SAVE_SHELL_LINKS_ENTRIES)

extern SaveShellLinksRecord SaveShellLinks;
