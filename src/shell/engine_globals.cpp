// The game-wide globals are defined here, in one translation unit, so that
// they are constructed in the order of the table before start-up and
// destroyed in the reverse order at exit.
#include "shell/engine_globals.h"

#include <atomic>
#include <utility>

#include "platform/files/fil.h"
#include "platform/files/game_files.h"

#define ENGINE_DEFINE_GLOBAL(name, ...) decltype(name) name = decltype(name)(__VA_ARGS__);
ENGINE_GLOBALS(ENGINE_DEFINE_GLOBAL)
#undef ENGINE_DEFINE_GLOBAL

namespace {

template <class T>
void resetGlobal(T& global, T&& fresh) {
    global = std::move(fresh);
}

template <class T>
void resetGlobal(std::atomic<T>& global, std::atomic<T>&& fresh) {
    global.store(fresh.load());
}

}  // namespace

void RestoreGlobalsBeforeStartup() {
#define ENGINE_RESET_GLOBAL(name, ...) resetGlobal(name, decltype(name)(__VA_ARGS__));
    ENGINE_GLOBALS(ENGINE_RESET_GLOBAL)
#undef ENGINE_RESET_GLOBAL
    // No game folder is open before the start, and its names on disk are
    // read in the code page the engine starts with.
    GameFiles_OpenFolder("");
    Fil_SetNameCodePage(CodePageOfLocale(GameLocaleName()));
}
