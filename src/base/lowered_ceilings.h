// The setting that lowers the ceilings of base/size_limits.h that a run may
// lower, so that a test checks a total on a game of megabytes ("this game's
// images hold 64 MiB at most") where the real ceiling would take gigabytes.
//
// ENGINE_LOWER_CEILINGS holds entries NAME=BYTES separated by commas: NAME is
// the ceiling's constant (kMaxHeldImageBytes, kMaxHeldSoundBytes,
// kMaxSaveBodyBytes, kMaxStringBytes) and BYTES a whole number above 0, alone
// or followed by KiB, MiB or GiB, at most the constant's value:
//
//     ENGINE_LOWER_CEILINGS=kMaxHeldImageBytes=64MiB,kMaxSaveBodyBytes=8MiB
//
// It is read from the environment only, once as the engine starts; nothing
// in the game folder can lower or raise a ceiling. An entry that would raise
// its ceiling, or that is not such an entry, changes nothing and is said once
// on standard error; the other entries still apply.
#pragma once

#include <string>
#include <string_view>
#include <vector>

// Sets the value in force of every lowerable ceiling from its constant and
// the setting's text (an empty text leaves each at its constant). The lines
// that name the entries ignored, and why.
std::vector<std::string> LowerCeilings(std::string_view setting);

// LowerCeilings with ENGINE_LOWER_CEILINGS, or with no entries where it is
// not set; its lines go to standard error.
void LowerCeilingsFromEnvironment();
