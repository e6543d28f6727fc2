// The archive reader: archive files that stand in for folders. An archive
// holds a 64-byte header, a header block (name table, 72-byte file entries,
// 32-byte directory records) and the stored runs of its files, each plain,
// LZ-packed, Huffman-coded whole or at its head and tail, and XOR-ed with a
// key derived from the key string and the file's path. One open archive is
// an ArchiveOpenRecord in one of three modes: a stream on the file, the whole
// file in memory, or an image in memory.
//
// Every table reference is checked against the header block and every run
// against the archive, so a damaged or hostile archive makes an operation
// fail; nothing is read or written outside its buffers.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "data/archive/archive_variant.h"
#include "platform/files/fil.h"

constexpr size_t kArchiveHeaderSize = 64;
constexpr size_t kArchiveFileEntrySize = 72;
constexpr size_t kArchiveDirectoryRecordSize = 32;
constexpr uint16_t kArchiveMagic = 0x5844;  // "DX"
constexpr uint16_t kArchiveVersion = 8;
constexpr uint32_t kArchiveFlagNoKey = 1;
constexpr uint32_t kArchiveFlagHeaderPlain = 2;
constexpr uint64_t kArchiveNone = ~0ull;  // an absent size or offset
constexpr uint64_t kArchiveDirectoryAttribute = 0x10;
constexpr size_t kArchiveKeyStringMax = 63;
constexpr size_t kArchiveFileKeyStringMax = 2040;
constexpr uint32_t kArchiveDefaultCodePage = 932;

struct ArchiveHeader {
    uint16_t magic = 0;
    uint16_t version = 0;
    uint32_t headerBlockSize = 0;
    uint64_t dataStart = 0;
    uint64_t headerBlockOffset = 0;
    uint64_t fileTableOffset = 0;
    uint64_t directoryTableOffset = 0;
    uint32_t codePage = 0;
    uint32_t flags = 0;
    uint8_t huffmanSpanKiB = 0;  // K; 255: the whole file
    uint8_t reserve[kArchiveReserveSize] = {};

    uint32_t Variant() const { return flags >> 16; }
};

void ParseArchiveHeader(const uint8_t* bytes, ArchiveHeader* header);
void StoreArchiveHeader(const ArchiveHeader& header, uint8_t* bytes);

struct ArchiveFileEntry {
    uint64_t nameOffset = 0;
    uint64_t attributes = 0;
    uint64_t creationTime = 0;
    uint64_t accessTime = 0;
    uint64_t writeTime = 0;
    uint64_t dataOffset = 0;
    uint64_t size = 0;
    uint64_t lzSize = kArchiveNone;
    uint64_t huffmanSize = kArchiveNone;

    bool IsDirectory() const { return (attributes & kArchiveDirectoryAttribute) != 0; }
    bool IsPacked() const { return lzSize != kArchiveNone || huffmanSize != kArchiveNone; }
};

struct ArchiveDirectoryRecord {
    uint64_t entryOffset = 0;
    uint64_t parentOffset = kArchiveNone;
    uint64_t entryCount = 0;
    uint64_t firstEntryOffset = 0;
};

void StoreArchiveFileEntry(const ArchiveFileEntry& entry, uint8_t* bytes);
void StoreArchiveDirectoryRecord(const ArchiveDirectoryRecord& record, uint8_t* bytes);

using ArchiveKey = std::array<uint8_t, 7>;

// The key of a key string of n bytes (0: up to its first zero). A string of
// fewer than 4 bytes has the default key string appended first.
ArchiveKey MakeArchiveKey(const char* keyString, size_t n);
// XORs a buffer with a 7-byte key, buffer byte i taking key byte
// (position + i) mod 7.
void ArchiveXorInPlace(uint8_t* buffer, size_t length, uint64_t position, const ArchiveKey& key);

// The shape of a file's stored run.
struct ArchiveStoredRun {
    uint64_t huffmanOutput = 0;  // S: what the Huffman stage yields
    bool lz = false;
    bool huffman = false;
    bool headAndTail = false;
    uint64_t span = 0;       // K × 1024 for the head and the tail
    uint64_t runLength = 0;  // stored bytes
};
// False when the sizes cannot describe a run (they overflow).
bool ArchiveStoredRunOf(const ArchiveFileEntry& entry, uint8_t huffmanSpanKiB, ArchiveStoredRun* run);
// Decodes a run that is already free of its key into size bytes of output.
// False for damaged data.
bool ArchiveDecodeStoredRun(const uint8_t* run, uint64_t runLength, const ArchiveFileEntry& entry,
                            uint8_t huffmanSpanKiB, uint8_t* output);

