// The bytes of a save slot file: a 20-byte header, then the body's raw and
// packed sizes and the body as one LZ4 block, all after the header scrambled
// with the data-file guard. Older files hold the body unpacked at offset 20
// (format 1 scrambled with the same scramble, format 0 with the older one).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

constexpr int32_t kSaveHeaderSize = 20;
// Offset of the body in a written buffer and in an unpacked format-2 file.
constexpr int32_t kSaveBodyStart = 28;
constexpr uint8_t kSaveMarker = 25;
constexpr uint8_t kSaveFormatWritten = 2;

// The 16-bit check value over data[start, end) with its seed byte.
uint16_t SaveCheckValue(const uint8_t* data, int32_t start, int32_t end, uint8_t seed);

// Turns a written buffer (body from offset 28, bodySize bytes) into the
// file's bytes: random header and keys, check value, LZ4 block, scramble.
std::vector<uint8_t> PackSaveFile(const std::vector<uint8_t>& buffer, int32_t bodySize);

enum class SaveFileOpen {
    Ok,
    // The format is newer than this engine reads.
    TooNew,
    // The header or the block cannot be read: the file is left as it is.
    Unreadable,
};

// A slot file made ready for the section readers.
struct UnpackedSaveFile {
    std::vector<uint8_t> data;  // header, then the body from bodyStart
    int32_t format = 0;
    int32_t bodyStart = 0;
    bool utf8 = false;
};

// Unscrambles and unpacks the file's bytes. Sizes from the file are checked
// against the bytes there and kMaxSaveBodyBytes before anything is allocated.
SaveFileOpen UnpackSaveFile(std::vector<uint8_t> file, UnpackedSaveFile* out);

// The sum test of a scrambled older file (formats 0 and 1) over the body up
// to end, the offset just past the end marker: a file that fails it was
// altered, and like any data file that fails its test it is renamed to
// ".broken" and the program ends.
void GuardOldFormatSum(UnpackedSaveFile& file, int32_t end, const std::string& path);

// The tests that follow the end marker: end is the offset just past it.
// False when the check value (formats 1 and 2) or the old sum byte (format 0
// and 1 files with keys) does not match.
bool SaveFileIntact(const UnpackedSaveFile& file, int32_t end);
