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

pid_t StartGame(const TempFolder& folder, const std::string& executable,
                const std::vector<std::string>& arguments, uint64_t addressSpaceLimit) {
    fs::create_symlink(executable, folder.Path() + "Game");
    const std::string link = folder.Path() + "Game";
    const std::string errors = folder.Path() + "stderr.txt";
    const pid_t pid = fork();
    if (pid == 0) {
        if (chdir(folder.Path().c_str()) != 0) _exit(127);
        if (!freopen(errors.c_str(), "w", stderr)) _exit(127);
        if (addressSpaceLimit > 0) {
            const rlimit limit{addressSpaceLimit, addressSpaceLimit};
            if (setrlimit(RLIMIT_AS, &limit) != 0) _exit(127);
        }
        std::vector<char*> argv = {const_cast<char*>("./Game")};
        for (const std::string& argument : arguments)
            argv.push_back(const_cast<char*>(argument.c_str()));
        argv.push_back(nullptr);
        execv(link.c_str(), argv.data());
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
