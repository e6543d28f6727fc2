// The engine's own files beside its executable, and the files no game may
// write. Whatever a game writes by a name it gives (a script's text file, CSV
// export, copy, screen save or save file, a download) may replace neither its
// engine nor the key file, nor make or replace a file of a kind that a
// desktop runs as a program.
#pragma once

#include <string>

// The settings file of key material: the one ENGINE_KEY_FILE names, else
// "engine_keys.ini" beside the executable (links resolved).
std::string EngineKeyFilePath();

// True when the name is of a kind that a desktop, the dynamic loader or Wine
// runs as a program without an execute bit: libraries (".so" and versioned
// ones such as "libcurl.so.4"), desktop launchers, Java and LOVE archives,
// Debian packages, and the Windows kinds (".exe", ".dll", ".bat", ".lnk",
// ...), in any letter case. Dots and blanks that end the name are left out
// first: a FAT drive and the original system drop them. Kinds that run only
// with an execute bit (".sh", ".bin", ".AppImage", ...) are not among them:
// no write leaves one. Nor is any archive extension the start-up data search
// reads (kArchiveExtensions, ".bin" among them): a game shipped as archives
// updates them through its download.
bool IsProgramFileName(const std::string& name);

// Why a game may not write a file at an absolute path.
enum class ProtectedFile {
    None,
    // The running executable (also through a link) or the key file (also
    // while that does not exist yet).
    Engine,
    // A name of a program kind (IsProgramFileName).
    Program,
    // Outside the game folder and the data folder, or its part beneath them
    // not in the normal form of a written name (NormalWrittenName), which a
    // spelling such as "Game/" would otherwise slip past.
    Outside,
};
// The name is looked at beneath the game folder only.
ProtectedFile ProtectedFileAt(const std::string& path);
// True when the path leads to the running executable or the key file (or to
// where the key file would be made), however it is spelt: each name on the
// way is looked at on disk beneath the game folder. ProtectedFileAt decides on
// the normal form of a written name; a name a game gives for a file already
// on disk ("Data/./Game", through a folder that links to the game folder) is
// asked here before that file is renamed.
bool IsEngineFile(const std::string& path);
// True when ProtectedFileAt refuses the path for any reason.
bool IsEngineOrProgramFile(const std::string& path);

// True for a data file in a folder named BasicData: the name holds
// "BASICDATA/" or "BASICDATA\" and ".DAT" or ".PROJECT", in any letter case.
bool IsBasicDataFileName(const std::string& name);
// The same decided on the file a written path (as the resolver gives it)
// replaces: its name beneath the game folder as the kernel reaches it, so
// that no other spelling of the name gets past the rule (the form unzip left
// of a name whose characters it dropped, a link to the folder).
bool IsBasicDataFile(const std::string& path);
