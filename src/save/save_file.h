// The save-file writer.
#pragma once

#include <cstdint>
#include <string>

// Writes the snapshot of the slot file `name`. Mode 2 is the deferred write
// of the end of a frame. Clears the file's pending mark whatever the outcome.
bool WriteSaveFile(const std::string& name, int32_t mode);
