#include "support/virtual_display.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

// Xvfb on PATH, or empty.
std::string findServer() {
    const char* path = std::getenv("PATH");
    const std::string folders = path ? path : "";
    for (size_t at = 0; at < folders.size();) {
        size_t end = folders.find(':', at);
        if (end == std::string::npos) end = folders.size();
        const std::string candidate = folders.substr(at, end - at) + "/Xvfb";
        at = end + 1;
        if (access(candidate.c_str(), X_OK) == 0) return candidate;
    }
    return {};
}

}  // namespace

VirtualDisplay::VirtualDisplay() {
    const std::string server = findServer();
    int ready[2];
    if (server.empty() || pipe2(ready, O_CLOEXEC) != 0) return;
    // The server picks a free display itself and writes its number on the pipe once it listens.
    std::vector<std::string> words = {
        server, "-displayfd", std::to_string(ready[1]), "-nolisten", "tcp", "-screen", "0", "1024x768x24"};
    std::vector<char*> argv;
    for (std::string& word : words)
        argv.push_back(word.data());
    argv.push_back(nullptr);
    server_ = fork();
    if (server_ == 0) {
        fcntl(ready[1], F_SETFD, 0);
        const int quiet = open("/dev/null", O_WRONLY);
        dup2(quiet, STDOUT_FILENO);
        dup2(quiet, STDERR_FILENO);
        execv(argv[0], argv.data());
        _exit(127);
    }
    close(ready[1]);
    std::string number;
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (server_ > 0 && std::chrono::steady_clock::now() < end) {
        pollfd wait{ready[0], POLLIN, 0};
        if (poll(&wait, 1, 100) <= 0) continue;
        char c = 0;
        if (read(ready[0], &c, 1) != 1 || c == '\n') break;
        number += c;
    }
    close(ready[0]);
    if (!number.empty()) name_ = ":" + number;
}

VirtualDisplay::~VirtualDisplay() {
    if (server_ <= 0) return;
    kill(server_, SIGTERM);
    int status = 0;
    waitpid(server_, &status, 0);
}
