#include "platform/libraries/optional_library.h"

#include <dlfcn.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string_view>

#include "platform/files/log.h"

namespace {

struct LibraryState {
    std::string fileName;
    std::string failure;
    // 1 open, -1 missing, 0 not tried: written under the lock, and once
    // answered read without it (the mixer's thread asks for a table, and must
    // not wait while another library is being opened).
    std::atomic<int> known{0};
};

constexpr const char* kSonames[] = {
#define ENGINE_OPTIONAL_LIBRARY_SONAME(name, soname, file) soname,
    ENGINE_OPENED_LIBRARIES(ENGINE_OPTIONAL_LIBRARY_SONAME)
#undef ENGINE_OPTIONAL_LIBRARY_SONAME
};
constexpr int kLibraryCount = static_cast<int>(std::size(kSonames));

struct Libraries {
    std::mutex lock;
    LibraryState states[kLibraryCount];
};

Libraries& libraries() {
    // Never destroyed: the download worker and the mixer may still use a table at exit.
    static Libraries& all = *new Libraries();
    return all;
}

LibraryState& stateOf(OptionalLibrary library) {
    return libraries().states[static_cast<int>(library)];
}

std::string nameOf(OptionalLibrary library) {
    const std::string& fileName = stateOf(library).fileName;
    return fileName.empty() ? kSonames[static_cast<int>(library)] : fileName;
}

// The path without its empty and relative entries (the loader splits it at
// ':' and ';'); the same text when it has none.
std::string absoluteEntriesOf(std::string_view path) {
    const std::string whole(path);
    std::string kept;
    bool dropped = false;
    while (true) {
        const size_t end = path.find_first_of(":;");
        const std::string_view entry = path.substr(0, end);
        if (!entry.empty() && entry.front() == '/') {
            if (!kept.empty()) kept += ':';
            kept += entry;
        } else {
            dropped = true;
        }
        if (end == std::string_view::npos) break;
        path.remove_prefix(end + 1);
    }
    return dropped ? kept : whole;
}

// Why no library may be opened now: the loader would look in a folder
// relative to the current one. Empty when it may.
std::string relativeSearchFolderFailure() {
    const char* path = std::getenv("LD_LIBRARY_PATH");
    if (!path || absoluteEntriesOf(path) == path) return {};
    return std::string("LD_LIBRARY_PATH holds an empty or relative folder (\"") + path +
           "\"): the library could be taken from the game's folder";
}

}  // namespace

std::string OptionalLibrary_FileName(OptionalLibrary library) {
    std::lock_guard<std::mutex> guard(libraries().lock);
    return nameOf(library);
}

std::string OptionalLibrary_Failure(OptionalLibrary library) {
    std::lock_guard<std::mutex> guard(libraries().lock);
    return stateOf(library).failure;
}

void OptionalLibrary_SetFileName(OptionalLibrary library, const std::string& fileName) {
    std::lock_guard<std::mutex> guard(libraries().lock);
    LibraryState& state = stateOf(library);
    state.fileName = fileName;
    state.failure.clear();
    state.known.store(0, std::memory_order_release);
}

void OptionalLibrary_KeepSearchPathAbsolute(char** argv) {
    const char* path = std::getenv("LD_LIBRARY_PATH");
    if (!path) return;
    const std::string original = path;
    const std::string kept = absoluteEntriesOf(original);
    if (kept == original) return;
    if (kept.empty())
        unsetenv("LD_LIBRARY_PATH");
    else
        setenv("LD_LIBRARY_PATH", kept.c_str(), 1);
    // The running executable itself, whatever name or link started it.
    execv("/proc/self/exe", argv);
    // The loader of this process still holds the old entries: keep saying so.
    setenv("LD_LIBRARY_PATH", original.c_str(), 1);
}

namespace platform {

bool OptionalLibrary_Open(OptionalLibrary library, const LibrarySymbol* symbols, int count) {
    LibraryState& state = stateOf(library);
    if (const int known = state.known.load(std::memory_order_acquire)) return known > 0;
    std::lock_guard<std::mutex> guard(libraries().lock);
    // Another thread may have answered while this one waited for the lock.
    if (const int known = state.known.load(std::memory_order_relaxed)) return known > 0;
    const std::string name = nameOf(library);
    const std::string refused = relativeSearchFolderFailure();
    // Never closed: a library's threads and exit handlers may outlive any use of it.
    void* handle = refused.empty() ? ::dlopen(name.c_str(), RTLD_NOW | RTLD_LOCAL) : nullptr;
    if (!refused.empty()) {
        state.failure = name + ": not opened, " + refused;
    } else if (!handle) {
        const char* why = ::dlerror();
        state.failure = why ? why : name + ": cannot be opened";
    }
    for (int i = 0; handle && i < count; ++i) {
        *symbols[i].target = ::dlsym(handle, symbols[i].name);
        if (!*symbols[i].target) state.failure = name + ": no function " + symbols[i].name;
    }
    const bool opened = state.failure.empty();
    state.known.store(opened ? 1 : -1, std::memory_order_release);
    if (!opened) {
        for (int i = 0; i < count; ++i)
            *symbols[i].target = nullptr;
        const std::string line = "library missing: " + state.failure + "\n";
        Log_Write(line.c_str());
        std::fputs(line.c_str(), stderr);
    }
    return opened;
}

}  // namespace platform
