// Writes a save section through SaveBuffer's two passes, as the save writer does.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "base/save_buffer.h"

inline std::vector<uint8_t> WriteSaveSection(const std::function<void()>& writer) {
    SaveBuffer.BeginWrite(nullptr);
    writer();
    std::vector<uint8_t> bytes(static_cast<size_t>(SaveBuffer.Position));
    SaveBuffer.BeginWrite(bytes.data());
    writer();
    return bytes;
}
