// The archive reader behind the platform's file-access table. Every path is
// first looked for inside an archive that stands in for one of its leading
// folders (the outermost one wins), and only then as a plain file. The module
// keeps the table of open file handles, the list of open archives with their
// reference counts, the path cache, and the settings: archive extension, key
// string and the plain-files-first flag.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/files/fil.h"

constexpr uint32_t kArchiveHandleTag = 0xF0000000u;
constexpr size_t kArchiveMaxOpenFiles = 32768;
constexpr size_t kArchiveMaxOpenArchives = 4096;
constexpr size_t kArchiveExtensionMax = 63;  // UTF-16 units

// The 14 operations, in the table's slot order.
FileStreamHandle ArchiveFileOpen(const char* path, int useCache, int block, int async);
int ArchiveFileClose(FileStreamHandle handle);
int64_t ArchiveFileTell(FileStreamHandle handle);
int ArchiveFileSeek(FileStreamHandle handle, int64_t offset, int whence);
int64_t ArchiveFileRead(void* buffer, size_t elementSize, size_t count, FileStreamHandle handle);
int ArchiveFileEof(FileStreamHandle handle);
int ArchiveFileIdle(FileStreamHandle handle);
int ArchiveFileIsPacked(FileStreamHandle handle);
int ArchiveSetCurrentDir(const char* path);
int ArchiveGetCurrentDir(std::string* out);
int ArchiveGetCurrentDirSized(char* buffer, size_t capacity);
FileFindHandle ArchiveFindFirst(const char* pattern, FileFindEntry* out);
int ArchiveFindNextSlot(FileFindHandle find, FileFindEntry* out);
int ArchiveFindClose(FileFindHandle find);

// Started by the platform's start (or the first open); ended by the
// platform's end, which closes every open file, find and archive.
int ArchiveModuleStart();
int ArchiveModuleEnd();

// Settings. An empty extension, or one of 64 UTF-16 units or more, clears it
// ("DXA" is then used). A key string is copied and cut to 63 bytes; null
// means none. The caller's buffer may change afterwards.
// The archive settings the engine sets at start-up.
struct ArchiveSettingsRecord {
    std::string extension;  // empty: "DXA"
    bool keySet = false;
    std::string keyString;
    bool plainFilesFirst = false;
};
extern ArchiveSettingsRecord ArchiveSettings;

void SetArchiveExtension(const std::string& utf8Extension);
std::string ArchiveExtensionInUse();
void SetArchiveKeyString(const char* keyString);
void ClearPlainFilesFirst();

// Mounts. The path names the archive file; paths under its folder resolve to
// it. 0, or -1 on failure.
int OpenArchiveFile(const std::string& path);
int OpenArchiveFromMemory(uint8_t* image, uint64_t size, const std::string& path);
// Release a mount's reference, then close idle archives. 0 always.
int CloseArchiveByName(const std::string& path);
int CloseArchiveByImage(const uint8_t* image);
// Reads a whole file into buffer when it fits; its size, 0 when it cannot be opened.
int64_t ReadWholeFile(const std::string& path, void* buffer, uint64_t capacity);

// The workings of path resolution, for the tests and the mounts.
// The absolute form of a path: ".", ".." and doubled separators resolved,
// "\" turned into "/" (two leading backslashes are kept). An archive is known
// by this name and by the file on disk the name finds, so that a path a
// lookup gave, or a name in any form a lookup finds, names an archive as the
// game's own path does.
std::string NormalizeArchivePath(const std::string& path);
// The folders of a normalized path that may be archives, outermost first:
// every leading component but the last.
std::vector<std::string> ArchivePathCandidates(const std::string& normalizedPath);
// 0 with an acquired archive and the rest of the path in its code page; -1
// when no leading folder is an archive.
int ResolveArchivePath(const std::string& path, int* index, std::string* innerPath);
int AcquireArchive(const std::string& name, uint8_t* image, uint64_t imageSize, int hint, bool whole);
int ReleaseArchive(int index);
int FindArchiveIndex(const std::string* name, const uint8_t* image);
void CloseIdleArchives(bool force);
int OpenArchiveCount();
int OpenFileHandleCount();
