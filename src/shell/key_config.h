// The three configured keys (0 decide, 1 cancel, 2 sub), each with one
// keyboard key and one pad button, kept in SystemState; and key names.
// Keyboard codes are scan code + 100 (100 to 355); pad codes 301 to 320 name
// buttons 1 to 20, button n being the mask 0x10 << (n - 1).
#pragma once

#include <cstdint>
#include <string>

struct SystemStateRecord;

// Assigns the code to the slot, swapping with the slot that held it. A code
// out of range changes nothing and is reported in test play. A null state
// means the live SystemState.
void SetKeyConfig(int32_t code, int32_t slot, bool keyboard, SystemStateRecord* state);
// The slot's keyboard code or pad code; 0 for a bad slot or a mask that is no button.
int32_t GetKeyConfig(int32_t slot, bool keyboard, const SystemStateRecord* state);
// Display name of the slot's key, from the live SystemState.
std::string KeyConfigName(int32_t slot, bool keyboard);
// Display name of a keyboard scan code; "???" when it has none.
std::string KeyName(int32_t scanCode);
