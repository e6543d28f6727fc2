// File reading. Every read of the engine and of the platform's loaders goes
// through the file-access table; the engine installs its archive reader there,
// and the plain operations below are the fallback. Plain lookups take "\" as
// "/" and find names in any letter case and in any form they stand in on disk
// (disk_names.h). Paths are UTF-8.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <new>
#include <string>
#include <vector>

#include "base/size_limits.h"
#include "platform/files/disk_names.h"
#include "platform/files/file_stop.h"
#include "platform/files/game_files.h"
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
// The same for the engine's own search of the data folder for its archives,
// which runs before Game.dat names the code page the names read in: a name
// that is text in no form is found too where the pattern matches its bytes as
// they stand ("Caf" and 82, CP850's "Café", at code page 932), and given so,
// a name that opens it. Next and close as above.
FileFindHandle Fil_StreamFindFirstOfEveryName(const char* pattern, FileFindEntry* out);
int Fil_StreamFindNext(FileFindHandle find, FileFindEntry* out);
int Fil_StreamFindClose(FileFindHandle find);

// The code page of the names on disk: the game's once Game.dat has named it,
// the one the engine starts with before (932).
void Fil_SetNameCodePage(int codePage);
int Fil_NameCodePage();

// How the names of the game in the folder opened stand on disk, looked at
// once before the first command, within the ceilings, and fixed once a list
// or a new name uses it; it returns what the names showed. The rule:
// docs/names.md, "Folder lists". Opening a game folder forgets it.
GameNameForm Fil_DecideGameNameForm(const std::string& gameFolder, const std::string& dataFolder,
                                    const GameWalkCeilings& ceilings);
// The ceilings the start looks at the names within.
inline constexpr GameWalkCeilings kNameFormCeilings = {kMaxNameFormFolders, kMaxNameFormNames,
                                                       kMaxNameFormReads, kMaxNameFormDepth};
// The form shown so far; asking uses nothing.
GameNameForm Fil_GameNameForm();
void Fil_ForgetGameNameForm();
// One name for each name of one folder (FolderNamesAsText: a name that
// finds it; the name the game found or made it by in that folder since the
// game folder opened, where that name finds it), read by how the game's names
// stand in the code page in force; a list that holds a name not in ASCII uses
// the form. A name Windows forbids (WindowsAllowsName) is left out.
std::vector<std::string> Fil_FolderNamesAsText(const std::string& folder, const std::vector<std::string>& diskNames);
// The bytes the kept scans of folders hold, as kMaxKeptFolderScanBytes counts
// them: for the tests of that ceiling.
int64_t Fil_KeptFolderScanBytes();

int Fil_SetCurrentDir(const char* path);
std::string Fil_GetCurrentDir();  // ends without a separator
// Absolute form of a path against the current directory, "\" kept as given.
std::string Fil_MakeFullPath(const char* path);

// The path as it exists on disk: each existing component beneath the game
// folder as it stands there, "\" turned into "/" there; components that do not
// exist are kept as given. A path outside the game folder (and the data folder)
// comes back as given, unlooked at. *exists (optional) tells whether the whole
// path exists.
std::string Fil_ResolvePlainPath(const std::string& path, bool* exists = nullptr);
// The same for a path the engine writes or makes folders along: a component
// that does not exist is named as the game's names stand (NewNameOnDisk), so
// that a list gives the game back the names it made.
std::string Fil_ResolvePathToMake(const std::string& path);
// Case-blind wildcard match of a name ("*" and "?"); "*.*" also takes names without a dot.
bool Fil_WildcardMatchName(const std::string& pattern, const std::string& name);

// Through the table. A missing file gives 0.
KitHandle Fil_OpenRead(const char* path);
// Bytes read, or -1 for a bad handle.
int64_t Fil_Read(void* buffer, int64_t size, KitHandle file);
int Fil_Seek(KitHandle file, int64_t offset, int whence);
int64_t Fil_Tell(KitHandle file);
// Size of a file, -1 when it is missing.
int64_t Fil_GetSizeByPath(const char* path);

// Whole files read into memory through the file-access table (archives
// first, then plain files beneath the game folder), within a ceiling that the
// caller names, so that a file larger than its kind can be is never read.
enum class WholeFileRead { Read, Missing, TooLarge, Stopped };

// The file's bytes in out, a vector of bytes of any allocator. Missing when
// it cannot be opened; TooLarge, with out emptied, when it holds more than
// limit bytes or memory cannot hold it. A read that may stop (one the caller
// can go without, such as an image's) reads in parts and gives Stopped, with
// out emptied, once the game is to end (file_stop.h).
template <class Bytes>
WholeFileRead Fil_ReadWholeFileInto(const char* path, int64_t limit, Bytes* out, bool mayStop = false) {
    out->clear();
    if (!path) return WholeFileRead::Missing;
    const KitHandle file = Fil_OpenRead(path);
    if (file <= 0) return WholeFileRead::Missing;
    // The size comes from the open file: the path is looked up (archives,
    // letter case, the folder's confinement) once, not once more to size it.
    int64_t size = -1;
    if (Fil_Seek(file, 0, SEEK_END) == 0) size = Fil_Tell(file);
    bool fits = size >= 0 && size <= limit && Fil_Seek(file, 0, SEEK_SET) == 0;
    bool stopped = false;
    if (fits && size > 0) {
        try {
            out->resize(static_cast<size_t>(size));
            const int64_t part = mayStop ? platform::kFilePartBytes : size;
            int64_t read = 0;
            for (;;) {
                const int64_t n = Fil_Read(out->data() + read, std::min(part, size - read), file);
                if (n > 0) read += n;
                // A file that shrank since it was sized keeps what it still holds.
                if (n <= 0 || read >= size) break;
                stopped = mayStop && platform::Files_StopDue();
                if (stopped) break;
            }
            out->resize(static_cast<size_t>(read));
        } catch (const std::bad_alloc&) {
            fits = false;
        }
    }
    platform::Handles_Delete(file);
    if (!fits || stopped) Bytes().swap(*out);
    if (stopped) return WholeFileRead::Stopped;
    return fits ? WholeFileRead::Read : WholeFileRead::TooLarge;
}

WholeFileRead Fil_ReadWholeFile(const char* path, int64_t limit, std::vector<uint8_t>* out);

// A find over a pattern such as "Data/*.ttf"; -1 when nothing matches. Each
// file is given once, by the name a folder list gives it (without fixing the
// form), where the pattern matches a name that finds it: as it stands, read in
// the code page or as listed, and for a pattern not in ASCII, as any form a
// lookup finds gives it, in Windows' order of those names, after "." and ".."
// where the pattern takes them (docs/names.md). A name without wildcards gives
// the names of its letters in any case and the file a lookup finds.
FileFindHandle Fil_FindFirst(const char* pattern, FileFindEntry* out);
int Fil_FindNext(FileFindHandle find, FileFindEntry* out);  // 0, -1 when exhausted
int Fil_FindClose(FileFindHandle find);
// The same conversion the find entries use.
uint64_t Fil_UnixToFileTime(int64_t seconds, int64_t nanoseconds);
