#include "platform/optional_library.h"

#include <dlfcn.h>

#include <atomic>
#include <cstdio>
#include <mutex>

#include "platform/log.h"

namespace {

struct LibraryState {
    const char* ownName = nullptr;
    std::string fileName;
    bool tried = false;
    bool opened = false;
    std::string failure;
    // 1 open, -1 missing, 0 not tried: once answered, the answer is read
    // without the lock (the mixer's thread asks for the converter, and must
    // not wait while another library is being opened).
    std::atomic<int> known{0};
};

struct Libraries {
    std::mutex lock;
    // In the order of OptionalLibrary.
    static constexpr int kCount = 11;
    LibraryState states[kCount];

    Libraries() {
        const char* const kOwnNames[kCount] = {
            "libfluidsynth.so.3", "libcurl.so.4",      "libtiff.so.6",      "libopusfile.so.0",
            "libmpg123.so.0",     "libtheoradec.so.1", "libjpeg.so.62",     "libvorbisfile.so.3",
            "libsoxr.so.0",       "libfreetype.so.6",  "libfontconfig.so.1"};
        for (int i = 0; i < kCount; ++i)
            states[i].ownName = kOwnNames[i];
    }
};

Libraries& libraries() {
    // Never destroyed: the download worker and the mixer may still use a table at exit.
    static Libraries& all = *new Libraries();
    return all;
}

LibraryState& stateOf(OptionalLibrary library) {
    return libraries().states[static_cast<int>(library)];
}

std::string nameOf(const LibraryState& state) {
    return state.fileName.empty() ? state.ownName : state.fileName;
}

}  // namespace

std::string OptionalLibrary_FileName(OptionalLibrary library) {
    std::lock_guard<std::mutex> guard(libraries().lock);
    return nameOf(stateOf(library));
}

std::string OptionalLibrary_Failure(OptionalLibrary library) {
    std::lock_guard<std::mutex> guard(libraries().lock);
    return stateOf(library).failure;
}

void OptionalLibrary_SetFileName(OptionalLibrary library, const std::string& fileName) {
    std::lock_guard<std::mutex> guard(libraries().lock);
    LibraryState& state = stateOf(library);
    state.fileName = fileName;
    state.tried = false;
    state.opened = false;
    state.failure.clear();
    state.known.store(0, std::memory_order_release);
}

namespace platform {

bool OptionalLibrary_Open(OptionalLibrary library, const LibrarySymbol* symbols, int count) {
    LibraryState& state = stateOf(library);
    if (const int known = state.known.load(std::memory_order_acquire)) return known > 0;
    std::lock_guard<std::mutex> guard(libraries().lock);
    if (state.tried) return state.opened;
    state.tried = true;
    const std::string name = nameOf(state);
    // Never closed: a library's threads and exit handlers may outlive any use of it.
    void* handle = ::dlopen(name.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        const char* why = ::dlerror();
        state.failure = why ? why : name + ": cannot be opened";
    }
    for (int i = 0; handle && i < count; ++i) {
        *symbols[i].target = ::dlsym(handle, symbols[i].name);
        if (!*symbols[i].target) state.failure = name + ": no function " + symbols[i].name;
    }
    state.opened = state.failure.empty();
    state.known.store(state.opened ? 1 : -1, std::memory_order_release);
    if (!state.opened) {
        for (int i = 0; i < count; ++i)
            *symbols[i].target = nullptr;
        const std::string line = "library missing: " + state.failure + "\n";
        Log_Write(line.c_str());
        std::fputs(line.c_str(), stderr);
    }
    return state.opened;
}

}  // namespace platform
