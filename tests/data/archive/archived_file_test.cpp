/*
 * Tests reading files out of archives, listing archive entries by wildcard pattern, and the
 * wildcard matcher on its own. Each test builds an archive image with WriteArchive and opens it
 * through TestArchive in the Stream, Whole and Memory modes. The archive's record is then passed
 * to the ArchivedFile read, seek and end-flag calls or to the ArchiveFind first/next/close calls.
 * The matcher table runs under code page 65001, plus two multibyte cases under code page 932.
 */
#include "data/archive/archived_file.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "archive_test_util.h"
#include "support/archive_writer.h"
#include "support/sample_bytes.h"

namespace {

// Collects every name a find returns, appending "/" to directories so the expectations tell them
// apart from files; a pattern with no first match gives an empty list.
std::vector<std::string> listAll(ArchiveOpenRecord* record, const std::string& pattern) {
    std::vector<std::string> names;
    FileFindEntry entry;
    auto find = ArchiveFindFirstIn(record, pattern, &entry);
    if (!find) return names;
    // A do-while because ArchiveFindFirstIn has already filled entry with the first match; the
    // loop ends when ArchiveFindNextIn returns anything other than 0.
    do
        names.push_back(entry.name + (entry.isDirectory ? "/" : ""));
    while (ArchiveFindNextIn(find.get(), &entry) == 0);
    ArchiveFindCloseIn(std::move(find));
    return names;
}

// Runs 2 stored forms × 3 open modes × sync/async, 12 passes over the same reads and seeks, and
// compares the buffer only after StepArchivedFileLoad has returned 1.
TEST(ArchivedFile, ReadsSeeksAndEndFlagInEveryMode) {
    const std::vector<uint8_t> text = TextLikeBytes(5000, 11);
    for (ArchiveStoredForm form : {ArchiveStoredForm::Plain, ArchiveStoredForm::LzHuffman}) {
        std::vector<ArchiveWriterEntry> entries(2);
        entries[0].path = "Data/Text.txt";
        entries[0].data = text;
        entries[0].form = form;
        // This entry is given no data, so it is stored as a file of size 0.
        entries[1].path = "Zero.bin";
        auto bytes = WriteArchive(entries);
        for (OpenMode mode : {OpenMode::Stream, OpenMode::Whole, OpenMode::Memory}) {
            for (bool async : {false, true}) {
                SCOPED_TRACE(std::string(ModeName(mode)) + (async ? " async" : ""));
                TestArchive archive;
                ASSERT_EQ(archive.Open(bytes, mode, nullptr), 0);
                ArchivedFile f;
                // The path is asked for in upper case while it was stored as "Data/Text.txt", so
                // the lookup has to ignore case.
                ASSERT_EQ(OpenArchivedFile(&f, &archive.record, "DATA/TEXT.TXT", async), 0);
                std::vector<uint8_t> buffer(6000, 0);
                EXPECT_EQ(ReadArchivedFile(&f, buffer.data(), 100), 100);
                EXPECT_EQ(StepArchivedFileLoad(&f), 1);
                EXPECT_TRUE(std::equal(buffer.begin(), buffer.begin() + 100, text.begin()));
                EXPECT_EQ(TellArchivedFile(&f), 100);
                // More than remains: only the rest, then 0 with the end flag.
                EXPECT_EQ(ReadArchivedFile(&f, buffer.data(), 6000), 4900);
                EXPECT_EQ(StepArchivedFileLoad(&f), 1);
                EXPECT_TRUE(std::equal(buffer.begin(), buffer.begin() + 4900, text.begin() + 100));
                // A short read that still returned bytes leaves the end flag clear; only the read
                // that returns 0 sets it, and the flag reads as -1.
                EXPECT_EQ(EofArchivedFile(&f), 0);
                EXPECT_EQ(ReadArchivedFile(&f, buffer.data(), 10), 0);
                EXPECT_EQ(EofArchivedFile(&f), -1);
                // A seek clears the flag and is clamped to the file.
                EXPECT_EQ(SeekArchivedFile(&f, -10, 2), 0);
                EXPECT_EQ(EofArchivedFile(&f), 0);
                EXPECT_EQ(ReadArchivedFile(&f, buffer.data(), 100), 10);
                EXPECT_EQ(StepArchivedFileLoad(&f), 1);
                EXPECT_TRUE(std::equal(buffer.begin(), buffer.begin() + 10, text.end() - 10));
                // Origin 0 with 99999 clamps to 5000, origin 1 with -99999 from 5000 clamps to 0,
                // and INT64_MAX from 0 clamps to 5000 rather than wrapping.
                EXPECT_EQ(SeekArchivedFile(&f, 99999, 0), 0);
                EXPECT_EQ(TellArchivedFile(&f), 5000);
                EXPECT_EQ(SeekArchivedFile(&f, -99999, 1), 0);
                EXPECT_EQ(TellArchivedFile(&f), 0);
                EXPECT_EQ(SeekArchivedFile(&f, INT64_MAX, 1), 0);
                EXPECT_EQ(TellArchivedFile(&f), 5000);
                EXPECT_EQ(SeekArchivedFile(&f, 4000, 0), 0);
                EXPECT_EQ(ReadArchivedFile(&f, buffer.data(), 1), 1);
                EXPECT_EQ(StepArchivedFileLoad(&f), 1);
                EXPECT_EQ(buffer[0], text[4000]);
                EXPECT_EQ(CloseArchivedFile(&f), 0);

                // A file of size 0: the first read gives 0 and sets the end flag.
                ASSERT_EQ(OpenArchivedFile(&f, &archive.record, "zero.bin", async), 0);
                EXPECT_EQ(ReadArchivedFile(&f, buffer.data(), 10), 0);
                EXPECT_EQ(EofArchivedFile(&f), -1);
                CloseArchivedFile(&f);
                // A name that is not in the archive makes the open return -1.
                EXPECT_EQ(OpenArchivedFile(&f, &archive.record, "missing.bin", async), -1);
            }
        }
    }
}

// Root listings give files and the "Sub" directory once in stored order, then "./"; a subdirectory
// listing adds "../" after "./".
TEST(ArchivedFile, FindListsEntriesThenDotsInStoredOrder) {
    auto bytes = WriteArchive(ArchiveEntries(
        {{"Title.png", "1"}, {"A.B.PNG", "2"}, {"readme", "3"}, {"Sub/x.png", "4"}, {"Sub/y.txt", "5"}}));
    for (OpenMode mode : {OpenMode::Stream, OpenMode::Whole, OpenMode::Memory}) {
        TestArchive archive;
        ASSERT_EQ(archive.Open(bytes, mode, nullptr), 0);
        EXPECT_EQ(listAll(&archive.record, "*"),
                  (std::vector<std::string>{"Title.png", "A.B.PNG", "readme", "Sub/", "./"}));
        // The directory part matches case-insensitively, as "sub" finds "Sub".
        EXPECT_EQ(listAll(&archive.record, "sub/*"),
                  (std::vector<std::string>{"x.png", "y.txt", "./", "../"}));
        // No backtracking: *.PNG does not reach the second dot of A.B.PNG.
        EXPECT_EQ(listAll(&archive.record, "*.png"), (std::vector<std::string>{"Title.png"}));
        // A backslash works as a path separator as well as "/".
        EXPECT_EQ(listAll(&archive.record, "Sub\\*.PNG"), (std::vector<std::string>{"x.png"}));
        EXPECT_EQ(listAll(&archive.record, "?EADME"), (std::vector<std::string>{"readme"}));
        EXPECT_TRUE(listAll(&archive.record, "*.ogg").empty());
        EXPECT_TRUE(listAll(&archive.record, "Nothing/*").empty());
        // A pattern below a file finds nothing, because a file has no entries under it.
        EXPECT_TRUE(listAll(&archive.record, "Title.png/*").empty());
    }
}

// The size reported is the 1234 bytes given to the writer, even though the entry is stored in the
// Lz form; both times come back unchanged.
TEST(ArchivedFile, FindEntryCarriesSizeFlagsAndTimes) {
    std::vector<ArchiveWriterEntry> entries(1);
    entries[0].path = "Sound/BGM.ogg";
    entries[0].data = RandomBytes(1234, 1);
    entries[0].form = ArchiveStoredForm::Lz;
    entries[0].creationTime = 131000000000000000ull;
    entries[0].writeTime = 132000000000000000ull;
    auto bytes = WriteArchive(entries);
    TestArchive archive;
    ASSERT_EQ(archive.Open(bytes, OpenMode::Memory, nullptr), 0);
    FileFindEntry entry;
    auto find = ArchiveFindFirstIn(&archive.record, "Sound/*.ogg", &entry);
    ASSERT_TRUE(find);
    EXPECT_EQ(entry.name, "BGM.ogg");
    EXPECT_FALSE(entry.isDirectory);
    EXPECT_EQ(entry.size, 1234u);
    EXPECT_EQ(entry.creationTime, 131000000000000000ull);
    EXPECT_EQ(entry.writeTime, 132000000000000000ull);
    // A pattern that matches only a directory returns it with the directory flag set and size 0.
    find = ArchiveFindFirstIn(&archive.record, "Sou*", &entry);
    ASSERT_TRUE(find);
    EXPECT_EQ(entry.name, "Sound");
    EXPECT_TRUE(entry.isDirectory);
    EXPECT_EQ(entry.size, 0u);
}

TEST(WildcardMatch, Table) {
    struct Case {
        const char* pattern;
        const char* name;
        bool match;
    } cases[] = {
        {"*", "ANYTHING", true},
        {"*", "", true},
        {"*.PNG", "TITLE.PNG", true},
        {"*.PNG", "A.B.PNG", false},
        {"T?TLE.PNG", "TITLE.PNG", true},
        {"T?TLE.PNG", "TTLE.PNG", false},
        {"TITLE", "TITLE.PNG", false},
        {"TITLE.PNG", "TITLE", false},
        {"**.PNG", "X.PNG", true},
        {"A*C", "ABC", true},
        {"A*C", "ABCD", false},
        {"*.*", "NODOT", false},
        {"", "", true},
        {"", "A", false},
        {"地図*", "地図01.MPS", true},
        {"?", "地", true},
    };
    // Code page 65001 is UTF-8, so "?" matches the whole three-byte character "地" and "地図*"
    // matches by bytes.
    for (const Case& c : cases)
        EXPECT_EQ(WildcardMatch(65001, c.pattern, c.name), c.match) << c.pattern << " " << c.name;
    // In code page 932 a trail byte never counts as "?" or a letter of its own:
    // 0x95 0x5C is one character whose second byte is "\".
    EXPECT_TRUE(WildcardMatch(932, "?", "\x95\x5C"));
    EXPECT_FALSE(WildcardMatch(932, "??", "\x95\x5C"));
}

}  // namespace
