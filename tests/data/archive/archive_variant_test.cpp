/*
 * Exercises the reader's variant 331 protection against archives from the test writer. The tests
 * cover a keystream indexed by the position's low three bytes, a reversible scramble of header
 * offsets, and loading a protected file through LoadArchiveImage before opening it from memory.
 * They also cover per-archive tables when two protected archives are open, an AES-CTR layer, and a
 * setup step that does nothing for lower variants. SetArchiveVariant takes no record, so the
 * fixture sets it back to 0 after each test.
 */
#include "data/archive/archive_variant.h"

#include <gtest/gtest.h>

#include <cstring>

#include "archive_test_util.h"
#include "data/archive/archive_aes.h"
#include "support/archive_writer.h"
#include "support/sample_bytes.h"

namespace {

class ArchiveVariant : public ::testing::Test {
  protected:
    void TearDown() override { SetArchiveVariant(0); }
};

// Seeds are offset for each entry, so every entry's data and every archive's data differ; e[2]
// keeps the default form.
std::vector<ArchiveWriterEntry> entriesOf(uint32_t seed) {
    std::vector<ArchiveWriterEntry> e(4);
    e[0].path = "BasicData/Game.dat";
    e[0].data = TextLikeBytes(4000, seed);
    e[0].form = ArchiveStoredForm::LzHuffman;
    e[1].path = "Picture/Title.png";
    e[1].data = ImageLikeBytes(9000, seed + 1);
    e[1].form = ArchiveStoredForm::Huffman;
    e[2].path = "Plain.txt";
    e[2].data = TextLikeBytes(700, seed + 2);
    e[3].path = "Packed.txt";
    e[3].data = TextLikeBytes(3000, seed + 3);
    e[3].form = ArchiveStoredForm::Lz;
    return e;
}

// The reference keystream is the XOR of three 256-byte tables indexed by bytes 0, 1 and 2 of the
// position. Position 0x010203 uses t[3], t[256 + 2] and t[512 + 1], and the stream repeats every
// 2^24 = 16777216 bytes.
uint8_t keystreamByte(const uint8_t* t, uint64_t p) {
    return t[p & 255] ^ t[256 + ((p >> 8) & 255)] ^ t[512 + ((p >> 16) & 255)];
}

TEST_F(ArchiveVariant, KeystreamFollowsItsTablesAndRepeatsEvery16MiB) {
    const uint8_t reserve[15] = {9, 8, 7, 6, 5, 4, 3, 2, 1, 0, 11, 12, 13, 14, 15};
    uint8_t tables[kVariantTableSize];
    DeriveVariantTables(reserve, tables);
    // Some starts run their 1000 bytes across a 256, a 65536 or a 16777216 boundary.
    for (int64_t start : {int64_t{0}, int64_t{5}, int64_t{255}, int64_t{65530}, int64_t{16777210}}) {
        std::vector<uint8_t> a(1000, 0), b(1000, 0);
        // Zero buffers make the output the keystream itself; the last argument true makes the
        // buffer begin at position start.
        VariantCipher(a.data(), tables, start, start + 1000, true);
        VariantCipher(b.data(), tables, start + 16777216, start + 16777216 + 1000, true);
        EXPECT_EQ(a, b) << start;
        for (int i = 0; i < 1000; ++i)
            ASSERT_EQ(a[i], keystreamByte(tables, static_cast<uint64_t>(start + i)));
    }
    // With the buffer as the whole file, the bytes from start on are processed.
    std::vector<uint8_t> whole(600, 0);
    VariantCipher(whole.data(), tables, 100, 600, false);
    EXPECT_EQ(whole[99], 0);
    EXPECT_EQ(whole[100], keystreamByte(tables, 100));
}

TEST_F(ArchiveVariant, HeaderScrambleTouchesOnlyTheOffsetFields) {
    std::vector<uint8_t> header = RandomBytes(64, 3);
    std::vector<uint8_t> scrambled = header;
    // Direction 1 changes only bytes 8 to 39, and -1 restores them exactly.
    ScrambleArchiveHeader(scrambled.data(), 1);
    EXPECT_NE(scrambled, header);
    EXPECT_TRUE(std::equal(header.begin(), header.begin() + 8, scrambled.begin()));
    EXPECT_TRUE(std::equal(header.begin() + 40, header.end(), scrambled.begin() + 40));
    ScrambleArchiveHeader(scrambled.data(), -1);
    EXPECT_EQ(scrambled, header);
}

TEST_F(ArchiveVariant, ProtectedArchivesReadAfterTheirPreload) {
    const std::string key = "a protected key";
    ArchiveWriterOptions options;
    options.variant = 331;
    options.keyString = key;
    auto entries = entriesOf(20);
    auto bytes = WriteArchive(entries, options);
    TempFolder folder;
    std::string path = folder.Write("Data.zerk", bytes);

    SetArchiveVariant(331);
    std::vector<uint8_t> buffer(bytes.size());
    // On success the load returns the buffer it was given; the wrong size and a missing file
    // return null.
    ASSERT_EQ(LoadArchiveImage(path, buffer.data(), static_cast<int64_t>(bytes.size()), key, 331),
              buffer.data());
    ArchiveOpenRecord record;
    ASSERT_EQ(
        OpenArchiveReaderFromMemory(&record, buffer.data(), buffer.size(), 0, 0, key.c_str(), path.c_str()),
        0);
    EXPECT_TRUE(record.variant);
    for (const auto& e : entries) {
        ArchivedFile f;
        ASSERT_EQ(OpenArchivedFile(&f, &record, e.path, false), 0) << e.path;
        std::vector<uint8_t> got(e.data.size());
        EXPECT_EQ(ReadArchivedFile(&f, got.data(), got.size()), static_cast<int64_t>(got.size()));
        EXPECT_EQ(got, e.data) << e.path;
        CloseArchivedFile(&f);
    }
    CloseArchiveReader(&record);

    // The wrong size or a missing file: no image.
    EXPECT_EQ(LoadArchiveImage(path, buffer.data(), static_cast<int64_t>(bytes.size()) - 1, key, 331),
              nullptr);
    EXPECT_EQ(LoadArchiveImage(folder / "Missing.zerk", buffer.data(), 100, key, 331), nullptr);
    // Without the preload the scrambled header makes the archive unreadable.
    TestArchive direct;
    EXPECT_EQ(direct.Open(bytes, OpenMode::Stream, key.c_str()), -1);
}

TEST_F(ArchiveVariant, TwoProtectedArchivesEachGetTheirOwnTables) {
    ArchiveWriterOptions a, b;
    a.variant = b.variant = 331;
    a.keyString = b.keyString = "k";
    // B's options differ from A's only in reserve bytes 3 and 11.
    b.reserve[3] ^= 0x5A;
    b.reserve[11] ^= 0x33;
    auto entriesA = entriesOf(30), entriesB = entriesOf(40);
    auto bytesA = WriteArchive(entriesA, a), bytesB = WriteArchive(entriesB, b);
    TempFolder folder;
    std::string pathA = folder.Write("A.zerk", bytesA), pathB = folder.Write("B.zerk", bytesB);
    SetArchiveVariant(331);
    std::vector<uint8_t> imageA(bytesA.size()), imageB(bytesB.size());
    ASSERT_TRUE(LoadArchiveImage(pathA, imageA.data(), static_cast<int64_t>(imageA.size()), "k", 331));
    ASSERT_TRUE(LoadArchiveImage(pathB, imageB.data(), static_cast<int64_t>(imageB.size()), "k", 331));
    ArchiveOpenRecord ra, rb;
    ASSERT_EQ(OpenArchiveReaderFromMemory(&ra, imageA.data(), imageA.size(), 0, 0, "k", nullptr), 0);
    uint8_t tablesA[kVariantTableSize], tablesB[kVariantTableSize];
    DeriveVariantTables(a.reserve.data(), tablesA);
    DeriveVariantTables(b.reserve.data(), tablesB);
    // Opening a protected archive makes its tables current, so after the second open B's tables
    // replace A's.
    EXPECT_EQ(std::memcmp(CurrentVariantTables(), tablesA, kVariantTableSize), 0);
    ASSERT_EQ(OpenArchiveReaderFromMemory(&rb, imageB.data(), imageB.size(), 0, 0, "k", nullptr), 0);
    EXPECT_EQ(std::memcmp(CurrentVariantTables(), tablesB, kVariantTableSize), 0);
    for (size_t i = 0; i < entriesA.size(); ++i) {
        for (auto [record, entries, tables] :
             {std::tuple{&ra, &entriesA, tablesA}, std::tuple{&rb, &entriesB, tablesB}}) {
            ArchivedFile f;
            ASSERT_EQ(OpenArchivedFile(&f, record, (*entries)[i].path, false), 0);
            // Opening a file switches the current tables to its own archive's, so alternating
            // reads of A and B each decode.
            EXPECT_EQ(std::memcmp(CurrentVariantTables(), tables, kVariantTableSize), 0);
            std::vector<uint8_t> got((*entries)[i].data.size());
            ReadArchivedFile(&f, got.data(), got.size());
            EXPECT_EQ(got, (*entries)[i].data);
            CloseArchivedFile(&f);
        }
    }
    CloseArchiveReader(&ra);
    CloseArchiveReader(&rb);
}

TEST_F(ArchiveVariant, ShortImageGetsOnlyTheAesRegionAfterItsHeader) {
    std::vector<uint8_t> image(100, 0);
    image[16] = 200;  // header-block offset beyond the image: no second region
    for (int i = 49; i < 64; ++i)
        image[i] = static_cast<uint8_t>(i * 7);
    std::vector<uint8_t> before = image;
    // Only bytes 64 to 99 change. ArchiveImageAesKey derives key and counter from the bytes at 49,
    // and running the same CTR over the original 36 bytes reproduces the result.
    ApplyArchiveImageLayers(image.data(), image.size(), "key", 331);
    uint8_t key[16], counter[16];
    ArchiveImageAesKey(before.data() + 49, key, counter);
    AesCtr aes;
    AesInit(&aes, key, counter);
    AesCtrXcrypt(&aes, before.data() + 64, 36);
    EXPECT_EQ(image, before);
}

TEST_F(ArchiveVariant, SetupDoesNothingBelowVariant331) {
    const uint8_t reserve[15] = {};
    std::vector<uint8_t> image(300, 0);
    // Variant 314 leaves the image untouched, while 331 changes bytes only from 64 to 235; bytes
    // before 64 and from 236 on stay zero.
    VariantCipherSetup(0, 314, reserve, image.data(), 64, 236, "k");
    EXPECT_EQ(image, std::vector<uint8_t>(300, 0));
    VariantCipherSetup(0, 331, reserve, image.data(), 64, 236, "k");
    EXPECT_NE(image, std::vector<uint8_t>(300, 0));
    EXPECT_TRUE(std::all_of(image.begin(), image.begin() + 64, [](uint8_t b) { return b == 0; }));
    EXPECT_TRUE(std::all_of(image.begin() + 236, image.end(), [](uint8_t b) { return b == 0; }));
}

}  // namespace
