// Saving the live game into a slot file and loading a slot file, into the
// slot's snapshot or into the live game.
#pragma once

#include <cstdint>
#include <string>

// Writes the snapshot of the slot file `name`. Mode 0 reports nothing, 1
// reports with the running command's location, 2 is the deferred write of
// the end of a frame. Clears the file's pending mark whatever the outcome.
bool WriteSaveFile(const std::string& name, int32_t mode);
