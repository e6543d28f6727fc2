// Movement scripts: a route of movement commands with its six settings, read
// from the data files and written to and read from save data.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct MoveCommand {
    uint8_t code = 0;           // 0 to 58; higher codes do nothing
    std::vector<int32_t> args;  // literal values or variable call IDs
    std::string text;           // bytes as stored, never converted

    // Mode 0 reads the data-file form from DataReader, mode 1 the save form
    // from SaveBuffer.
    bool Read(int mode);
};

struct MoveRoute {
    // 0 move type, 1 animation speed, 2 move speed, 3 move frequency,
    // 4 option bits of the owning page, 5 route flags (bit 0 repeat, bit 1
    // skip a step that cannot be made).
    uint8_t bytes[6] = {0, 3, 3, 3, 3, 2};
    std::vector<MoveCommand> commands;

    // False when the stored command count is out of range (nothing further is
    // read) or, in mode 1, when the save data end first (SaveBuffer.OverRead).
    bool Read(int mode);
    void Save() const;
};
