/*
 * Tests the save slot file format. PackSaveFile compresses a save buffer with LZ4 behind a 28-byte
 * header and scrambles every byte from 20 on with DataFileGuard, using keys it stores in the
 * header. UnpackSaveFile reverses this, and it also reads the uncompressed older formats 0 and 1,
 * which have a 20-byte header. A check value over the unpacked bytes lets SaveFileIntact detect
 * damage. The tests read a packed file by hand, round-trip it, cut it short, rebuild old files,
 * and compare the check value with a byte-by-byte reference.
 */
#include "save/save_slot_file.h"

#include <gtest/gtest.h>
#include <lz4.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "data/data_file_guard.h"

namespace {

// Builds an unpacked buffer with bodySize bytes after kSaveBodyStart. Most bytes are 3, and every
// seventh byte holds the low byte of its index (i = 7 gives 7, i = 8 gives 3), which gives LZ4
// repeats to shrink; the first and last body bytes are kSaveMarker.
std::vector<uint8_t> sampleBuffer(int32_t bodySize) {
    std::vector<uint8_t> buffer(kSaveBodyStart + bodySize);
    for (int32_t i = 0; i < bodySize; ++i)
        buffer[kSaveBodyStart + i] = static_cast<uint8_t>(i % 7 == 0 ? i : 3);
    buffer[kSaveBodyStart] = kSaveMarker;
    buffer.back() = kSaveMarker;
    return buffer;
}

// Copies 4 bytes with memcpy, so an unaligned offset such as 20 is fine; the value is read in host
// byte order.
int32_t i32At(const std::vector<uint8_t>& b, size_t at) {
    int32_t v;
    std::memcpy(&v, b.data() + at, 4);
    return v;
}

// Reads a packed file by hand: the guard's scramble, then liblz4 itself.
TEST(SaveSlotFile, PackedFileParsedByHand) {
    const std::vector<uint8_t> buffer = sampleBuffer(5000);
    std::vector<uint8_t> file = PackSaveFile(buffer, 5000);
    // A packed file holds at least the 28 header bytes: byte 8 is the format, 2 for packed files,
    // and byte 6 is the letter U, as in the older formats.
    ASSERT_GT(file.size(), 28u);
    EXPECT_EQ(file[8], 2);
    EXPECT_EQ(file[6], 'U');
    // The three scramble keys sit in header bytes 0, 1 and 5, and the guard's sum in byte 3.
    // Direction 1 undoes the scramble over bytes 20 to the end, revealing the raw size at 20, the
    // compressed size at 24 and the LZ4 stream after them.
    const uint8_t keys[3] = {file[0], file[1], file[5]};
    uint8_t sum = file[3];
    DataFileGuard(file.data(), 20, static_cast<int32_t>(file.size()), 3, keys, 1, &sum, 2, "unused");
    const int32_t raw = i32At(file, 20);
    const int32_t packed = i32At(file, 24);
    EXPECT_EQ(raw, 5000);
    // The compressed stream fills the file exactly from byte 28 to its end.
    EXPECT_EQ(static_cast<size_t>(packed) + 28, file.size());
    std::vector<uint8_t> body(raw);
    ASSERT_EQ(LZ4_decompress_safe(reinterpret_cast<const char*>(file.data() + 28),
                                  reinterpret_cast<char*>(body.data()), packed, raw),
              raw);
    EXPECT_TRUE(std::equal(body.begin(), body.end(), buffer.begin() + 28));
    // The check value covers the unpacked buffer from byte 20 to the end of the body, seeded by
    // header byte 9, and is stored high byte in byte 4 and low byte in byte 7.
    const uint16_t check = SaveCheckValue(buffer.data(), 20, 28 + raw, file[9]);
    EXPECT_EQ(file[4], check >> 8);
    EXPECT_EQ(file[7], check & 0xFF);
}

TEST(SaveSlotFile, RoundTripAndRandomKeys) {
    const std::vector<uint8_t> buffer = sampleBuffer(300);
    const std::vector<uint8_t> a = PackSaveFile(buffer, 300);
    const std::vector<uint8_t> b = PackSaveFile(buffer, 300);
    // Two packs of the same buffer must differ somewhere from byte 20 on, which holds only if the
    // keys are chosen afresh for each pack.
    EXPECT_FALSE(std::equal(a.begin() + 20, a.end(), b.begin() + 20) && a.size() == b.size());
    for (const auto* file : {&a, &b}) {
        UnpackedSaveFile out;
        ASSERT_EQ(UnpackSaveFile(*file, &out), SaveFileOpen::Ok);
        EXPECT_EQ(out.bodyStart, 28);
        EXPECT_TRUE(out.utf8);
        ASSERT_EQ(out.data.size(), buffer.size());
        // Bytes before 20 are header bytes that differ between the two packs, so only the rest is
        // compared; flipping one bit at byte 100 must then fail the check.
        EXPECT_TRUE(std::equal(out.data.begin() + 20, out.data.end(), buffer.begin() + 20));
        EXPECT_TRUE(SaveFileIntact(out, static_cast<int32_t>(out.data.size())));
        out.data[100] ^= 1;
        EXPECT_FALSE(SaveFileIntact(out, static_cast<int32_t>(out.data.size())));
    }
}

TEST(SaveSlotFile, DamagedHeadersAndSizes) {
    const std::vector<uint8_t> good = PackSaveFile(sampleBuffer(400), 400);
    UnpackedSaveFile out;
    std::vector<uint8_t> newer = good;
    // A format byte above 2 is refused as newer instead of being read.
    newer[8] = 3;
    EXPECT_EQ(UnpackSaveFile(newer, &out), SaveFileOpen::TooNew);
    // Every truncation either cannot be read or is caught later by the
    // section readers and the check value; none reads out of bounds.
    for (size_t cut = 0; cut < good.size(); ++cut) {
        std::vector<uint8_t> shortFile(good.begin(), good.begin() + cut);
        UnpackedSaveFile part;
        const SaveFileOpen result = UnpackSaveFile(shortFile, &part);
        // Any cut inside the 28-byte header is unreadable; a longer cut may still unpack, but then
        // its check value must fail.
        if (cut < 28) {
            EXPECT_EQ(result, SaveFileOpen::Unreadable) << cut;
            continue;
        }
        if (result == SaveFileOpen::Ok) {
            EXPECT_FALSE(SaveFileIntact(part, static_cast<int32_t>(part.data.size())));
        }
    }
}

// Writes an unpacked file of format 0 or 1 the way older engines did.
std::vector<uint8_t> oldFormatFile(int32_t format, const std::vector<uint8_t>& body) {
    std::vector<uint8_t> file(20 + body.size());
    std::copy(body.begin(), body.end(), file.begin() + 20);
    file[8] = static_cast<uint8_t>(format);
    file[6] = 'U';
    file[9] = 0x33;
    // The body starts at 20 here, so the check covers bytes 20 to the end, seeded by byte 9
    // (0x33), and is taken before the body is scrambled.
    const uint16_t check = SaveCheckValue(file.data(), 20, static_cast<int32_t>(file.size()), file[9]);
    file[4] = static_cast<uint8_t>(check >> 8);
    file[7] = static_cast<uint8_t>(check);
    uint8_t keys[3];
    uint8_t sum = 0;
    // Format 1 takes its keys from bytes 0, 1 and 5 and keeps the guard's sum in byte 3, with sum
    // mode 2. Format 0 takes them from bytes 0, 3 and 9, so the check seed doubles as a key, and
    // keeps its sum in byte 2, with sum mode 1. Direction -1 applies the scramble.
    if (format == 1) {
        file[0] = 11, file[1] = 22, file[5] = 33;
        keys[0] = file[0], keys[1] = file[1], keys[2] = file[5];
        DataFileGuard(file.data(), 20, static_cast<int32_t>(file.size()), 3, keys, -1, &sum, 2, "");
        file[3] = sum;
    } else {
        file[0] = 44, file[3] = 55;
        keys[0] = file[0], keys[1] = file[3], keys[2] = file[9];
        DataFileGuard(file.data(), 20, static_cast<int32_t>(file.size()), 3, keys, -1, &sum, 1, "");
        file[2] = sum;
    }
    return file;
}

TEST(SaveSlotFile, OlderFormatsAreRead) {
    std::vector<uint8_t> body(90, 4);
    body.front() = body.back() = kSaveMarker;
    for (int32_t format : {0, 1}) {
        UnpackedSaveFile out;
        ASSERT_EQ(UnpackSaveFile(oldFormatFile(format, body), &out), SaveFileOpen::Ok) << format;
        EXPECT_EQ(out.bodyStart, 20);
        EXPECT_TRUE(std::equal(body.begin(), body.end(), out.data.begin() + 20));
        EXPECT_TRUE(SaveFileIntact(out, 20 + 90)) << format;
        out.data[50] ^= 0x10;
        EXPECT_FALSE(SaveFileIntact(out, 20 + 90)) << format;
    }
}

// The check value over long bodies: the sums reduced byte by byte, as the
// value is defined, against the engine's, on the bytes that grow the sums
// fastest and on mixed ones, across the sizes where its blocks end.
TEST(SaveSlotFile, CheckValueOfLongBodies) {
    // Reference value: two running sums reduced modulo 251 after every byte, with a starting at 1
    // plus the seed and b at 0x5A xor the seed, packed as b high and a low. One 0xFF byte with
    // seed 0 gives a = 256 % 251 = 5 and b = (90 + 5) % 251 = 95, so 0x5F05.
    auto byteByByte = [](const std::vector<uint8_t>& data, uint8_t seed) {
        uint32_t a = 1u + seed, b = 0x5Au ^ seed;
        for (uint8_t d : data) {
            a = (a + d) % 251u;
            b = (b + a) % 251u;
        }
        return static_cast<uint16_t>((b << 8) | a);
    };
    for (size_t size : {size_t{1}, size_t{4095}, size_t{4096}, size_t{4097}, size_t{100000}}) {
        for (uint8_t seed : {uint8_t{0}, uint8_t{255}}) {
            // All-0xFF bytes make the unreduced sums grow fastest, and the sizes 4095 to 4097
            // straddle where a block ends, so they test whether the engine's reduction keeps up.
            std::vector<uint8_t> full(size, 0xFF);
            EXPECT_EQ(SaveCheckValue(full.data(), 0, static_cast<int32_t>(size), seed),
                      byteByByte(full, seed))
                << size;
            // The mixed bytes change at every position and shift by one every 128 bytes.
            std::vector<uint8_t> mixed(size);
            for (size_t i = 0; i < size; ++i)
                mixed[i] = static_cast<uint8_t>(i * 131 + (i >> 7));
            EXPECT_EQ(SaveCheckValue(mixed.data(), 0, static_cast<int32_t>(size), seed),
                      byteByByte(mixed, seed))
                << size;
        }
    }
}

}  // namespace
