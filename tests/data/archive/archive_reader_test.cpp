/*
 * Checks the archive reader against archives built by the test writer. Each test writes entries
 * with WriteArchive and opens the bytes as a stream, a whole file or a memory image, mostly
 * through TestArchive. It then reads entries back through ArchivedFile and compares them with what
 * was written. Round trips cover each stored form, key kind, Huffman span, header form, variant
 * and code page. The remaining tests pin down what the reader relies on: key derivation, the
 * positional XOR, case-blind lookup, name padding and restoring a caller's image on close.
 */
#include "data/archive/archive_reader.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <cstring>

#include "archive_test_util.h"
#include "data/key_material.h"
#include "support/archive_writer.h"
#include "support/sample_bytes.h"

namespace {

// Raw bytes of the string, without a terminating zero.
std::vector<uint8_t> bytesOf(const std::string& s) {
    return {s.begin(), s.end()};
}

// Files of every shape: text and pictures, an empty file, folders several
// deep, a name of exactly 4 bytes and Japanese names.
std::vector<ArchiveWriterEntry> sampleEntries(ArchiveStoredForm form) {
    // Write times differ by entry index, since e.size() is read before each push, so 0, 1, 2 and
    // so on are added to the base.
    std::vector<ArchiveWriterEntry> e;
    auto add = [&](const std::string& path, std::vector<uint8_t> data) {
        ArchiveWriterEntry entry;
        entry.path = path;
        entry.data = std::move(data);
        entry.form = form;
        entry.writeTime = 133000000000000000ull + e.size();
        e.push_back(std::move(entry));
    };
    add("Game.dat", TextLikeBytes(5000, 1));
    add("Picture/Title.png", ImageLikeBytes(8000, 2));
    add("Picture/Empty.txt", {});
    add("BasicData/MapData/Map001.mps", TextLikeBytes(3000, 3));
    add("ABCD", bytesOf("four"));
    add("マップ/地図.txt", TextLikeBytes(500, 4));
    add("Small.bin", RandomBytes(3, 5));
    return e;
}

// A key for writer and reader: nullopt passes no key string to either, an empty string is a
// distinct case, and noKey writes an unkeyed archive.
struct KeyCase {
    const char* name;
    std::optional<std::string> key;
    bool noKey;
};

TEST(ArchiveReader, EveryFormAndKeyRoundTripsInEveryMode) {
    const ArchiveStoredForm forms[] = {ArchiveStoredForm::Plain, ArchiveStoredForm::Lz,
                                       ArchiveStoredForm::Huffman, ArchiveStoredForm::LzHuffman};
    const KeyCase keys[] = {{"default", std::nullopt, false},
                            {"empty", std::string(), false},
                            {"short", std::string("ab"), false},
                            {"long", std::string("a key string of some length"), false},
                            {"no key", std::nullopt, true}};
    // Each form meets every key, both Huffman spans and both header forms.
    for (int f = 0; f < 4; ++f) {
        for (int i = 0; i < 5; ++i) {
            const ArchiveStoredForm form = forms[f];
            const KeyCase& k = keys[i];
            // Odd key indices use a 1 KiB span and even ones 255. The parity of f + i alternates
            // the header form: f=0, i=1 is plain and f=1, i=1 is keyed, so each key meets both
            // header forms across the forms.
            const uint8_t span = i % 2 ? 1 : 255;
            const bool headerPlain = (f + i) % 2 == 1;
            ArchiveWriterOptions options;
            options.keyString = k.key;
            options.noKey = k.noKey;
            options.huffmanSpanKiB = span;
            options.headerPlain = headerPlain;
            auto entries = sampleEntries(form);
            auto bytes = WriteArchive(entries, options);
            for (OpenMode mode : {OpenMode::Stream, OpenMode::Whole, OpenMode::Memory}) {
                SCOPED_TRACE(std::string(ModeName(mode)) + " form " + std::to_string(f) + " key " + k.name +
                             " K " + std::to_string(span) + (headerPlain ? " plain header" : ""));
                TestArchive archive;
                // The default and no-key cases both open with a null key.
                const char* key = k.key ? k.key->c_str() : nullptr;
                ASSERT_EQ(archive.Open(bytes, mode, key), 0);
                for (const auto& entry : entries) {
                    auto got = archive.Read(entry.path);
                    // ASSERT returns before *got is read for a missing entry.
                    ASSERT_TRUE(got) << entry.path;
                    EXPECT_EQ(*got, entry.data) << entry.path;
                }
            }
        }
    }
}

TEST(ArchiveReader, VariantsOfThePlainFormatRoundTripInEveryMode) {
    // Each variant reads back with the same key in every mode, and the reader reports the variant
    // found in the header.
    for (uint16_t variant : {uint16_t{0}, uint16_t{300}, uint16_t{314}}) {
        ArchiveWriterOptions options;
        options.variant = variant;
        options.keyString = "variant key";
        auto entries = sampleEntries(ArchiveStoredForm::LzHuffman);
        auto bytes = WriteArchive(entries, options);
        for (OpenMode mode : {OpenMode::Stream, OpenMode::Whole, OpenMode::Memory}) {
            TestArchive archive;
            ASSERT_EQ(archive.Open(bytes, mode, "variant key"), 0) << variant << ModeName(mode);
            EXPECT_EQ(archive.record.header.Variant(), variant);
            for (const auto& entry : entries)
                EXPECT_EQ(archive.Read(entry.path), entry.data) << entry.path;
        }
    }
}

TEST(ArchiveReader, WrongKeyFailsToOpen) {
    ArchiveWriterOptions options;
    options.keyString = "right";
    auto bytes = WriteArchive(sampleEntries(ArchiveStoredForm::Plain), options);
    TestArchive archive;
    // A wrong key means a refused open, and the record is left Closed rather than half open.
    EXPECT_EQ(archive.Open(bytes, OpenMode::Stream, "wrong"), -1);
    EXPECT_EQ(archive.record.mode, ArchiveOpenMode::Closed);
}

TEST(ArchiveReader, KeysComeFromTheCrcOfEvenAndOddBytes) {
    // The reference derivation runs zlib CRC32 over the even-indexed and the odd-indexed bytes
    // separately. The key is all four bytes of the first CRC, low byte first, then the low three
    // bytes of the second: seven bytes in all.
    auto manual = [](std::string text) {
        std::string even, odd;
        for (size_t i = 0; i < text.size(); ++i)
            (i % 2 ? odd : even).push_back(text[i]);
        uint32_t a =
            static_cast<uint32_t>(crc32(0, reinterpret_cast<const Bytef*>(even.data()), even.size()));
        uint32_t b = static_cast<uint32_t>(crc32(0, reinterpret_cast<const Bytef*>(odd.data()), odd.size()));
        return ArchiveKey{static_cast<uint8_t>(a),       static_cast<uint8_t>(a >> 8),
                          static_cast<uint8_t>(a >> 16), static_cast<uint8_t>(a >> 24),
                          static_cast<uint8_t>(b),       static_cast<uint8_t>(b >> 8),
                          static_cast<uint8_t>(b >> 16)};
    };
    const std::string fallback = KeyMaterial_Get("archive.default_key").value_or("");
    ASSERT_EQ(fallback.size(), 8u);
    EXPECT_EQ(MakeArchiveKey("abcd", 0), manual("abcd"));
    // A length of 0 takes the whole string, and "abcdef" with length 4 gives the key of "abcd".
    EXPECT_EQ(MakeArchiveKey("abcdef", 4), manual("abcd"));
    // Fewer than four bytes, the empty string included, get the default appended.
    EXPECT_EQ(MakeArchiveKey("abc", 0), manual("abc" + fallback));
    EXPECT_EQ(MakeArchiveKey("", 0), manual(fallback));
    // A null string is treated like the empty one.
    EXPECT_EQ(MakeArchiveKey(nullptr, 0), manual(fallback));
}

TEST(ArchiveReader, XorInPlaceTakesTheKeyFromAnyPosition) {
    ArchiveKey key = {1, 2, 3, 4, 5, 6, 7};
    for (uint64_t position : {0ull, 3ull, 6ull, 1000001ull}) {
        // Lengths include 0 and values either side of 56, which is eight times the key length.
        for (size_t n : {0u, 1u, 55u, 56u, 57u, 200u}) {
            std::vector<uint8_t> a = RandomBytes(n, static_cast<uint32_t>(n + position));
            std::vector<uint8_t> b = a;
            ArchiveXorInPlace(a.data(), n, position, key);
            // Each buffer byte uses key[(position + i) % 7], so position 1000001, which leaves
            // remainder 2, starts at key[2] = 3.
            for (size_t i = 0; i < n; ++i)
                b[i] ^= key[(position + i) % 7];
            EXPECT_EQ(a, b) << position << " " << n;
        }
    }
}

TEST(ArchiveReader, LookupIsCaseBlindForLatinLettersOnly) {
    std::vector<ArchiveWriterEntry> entries =
        ArchiveEntries({{"Picture/TITLE.PNG", "t"}, {"ａｂ.txt", "w"}, {"/lead.txt", "l"}});
    auto bytes = WriteArchive(entries);
    TestArchive archive;
    ASSERT_EQ(archive.Open(bytes, OpenMode::Memory, nullptr), 0);
    struct Case {
        const char* path;
        bool found;
    } cases[] = {
        {"Picture/TITLE.PNG", true},  {"picture/title.png", true}, {"PICTURE\\Title.Png", true},
        {"/Picture/title.png", true}, {"Picture", false},          {"Picture/", false},
        {"Nothing/title.png", false}, {"title.png", false},        {"ａｂ.txt", true},
        {"ＡＢ.txt", false},          {"ａｂ.TXT", true},          {"LEAD.TXT", true},
    };
    // The cases show that ASCII letters match in any case, backslash counts as a separator and
    // leading slashes are ignored on either side. Folders and bare file names do not match, and
    // full-width letters match only as written.
    for (const Case& c : cases)
        EXPECT_EQ(archive.Read(c.path).has_value(), c.found) << c.path;
}

TEST(ArchiveReader, NameOfFourBytesHasFourZeroBytesOfPadding) {
    auto bytes = WriteArchive(ArchiveEntries({{"ABCD", "x"}, {"ABC", "y"}}));
    TestArchive archive;
    ASSERT_EQ(archive.Open(bytes, OpenMode::Memory, nullptr), 0);
    auto four = FindArchiveEntry(archive.record, "abcd");
    auto three = FindArchiveEntry(archive.record, "abc");
    ASSERT_TRUE(four && three);
    std::string_view upper, stored;
    // The upper-cased name is padded with zeros to a multiple of 4 with at least one zero: "ABC"
    // takes one and "ABCD" a full four.
    ASSERT_TRUE(ArchiveReadName(archive.record, four->entry.nameOffset, &upper, &stored));
    EXPECT_EQ(upper, std::string_view("ABCD\0\0\0\0", 8));
    ASSERT_TRUE(ArchiveReadName(archive.record, three->entry.nameOffset, &upper, &stored));
    EXPECT_EQ(upper, std::string_view("ABC\0", 4));
}

TEST(ArchiveReader, HuffmanSpanBoundaryChoosesWholeOrHeadAndTail) {
    // With a 1 KiB span the split lies at 2048 bytes: 2047 and 2048 are stored whole, 2049 and
    // 9000 head and tail.
    for (size_t size : {2047u, 2048u, 2049u, 9000u}) {
        ArchiveWriterOptions options;
        options.huffmanSpanKiB = 1;
        std::vector<ArchiveWriterEntry> entries(1);
        entries[0].path = "f.bin";
        entries[0].data = TextLikeBytes(size, static_cast<uint32_t>(size));
        entries[0].form = ArchiveStoredForm::Huffman;
        auto bytes = WriteArchive(entries, options);
        for (OpenMode mode : {OpenMode::Stream, OpenMode::Whole, OpenMode::Memory}) {
            TestArchive archive;
            ASSERT_EQ(archive.Open(bytes, mode, nullptr), 0);
            auto found = FindArchiveEntry(archive.record, "f.bin");
            ASSERT_TRUE(found);
            ArchiveStoredRun run;
            ASSERT_TRUE(ArchiveStoredRunOf(found->entry, 1, &run));
            EXPECT_EQ(run.headAndTail, size > 2048) << size;
            EXPECT_EQ(archive.Read("f.bin"), entries[0].data) << size << " " << ModeName(mode);
        }
    }
}

TEST(ArchiveReader, CallersImageIsBackInStoredFormAfterClose) {
    for (bool noKey : {false, true}) {
        ArchiveWriterOptions options;
        options.noKey = noKey;
        auto bytes = WriteArchive(sampleEntries(ArchiveStoredForm::LzHuffman), options);
        std::vector<uint8_t> image = bytes;
        ArchiveOpenRecord record;
        // The caller's buffer is opened in place, with no copy and without keeping the stored
        // form.
        ASSERT_EQ(OpenArchiveReaderFromMemory(&record, image.data(), image.size(), 0, 0, nullptr, nullptr),
                  0);
        EXPECT_EQ(ArchiveImageBase(&record), image.data());
        if (!noKey) {
            EXPECT_NE(image, bytes);  // decoded in place
        }
        // Closing restores the caller's bytes whether or not they were decoded.
        CloseArchiveReader(&record);
        EXPECT_EQ(image, bytes);
    }
}

TEST(ArchiveReader, ImageKeptInStoredFormIsReadWithItsKey) {
    auto entries = sampleEntries(ArchiveStoredForm::Plain);
    auto bytes = WriteArchive(entries);
    TestArchive archive;
    archive.image = bytes;
    // The last flag keeps the image in its stored form, so the image stays equal to the written
    // bytes while reads decode with the key.
    ASSERT_EQ(OpenArchiveReaderFromMemory(&archive.record, archive.image.data(), archive.image.size(), 0, 1,
                                          nullptr, nullptr),
              0);
    EXPECT_EQ(archive.image, bytes);
    for (const auto& e : entries)
        EXPECT_EQ(archive.Read(e.path), e.data) << e.path;
    // A copy is decoded in place whatever keep-stored-form says, and the caller's image is untouched.
    ArchiveOpenRecord copy;
    // The first flag asks for a copy, so the record's image base differs from the caller's buffer.
    ASSERT_EQ(OpenArchiveReaderFromMemory(&copy, archive.image.data(), archive.image.size(), 1, 1, nullptr,
                                          nullptr),
              0);
    EXPECT_NE(ArchiveImageBase(&copy), archive.image.data());
    CloseArchiveReader(&copy);
    EXPECT_EQ(archive.image, bytes);
}

TEST(ArchiveReader, CodePagesOfTheHeaderAreUsedFromFilesAndIgnoredInMemory) {
    // Stream mode takes the code page from the header and finds both the non-ASCII name converted
    // by TestArchive::Read and an upper-case ASCII lookup. Memory mode reports 932 for the same
    // bytes.
    for (uint32_t cp : {65001u, 1200u, 1201u, 936u, 32766u}) {
        ArchiveWriterOptions options;
        options.codePage = cp;
        auto entries = ArchiveEntries({{"Folder/Ünïcode.txt", "u"}, {"plain.txt", "p"}});
        // Code page 936 gets a Chinese name in place of the accented one.
        if (cp == 936) entries = ArchiveEntries({{"Folder/中文.txt", "u"}, {"plain.txt", "p"}});
        auto bytes = WriteArchive(entries, options);
        TestArchive archive;
        ASSERT_EQ(archive.Open(bytes, OpenMode::Stream, nullptr), 0) << cp;
        EXPECT_EQ(archive.record.codePage, cp);
        EXPECT_EQ(archive.Read(entries[0].path), entries[0].data) << cp;
        EXPECT_EQ(archive.Read("PLAIN.TXT"), entries[1].data) << cp;
        ASSERT_EQ(archive.Open(bytes, OpenMode::Memory, nullptr), 0) << cp;
        EXPECT_EQ(archive.record.codePage, 932u);
    }
    // An unknown code page is read as 932.
    ArchiveWriterOptions odd;
    odd.codePage = 12345;
    auto bytes = WriteArchive(ArchiveEntries({{"a.txt", "a"}}), odd);
    TestArchive archive;
    ASSERT_EQ(archive.Open(bytes, OpenMode::Whole, nullptr), 0);
    EXPECT_EQ(archive.record.codePage, 932u);
}

TEST(ArchiveReader, BadHeadersFailAndLeaveNothingOpen) {
    auto bytes = WriteArchive(ArchiveEntries({{"a.txt", "a"}}));
    auto badMagic = bytes;
    badMagic[0] = 'Z';
    auto badVersion = bytes;
    badVersion[2] = 7;
    std::vector<uint8_t> tiny(bytes.begin(), bytes.begin() + 20);
    for (const auto& b : {badMagic, badVersion, tiny}) {
        for (OpenMode mode : {OpenMode::Stream, OpenMode::Whole, OpenMode::Memory}) {
            TestArchive archive;
            EXPECT_EQ(archive.Open(b, mode, nullptr), -1) << ModeName(mode);
            EXPECT_EQ(archive.record.mode, ArchiveOpenMode::Closed);
        }
    }
}

TEST(ArchiveReader, FileLocationPointsIntoTheImage) {
    ArchiveWriterOptions options;
    // Unkeyed, so the image at the reported position holds the payload as written.
    options.noKey = true;
    auto bytes = WriteArchive(ArchiveEntries({{"Sub/Data.bin", "payload"}}), options);
    TestArchive archive;
    ASSERT_EQ(archive.Open(bytes, OpenMode::Memory, nullptr), 0);
    uint64_t position = 0, size = 0;
    // The lookup is case-blind; position is an offset from ArchiveImageBase, and size is the
    // stored length.
    ASSERT_EQ(ArchiveFileLocation(&archive.record, "sub/data.bin", &position, &size), 0);
    EXPECT_EQ(size, 7u);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(ArchiveImageBase(&archive.record)) + position, 7),
              "payload");
    EXPECT_EQ(ArchiveFileLocation(&archive.record, "missing", &position, &size), -1);
}

TEST(ArchiveReader, ChangeDirCodeMakesAFolderCurrent) {
    auto bytes = WriteArchive(ArchiveEntries({{"A/B/c.txt", "c"}}));
    TestArchive archive;
    ASSERT_EQ(archive.Open(bytes, OpenMode::Memory, nullptr), 0);
    // The folder is matched case-blind. After the change a bare name resolves inside it, while a
    // leading slash still starts at the root.
    EXPECT_EQ(ArchiveChangeDirCode(&archive.record, "a/b"), 0);
    EXPECT_TRUE(FindArchiveEntry(archive.record, "C.TXT"));
    EXPECT_TRUE(FindArchiveEntry(archive.record, "/A/B/C.TXT"));
    EXPECT_EQ(ArchiveChangeDirCode(&archive.record, "nothing"), -1);
}

}  // namespace
