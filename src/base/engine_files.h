// The engine's own files beside its executable, and the files no game may
// write. Whatever a game writes by a name it gives (a script's text file, CSV
// export, copy, screen save or save file, a download) may replace neither its
// engine nor the key file, nor make or replace a file that the desktop or a
// shell would run.
#pragma once

#include <string>

// The settings file of key material: the one ENGINE_KEY_FILE names, else
// "engine_keys.ini" beside the executable (links resolved).
std::string EngineKeyFilePath();

// True when the name is a program's, a library's, a launcher's or an
// installer's (".exe", ".sh", ".so", ".desktop", ".AppImage", ".jar", ...,
// and versioned libraries such as "libcurl.so.4"), in any letter case. Dots
// and blanks that end the name are left out first: a FAT drive and the
// original system drop them.
bool IsProgramFileName(const std::string& name);

// True when a game may not write a file at this absolute path: it is the
// running executable (also through a link), the key file (also while that
// does not exist yet), its name is a program's, it lies outside the game
// folder, or its part beneath the game folder is not in the normal form of a
// written name (NormalWrittenName), which a spelling such as "Game/" would
// otherwise slip past. The name is looked at beneath the game folder only.
bool IsEngineOrProgramFile(const std::string& path);

// True when a game may write a file at this absolute path, in the normal
// form: it is no engine file or program (IsEngineOrProgramFile), and no
// regular file with an execute bit stands there, except on a file system
// that makes every file executable (GameFiles_EveryFileExecutable), where the
// bit says nothing. A write never sets an execute bit itself.
bool MayWriteGameFile(const std::string& path);

// True for a data file in a folder named BasicData: the name holds
// "BASICDATA/" or "BASICDATA\" and ".DAT" or ".PROJECT", in any letter case.
bool IsBasicDataFileName(const std::string& name);
