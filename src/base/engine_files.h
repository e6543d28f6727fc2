// The engine's own files beside its executable, and the file kinds that start
// as programs. Whatever a game writes by a name it gives (a script's text
// file, CSV export, copy, screen save or save file, a download) may replace
// neither its engine nor the key file, nor make a file that the desktop or a
// shell would run.
#pragma once

#include <string>

// The settings file of key material: the one ENGINE_KEY_FILE names, else
// "engine_keys.ini" beside the executable (links resolved).
std::string EngineKeyFilePath();

// True when the name ends in the extension of a program, a library or a
// launcher (".exe", ".sh", ".so", ".desktop", ".AppImage", ...), in any
// letter case.
bool IsProgramFileName(const std::string& name);

// True when a game may not write a file at this absolute path: it is the
// running executable (also through a link), the key file (also while that
// does not exist yet), or its name is a program's.
bool IsEngineOrProgramFile(const std::string& path);
