/*
 * Converts between a written save buffer and a slot file's bytes, and tests a file once it has
 * been read. PackSaveFile fills the header with random bytes and takes the check value over the
 * unpacked body with the header's seed byte. It then packs the body as one LZ4 block, stores both
 * sizes, scrambles everything after the header and writes the keys, sum, check value, format and
 * UTF-8 mark into the header. UnpackSaveFile undoes the scramble according to the format and
 * unpacks format 2. Callers then pass the offset just past the end marker to GuardOldFormatSum and
 * SaveFileIntact.
 */
#include "save/save_slot_file.h"

#include <lz4.h>

#include <chrono>
#include <cstring>
#include <new>
#include <random>

#include "base/size_limits.h"
#include "data/data_file_guard.h"

namespace {

// Header offsets; the other header bytes stay random. Formats 1 and 2 keep their keys at 0, 1 and
// 5 and their sum at 3, while format 0 keeps keys at 0, 3 and 9 and its sum at 2.
constexpr int32_t kFormatByte = 8;
constexpr int32_t kUtf8Byte = 6;
constexpr int32_t kSeedByte = 9;
constexpr int32_t kCheckHigh = 4;
constexpr int32_t kCheckLow = 7;
constexpr int32_t kSumByte = 3;
constexpr int32_t kOldSumByte = 2;
// LZ4 cannot expand a block by more than this factor.
constexpr int64_t kLz4MaxRatio = 255;

// Stores little-endian through an unsigned value, so a negative number keeps its bits; getI32
// reads them back the same way.
void putI32(uint8_t* p, int32_t v) {
    const uint32_t u = static_cast<uint32_t>(v);
    p[0] = static_cast<uint8_t>(u);
    p[1] = static_cast<uint8_t>(u >> 8);
    p[2] = static_cast<uint8_t>(u >> 16);
    p[3] = static_cast<uint8_t>(u >> 24);
}

int32_t getI32(const uint8_t* p) {
    return static_cast<int32_t>(uint32_t{p[0]} | (uint32_t{p[1]} << 8) | (uint32_t{p[2]} << 16) |
                                (uint32_t{p[3]} << 24));
}

// A single generator for the process, seeded on first use from both clocks combined by XOR.
std::mt19937& headerRandom() {
    static std::mt19937 random(
        static_cast<uint32_t>(std::chrono::steady_clock::now().time_since_epoch().count() ^
                              std::chrono::system_clock::now().time_since_epoch().count()));
    return random;
}

// Takes the top 8 bits of each 32-bit draw.
uint8_t randomByte() {
    return static_cast<uint8_t>(headerRandom()() >> 24);
}

// Whether an older file was scrambled (any of its key bytes set), and so
// carries the sum byte of the data-file guard.
bool oldFormatKeyed(const UnpackedSaveFile& file) {
    const uint8_t* d = file.data.data();
    return file.format == 0 ? (d[0] || d[3] || d[9]) : (d[0] || d[1] || d[5]);
}

uint8_t oldFormatSum(const UnpackedSaveFile& file) {
    return file.data[file.format == 0 ? kOldSumByte : kSumByte];
}

// The end must lie past the header and inside the unpacked data, so the sums never read outside
// the buffer.
bool endFits(const UnpackedSaveFile& file, int32_t end) {
    return end >= kSaveHeaderSize && end <= static_cast<int32_t>(file.data.size());
}

}  // namespace

uint16_t SaveCheckValue(const uint8_t* data, int32_t start, int32_t end, uint8_t seed) {
    // Two running sums (Fletcher's) started from the seed: a swapped pair of
    // bytes changes the second even where it leaves the first alone.
    // The sums are reduced once per block, not per byte: the result is the
    // same, and 4096 bytes cannot overflow the second sum (under 2.2e9).
    constexpr int32_t kBlock = 4096;
    // Example: seed 0 and the single byte 10 give a = 11 and b = 90 + 11 = 101. Both are below
    // 251, so the result is 101 << 8 | 11 = 25867.
    uint32_t a = 1u + seed;
    uint32_t b = 0x5Au ^ seed;
    for (int32_t p = start; p < end;) {
        const int32_t blockEnd = end - p > kBlock ? p + kBlock : end;
        for (; p < blockEnd; ++p) {
            a += data[p];
            b += a;
        }
        a %= 251u;
        b %= 251u;
    }
    return static_cast<uint16_t>((b << 8) | a);
}

std::vector<uint8_t> PackSaveFile(const std::vector<uint8_t>& buffer, int32_t bodySize) {
    uint8_t keys[3];
    // When all three keys come out zero, they are drawn once more; a second draw of all zeros is
    // kept.
    for (int attempt = 0; attempt < 2; ++attempt) {
        for (uint8_t& k : keys)
            k = randomByte();
        if (keys[0] || keys[1] || keys[2]) break;
    }
    uint8_t header[kSaveHeaderSize];
    for (uint8_t& h : header)
        h = randomByte();

    const int32_t bodyEnd = kSaveBodyStart + bodySize;
    // Sized for the worst-case LZ4 block after the 28 leading bytes, then cut to the packed
    // length.
    std::vector<uint8_t> file(static_cast<size_t>(kSaveBodyStart) + LZ4_compressBound(bodySize));
    // The check value covers the sizes as zeros: the reader zeroes them again.
    std::memcpy(file.data() + kSaveHeaderSize, buffer.data() + kSaveHeaderSize,
                kSaveBodyStart - kSaveHeaderSize);
    // Taken over the unpacked buffer from offset 20 with the random seed byte, so the reader
    // checks the body after unpacking it.
    const uint16_t check = SaveCheckValue(buffer.data(), kSaveHeaderSize, bodyEnd, header[kSeedByte]);
    const int packed = LZ4_compress_default(reinterpret_cast<const char*>(buffer.data() + kSaveBodyStart),
                                            reinterpret_cast<char*>(file.data() + kSaveBodyStart), bodySize,
                                            LZ4_compressBound(bodySize));
    file.resize(static_cast<size_t>(kSaveBodyStart) + (packed > 0 ? packed : 0));
    putI32(file.data() + 20, bodySize);
    putI32(file.data() + 24, packed);

    uint8_t sum = 0;
    // Scrambles from offset 20 to the end with the keys and collects the guard's sum. The header
    // is replaced afterwards, so the keys and the sum must be written after this call.
    DataFileGuard(file.data(), kSaveHeaderSize, static_cast<int32_t>(file.size()), 3, keys, -1, &sum, 2, "");
    std::memcpy(file.data(), header, kSaveHeaderSize);
    file[0] = keys[0];
    file[1] = keys[1];
    file[5] = keys[2];
    file[kSumByte] = sum;
    file[kCheckHigh] = static_cast<uint8_t>(check >> 8);
    file[kCheckLow] = static_cast<uint8_t>(check);
    file[kFormatByte] = kSaveFormatWritten;
    file[kUtf8Byte] = 'U';
    return file;
}

