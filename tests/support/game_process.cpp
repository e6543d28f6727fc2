#include "support/game_process.h"

#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <thread>

#include "support/hang_guard.h"
#include "support/script_writer.h"
#include "support/small_game_writer.h"

namespace fs = std::filesystem;

// Game is built beside the test programs. Looked for there rather than in the
// current folder, which a test that starts the engine in this process leaves
// at its game's folder.
std::string BuiltGame() {
    std::error_code ec;
    const fs::path game = fs::read_symlink("/proc/self/exe", ec).parent_path() / "Game";
    return !ec && fs::exists(game, ec) ? game.string() : std::string();
}

namespace {

std::vector<char*> pointersTo(std::vector<std::string>& words) {
    std::vector<char*> pointers;
    for (std::string& word : words)
        pointers.push_back(word.data());
    pointers.push_back(nullptr);
    return pointers;
}

std::string nameOf(const std::string& variable) {
    return variable.substr(0, variable.find('='));
}

// This process's environment, headless, with the changes a wrapper needs and
// the ones given; made before the fork, so that the child only execs.
std::vector<std::string> gameEnvironment(bool wrapped, const std::vector<std::string>& changes = {}) {
    std::vector<std::string> given = {"SDL_VIDEODRIVER=dummy", "SDL_AUDIODRIVER=dummy"};
    for (const std::string& change : changes) {
        std::erase_if(given, [&](const std::string& v) { return nameOf(v) == nameOf(change); });
        given.push_back(change);
    }
    std::vector<std::string> variables;
    for (const std::string& variable : given)
        if (variable.find('=') != std::string::npos) variables.push_back(variable);
    std::string asanOptions = "ASAN_OPTIONS=";
    for (char** entry = environ; *entry; ++entry) {
        const std::string variable = *entry;
        const std::string name = nameOf(variable);
        if (std::any_of(given.begin(), given.end(), [&](const std::string& v) { return nameOf(v) == name; }))
            continue;
        if (name == "ASAN_OPTIONS" && wrapped)
            asanOptions = variable;
        else
            variables.push_back(variable);
    }
    // The leak checker of a sanitizer build cannot run under a tracer.
    if (wrapped) variables.push_back(asanOptions + ":detect_leaks=0");
    return variables;
}

// Starts the words with the environment, in the folder, standard error to the
// file, within the address-space limit (0: none). The program is the file
// run, the first word as its own name; without one the first word is looked
// up as a shell does.
pid_t startProcess(const std::string& folder, std::vector<std::string> words,
                   std::vector<std::string> variables, const std::string& errors, uint64_t addressSpaceLimit,
                   const std::string& program = {}, int pendingSignal = 0) {
    const std::vector<char*> argv = pointersTo(words);
    const std::vector<char*> envp = pointersTo(variables);
    const pid_t pid = fork();
    if (pid == 0) {
        // A game starts as from a terminal, which a hang-up ends, also where
        // the tests run under nohup, and whose pipes end it when their reader
        // goes, also where this process ignores SIGPIPE.
        signal(SIGHUP, SIG_DFL);
        signal(SIGPIPE, SIG_DFL);
        sigset_t none;
        sigemptyset(&none);
        sigprocmask(SIG_SETMASK, &none, nullptr);
        if (pendingSignal != 0) {
            sigset_t held;
            sigemptyset(&held);
            sigaddset(&held, pendingSignal);
            sigprocmask(SIG_BLOCK, &held, nullptr);
            raise(pendingSignal);
        }
        if (chdir(folder.c_str()) != 0) _exit(127);
        if (!freopen(errors.c_str(), "w", stderr)) _exit(127);
        if (addressSpaceLimit > 0) {
            const rlimit limit{addressSpaceLimit, addressSpaceLimit};
            if (setrlimit(RLIMIT_AS, &limit) != 0) _exit(127);
        }
        if (program.empty())
            execvpe(argv[0], argv.data(), envp.data());
        else
            execve(program.c_str(), argv.data(), envp.data());
        _exit(127);
    }
    return pid;
}

}  // namespace

pid_t StartGame(const std::string& folder, const std::string& executable,
                const std::vector<std::string>& arguments, uint64_t addressSpaceLimit,
                const std::vector<std::string>& wrapper, const std::vector<std::string>& moreEnvironment) {
    // A folder that holds a Game already (a copy, as a game ships the engine)
    // runs that one.
    std::error_code ec;
    if (!fs::exists(fs::symlink_status(folder + "Game", ec))) fs::create_symlink(executable, folder + "Game");
    std::vector<std::string> words = wrapper;
    words.push_back("./Game");
    words.insert(words.end(), arguments.begin(), arguments.end());
    std::vector<std::string> variables = gameEnvironment(!wrapper.empty());
    variables.insert(variables.end(), moreEnvironment.begin(), moreEnvironment.end());
    return startProcess(folder, words, variables, folder + "stderr.txt", addressSpaceLimit);
}

pid_t StartGameCommand(const GameCommand& start) {
    std::vector<std::string> words = {start.command};
    words.insert(words.end(), start.arguments.begin(), start.arguments.end());
    const std::vector<std::string> variables = gameEnvironment(false, start.variables);
    // A name without a folder is looked up on the child's PATH, as its shell would.
    std::string program;
    for (const std::string& variable : variables) {
        if (nameOf(variable) != "PATH" || start.command.find('/') != std::string::npos) continue;
        const std::string folders = variable.substr(5);
        for (size_t at = 0; at <= folders.size() && program.empty();) {
            size_t end = folders.find(':', at);
            if (end == std::string::npos) end = folders.size();
            // An empty entry is the current folder, as it is to the shell.
            const std::string candidate =
                (end > at ? folders.substr(at, end - at) : ".") + "/" + start.command;
            at = end + 1;
            const std::string seen = candidate[0] == '/' ? candidate : start.folder + "/" + candidate;
            std::error_code ec;
            if (access(seen.c_str(), X_OK) == 0 && !fs::is_directory(seen, ec)) program = candidate;
        }
    }
    return startProcess(start.folder, words, variables, start.errors, 0, program, start.pendingSignal);
}

int WaitForExit(pid_t pid, std::chrono::seconds limit) {
    HangGuard guard(limit);
    int status = 0;
    while (guard.Waiting()) {
        if (waitpid(pid, &status, WNOHANG) == pid) return WIFEXITED(status) ? WEXITSTATUS(status) : -2;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    kill(pid, SIGKILL);
    waitpid(pid, &status, 0);
    return -1;
}

int RunGameToEnd(const TempFolder& folder, const std::string& executable, std::vector<EventCommand> lines) {
    lines.push_back(EndGame());
    SmallGameOptions game;
    game.commonEvents = {AutoRunCommonEvent(lines)};
    WriteSmallGame(folder.Path(), game);
    return WaitForExit(StartGame(folder, executable), std::chrono::seconds(60));
}

RunningGame::~RunningGame() {
    if (pid <= 0) return;
    kill(pid, SIGKILL);
    WaitForExit(pid, std::chrono::seconds(30));
}

bool WaitForReportThenStop(pid_t pid, const TempFolder& folder, const std::string& text,
                           std::chrono::seconds limit) {
    HangGuard guard(limit);
    bool found = false;
    int status = 0;
    while (!found && guard.Waiting()) {
        if (waitpid(pid, &status, WNOHANG) == pid) return false;
        found = folder.Exists("Game_ErrorLog.txt") &&
                folder.Read("Game_ErrorLog.txt").find(text) != std::string::npos;
        if (!found) std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    kill(pid, SIGKILL);
    waitpid(pid, &status, 0);
    return found;
}
