// File reading. Every read of the engine and of the platform's loaders goes
// through the file-access table; the engine installs its archive reader there,
// and the plain operations below are the fallback. Plain lookups take "\" as
// "/" and find names whatever their letter case, as on the system the games
// were made on, and whether they stand on disk in UTF-8, in the game's code
// page or as unzip leaves a name in it (disk_names.h). Paths are UTF-8.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/handles/handles.h"

struct FileFindEntry {
    std::string name;  // the name alone, without its folder
    bool isDirectory = false;
    uint64_t size = 0;
    // 100-nanosecond intervals since 1 January 1601 UTC.
    uint64_t creationTime = 0;
    uint64_t accessTime = 0;
    uint64_t writeTime = 0;
};

// A handle of the table's own: 0 is none.
using FileStreamHandle = uint32_t;
// A find handle of the table's own: -1 is none.
using FileFindHandle = intptr_t;

struct FileAccessTable {
    FileStreamHandle (*open)(const char* path, int useCache, int block, int async);
    int (*close)(FileStreamHandle handle);
    int64_t (*tell)(FileStreamHandle handle);
    int (*seek)(FileStreamHandle handle, int64_t offset, int whence);  // 0 set, 1 current, 2 end
    int64_t (*read)(void* buffer, size_t elementSize, size_t count, FileStreamHandle handle);
    int (*eof)(FileStreamHandle handle);
    int (*idle)(FileStreamHandle handle);
    int (*isPacked)(FileStreamHandle handle);
    int (*setCurrentDir)(const char* path);
    int (*getCurrentDir)(std::string* out);
    int (*getCurrentDirSized)(char* buffer, size_t capacity);
    FileFindHandle (*findFirst)(const char* pattern, FileFindEntry* out);
    int (*findNext)(FileFindHandle find, FileFindEntry* out);
    int (*findClose)(FileFindHandle find);
};

void Fil_SetAccessTable(const FileAccessTable& table);
const FileAccessTable& Fil_GetAccessTable();
const FileAccessTable& Fil_PlainAccessTable();

// The archive reader's settings; the archive module implements these.
// Installs the archive reader's operations when the table holds the plain ones.
void Fil_EnableArchive();
// The extension without its dot; empty, or 64 UTF-16 units or more, clears it.
void Fil_SetArchiveExtension(const char* utf8Extension);
// Copied and cut to 63 bytes; null means no key string.
void Fil_SetArchiveKeyString(const char* keyString);
// Plain files are no longer preferred to archives.
void Fil_ClearArchiveOption();

// Plain streams on the disk.
FileStreamHandle Fil_StreamOpen(const char* path, int useCache, int async);
int Fil_StreamClose(FileStreamHandle handle);
int64_t Fil_StreamTell(FileStreamHandle handle);
int Fil_StreamSeek(FileStreamHandle handle, int64_t offset, int whence);
int64_t Fil_StreamRead(void* buffer, size_t elementSize, size_t count, FileStreamHandle handle);
int Fil_StreamEof(FileStreamHandle handle);
int Fil_StreamIdle(FileStreamHandle handle);
FileFindHandle Fil_StreamFindFirst(const char* pattern, FileFindEntry* out);
int Fil_StreamFindNext(FileFindHandle find, FileFindEntry* out);
int Fil_StreamFindClose(FileFindHandle find);

int Fil_SetCurrentDir(const char* path);
std::string Fil_GetCurrentDir();  // ends without a separator
// Absolute form of a path against the current directory, "\" kept as given.
std::string Fil_MakeFullPath(const char* path);

// The path as it exists on disk: each existing component beneath the game
// folder as it stands there (its letter case, its bytes in the code page, or
// the form unzip left), "\" turned into "/" there (the folder's own path
// stays as it is).
// Components that do not exist are kept as given. A path outside the game
// folder (and the data folder) comes back as given, and nothing is looked at
// for it. *exists (optional) tells whether the whole path exists.
std::string Fil_ResolvePlainPath(const std::string& path, bool* exists = nullptr);
// Case-blind wildcard match of a name ("*" and "?"); "*.*" also takes names without a dot.
bool Fil_WildcardMatchName(const std::string& pattern, const std::string& name);

// Through the table. A missing file gives 0.
KitHandle Fil_OpenRead(const char* path);
// Bytes read, or -1 for a bad handle.
int64_t Fil_Read(void* buffer, int64_t size, KitHandle file);
int Fil_Seek(KitHandle file, int64_t offset, int whence);
int64_t Fil_Tell(KitHandle file);
int Fil_Eof(KitHandle file);
// Size of a file, -1 when it is missing.
int64_t Fil_GetSizeByPath(const char* path);
// A find over a pattern such as "Data/*.ttf"; -1 when nothing matches. Each
// name is given as text (disk_names.h), and the pattern matches it as text or
// as it stands; a name that has no text (the form unzip left) only a pattern
// that is the whole of it matches, and is given as it stands.
FileFindHandle Fil_FindFirst(const char* pattern, FileFindEntry* out);
int Fil_FindNext(FileFindHandle find, FileFindEntry* out);  // 0, -1 when exhausted
int Fil_FindClose(FileFindHandle find);
// Local calendar date and time of a file time: year, month, day, hour, minute, second.
bool Fil_FileTimeToLocalDate(uint64_t fileTime, int out[6]);
// The same conversion the find entries use.
uint64_t Fil_UnixToFileTime(int64_t seconds, int64_t nanoseconds);