SaveFileOpen UnpackSaveFile(std::vector<uint8_t> file, UnpackedSaveFile* out) {
    // Size bounds come before any unscrambling: a file shorter than the header or larger than the
    // body ceiling is refused.
    if (static_cast<int64_t>(file.size()) < kSaveHeaderSize) return SaveFileOpen::Unreadable;
    if (file.size() > static_cast<size_t>(CeilingInForce(LowerableCeiling::SaveBodyBytes)))
        return SaveFileOpen::Unreadable;
    const int32_t format = file[kFormatByte];
    // A newer format is reported as TooNew and not as Unreadable.
    if (format > 2) return SaveFileOpen::TooNew;
    const int32_t size = static_cast<int32_t>(file.size());
    out->format = format;
    out->utf8 = file[kUtf8Byte] == 'U';
    if (format == 0) {
        const uint8_t keys[3] = {file[0], file[3], file[9]};
        DataFileGuard(file.data(), kSaveHeaderSize, size, 3, keys, 0, nullptr, 1, "");
        out->bodyStart = kSaveHeaderSize;
        out->data = std::move(file);
        return SaveFileOpen::Ok;
    }
    const uint8_t keys[3] = {file[0], file[1], file[5]};
    DataFileGuard(file.data(), kSaveHeaderSize, size, 3, keys, 0, nullptr, 2, "");
    if (format == 1) {
        out->bodyStart = kSaveHeaderSize;
        out->data = std::move(file);
        return SaveFileOpen::Ok;
    }
    // Format 2 must also hold the two size fields.
    if (size < kSaveBodyStart) return SaveFileOpen::Unreadable;
    const int32_t raw = getI32(file.data() + 20);
    const int32_t packed = getI32(file.data() + 24);
    const int32_t left = size - kSaveBodyStart;
    // Sizes from the file are bounded before anything is allocated. The packed size must fit in
    // the bytes present, and the raw size must be within the ceiling and at most 255 times the
    // packed size; for example, packed 100 allows raw up to 25500.
    if (packed <= 0 || packed > left || raw < 0 || raw > CeilingInForce(LowerableCeiling::SaveBodyBytes) ||
        raw > int64_t{packed} * kLz4MaxRatio)
        return SaveFileOpen::Unreadable;
    std::vector<uint8_t> data;
    // An allocation failure is returned as Unreadable instead of propagating.
    try {
        data.resize(static_cast<size_t>(kSaveBodyStart) + raw);
    } catch (const std::bad_alloc&) {
        return SaveFileOpen::Unreadable;
    }
    // Only the header is copied, so bytes 20 to 27 stay zero, as they were when the check value
    // was taken.
    std::memcpy(data.data(), file.data(), kSaveHeaderSize);
    const int got = LZ4_decompress_safe(reinterpret_cast<const char*>(file.data() + kSaveBodyStart),
                                        reinterpret_cast<char*>(data.data() + kSaveBodyStart), packed, raw);
    if (got < 0) return SaveFileOpen::Unreadable;
    // Shrinks to the bytes actually produced when the block unpacks shorter than the stored raw
    // size.
    data.resize(static_cast<size_t>(kSaveBodyStart) + got);
    out->bodyStart = kSaveBodyStart;
    out->data = std::move(data);
    return SaveFileOpen::Ok;
}

void GuardOldFormatSum(UnpackedSaveFile& file, int32_t end, const std::string& path) {
    // Only scrambled files of formats 0 and 1 with an end that fits are tested; the stored sum is
    // passed as the expected value.
    if (file.format > 1 || !endFits(file, end) || !oldFormatKeyed(file)) return;
    uint8_t expected = oldFormatSum(file);
    DataFileGuard(file.data.data(), kSaveHeaderSize, end, 0, nullptr, 3, &expected, 1, path);
}

bool SaveFileIntact(const UnpackedSaveFile& file, int32_t end) {
    const uint8_t* d = file.data.data();
    if (!endFits(file, end)) return false;
    if (file.format <= 1) {
        // A keyed older file must match its stored sum. Format 0 has no check value, so it passes
        // once that test does.
        if (oldFormatKeyed(file) && DataFileSum(d, kSaveHeaderSize, end) != oldFormatSum(file)) return false;
        if (file.format == 0) return true;
    }
    const uint16_t stored = static_cast<uint16_t>(d[kCheckHigh] << 8 | d[kCheckLow]);
    return SaveCheckValue(d, kSaveHeaderSize, end, d[kSeedByte]) == stored;
}
