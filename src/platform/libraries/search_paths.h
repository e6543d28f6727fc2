// The environment variables that make the loader, or a library the engine
// links or opens, load code from a folder or file they name: the loader's
// library search path, glibc's converter modules (the code pages), the
// programs the engine starts, the libraries SDL opens for the window and the
// sound (OpenGL, Mesa's drivers, libdecor, ALSA), OpenSSL's modules and
// configuration (downloads) and the profiling library of the OpenMP runtime.
// A launcher often leaves an empty or relative entry in one (":/opt/x"),
// which is searched from the current folder: the game's, as the engine makes
// it the current folder. Game's linked libraries are loaded before main
// through its run path (CMakeLists.txt); everything after main goes through
// these variables, cleaned first.
//
// An entry is dropped when it is empty, relative, through a magic link
// (/proc/self/cwd), names the game folder or something beneath it however it
// is written, or names the executable's own folder ($ORIGIN). A library name
// without a "/" is searched through the search path, and kept.
#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

struct SearchPathCleaning {
    // Each variable to set again, with its cleaned value (none: unset it).
    // A variable set twice in the environment is set once.
    std::vector<std::pair<std::string, std::optional<std::string>>> changes;
    // The loader of this process searched entries that were dropped: only a
    // new start of the executable stops it.
    bool loaderChanged = false;
};
// The changes one environment ("NAME=value" texts) needs for the game folder.
SearchPathCleaning SearchPaths_Clean(const std::vector<std::string>& environment,
                                     const std::string& gameFolder);

// Cleans this process's environment and, when the loader searched an entry
// that was dropped, starts the executable again with the same arguments.
// Call first thing in main, with the folder the game will run in. When the
// new start fails, no library is opened on first use
// (SearchPaths_LoaderFailure says why). The caller holds the termination
// signals around it (Sys_HoldTerminationSignals), so that the new start
// takes one that came.
void SearchPaths_KeepOutOfGameFolder(const std::string& gameFolder, char** argv);
// The same against the game folder the start chose, when it is not the folder
// given first (a link started elsewhere leads to it); the new start keeps the
// arguments given first. Does nothing in a process that did not call
// SearchPaths_KeepOutOfGameFolder.
void SearchPaths_KeepOutOfChosenGameFolder(const std::string& gameFolder);

// Why no library may be opened now: the loader would search an entry that
// leads into the game folder (the folder given at start, or else the current
// one). Empty when it may.
std::string SearchPaths_LoaderFailure();
