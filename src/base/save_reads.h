// Short forms for section readers: one read per field whatever its width,
// several fields in one call, and the bound on stored counts.
#pragma once

#include <cstdint>

#include "base/save_buffer.h"

inline bool SaveRead(uint8_t& v) {
    return SaveBuffer.ReadU8(&v);
}
inline bool SaveRead(int16_t& v) {
    return SaveBuffer.ReadI16(&v);
}
inline bool SaveRead(int32_t& v) {
    return SaveBuffer.ReadI32(&v);
}
inline bool SaveRead(float& v) {
    return SaveBuffer.ReadF32(&v);
}

// Reads the fields in order; false at the first read past the end.
template <typename... T>
bool SaveReadAll(T&... v) {
    return (SaveRead(v) && ...);
}

// A stored count of entries taking at least `entryBytes` each: false (with
// the over-read flag) when it is negative or more than the bytes left hold,
// so that nothing is allocated for it.
inline bool SaveCountFits(int64_t count, int64_t entryBytes) {
    if (count >= 0 && count * entryBytes <= SaveBuffer.BytesLeft()) return true;
    SaveBuffer.OverRead = 1;
    return false;
}
