// The built executable started as a player starts it: through a link named
// "Game" in the game folder (or the folder's own Game, where a test placed a
// copy), with the folder as its current directory.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

#include "data/event_command.h"
#include "support/temp_folder.h"

// The executable beside the tests (they run in the build folder), or empty.
std::string BuiltGame();
// Starts it headless on the folder (a path ending in "/"), its standard error
// going to "stderr.txt" there; the process ID. A nonzero address-space limit
// (bytes) bounds what a run that goes wrong can take from the machine. The
// program named by wrapper (with its words, such as a tracer) runs it when given.
// The "NAME=value" texts of moreEnvironment follow this process's environment
// as they are, so a variable may be set twice. SIGHUP and SIGPIPE end it
// unless it handles them, as they end a program started from a terminal (the
// wrapper "nohup" starts it to ignore SIGHUP).
pid_t StartGame(const std::string& folder, const std::string& executable,
                const std::vector<std::string>& arguments = {}, uint64_t addressSpaceLimit = 0,
                const std::vector<std::string>& wrapper = {},
                const std::vector<std::string>& moreEnvironment = {});
inline pid_t StartGame(const TempFolder& folder, const std::string& executable,
                       const std::vector<std::string>& arguments = {}, uint64_t addressSpaceLimit = 0,
                       const std::vector<std::string>& wrapper = {},
                       const std::vector<std::string>& moreEnvironment = {}) {
    return StartGame(folder.Path(), executable, arguments, addressSpaceLimit, wrapper, moreEnvironment);
}
// A start as a player may make it otherwise: the command as typed (a path, or
// a name the shell looks up on PATH) in the current folder given, standard
// error going to the file given. Each variable ("NAME=value") replaces this
// process's, and one given as "NAME" alone is removed (a display for SDL
// then: SDL_VIDEODRIVER is dummy unless removed or replaced).
struct GameCommand {
    std::string folder;
    std::string command = "./Game";
    std::vector<std::string> arguments{};
    std::string errors{};
    std::vector<std::string> variables{};
    // A signal that waits for the game as it begins, held back and pending,
    // as a start of the game by itself leaves one that came in its last
    // moment (0: none).
    int pendingSignal = 0;
};
pid_t StartGameCommand(const GameCommand& start);
// The exit code; -2 when it ended by a signal, -1 when it did not end by
// itself in time (it is killed then). The limits of these waits are a
// HangGuard's (support/hang_guard.h): what an idle machine needs.
int WaitForExit(pid_t pid, std::chrono::seconds limit);
// Writes a small game of one auto-run common event of these lines, which
// then ends the game, into the folder, runs it and waits for its end: the
// exit code, as WaitForExit gives it.
int RunGameToEnd(const TempFolder& folder, const std::string& executable, std::vector<EventCommand> lines);
// A started game, killed and awaited when the test ends, whichever way it ends.
struct RunningGame {
    pid_t pid = -1;
    ~RunningGame();
};
// Waits until the folder's error log holds the text while the process runs,
// then ends the process (a report waits for the player). False when the
// process ended first or the text did not come in time.
bool WaitForReportThenStop(pid_t pid, const TempFolder& folder, const std::string& text,
                           std::chrono::seconds limit);
