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
// Reads the file again (tests point ENGINE_KEY_FILE elsewhere and reload).
void KeyMaterial_Reload();
// The path of the settings file in use.
std::string KeyMaterial_Path();
// Whether the settings file was read and holds every entry the scrambles and
// archives need, none of them empty. Without that no archive opens and no
// protected data or save file passes its test, so the game's data would be
// blamed.
bool KeyMaterial_Usable();
// The report of a settings file that cannot be used, in the language of the
// messages: which file, and why (missing, no regular file, past its size,
// unreadable, holding no entry, or the first needed entry it lacks); empty
// for a usable one.
std::string KeyMaterial_UnusableText();
