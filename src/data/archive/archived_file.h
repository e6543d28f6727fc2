// One file opened inside an open archive, and the enumeration of an
// archive's directories. Packed files are decoded whole at open, so reads
// are plain copies; plain files are read in place from the image or through
// a stream of their own on the archive file.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "data/archive/archive_reader.h"
#include "platform/files/fil.h"

struct ArchivedFile {
    ArchiveOpenRecord* owner = nullptr;
    ArchiveFileEntry entry;
    uint64_t dataPosition = 0;    // data start + data offset
    FileStreamHandle stream = 0;  // stream mode only
    uint64_t streamPosition = 0;
    std::unique_ptr<uint8_t[]> decoded;  // packed files
    std::unique_ptr<uint8_t[]> work;     // the stored run while it is read
    uint64_t workLength = 0;
    bool noKey = false;
    ArchiveKey key{};
    std::array<uint8_t, kVariantTableSize> variantTables{};
    bool haveVariantTables = false;
    uint64_t position = 0;
    bool atEnd = false;
    bool async = false;
    int pending = 0;  // 0 none, 1 packed data being read, 2 a plain read being completed
    uint8_t* pendingBuffer = nullptr;
    uint64_t pendingLength = 0;
    uint64_t pendingPosition = 0;
};

// 0, or -1 when the file is missing, damaged, or cannot be read (nothing
// stays allocated). The path is relative to the archive root, in the
// archive's code page.
int OpenArchivedFile(ArchivedFile* file, ArchiveOpenRecord* record, std::string_view path, bool async);
// Bytes read.
int64_t ReadArchivedFile(ArchivedFile* file, void* buffer, uint64_t n);
// Whence 0 from the start, 1 from the position, 2 from the end; clamped to
// 0..size. Returns 0.
int SeekArchivedFile(ArchivedFile* file, int64_t offset, int whence);
int64_t TellArchivedFile(const ArchivedFile* file);
// -1 once a read found the position at the end, else 0.
int EofArchivedFile(const ArchivedFile* file);
// Advances pending asynchronous work: 1 when nothing is pending any more.
int StepArchivedFileLoad(ArchivedFile* file);
int CloseArchivedFile(ArchivedFile* file);
uint64_t ArchivedFileSize(const ArchivedFile* file);

struct ArchiveFind {
    ArchiveOpenRecord* owner = nullptr;
    std::string pattern;  // upper-cased, in the archive's code page
    uint64_t directory = 0;
    uint64_t next = 0;  // the next candidate: entries, then ".", then ".."
};

// A find over a pattern relative to the archive root (folder part, then a
// name pattern with "*" and "?"). Null when the folder is not a directory of
// the archive or nothing matches.
std::unique_ptr<ArchiveFind> ArchiveFindFirstIn(ArchiveOpenRecord* record, std::string_view pattern,
                                                FileFindEntry* out);
int ArchiveFindNextIn(ArchiveFind* find, FileFindEntry* out);
int ArchiveFindCloseIn(std::unique_ptr<ArchiveFind> find);

// Wildcard match in a code page: "?" takes one character; "*" skips to the
// first occurrence of the next pattern character, without backtracking.
bool WildcardMatch(uint32_t codePage, std::string_view pattern, std::string_view name);
