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
// so its folder counts, links not resolved. Without a folder in argv[0] the
// executable's real folder is used.
void SetInvokedExecutable(const std::string& argv0);
// The folder SetInvokedExecutable found, with a final "/"; empty for none.
extern std::string InvokedExecutableFolder;
// The executable as invoked, absolute, links not resolved; empty for none.
extern std::string InvokedExecutablePath;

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
// ResolveScriptPath for a file a script writes: also empty for the engine's
// own files and for a name that would make a program (IsEngineOrProgramFile).
std::string ResolveScriptWritePath(const std::string& path);
bool MoveFolderContents(const char* source, const char* destination);
uint64_t FileWriteTime(const std::u16string& path);
