// The one way the engine opens, creates, renames and removes the files a
// game names or holds. The game folder is opened once as a directory handle
// and every name is opened beneath it by the kernel with
// openat2(RESOLVE_BENEATH | RESOLVE_NO_MAGICLINKS): no link, "..", rooted
// name, or link swapped in between a check and the open leaves the folder.
// Reads take regular files only (no devices, pipes or folders): a name is
// looked at first and opened only when it is a regular file, so no device is
// ever opened. Writes go to a new temporary file created beside the target
// (O_CREAT | O_EXCL | O_NOFOLLOW), locked while it is written, synced, then
// renamed over it, so a link standing at the target or at any temporary name
// is replaced, never written through. A file this user may not write is never
// replaced nor removed, though the rename or the removal would need only the
// folder's permission.
//
// Paths are UTF-8: absolute ones must lie in the game folder, relative ones
// are taken from the current directory, which must lie in it too. Beneath the
// folder "\" separates names as "/" does (but inside a character of a name on
// disk in the code page, disk_names.h); in the folder's own path "\" is a
// character of a folder name, though a whole path whose "/" were all turned
// into "\", or that names the folder in another letter case, still names it.
// A name whose ".." would climb above the folder is refused before anything
// is looked at. A kernel without openat2 opens nothing: every call fails with
// ENOSYS rather than opening a file unconfined.
#pragma once

#include <sys/stat.h>

#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

// Opens the game folder as the directory handle every later call works
// beneath; false (and nothing opens until the next call) when it is no
// folder. Before the engine names its game, and after an empty name, there is
// no game: the root folder stands in, for tools and tests that read files of
// their own (still regular files only, and no magic links).
bool GameFiles_OpenFolder(const std::string& folder);
// A data folder the player named outside the game folder: reads of names
// under it are confined to it instead; nothing is written there. An empty
// name, or a folder whose names the game folder already holds, sets none.
// False when it is set but cannot be opened as a folder.
bool GameFiles_OpenDataFolder(const std::string& folder);
// The archive that stands for a data folder the player named outside the
// game folder (absolute path: the data folder's path without its final "/",
// and the archive extension): this one file, opened by its name beneath the
// folder that holds it, may be read (no link out of that folder followed;
// its name in any letter case); nothing else there is read and nothing is
// written. A path beneath the game folder or the data folder sets none.
// False when it is set but its folder cannot be opened.
bool GameFiles_OpenDataArchive(const std::string& path);
// Whether a path names that archive.
bool GameFiles_IsDataArchive(const std::string& path);
// False when the kernel has no openat2: then no game file opens at all.
bool GameFiles_Supported();

// A descriptor for reading a regular file beneath the folder, or -1 (errno set).
int GameFiles_OpenRead(const std::string& path);
// The same as a stdio stream ("rb"), or null.
FILE* GameFiles_OpenReadStream(const std::string& path);
// The next size bytes of such a stream, read in parts between which a long
// read gives up once the game is to end (file_stop.h), failing with ECANCELED;
// false too when the stream holds fewer bytes.
bool GameFiles_ReadStopping(FILE* in, void* data, size_t size);
// The whole of a regular file of at most limit bytes; false when it is missing,
// not a regular file, longer, or unreadable.
bool GameFiles_ReadAll(const std::string& path, std::string* out, uint64_t limit = UINT64_MAX);
// Status of the name (links inside the folder followed), false when it cannot be
// reached beneath the folder.
bool GameFiles_Stat(const std::string& path, struct stat* out);
bool GameFiles_IsFolder(const std::string& path);
bool GameFiles_IsRegularFile(const std::string& path);
// Status of the name itself, a link as the link.
bool GameFiles_StatName(const std::string& path, struct stat* out);
// Bytes this user may still write on the file system that holds a name
// beneath the game folder; -1 when it cannot be reached.
int64_t GameFiles_AvailableBytes(const std::string& path);
// The length of the leading part of an absolute path that names the game
// folder or the data folder (with its final separator; in any letter case,
// its "/" perhaps written "\"), and that folder's own path (with a final "/");
// for the data archive, its folder's part; 0 for a relative path, npos
// (nothing looked at) for one outside all of them.
size_t GameFiles_FolderPrefix(const std::string& path, std::string* folder = nullptr);
// False when the folders on the way to a name, with links followed, would
// leave the folder it lies in (the game folder, or the data folder); for a
// name that does not exist yet, its existing part decides. A link at the name
// itself passes: reads through it are refused, writes replace it.
bool GameFiles_StaysBeneath(const std::string& path);
// Whether a path from outside the game (an entry of a search path in the
// environment) may name the folder or anything beneath it, now or once the
// folder is the current one: a relative or empty path, one through a magic
// link (/proc/self/cwd, /dev/fd/N), one whose folder, or the nearest folder
// that exists on its way, is the folder or lies beneath it however it is
// reached (links, bind mounts), and one that climbs with ".." from a name that
// does not exist yet. False for any other path, also when the folder is missing.
bool GameFiles_PathLeadsInto(const std::string& path, const std::string& folder);

