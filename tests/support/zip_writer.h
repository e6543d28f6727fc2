// Zip archives as Windows' own zip and most archivers on Windows write them,
// and as the writers of names in UTF-8 do, and the system's unzip and
// Python's zipfile to unpack them as a player does.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/files/disk_names.h"
#include "support/small_game_writer.h"

// The files (UTF-8 paths with "/") in a zip: each name in the code page
// given (its Windows number) without the UTF-8 flag, every entry marked as made on a FAT system by
// version 2.0, each folder with an entry of its own before its files, the files stored.
std::vector<uint8_t> WriteWindowsZip(const std::vector<GameFile>& files, int codePage = 932);

// The same with each name in UTF-8: with the UTF-8 flag on entries marked as
// made on a FAT system by version 2.0 (as .NET's zip writer and the packers
// built on it write on Windows), or without the flag on entries made on Unix
// by version 3.0 (as Info-ZIP's zip writes on Linux).
enum class Utf8Zip { FlaggedOnFat, UnflaggedOnUnix };
std::vector<uint8_t> WriteUtf8Zip(const std::vector<GameFile>& files, Utf8Zip kind);

// A zip as the Finder's "Compress" writes it on a Mac: each name in UTF-8 as
// given (decomposed, as the Mac's file system holds names) without the UTF-8
// flag, made on Unix by version 2.1, and for each file its "._" file of the
// Mac's own attributes beneath "__MACOSX/".
std::vector<uint8_t> WriteMacZip(const std::vector<GameFile>& files);

// A path ("/" between names) with each name in an unpacker's form (FormedName).
std::string FormedPath(const std::string& path, GameNameForm form, int codePage = 932);
// A path as unzip leaves it from such an archive: each name in the form it
// gives a name stored in the code page.
std::string UnzippedPath(const std::string& path, int codePage = 932);

// The system's unzip, or empty when it is not installed.
std::string UnzipProgram();
// Runs it on the archive without options, in the folder given, as a player
// types "unzip game.zip" there (no options from the environment, a UTF-8
// locale); its exit code, or -1 when it could not run.
int Unzip(const std::string& archive, const std::string& folder);

// The program of that name in /usr/bin or /bin, or empty when it is not
// installed.
std::string InstalledProgram(const std::string& name);
// Runs an unpacker in the folder as a player types it there: the program
// (InstalledProgram's), its options, then the archive, in a UTF-8 locale;
// its exit code, or -1 when it could not run.
int RunUnpacker(const std::vector<std::string>& command, const std::string& archive, const std::string& folder);

// Python's interpreter on PATH, or empty when there is none.
std::string PythonProgram();
// Unpacks the archive into the folder with Python's zipfile (extractall), as
// the unpackers built on it do; its exit code, or -1 when it could not run.
int UnzipWithPython(const std::string& archive, const std::string& folder);
