#include "platform/libraries/search_paths.h"

#include <unistd.h>

#include <cstdlib>
#include <mutex>
#include <string_view>

#include "platform/files/game_files.h"

namespace {

enum class EntryKind {
    Folder,   // searched for code
    File,     // read, and names code to load
    Library,  // loaded; a name without "/" is searched through the search path
};

struct SearchVariable {
    const char* name;
    EntryKind kind;
    // The characters that part its entries; none: the whole value is one.
    const char* separators;
};

// Only variables through which code is loaded: configuration that names no
// code (fontconfig's, the sound font) stays as the player set it.
constexpr SearchVariable kVariables[] = {
    // The loader: read once as the process starts (SearchPaths_Clean tells
    // the caller to start again). Preloaded and auditing libraries are loaded
    // before main, as the player asked; cleaned for what the engine starts
    // later from the game folder (its own restart, xdg-open).
    {"LD_LIBRARY_PATH", EntryKind::Folder, ":;"},
    {"LD_PRELOAD", EntryKind::Library, " :"},
    {"LD_AUDIT", EntryKind::Library, ":"},
    // glibc: iconv's converter modules, opened for a game's code page; the
    // programs the engine starts by name.
    {"GCONV_PATH", EntryKind::Folder, ":"},
    {"PATH", EntryKind::Folder, ":"},
    // SDL: a replacement SDL, the OpenGL and EGL libraries of the window.
    {"SDL_DYNAMIC_API", EntryKind::Library, ""},
    {"SDL_OPENGL_LIBRARY", EntryKind::Library, ""},
    {"SDL_VIDEO_GL_DRIVER", EntryKind::Library, ""},
    {"SDL_VIDEO_EGL_DRIVER", EntryKind::Library, ""},
    {"SDL_OPENGL_ES_DRIVER", EntryKind::Library, ""},
    // Mesa and libglvnd under SDL's OpenGL: driver modules, and the vendor
    // files that name a vendor's library.
    {"LIBGL_DRIVERS_PATH", EntryKind::Folder, ":"},
    {"LIBGL_DRIVERS_DIR", EntryKind::Folder, ":"},
    {"GBM_BACKENDS_PATH", EntryKind::Folder, ":"},
    {"GBM_DRIVERS_PATH", EntryKind::Folder, ":"},
    {"__EGL_VENDOR_LIBRARY_DIRS", EntryKind::Folder, ":"},
    {"__EGL_VENDOR_LIBRARY_FILENAMES", EntryKind::File, ":"},
    // libdecor, SDL's window frames on Wayland: its plugins.
    {"LIBDECOR_PLUGIN_DIR", EntryKind::Folder, ""},
    // ALSA, SDL's sound: plugin modules and the configuration that names them.
    {"ALSA_PLUGIN_DIR", EntryKind::Folder, ""},
    {"ALSA_CONFIG_DIR", EntryKind::Folder, ""},
    {"ALSA_CONFIG_PATH", EntryKind::File, ":"},
    {"LADSPA_PATH", EntryKind::Folder, ":"},
    // OpenSSL under libcurl: provider and engine modules, and the
    // configuration that loads them, read as the first download starts.
    {"OPENSSL_MODULES", EntryKind::Folder, ""},
    {"OPENSSL_ENGINES", EntryKind::Folder, ""},
    {"OPENSSL_CONF", EntryKind::File, ""},
    {"OPENSSL_CONF_INCLUDE", EntryKind::Folder, ""},
    // The OpenMP runtime under libsoxr: a profiling library, opened as the
    // runtime loads.
    {"ACC_PROFLIB", EntryKind::Library, ""},
};
// The loader reads it once, as the process starts.
constexpr const SearchVariable& kLoaderPath = kVariables[0];
static_assert(std::string_view(kLoaderPath.name) == "LD_LIBRARY_PATH");

bool keptEntry(EntryKind kind, std::string_view entry, const std::string& gameFolder) {
    if (entry.empty()) return false;
    if (kind == EntryKind::Library && entry.find('/') == std::string_view::npos) return true;
    // The loader reads it as the executable's folder, the game's when Game is a copy in it.
    if (entry.find("$ORIGIN") != std::string_view::npos || entry.find("${ORIGIN}") != std::string_view::npos)
        return false;
    return !GameFiles_PathLeadsInto(std::string(entry), gameFolder);
}

struct CleanedValue {
    std::string kept;  // the entries kept, in order
    bool dropped = false;
};

CleanedValue cleanedValue(const SearchVariable& variable, std::string_view value,
                          const std::string& gameFolder) {
    std::string kept;
    bool dropped = false;
    for (;;) {
        const size_t end =
            *variable.separators ? value.find_first_of(variable.separators) : std::string_view::npos;
        const std::string_view entry = value.substr(0, end);
        if (keptEntry(variable.kind, entry, gameFolder)) {
            if (!kept.empty()) kept += variable.separators[0];
            kept += entry;
        } else {
            dropped = true;
        }
        if (end == std::string_view::npos) break;
        value.remove_prefix(end + 1);
    }
    return {kept, dropped};
}

// The values a variable has in the environment, in order.
std::vector<std::string_view> valuesOf(const std::vector<std::string_view>& environment,
                                       std::string_view name) {
    std::vector<std::string_view> values;
    for (std::string_view entry : environment)
        if (entry.size() > name.size() && entry.compare(0, name.size(), name) == 0 &&
            entry[name.size()] == '=')
            values.push_back(entry.substr(name.size() + 1));
    return values;
}

std::vector<std::string_view> processEnvironment() {
    std::vector<std::string_view> entries;
    for (char** entry = environ; *entry; ++entry)
        entries.emplace_back(*entry);
    return entries;
}

std::mutex g_lock;
std::string g_gameFolder;      // as given at start
std::string g_restartFailed;   // why the loader still holds dropped entries
char** g_arguments = nullptr;  // main's, for a new start

SearchPathCleaning clean(const std::vector<std::string_view>& environment, const std::string& gameFolder) {
    SearchPathCleaning result;
    for (const SearchVariable& variable : kVariables) {
        const std::vector<std::string_view> values = valuesOf(environment, variable.name);
        if (values.empty()) continue;
        // The loader takes the last of a variable set twice; getenv, and so
        // every library, the first.
        const bool loader = &variable == &kLoaderPath;
        const std::string_view used = loader ? values.back() : values.front();
        const CleanedValue value = cleanedValue(variable, used, gameFolder);
        if (values.size() == 1 && !value.dropped) continue;
        result.changes.emplace_back(variable.name,
                                    value.kept.empty() ? std::nullopt : std::optional(value.kept));
        // An empty value is no search path to the loader.
        if (loader && value.dropped && !used.empty()) result.loaderChanged = true;
    }
    return result;
}

}  // namespace

