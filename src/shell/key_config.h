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

// The key scans of the key-input command, on InputState. `lastKey` and
// `lastButton` remember, between calls, a key or button that must not end the
// wait (one already held when the command started).
//
// A keyboard code 100 to 355 tests that key alone. Otherwise the scan codes
// 2 to 146 are searched in order, passing over BS, Enter, the Shift keys,
// SPACE, Caps and Kana. With `clear` or `onlyNew` a key counts only when it
// was not held in the previous poll and is not `lastKey`; with `clear` the
// key found is remembered. Returns the key's code (scan code + 100) or 0.
int32_t ScanKeyboardKey(bool clear, bool onlyNew, int32_t& lastKey, int32_t code);
// A pad code 301 to 315 tests that button alone (300 and 316 to 320 give 0);
// otherwise the first held button of 1 to 15 is taken. The button that
// `lastButton` holds gives 0; with `clear` the button found is remembered.
// Returns the pad code (300 + button) or 0.
int32_t ScanPadButton(bool clear, bool onlyNew, int32_t& lastButton, int32_t code);
