/*
 * Serves clipboard, sound-device, memory, disk, locale, file-opening and restart requests,
 * choosing by the active backend. Under SDL these go to SDL and the operating system; the headless
 * backend keeps its own clipboard string, records files to open instead of launching anything, and
 * reports no sound device. Memory figures come from /proc and disk space from
 * std::filesystem::space, with -1 when a figure cannot be read.
 */
#include "platform/system_services.h"

#include <SDL.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <thread>

#include "platform/backend.h"
#include "platform/backend_internal.h"

extern char** environ;

namespace {

std::string g_headlessClipboard;

bool usesSdl() { return platform::ActiveBackend() == platform::BackendKind::Sdl; }

// The key includes its colon, as in "MemTotal:". Each line is read as name, number and unit, and
// kB becomes bytes: 2048 kB gives 2097152. Returns -1 when reading stops before the key is found.
int64_t meminfoField(const char* key) {
    std::ifstream in("/proc/meminfo");
    std::string name;
    int64_t value;
    std::string unit;
    while (in >> name >> value >> unit) {
        if (name == key) return value * 1024;
    }
    return -1;
}

}  // namespace

bool Clip_SetText(const std::string& utf8) {
    if (usesSdl()) return SDL_SetClipboardText(utf8.c_str()) == 0;
    g_headlessClipboard = utf8;
    return true;
}

std::string Clip_GetText() {
    if (usesSdl()) {
        char* text = SDL_GetClipboardText();
        std::string result = text ? text : "";
        SDL_free(text);
        return result;
    }
    return g_headlessClipboard;
}

bool Aud_ProbeDevice() {
    if (platform::ActiveBackend() == platform::BackendKind::Headless) return false;
    // Whether audio was already running is noted first so that the subsystem can be shut down
    // again at the end only if the probe started it.
    bool started = SDL_WasInit(SDL_INIT_AUDIO) != 0;
    if (!started && SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return false;
    SDL_AudioSpec want{};
    want.freq = 44100;
    want.format = AUDIO_S16SYS;
    want.channels = 2;
    want.samples = 1024;
    SDL_AudioDeviceID device = SDL_OpenAudioDevice(nullptr, 0, &want, nullptr, 0);
    bool ok = device != 0;
    // Only whether the default device opened matters, so it is closed again at once.
    if (device) SDL_CloseAudioDevice(device);
    if (!started) SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return ok;
}

int64_t Mem_TotalPhysical() { return meminfoField("MemTotal:"); }
int64_t Mem_AvailablePhysical() { return meminfoField("MemAvailable:"); }

int64_t Mem_ProcessResident() {
    std::ifstream in("/proc/self/statm");
    int64_t size = 0, resident = 0;
    // The second field is resident pages: 1000 pages at a 4096-byte page size gives 4096000 bytes.
    if (!(in >> size >> resident)) return -1;
    return resident * static_cast<int64_t>(sysconf(_SC_PAGESIZE));
}

int64_t Disk_FreeBytes(const std::string& path) {
    std::error_code ec;
    // An empty path measures the current directory, and "available" counts only the space an
    // unprivileged process may use.
    auto info = std::filesystem::space(path.empty() ? "." : path, ec);
    return ec ? -1 : static_cast<int64_t>(info.available);
}

std::string Sys_LocaleLanguageName() {
    // The first variable that is set and non-empty decides: "ja_JP.UTF-8" gives Japanese, and any
    // other value gives English.
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* value = std::getenv(name);
        if (value && *value) return std::strncmp(value, "ja", 2) == 0 ? "Japanese" : "English";
    }
    return "English";
}

void Sys_OpenWithDefaultApp(const std::string& path) {
    if (!usesSdl()) {
        platform::detail::RecordHeadlessOpenedFile(path);
        return;
    }
    // The path is one argument of its own, so no character in it reaches a shell.
    char program[] = "xdg-open";
    std::string argument = path;
    char* argv[] = {program, argument.data(), nullptr};
    pid_t child = 0;
    if (posix_spawnp(&child, program, nullptr, nullptr, argv, environ) != 0) return;
    // Some handlers keep xdg-open running while the file is open: the game goes on meanwhile.
    std::thread([child] {
        int status = 0;
        // Reaping the child means the finished xdg-open leaves no zombie process behind.
        waitpid(child, &status, 0);
    }).detach();
}

int Sys_RunSelfAgain(const std::vector<std::string>& arguments) {
    std::vector<std::string> words = arguments;
    // With no arguments, "Game" serves as argv[0], since execv needs at least that.
    if (words.empty()) words.push_back("Game");
    std::vector<char*> argv;
    for (std::string& word : words)
        argv.push_back(word.data());
    argv.push_back(nullptr);
    // The running executable itself, whatever name or link it was started by.
    execv("/proc/self/exe", argv.data());
    // execv returns only when it fails, so reaching here means the process was not replaced.
    return -1;
}