SearchPathCleaning SearchPaths_Clean(const std::vector<std::string>& environment,
                                     const std::string& gameFolder) {
    return clean(std::vector<std::string_view>(environment.begin(), environment.end()), gameFolder);
}

void SearchPaths_KeepOutOfGameFolder(const std::string& gameFolder, char** argv) {
    {
        std::lock_guard<std::mutex> guard(g_lock);
        g_gameFolder = gameFolder;
        g_arguments = argv;
    }
    const SearchPathCleaning cleaning = clean(processEnvironment(), gameFolder);
    for (const auto& [name, value] : cleaning.changes) {
        // Every copy of a variable set twice goes.
        unsetenv(name.c_str());
        if (value) setenv(name.c_str(), value->c_str(), 1);
    }
    if (!cleaning.loaderChanged) return;
    // The running executable itself, whatever name or link started it.
    execv("/proc/self/exe", argv);
    std::lock_guard<std::mutex> guard(g_lock);
    g_restartFailed = "the executable could not be started again with LD_LIBRARY_PATH cleaned";
}

void SearchPaths_KeepOutOfChosenGameFolder(const std::string& gameFolder) {
    char** argv = nullptr;
    {
        std::lock_guard<std::mutex> guard(g_lock);
        if (!g_arguments || gameFolder == g_gameFolder) return;
        argv = g_arguments;
    }
    SearchPaths_KeepOutOfGameFolder(gameFolder, argv);
}

std::string SearchPaths_LoaderFailure() {
    std::string gameFolder;
    {
        std::lock_guard<std::mutex> guard(g_lock);
        if (!g_restartFailed.empty()) return g_restartFailed;
        gameFolder = g_gameFolder;
    }
    if (gameFolder.empty()) {
        char buffer[4096];
        if (getcwd(buffer, sizeof buffer)) gameFolder = buffer;
    }
    for (std::string_view value : valuesOf(processEnvironment(), kLoaderPath.name))
        if (!value.empty() && cleanedValue(kLoaderPath, value, gameFolder).dropped)
            return "LD_LIBRARY_PATH holds a folder that is empty, relative or leads into the game's folder "
                   "(\"" +
                   std::string(value) + "\")";
    return {};
}
