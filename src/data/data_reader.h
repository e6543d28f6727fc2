// The one read cursor over a data file held in memory. Every read is bounded:
// a read past the end, or a count that the bytes left cannot hold, throws the
// loaders' integer exception (-1), which the loader turns into its
// "damaged file" report.
#pragma once

#include <cstdint>
#include <new>
#include <string>
#include <vector>

#include "base/size_limits.h"
#include "platform/files/fil.h"

constexpr int kDataFileDamaged = -1;

class DataReader {
  public:
    static std::vector<uint8_t> buffer;
    static int32_t position;
    static int32_t utf8;  // 1 when the texts of the current file are UTF-8

    // Reads the whole file through the platform's file layer (archives first,
    // then plain files) into a fresh buffer; position 0. False when it cannot
    // be opened.
    static bool LoadFile(const std::string& path);
    // Parses bytes the caller already holds.
    static void SetBuffer(std::vector<uint8_t> bytes);
    static void Release();

    static uint8_t ReadByte() {
        if (position < 0 || static_cast<size_t>(position) >= buffer.size()) Damaged();
        return buffer[static_cast<size_t>(position++)];
    }
    static int16_t ReadInt16();
    static int32_t ReadInt32() {
        if (position < 0 || static_cast<size_t>(position) + 4 > buffer.size()) Damaged();
        const uint8_t* p = buffer.data() + position;
        position += 4;
        return static_cast<int32_t>(uint32_t{p[0]} | (uint32_t{p[1]} << 8) | (uint32_t{p[2]} << 16) |
                                    (uint32_t{p[3]} << 24));
    }
    static void ReadBytes(void* destination, int32_t count);
    // count little-endian 32-bit values at once (tile layers).
    static void ReadInt32Array(int32_t* destination, int32_t count);
    // A text: i32 byte count including the terminating zero, then the bytes,
    // converted from the game's code page unless the file is UTF-8.
    static std::string ReadText();
    // The same, kept within a work area of the given size (bytes and the
    // converted text with its zero); longer texts are cut there.
    static std::string ReadShortText(int32_t workArea = 512);
    // A text stored in the game's code page, left unconverted.
    static std::string ReadRawText();
    static void Skip(int32_t count);

    static int32_t Remaining();
    // Throws when count is negative or count items of at least bytesEach
    // bytes cannot fit in what is left.
    static void RequireCount(int64_t count, int64_t bytesEach) {
        if (count < 0 || (bytesEach > 0 && count * bytesEach > Remaining())) Damaged();
    }
    // Throws the loaders' integer exception.
    [[noreturn]] static void Damaged();
};

// The kinds of data-file header.
enum class DataFileKind { CommonEvents, TileSets, Database, GameData, Map };

// Where each kind of data file keeps its header bytes.
struct DataFileHeaderLayout {
    int32_t length;      // 10, or 20 for maps
    int32_t letters[4];  // 'Z', 'E', 'R', 'K'
    int32_t kindAt;
    char kindLetter;   // 'C' for common events, 'M' for the others
    int32_t utf8At;    // 'U' there flags UTF-8 texts
    int32_t keyAt[3];  // key bytes, in the order the guard takes them
    int32_t checkAt;   // the body's sum; -1 when the kind has no check
};
DataFileHeaderLayout HeaderLayoutOf(DataFileKind kind);

struct DataFileHeaderInfo {
    int32_t length = 0;  // 10, or 20 for maps
    bool scrambled = false;
    uint8_t keys[3] = {};
    bool hasCheck = false;
    uint8_t checkByte = 0;
};

// Checks the header of the file in DataReader's buffer, unscrambles a
// scrambled body in place, sets the UTF-8 flag and moves the position past
// the header. Throws the integer exception when the file is shorter than its
// header.
DataFileHeaderInfo CheckDataFileHeader(DataFileKind kind, const std::string& path);
// The test at the end of a successful parse: when a key byte is non-zero the
// body's sum up to the position must match (a mismatch ends the program).
void FinishDataFileCheck(const DataFileHeaderInfo& header, const std::string& path);

// Runs read over the file in DataReader's buffer; false when it threw the
// loaders' integer exception or ran out of memory: a size that no memory
// holds is damage too.
template <class Read>
bool TryDataRead(Read&& read) {
    try {
        read();
    } catch (int) {
        return false;
    } catch (const std::bad_alloc&) {
        return false;
    }
    return true;
}

// Reports a path of 255 UTF-16 units or more; true when it did.
bool CheckPathLength(const std::string& path);

// Reads a whole file through the platform's file layer (archives first, then
// plain files), after the path-length check, within limit bytes and
// kMaxDataFileBytes. Missing when it cannot be opened; TooLarge, with bytes
// emptied, when it holds more or memory cannot hold it.
WholeFileRead ReadWholeDataFile(const std::string& path, std::vector<uint8_t>* bytes,
                                int64_t limit = kMaxDataFileBytes);
// ReadWholeDataFile without the path-length check: a read of the same file
// again within one load, whose path was checked (and reported) once.
WholeFileRead ReadWholeDataFileAgain(const std::string& path, std::vector<uint8_t>* bytes,
                                     int64_t limit = kMaxDataFileBytes);
