// Damaged, truncated and hostile archives: every operation must fail or give
// bytes, never read or write outside its buffers (the sanitizer build checks).
#include <gtest/gtest.h>

#include <random>

#include "archive_test_util.h"
#include "data/archive/archive_coders.h"
#include "data/archive/archive_variant.h"
#include "support/archive_writer.h"
#include "support/fuzz_driver.h"
#include "support/sample_bytes.h"

namespace {

// Entry paths in the order fuzzEntries assigns them; exercise looks each one up, reaching the
// root, two folder depths and the empty file.
const std::vector<std::string> kPaths = {"Game.dat", "Sub/Deep/Text.txt", "Sub/Pic.png", "Empty", "Huff.bin"};

// One entry for each of the four stored forms, plus a second Huffman entry of random bytes and an
// empty Plain file. Under the 1 KiB span that two bases set, the 2500-byte Huffman entry is above
// 2048 bytes and so is stored head and tail, while the 300-byte one is stored whole.
std::vector<ArchiveWriterEntry> fuzzEntries() {
    std::vector<ArchiveWriterEntry> e(5);
    e[0].data = TextLikeBytes(900, 1);
    e[0].form = ArchiveStoredForm::Lz;
    e[1].data = TextLikeBytes(3000, 2);
    e[1].form = ArchiveStoredForm::LzHuffman;
    e[2].data = ImageLikeBytes(2500, 3);
    e[2].form = ArchiveStoredForm::Huffman;
    e[3].form = ArchiveStoredForm::Plain;
    e[4].data = RandomBytes(300, 4, 7);
    e[4].form = ArchiveStoredForm::Huffman;
    for (size_t i = 0; i < e.size(); ++i)
        e[i].path = kPaths[i];
    return e;
}

// Uses the archive every way a reader can: lookups, reads with seeks, finds.
// Whatever the bytes, every call answers within its contract: a read gives
// at most what was asked for and what the file holds, a seek stays inside
// the file, a find ends.
void exercise(TestArchive& archive) {
    // Entries that damage keeps from opening are skipped; only files that open are held to the
    // bounds below.
    for (const std::string& path : kPaths) {
        ArchivedFile f;
        if (OpenArchivedFile(&f, &archive.record, path, false) != 0) continue;
        const auto size = static_cast<int64_t>(ArchivedFileSize(&f));
        std::vector<uint8_t> buffer(4096);
        const int64_t first = ReadArchivedFile(&f, buffer.data(), 100);
        EXPECT_TRUE(first >= 0 && first <= std::min<int64_t>(100, size)) << path << " " << first;
        // Origin 2 counts from the end, as the expectation shows: the 900-byte file lands at 895,
        // and a file under 5 bytes, such as the empty one, lands at 0.
        SeekArchivedFile(&f, -5, 2);
        EXPECT_EQ(TellArchivedFile(&f), std::max<int64_t>(0, size - 5)) << path;
        // Asks for 4096 bytes, but at most the 5 bytes after the seek may come back.
        const int64_t tail = ReadArchivedFile(&f, buffer.data(), buffer.size());
        EXPECT_TRUE(tail >= 0 && tail <= std::min<int64_t>(5, size)) << path << " " << tail;
        SeekArchivedFile(&f, 3, 0);
        const int64_t rest = ReadArchivedFile(&f, buffer.data(), buffer.size());
        EXPECT_TRUE(rest >= 0 && rest <= std::max<int64_t>(0, size - 3)) << path << " " << rest;
        CloseArchivedFile(&f);
    }
    // Patterns match everything, one folder, a case-differing extension and a missing folder; a
    // null handle, from no match or a refused table, is skipped.
    for (const char* pattern : {"*", "Sub/*", "Sub/Deep/*.TXT", "nothing/*"}) {
        FileFindEntry entry;
        auto find = ArchiveFindFirstIn(&archive.record, pattern, &entry);
        if (!find) continue;
        // The first result counts as one. The cap of 1000 ends a find that cycles through damaged
        // tables, and the expectation then fails.
        int found = 1;
        while (found <= 1000 && ArchiveFindNextIn(find.get(), &entry) == 0)
            ++found;
        EXPECT_LE(found, 1000) << pattern << ": a find must end";
        ArchiveFindCloseIn(std::move(find));
    }
    // Runs only so this lookup meets the damaged tables; its result is not checked.
    uint64_t position, size;
    ArchiveFileLocation(&archive.record, "Sub/Pic.png", &position, &size);
}

// The undamaged archive opens in every mode and gives every entry back whole.
void expectIntact(const std::vector<uint8_t>& bytes, const char* key) {
    const std::vector<ArchiveWriterEntry> entries = fuzzEntries();
    TestArchive archive;
    for (OpenMode mode : {OpenMode::Stream, OpenMode::Whole, OpenMode::Memory}) {
        // Open closes the previous record, so one TestArchive serves every mode.
        ASSERT_EQ(archive.Open(bytes, mode, key), 0) << ModeName(mode);
        for (const ArchiveWriterEntry& entry : entries)
            EXPECT_EQ(archive.Read(entry.path), entry.data) << ModeName(mode) << " " << entry.path;
    }
}

struct Base {
    const char* name;
    ArchiveWriterOptions options;
};

// Keyed; unkeyed with plain tables; and keyed with a plain header. The third copies the first, so
// it keeps the key and the 1 KiB span.
std::vector<Base> bases() {
    std::vector<Base> out;
    ArchiveWriterOptions keyed;
    keyed.keyString = "fuzz";
    keyed.huffmanSpanKiB = 1;
    out.push_back({"keyed", keyed});
    ArchiveWriterOptions open;
    open.noKey = true;
    open.headerPlain = true;
    out.push_back({"no key, plain header", open});
    ArchiveWriterOptions plainHeaderKeyed = keyed;
    plainHeaderKeyed.headerPlain = true;
    out.push_back({"keyed, plain header", plainHeaderKeyed});
    return out;
}

TEST(ArchiveFuzz, MutatedArchivesInEveryMode) {
    std::mt19937 random(12345);
    for (const Base& base : bases()) {
        const auto pristine = WriteArchive(fuzzEntries(), base.options);
        const char* key = base.options.keyString ? base.options.keyString->c_str() : nullptr;
        // The undamaged archive must read back first, so later failures point at the damage and
        // not at the writer.
        expectIntact(pristine, key);
        TestArchive archive;
        FuzzRounds rounds(150);
        for (int round = 0; rounds.Next(); ++round) {
            std::vector<uint8_t> bytes = pristine;
            EditBytesInPlace(bytes, random);
            for (OpenMode mode : {OpenMode::Stream, OpenMode::Whole, OpenMode::Memory}) {
                SCOPED_TRACE(std::string(base.name) + " " + ModeName(mode) + " round " +
                             std::to_string(round));
                // Refusal is an accepted answer; only archives that open are exercised.
                if (archive.Open(bytes, mode, key) != 0) continue;
                exercise(archive);
                // Only memory mode works on archive.image; the close must come before the
                // comparison.
                if (mode == OpenMode::Memory) {
                    CloseArchiveReader(&archive.record);
                    // Even a damaged image is back in its stored form.
                    EXPECT_EQ(archive.image, bytes);
                }
            }
        }
    }
}

// The tables lie at the end: an archive cut anywhere short of its end is
// refused at the open, in every mode.
TEST(ArchiveFuzz, TruncatedArchivesInEveryMode) {
    for (const Base& base : bases()) {
        const auto bytes = WriteArchive(fuzzEntries(), base.options);
        const char* key = base.options.keyString ? base.options.keyString->c_str() : nullptr;
        expectIntact(bytes, key);
        TestArchive archive;
        // Steps of 1 + length / 16 try every length from 0 to 16, then 18, 20, ..., 32, 35. Short
        // cuts are tried byte by byte and long ones in steps near 6%; the full length is never
        // tried.
        for (size_t length = 0; length < bytes.size(); length += 1 + length / 16) {
            std::vector<uint8_t> cut(bytes.begin(), bytes.begin() + length);
            for (OpenMode mode : {OpenMode::Stream, OpenMode::Whole, OpenMode::Memory}) {
                const bool opened = archive.Open(cut, mode, key) == 0;
                EXPECT_FALSE(opened) << base.name << " " << ModeName(mode) << " cut at " << length;
                // A wrongly accepted cut is still exercised, so its reads are checked too.
                if (opened) exercise(archive);
            }
        }
    }
}

// No key and a plain header, so ParseArchiveHeader reads the offsets straight from the written
// bytes.
TEST(ArchiveFuzz, HostileTableFields) {
    ArchiveWriterOptions options;
    options.noKey = true;
    options.headerPlain = true;
    const auto pristine = WriteArchive(fuzzEntries(), options);
    expectIntact(pristine, nullptr);
    ArchiveHeader header;
    ParseArchiveHeader(pristine.data(), &header);
    const size_t block = header.headerBlockOffset;
    // Zero, one, the 32-bit limits, the 64-bit sign bit, all ones and a value just below the
    // 64-bit wrap.
    const uint64_t hostile[] = {0, 1, 0x7FFFFFFFull, 0xFFFFFFFFull, 0x8000000000000000ull, ~0ull, ~0ull - 71};
    std::mt19937 random(99);
    // Every 8-byte field of the file and directory tables, and the header's offsets.
    std::vector<size_t> fields;
    for (size_t at = block + header.fileTableOffset; at + 8 <= pristine.size(); at += 8)
        fields.push_back(at);
    // Header fields at 4 to 44; bytes 0 to 3, which hold the magic and version, stay intact.
    for (size_t at = 4; at < 48; at += 4)
        fields.push_back(at);
    TestArchive archive;
    for (size_t at : fields) {
        for (uint64_t value : hostile) {
            std::vector<uint8_t> bytes = pristine;
            // Header fields take 4 bytes and table fields 8, written low byte first. A header
            // field gets only the low half, so 0x8000000000000000 writes zero there.
            const size_t width = at < 48 ? 4 : 8;
            for (size_t i = 0; i < width; ++i)
                bytes[at + i] = static_cast<uint8_t>(value >> (8 * i));
            for (OpenMode mode : {OpenMode::Whole, OpenMode::Memory}) {
                if (archive.Open(bytes, mode, nullptr) == 0) exercise(archive);
            }
        }
    }
    // Name lengths of the name table.
    for (size_t at = block; at < block + header.fileTableOffset; at += 4) {
        std::vector<uint8_t> bytes = pristine;
        // The low two bytes of each 4-byte slot become 0xFF, whether the slot holds a length or
        // name text.
        bytes[at] = 0xFF;
        bytes[at + 1] = 0xFF;
        if (archive.Open(bytes, OpenMode::Memory, nullptr) == 0) exercise(archive);
    }
}

// A variant 331 archive is loaded from a file through LoadArchiveImage before it is opened. Damage
// in that file must end in a refused load, a refused open, or reads that stay in bounds.
TEST(ArchiveFuzz, ProtectedArchiveWithDamagedImage) {
    ArchiveWriterOptions options;
    options.variant = 331;
    options.keyString = "k";
    const auto pristine = WriteArchive(fuzzEntries(), options);
    TempFolder folder;
    std::mt19937 random(7);
    SetArchiveVariant(331);
    {
        const std::string path = folder.Write("P.zerk", pristine);
        TestArchive archive;
        archive.image.resize(pristine.size());
        ASSERT_TRUE(
            LoadArchiveImage(path, archive.image.data(), static_cast<int64_t>(pristine.size()), "k", 331));
        ASSERT_EQ(OpenArchiveReaderFromMemory(&archive.record, archive.image.data(), archive.image.size(), 0,
                                              0, "k", nullptr),
                  0);
        for (const ArchiveWriterEntry& entry : fuzzEntries())
            EXPECT_EQ(archive.Read(entry.path), entry.data) << entry.path;
    }
    for (int round = 0; round < 60; ++round) {
        std::vector<uint8_t> bytes = pristine;
        for (int k = 0; k < 4; ++k)
            bytes[random() % bytes.size()] ^= static_cast<uint8_t>(random() | 1);
        std::string path = folder.Write("P.zerk", bytes);
        std::vector<uint8_t> image(bytes.size());
        if (!LoadArchiveImage(path, image.data(), static_cast<int64_t>(image.size()), "k", 331)) continue;
        TestArchive archive;
        // The image is copied into the TestArchive, whose destructor closes the record while that
        // image still exists.
        archive.image = image;
        if (OpenArchiveReaderFromMemory(&archive.record, archive.image.data(), archive.image.size(), 0, 0,
                                        "k", nullptr) == 0)
            exercise(archive);
    }
}

TEST(ArchiveFuzz, DecodersOnRandomInput) {
    std::mt19937 random(4242);
    std::vector<uint8_t> out(70000);
    for (int round = 0; round < 3000; ++round) {
        auto input = RandomBytes(1 + random() % 600, static_cast<uint32_t>(round));
        // Plausible headers now and then, so decoding gets going.
        if (round % 2 && input.size() >= 9) {
            uint32_t size = random() % 60000;
            for (int i = 0; i < 4; ++i)
                input[i] = static_cast<uint8_t>(size >> (8 * i));
            uint32_t stored = static_cast<uint32_t>(input.size());
            for (int i = 0; i < 4; ++i)
                input[4 + i] = static_cast<uint8_t>(stored >> (8 * i));
        }
        // Capacity may be 0 or below the named size, so decoders meet a full output buffer; out,
        // at 70000 bytes, always holds that capacity.
        const size_t capacity = random() % out.size();
        // A decode gives the size it wrote, within the capacity, or -1; an LZ
        // stream that is its bare header gives the size that header names.
        const auto inBounds = [&](int64_t got) {
            return got == -1 || (got >= 0 && got <= int64_t(capacity));
        };
        const auto u32At = [&](size_t at) {
            return uint32_t(input[at]) | uint32_t(input[at + 1]) << 8 | uint32_t(input[at + 2]) << 16 |
                   uint32_t(input[at + 3]) << 24;
        };
        const int64_t lz = ArchiveLzDecode(input.data(), input.size(), out.data(), capacity);
        // This case skips inBounds, so a named size such as 50000 is expected even when capacity
        // is smaller.
        if (input.size() >= kArchiveLzHeaderSize && u32At(4) == kArchiveLzHeaderSize)
            EXPECT_EQ(lz, int64_t{u32At(0)}) << round;
        else
            EXPECT_PRED1(inBounds, lz) << round;
        const int64_t table = ArchiveHuffmanDecode(input.data(), input.size(), out.data(), capacity);
        EXPECT_PRED1(inBounds, table) << round;
        // The table decode and the bit-by-bit one agree on every input.
        EXPECT_EQ(ArchiveHuffmanDecodeBitwise(input.data(), input.size(), out.data(), capacity), table)
            << round;
    }
}

}  // namespace
