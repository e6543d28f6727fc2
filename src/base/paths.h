// The executable's folder, folders for files, the path guard for script
// paths, folder moves and file times.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// The game's folder with "/" separators and a trailing "/": the folder of the
// executable as invoked. It is the current directory while the game runs.
extern std::string GameFolder;
extern std::string DataFolderName;       // "Data/"
extern std::string BasicDataFolderName;  // "BasicData/"
extern std::u16string BasicDataFolderNameW;
extern std::string ArchiveExtensionName;  // ".zerk"
extern std::string DataPath;              // GameFolder + DataFolderName
// Folders searched for the basic data, in order; the last is "BasicData/".
extern std::vector<std::string> BasicDataFolders;

// Records argv[0]: a game folder may hold a link to the installed executable,
// so its folder counts, links not resolved. A name without a folder is the
// file of that name on PATH that is the running executable; without one the
// executable's real folder is used.
void SetInvokedExecutable(const std::string& argv0);
// The folder SetInvokedExecutable found, with a final "/"; empty for none.
extern std::string InvokedExecutableFolder;
// The executable as invoked, absolute, links not resolved; empty for none.
extern std::string InvokedExecutablePath;

// A place the engine may have been started from: a folder (with a final "/")
// and the executable or link in it.
struct ExecutablePlace {
    std::string folder;
    std::string path;
};
// Where a game may be, in the order it is looked for: the executable as
// invoked, then the target of each link on the way from it to the running
// executable (a link to a game's Game placed elsewhere leads to the game),
// then the running executable's own folder. Each folder once.
std::vector<ExecutablePlace> ExecutablePlaces();
// Makes a place the executable as invoked: its folder becomes ExeFolder().
void UseExecutablePlace(const ExecutablePlace& place);

// The running executable with its links resolved; empty when the system
// does not say.
std::string RunningExecutable();
std::u16string ExeFolderW();
std::string ExeFolder();
std::string PathForKind(const std::string& path, int32_t kind);
// Makes every folder that a relative file path needs under base. Never
// changes the current directory.
void MakeFolders(std::string path, const std::string& base);
// False for a path that scripts may not use: rooted, with a drive or "..",
// escaping sequences, or one that leads outside the game folder (links followed).
bool IsSafeRelativePath(std::string path);
// The same for a name the game gives below its data folder (which the
// player may have placed outside the game folder): links may not lead out
// of the data folder.
bool IsSafeDataName(const std::string& name);
// The one guard of every path a script names: the file on disk that the path
// names inside the game folder ("\" read as "/", existing names found in any
// letter case), or the empty text when IsSafeRelativePath refuses it. The
// operation then uses exactly this path.
std::string ResolveScriptPath(const std::string& path);
// The path a script reads or asks about through the file table, which is
// refused (empty) only where it could leave the game folder: rooted, with ":"
// or "..", or through a link that leads out. It is the game folder's path and
// the name as the game gave it ("\" read as "/"), so that an archive that
// stands for a folder on the way wins over the plain folder as for every
// other read; the table finds the plain file in whatever form it stands.
std::string ResolveScriptPathToRead(const std::string& path);
// The same for a folder a script makes: what does not exist yet is named as
// the engine names what it makes (Fil_ResolvePathToMake).
std::string ResolveScriptPathToMake(const std::string& path);
// The one normal form of a name a game writes, relative to the game folder:
// "\" read as "/", empty and "." parts dropped, so that no separator ends it
// ("Game/", "Game\", "Game//" and "Game/." are all "Game"). Empty when
// nothing is left: the name names the folder itself.
std::string NormalWrittenName(const std::string& name);

// Why the write-path resolver refuses a name.
enum class WriteRefusal {
    None,
    Outside,  // IsSafeRelativePath refuses it
    NoFile,   // it names the game folder itself or ends in a separator, no file: the write fails
    Engine,   // the engine's own file (ProtectedFile::Engine)
    Program,  // a name of a program kind (ProtectedFile::Program)
};
// What the resolver made of a name a script writes.
struct ScriptWrite {
    std::string name;  // the normal form (NormalWrittenName)
    // What MakeFolders is given: the normal form, with a final "/" when the
    // name ends in a separator or in a last part ".".
    std::string folders;
    std::string path;  // the file on disk it names; empty when refused
    WriteRefusal refusal = WriteRefusal::None;
};
// The one resolver of the names every writer writes (the text file, copy,
// CSV export, screen save, save and download). The name is put in its normal
// form once, before any rule decides on it; then the path guard, the
// engine's own files and the program kinds decide on that form, and the
// writer writes exactly the path given. A file with an execute bit is
// replaced as any other, as on a game copied from a FAT, exFAT or NTFS stick
// every file has one, its saves too: the write leaves none.
ScriptWrite ResolveScriptWrite(const std::string& name);
// The same for a file named fileName in the folder a script names (empty or
// ending in a separator): the path guard decides on the folder's name alone,
// for a file name that the caller has found holds no separator, no ":" and
// more than dots and blanks (a download's, taken from its URL, where "%" and
// ".." inside a name are text like any other).
ScriptWrite ResolveScriptWriteIn(const std::string& folder, const std::string& fileName);
// The path of ResolveScriptWrite, empty for any refusal.
std::string ResolveScriptWritePath(const std::string& path);
// The message of the report of an engine's or a program's file that a
// writer refused (WriteRefusal::Engine, WriteRefusal::Program), to look up
// with LocalizedText; null for any other refusal, which each writer reports
// as its own command does.
const char* ProtectedWriteMessage(WriteRefusal refusal);
// Makes the folders a written name needs beneath the game folder, as
// MakeFolders does: every part of the name followed by a separator, the last
// one too when the name ends in one or in "/." (the write then fails, as it
// does on a folder). Nothing for a refused name other than NoFile. The text
// file, CSV export, save and download make folders; the copy and the screen
// save make none, so a name ending in "/." is the bare name to them, which
// they write.
void MakeWrittenFolders(const ScriptWrite& write);
// Moves the files of a folder, and of the folders in it, over another's:
// each is copied as a new file over its namesake (as every write, never over
// the engine's own files nor as a program, which stay where they are), then
// removed, unless it lacks its owner's write bit. Names beginning with "."
// and links stay. False, at the first file or folder that cannot be copied or
// listed (one of more than kMaxFolderEntries among them), when the source is
// missing or is the destination in another letter case.
bool MoveFolderContents(const char* source, const char* destination);
uint64_t FileWriteTime(const std::u16string& path);
