#include "support/game_process.h"

#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <thread>

namespace fs = std::filesystem;

std::string BuiltGame() {
    std::error_code ec;
    const fs::path game = fs::absolute("Game", ec);
    return fs::exists(game, ec) ? game.string() : std::string();
}

namespace {

// This process's environment, headless, with the changes a wrapper needs;
// made before the fork, so that the child only execs.
std::vector<std::string> gameEnvironment(bool wrapped) {
    std::vector<std::string> variables = {"SDL_VIDEODRIVER=dummy", "SDL_AUDIODRIVER=dummy"};
    std::string asanOptions = "ASAN_OPTIONS=";
    for (char** entry = environ; *entry; ++entry) {
        const std::string variable = *entry;
        const std::string name = variable.substr(0, variable.find('='));
        if (name == "SDL_VIDEODRIVER" || name == "SDL_AUDIODRIVER") continue;
        if (name == "ASAN_OPTIONS" && wrapped)
            asanOptions = variable;
        else
            variables.push_back(variable);
    }
    // The leak checker of a sanitizer build cannot run under a tracer.
    if (wrapped) variables.push_back(asanOptions + ":detect_leaks=0");
    return variables;
}

std::vector<char*> pointersTo(std::vector<std::string>& words) {
    std::vector<char*> pointers;
    for (std::string& word : words)
        pointers.push_back(word.data());
    pointers.push_back(nullptr);
    return pointers;
}

}  // namespace

pid_t StartGame(const std::string& folder, const std::string& executable,
                const std::vector<std::string>& arguments, uint64_t addressSpaceLimit,
                const std::vector<std::string>& wrapper, const std::vector<std::string>& moreEnvironment) {
    // A folder that holds a Game already (a copy, as a game ships the engine)
    // runs that one.
    std::error_code ec;
    if (!fs::exists(fs::symlink_status(folder + "Game", ec))) fs::create_symlink(executable, folder + "Game");
    const std::string errors = folder + "stderr.txt";
    std::vector<std::string> words = wrapper;
    words.push_back("./Game");
    words.insert(words.end(), arguments.begin(), arguments.end());
    std::vector<std::string> variables = gameEnvironment(!wrapper.empty());
    variables.insert(variables.end(), moreEnvironment.begin(), moreEnvironment.end());
    const std::vector<char*> argv = pointersTo(words);
    const std::vector<char*> envp = pointersTo(variables);
    const pid_t pid = fork();
    if (pid == 0) {
        if (chdir(folder.c_str()) != 0) _exit(127);
        if (!freopen(errors.c_str(), "w", stderr)) _exit(127);
        if (addressSpaceLimit > 0) {
            const rlimit limit{addressSpaceLimit, addressSpaceLimit};
            if (setrlimit(RLIMIT_AS, &limit) != 0) _exit(127);
        }
        execvpe(argv[0], argv.data(), envp.data());
        _exit(127);
    }
    return pid;
}

int WaitForExit(pid_t pid, std::chrono::seconds limit) {
    const auto end = std::chrono::steady_clock::now() + limit;
    int status = 0;
    while (std::chrono::steady_clock::now() < end) {
        if (waitpid(pid, &status, WNOHANG) == pid) return WIFEXITED(status) ? WEXITSTATUS(status) : -2;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    kill(pid, SIGKILL);
    waitpid(pid, &status, 0);
    return -1;
}

bool WaitForReportThenStop(pid_t pid, const TempFolder& folder, const std::string& text,
                           std::chrono::seconds limit) {
    const auto end = std::chrono::steady_clock::now() + limit;
    bool found = false;
    int status = 0;
    while (!found && std::chrono::steady_clock::now() < end) {
        if (waitpid(pid, &status, WNOHANG) == pid) return false;
        found = folder.Exists("Game_ErrorLog.txt") &&
                folder.Read("Game_ErrorLog.txt").find(text) != std::string::npos;
        if (!found) std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    kill(pid, SIGKILL);
    waitpid(pid, &status, 0);
    return found;
}
