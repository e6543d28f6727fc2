// Single values of a save slot, read and written through the slot's snapshot
// without loading the slot. Writes change the snapshot at once; the file is
// written at the end of the frame (pending_saves.h).
#pragma once

#include <cstdint>
#include <string>

int32_t ReadSlotVariable(const std::string& prefix, int32_t slot, int32_t id);
std::string ReadSlotString(const std::string& prefix, int32_t slot, int32_t id);
void WriteSlotVariable(const std::string& prefix, int32_t slot, int32_t id, int32_t value);
void WriteSlotString(const std::string& prefix, int32_t slot, int32_t id, const std::string& text);
