/*
 * Passes clipboard, audio probe, locale and open-with requests to the back end, and reads memory,
 * disk and files directly from Linux. Memory figures come from /proc/meminfo and /proc/self/statm.
 * Free disk space comes from a headless override when one is set, else from the game files'
 * free-space call. Engine files are read with open, fstat and read, under a byte cap and with a
 * reason for any failure. Sys_RunSelfAgain replaces the process through execv.
 */
#include "platform/system/system_services.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>

#include "platform/audio/sound_mixer.h"
#include "platform/backend/backend.h"
#include "platform/files/game_files.h"
#include "platform/headless/headless_backend.h"
#include "platform/system/sys.h"

namespace {

// Reads the file as name, value, unit triples and converts kB to bytes, so 2048 kB gives 2097152.
// Returns -1 when the key is never matched or the file cannot be read.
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
    return platform::Backend_SetClipboardText(utf8);
}

std::string Clip_GetText() {
    return platform::Backend_GetClipboardText();
}

bool Aud_ProbeDevice() {
    // A running platform has opened its device already (or found none).
    if (Sys_IsRunning()) return platform::Sound_DeviceOpen();
    return platform::Backend_ProbeAudioDevice();
}

int64_t Mem_AvailablePhysical() {
    return meminfoField("MemAvailable:");
}

int64_t Mem_ProcessResident() {
    std::ifstream in("/proc/self/statm");
    int64_t size = 0, resident = 0;
    if (!(in >> size >> resident)) return -1;
    // The second field of statm is resident pages. For example, 2500 pages with a 4096-byte page
    // size gives 10240000 bytes.
    return resident * static_cast<int64_t>(sysconf(_SC_PAGESIZE));
}

int64_t Disk_FreeBytes(const std::string& path) {
    const int64_t set = platform::detail::Headless_DiskFreeBytes();
    // A headless value of 0 or more always wins; an empty path asks about the current directory.
    if (set >= 0) return set;
    return GameFiles_AvailableBytes(path.empty() ? "." : path);
}

bool Disk_ReadEngineFile(const std::string& path, size_t maxBytes, std::string* bytes,
                         EngineFileFailure* failure) {
    bytes->clear();
    EngineFileFailure why = EngineFileFailure::None;
    int error = 0;
    // O_NONBLOCK keeps a FIFO from blocking the open; such a file is then refused below as not a
    // regular file.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    struct stat st;
    if (fd < 0) {
        error = errno;
        why = error == ENOENT ? EngineFileFailure::Missing : EngineFileFailure::Unreadable;
    } else if (fstat(fd, &st) != 0) {
        error = errno;
        why = EngineFileFailure::Unreadable;
    } else if (!S_ISREG(st.st_mode)) {
        why = EngineFileFailure::NotRegularFile;
    } else if (static_cast<uint64_t>(st.st_size) > maxBytes) {
        why = EngineFileFailure::TooLarge;
    } else {
        bytes->resize(static_cast<size_t>(st.st_size));
        size_t have = 0;
        while (have < bytes->size()) {
            const ssize_t got = ::read(fd, bytes->data() + have, bytes->size() - have);
            if (got < 0 && errno == EINTR) continue;
            if (got < 0) {
                error = errno;
                why = EngineFileFailure::Unreadable;
            }
            // A zero read, such as a file that shrank, stops early and keeps the bytes read so far
            // as a success.
            if (got <= 0) break;
            have += static_cast<size_t>(got);
        }
        bytes->resize(have);
    }
    if (fd >= 0) close(fd);
    // On any failure the caller gets empty bytes.
    if (why != EngineFileFailure::None) bytes->clear();
    if (failure) *failure = why;
    // errno is 0 after success and after the NotRegularFile and TooLarge failures, which have no
    // system error.
    errno = error;
    return why == EngineFileFailure::None;
}

std::string Sys_LocaleLanguageName() {
    return platform::Backend_SystemLanguageIsJapanese() ? "Japanese" : "English";
}

void Sys_OpenWithDefaultApp(const std::string& path) {
    platform::Backend_OpenWithDefaultApp(path);
}

int Sys_RunSelfAgain(const std::vector<std::string>& arguments) {
    std::vector<std::string> words = arguments;
    // An empty list still needs an argv[0], so a placeholder name is supplied.
    if (words.empty()) words.push_back("Game");
    std::vector<char*> argv;
    for (std::string& word : words)
        argv.push_back(word.data());
    argv.push_back(nullptr);
    // The running executable itself, whatever name or link it was started by.
    execv("/proc/self/exe", argv.data());
    // execv returns only when it failed.
    return -1;
}