enum class ArchiveOpenMode { Closed, Stream, Whole, Memory };

struct ArchiveOpenRecord {
    ArchiveHeader header;
    uint32_t codePage = 0;
    std::vector<uint8_t> headerBlock;
    uint64_t rootDirectory = 0;  // offsets into the directory table
    uint64_t currentDirectory = 0;
    ArchiveKey baseKey{};
    std::string keyString;  // at most 63 bytes
    bool noKey = false;
    bool variant = false;  // the variant cipher replaces the key XOR
    std::array<uint8_t, kVariantTableSize> variantTables{};
    bool haveVariantTables = false;
    std::string path;
    uint64_t totalSize = 0;
    ArchiveOpenMode mode = ArchiveOpenMode::Closed;
    FileStreamHandle stream = 0;
    std::unique_ptr<uint8_t[]> ownedImage;  // whole mode, or a copy in memory mode
    uint8_t* image = nullptr;               // whole and memory modes
    bool decodedInPlace = false;            // the caller's image was decoded in place
    bool copied = false;
};

void InitArchiveReader(ArchiveOpenRecord* record);
void FreeArchiveReader(ArchiveOpenRecord* record);

// 0, or -1 on failure (nothing stays allocated). A null key string means the
// default key string.
int OpenArchiveReaderStream(ArchiveOpenRecord* record, const std::string& path, const char* keyString);
int OpenArchiveReaderWhole(ArchiveOpenRecord* record, const std::string& path, const char* keyString,
                           int doNotWait = 0);
int OpenArchiveReaderFromMemory(ArchiveOpenRecord* record, uint8_t* image, uint64_t imageSize, int copy,
                                int keepStoredForm, const char* keyString, const char* path);
int CloseArchiveReader(ArchiveOpenRecord* record);

uint8_t* ArchiveImageBase(const ArchiveOpenRecord* record);
// Position in the image (data start + data offset) and size of a named file;
// the UTF-8 name is converted to the archive's code page. 0 or -1.
int ArchiveFileLocation(const ArchiveOpenRecord* record, const std::string& utf8Name, uint64_t* dataPosition,
                        uint64_t* size);

struct ArchiveEntryRef {
    uint64_t offset = 0;  // in the file table
    ArchiveFileEntry entry;
    uint64_t directory = 0;  // the directory it was found in
};

// Finds a file (not a directory) by its path relative to the current
// directory, in the archive's code page, letters "a" to "z" matched
// regardless of case.
std::optional<ArchiveEntryRef> FindArchiveEntry(const ArchiveOpenRecord& record, std::string_view path);
// Makes a directory of the archive current (UTF-8 path); 0 or -1.
int ArchiveChangeDirCode(ArchiveOpenRecord* record, const std::string& utf8Path);

// Table access, bounded by the header block.
bool ArchiveReadFileEntry(const ArchiveOpenRecord& record, uint64_t offset, ArchiveFileEntry* entry);
bool ArchiveReadDirectory(const ArchiveOpenRecord& record, uint64_t offset,
                          ArchiveDirectoryRecord* directory);
// The upper-cased and the stored name of a name entry, each L × 4 bytes.
bool ArchiveReadName(const ArchiveOpenRecord& record, uint64_t offset, std::string_view* upper,
                     std::string_view* stored);
// Walks a folder path (components separated by "\" or "/") from a directory;
// the directory reached, or nothing when a component is not a directory.
std::optional<uint64_t> ArchiveWalkDirectories(const ArchiveOpenRecord& record, uint64_t from,
                                               std::string_view folderPath);

// The key of a file: key string, then its upper-cased name, then those of
// its folders up to the root.
ArchiveKey ArchiveFileKey(const ArchiveOpenRecord& record, const ArchiveFileEntry& entry, uint64_t directory);
// Undoes (or applies) the key of a file's run, or the variant cipher in its
// place, for stored bytes at key positions position..position+length.
void ArchiveUnkeyRun(const ArchiveOpenRecord& record, const ArchiveKey& key, const uint8_t* variantTables,
                     uint8_t* bytes, size_t length, uint64_t position);