// A file being written: a new temporary file in the target's folder.
struct GameFileWrite {
    FILE* stream = nullptr;
    int folder = -1;  // the target's folder, opened beneath the game folder
    int lock = -1;    // holds the temporary file's lock until it has its final name
    std::string temporaryName;
    std::string targetName;
};
// The name a write of path replaces, relative to the game folder, as the
// kernel reaches it: the folder it lies in as that stands on disk, with the
// links on the way resolved, and the last name as given, which the write
// replaces even where it is a link. False when the folder cannot be reached
// beneath the game folder.
bool GameFiles_WrittenName(const std::string& path, std::string* name);
// False (errno EACCES) when a regular file stands at the name that this
// user may not write: any file without its owner's write bit, whoever owns it
// and whoever runs, root too; beyond that another user's file as
// access(W_OK) answers. No write replaces such a file (a rename would need
// only the folder's permission), no removal or rename takes it away, and the
// copy does not either. True for a name where nothing, a link or a folder
// stands.
bool GameFiles_MayReplace(const std::string& path);
// Creates the temporary file for path; false (nothing created) when the
// target's folder cannot be reached beneath the game folder, or the target
// is a file this user may not write (GameFiles_MayReplace). A new file gets
// the mode of any new file (0666 under the umask); a file replaced keeps its
// mode without the execute bits, so a private file stays private and a
// program a game overwrites stops being one, and its owner and group where
// this user may give them (a group it cannot keep gets the bits of everyone
// else).
bool GameFiles_BeginWrite(const std::string& path, GameFileWrite* out);
// The same for a write whose target is decided on only as it finishes: the
// temporary file is made whatever file stands at the name, and
// GameFiles_FinishWrite refuses one this user may not write. A download
// sends its request (a form it posts reaches its server) before that.
bool GameFiles_BeginWriteCheckedAtFinish(const std::string& path, GameFileWrite* out);
// Flushes and syncs the temporary file and renames it over the target; on any
// failure (the target meanwhile made read-only too) the temporary file is
// removed and the target left as it was.
bool GameFiles_FinishWrite(GameFileWrite* write);
// Removes the temporary file; the target stays as it was.
void GameFiles_AbandonWrite(GameFileWrite* write);
// Removes the temporary files of runs that were killed while writing, in the
// game folder and every folder beneath it (links not followed): only names of
// the temporary files' own pattern, only regular files of this user with
// their owner's write bit, and never one whose writer still runs (each writer
// holds a lock on its file).
// The walk stops after maxFolders folders or maxEntries entries. The number
// of files removed.
int GameFiles_RemoveStaleTemporaries(int maxFolders, int64_t maxEntries);
// Whether a write of more than one part gives up once the game is to end
// (file_stop.h), failing with ECANCELED and keeping the old file, or is
// written whole whatever comes.
enum class WriteStop { OnEnd, Never };
// The whole file written through a temporary file.
bool GameFiles_WriteAll(const std::string& path, const void* data, size_t size,
                        WriteStop stop = WriteStop::OnEnd);
// Appends to a regular file beneath the folder (made when missing). A link at
// the name, a file with a second name, or one this user may not write (any
// without its owner's write bit, also for root) is refused.
bool GameFiles_Append(const std::string& path, const void* data, size_t size);

// Makes one folder; true when the name is a folder afterwards.
bool GameFiles_MakeFolder(const std::string& path);
// Removes a file, or a link as the link itself; false (errno EACCES) for a
// file this user may not write (GameFiles_MayReplace), which stays.
bool GameFiles_Remove(const std::string& path);
// Removes an empty folder.
bool GameFiles_RemoveFolder(const std::string& path);
// Renames a name to another beneath the folder, replacing a file there but
// never one this user may not write (GameFiles_MayReplace). The file moved
// may be one without its owner's write bit.
bool GameFiles_Rename(const std::string& from, const std::string& to);
// Copies a regular file to a target written through a temporary file.
bool GameFiles_Copy(const std::string& from, const std::string& to);

// A count of the changes the engine has made to the names in a folder,
// known by its device and inode: a file or folder made, renamed or removed
// there. Folders may share a count, so a change may count for another folder
// too, but none is missed: a folder's scan taken with the count it had is up
// to date with the engine's own changes while the count stays, however
// coarse the times of its file system are (a second on ext2, two on FAT, a
// tick of the kernel's clock on many kernels): changes made within one such
// step leave a folder's times as they were.
uint64_t GameFiles_NameChangesIn(dev_t device, ino_t inode);

struct GameFolderEntry {
    std::string name;
    bool isFolder = false;
    bool isLink = false;
    bool isRegular = false;
};
// The entries of a folder beneath the game folder, without "." and "..",
// each described as itself (links not followed), in byte order; false when
// it is no folder, and (errno EOVERFLOW) when it holds more than
// kMaxFolderEntries, of which none is given.
bool GameFiles_ListFolder(const std::string& path, std::vector<GameFolderEntry>* out);

// How far a walk of the names beneath a folder goes: at most this many
// folders listed, names visited and names read from the system, and folders
// deep beneath the folder walked (the folder itself at 0).
struct GameWalkCeilings {
    int32_t folders;
    int64_t names;
    int64_t reads;
    int32_t depth;
};
// What a walk of the names beneath a folder met.
struct GameFolderWalk {
    int32_t folders = 0;  // listed, the folder walked among them
    int64_t names = 0;    // visited
    int64_t read = 0;     // read from the system, the names of a folder left unvisited among them
};
// Visits the names in a folder beneath the game folder or the data folder, and
// beneath it, each with its depth. No link is followed: a link is a name
// visited, never a folder entered, so no name outside the folder is met.
// Breadth first, each folder's names in byte order ("." and ".." left out), so
// that where a ceiling cuts the walk the names visited are the same on every
// system; a folder whose names would pass the reads' ceiling ends the walk. The
// folder `skipped` (however reached; empty for none) and what lies beneath it
// is not listed.
GameFolderWalk GameFiles_WalkNames(const std::string& folder, const std::string& skipped,
                                   const GameWalkCeilings& ceilings,
                                   const std::function<void(std::string_view name, int32_t depth)>& visit);
