#include "platform/libraries/optional_library.h"

#include <dlfcn.h>

#include <atomic>
#include <cstdio>
#include <mutex>

#include "platform/files/log.h"
#include "platform/libraries/search_paths.h"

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

namespace platform {

bool OptionalLibrary_Open(OptionalLibrary library, const LibrarySymbol* symbols, int count) {
    LibraryState& state = stateOf(library);
    if (const int known = state.known.load(std::memory_order_acquire)) return known > 0;
    std::lock_guard<std::mutex> guard(libraries().lock);
    // Another thread may have answered while this one waited for the lock.
    if (const int known = state.known.load(std::memory_order_relaxed)) return known > 0;
    const std::string name = nameOf(library);
    const std::string refused = SearchPaths_LoaderFailure();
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
