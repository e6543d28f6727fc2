// Key material: archive key strings and their defaults, scramble shifts, seed
// mixes and key-table constants. None of it is compiled in: it lives in the
// settings file "engine_keys.ini" beside the executable (or where the
// ENGINE_KEY_FILE environment variable points), and is never logged.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

// The value of "section.name", or nothing when the file or the entry is missing.
std::optional<std::string> KeyMaterial_Get(const std::string& name);
int64_t KeyMaterial_GetInt(const std::string& name, int64_t fallback);
// True when the settings file was found and holds entries.
bool KeyMaterial_Available();
// Reads the file again (tests point ENGINE_KEY_FILE elsewhere and reload).
void KeyMaterial_Reload();
// The path of the settings file in use.
std::string KeyMaterial_Path();
// Whether the settings file could not be read: missing, no regular file,
// past its size, or unreadable.
bool KeyMaterial_ReadFailed();
// The report of a settings file that could not be read, in the language of
// the messages: which file, and why. Without it no archive opens and no
// protected data file passes its test, so the game's data would be blamed.
std::string KeyMaterial_ReadFailureText();
