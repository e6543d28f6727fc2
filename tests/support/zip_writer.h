// Zip archives as Windows' own zip and most archivers on Windows write them,
// and the system's unzip to unpack them as a player does.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "support/small_game_writer.h"

// The files (UTF-8 paths with "/") in a zip: each name in the code page
// given (its Windows number) without the UTF-8 flag, every entry marked as made on a FAT system by
// version 2.0, each folder with an entry of its own before its files, the files stored.
std::vector<uint8_t> WriteWindowsZip(const std::vector<GameFile>& files, int codePage = 932);

// A path ("/" between names) as unzip leaves it from such an archive: each
// name in the form it gives a name stored in the code page.
std::string UnzippedPath(const std::string& path, int codePage = 932);

// The system's unzip, or empty when it is not installed.
std::string UnzipProgram();
// Runs it on the archive without options, in the folder given, as a player
// types "unzip game.zip" there (no options from the environment, a UTF-8
// locale); its exit code, or -1 when it could not run.
int Unzip(const std::string& archive, const std::string& folder);
