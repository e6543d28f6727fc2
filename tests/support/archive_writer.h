// Writes archives in every stored form and variant, and the key tables of the
// start-up search, for tests and benchmarks.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

enum class ArchiveStoredForm { Plain, Lz, Huffman, LzHuffman };

struct ArchiveWriterEntry {
    // UTF-8, "/" between folders. A path ending in "/" is an empty folder.
    std::string path;
    std::vector<uint8_t> data;
    ArchiveStoredForm form = ArchiveStoredForm::Plain;
    uint64_t creationTime = 0;
    uint64_t accessTime = 0;
    uint64_t writeTime = 0;
};

struct ArchiveWriterOptions {
    uint16_t variant = 0;  // 0, 300, 314 or 331 (or any, for probes)
    uint16_t version = 8;
    std::optional<std::string> keyString;  // none: the reader's default key string
    bool noKey = false;
    bool headerPlain = false;      // header block stored without Huffman and LZ
    uint8_t huffmanSpanKiB = 255;  // K; 255 codes whole files
    uint32_t codePage = 932;
    std::array<uint8_t, 15> reserve = {0x31, 0x07, 0xC2, 0x5E, 0x90, 0x1B, 0xA4, 0x6D,
                                       0x22, 0xF8, 0x13, 0x8A, 0x47, 0xE9, 0x05};
};

// The archive file's bytes. Variant 331 gets every protective layer, so it is
// read after LoadArchiveImage with the variant set.
std::vector<uint8_t> WriteArchive(const std::vector<ArchiveWriterEntry>& entries,
                                  const ArchiveWriterOptions& options = {});

// Convenience: entries of one form from (path, bytes) pairs.
std::vector<ArchiveWriterEntry> ArchiveEntries(const std::vector<std::pair<std::string, std::string>>& files,
                                               ArchiveStoredForm form = ArchiveStoredForm::Plain);

// Key tables. extensionIndex is byte 2 (ignored by GameFile.data).
struct KeyTableOptions {
    uint8_t extensionIndex = 0;
    uint32_t fillerSeed = 1;
    bool wrongCheck = false;
    size_t size = 0;  // 0: the form's usual size
};
std::vector<uint8_t> WriteKeyTableScrambled(const std::string& key, const KeyTableOptions& options = {});
std::vector<uint8_t> WriteKeyTableProtected(const std::string& key, const KeyTableOptions& options = {});
std::vector<uint8_t> WriteGameFileData(const std::string& key, const KeyTableOptions& options = {});
// A key table of form 0xE5 that refers to GameFile.data.
std::vector<uint8_t> WriteKeyTableReference(const KeyTableOptions& options = {});
