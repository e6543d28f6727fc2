#include "base/engine_files.h"

#include <sys/stat.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <string_view>

#include "base/paths.h"
#include "base/string_utils.h"
#include "platform/files/fil.h"
#include "platform/files/game_files.h"

namespace fs = std::filesystem;

namespace {

bool sameFile(const struct stat& a, const struct stat& b) {
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// The same file, or, for a file that does not exist yet, the same place: a
// game must not make the key file either. The game's name is looked at
// beneath the game folder only; the engine's own file by its own path.
bool samePlace(const fs::path& gameName, const fs::path& own) {
    if (gameName.empty() || own.empty()) return false;
    struct stat ownStatus;
    struct stat gameStatus;
    if (::stat(own.c_str(), &ownStatus) == 0) {
        if (GameFiles_Stat(gameName.string(), &gameStatus)) return sameFile(gameStatus, ownStatus);
        if (errno != ENOENT) return false;
    }
    // Not there (yet): the same folder and the same name.
    if (LowerAscii(gameName.filename().string()) != LowerAscii(own.filename().string())) return false;
    const fs::path ownFolder = own.parent_path().empty() ? fs::path(".") : own.parent_path();
    const fs::path gameFolder = gameName.parent_path().empty() ? fs::path(".") : gameName.parent_path();
    return ::stat(ownFolder.c_str(), &ownStatus) == 0 && GameFiles_Stat(gameFolder.string(), &gameStatus) &&
           sameFile(gameStatus, ownStatus);
}

// A path whose names are separated by single "/" only, none of them "." (the
// normal written form once its separators are found).
bool isNormalBelow(std::string_view path) {
    size_t start = 0;
    while (true) {
        const size_t end = std::min(path.find('/', start), path.size());
        const std::string_view part = path.substr(start, end - start);
        if (part.empty() || part == ".") return false;
        if (end == path.size()) return true;
        start = end + 1;
    }
}

}  // namespace

std::string EngineKeyFilePath() {
    if (const char* env = std::getenv("ENGINE_KEY_FILE"); env && *env) return env;
    const fs::path exe = RunningExecutable();
    if (!exe.empty()) return (exe.parent_path() / "engine_keys.ini").string();
    return "engine_keys.ini";
}

bool IsProgramFileName(const std::string& name) {
    static constexpr std::array<std::string_view, 22> kKinds = {
        // What the desktop, the loader and Wine run or install as it stands.
        "so", "desktop", "jar", "love", "deb",
        // The Windows kinds: programs, libraries, scripts, installers, links.
        "exe", "dll", "com", "bat", "cmd", "scr", "msi", "ps1", "vbs", "lnk", "hta", "jse", "wsf", "cpl",
        "reg", "url", "pif"};
    const std::string plain = LowerAscii(name.substr(0, name.find_last_not_of(". ") + 1));
    // A versioned library ("libcurl.so.4", "libz.so.1.2.13"): its extension is its version.
    if (const size_t so = plain.rfind(".so."); so != std::string::npos) {
        const std::string_view version = std::string_view(plain).substr(so + 4);
        if (!version.empty() && version.find_first_not_of("0123456789.") == std::string_view::npos)
            return true;
    }
    const size_t dot = plain.rfind('.');
    if (dot == std::string::npos) return false;
    return std::find(kKinds.begin(), kKinds.end(), std::string_view(plain).substr(dot + 1)) != kKinds.end();
}

ProtectedFile ProtectedFileAt(const std::string& path) {
    const fs::path target(path);
    if (IsProgramFileName(target.filename().string())) return ProtectedFile::Program;
    // Beneath neither the game folder nor the data folder: no game writes there.
    const size_t prefix = GameFiles_FolderPrefix(path);
    if (prefix == std::string::npos) return ProtectedFile::Outside;
    // Every rule here decides on the normal form; another spelling of a name
    // ("Game/", "Game/.") would be decided as some other name.
    // A name found on disk in the code page may hold the byte of "\" in one
    // of its characters, where it separates nothing.
    const std::string beneath = path.substr(prefix);
    std::string separated = beneath;
    UseSlashSeparators(separated, Fil_NameCodePage(), [&path, prefix](std::string_view upTo) {
        return GameFiles_StatName(path.substr(0, prefix) + std::string(upTo), nullptr);
    });
    if (beneath.empty() || beneath != separated || !isNormalBelow(beneath)) return ProtectedFile::Outside;
    // The executable as the player started it: a game folder may hold a link
    // to the installed engine, which the look beneath the folder never follows.
    if (!InvokedExecutablePath.empty() &&
        LowerAscii(target.lexically_normal().string()) == LowerAscii(InvokedExecutablePath))
        return ProtectedFile::Engine;
    if (IsEngineFile(path)) return ProtectedFile::Engine;
    return ProtectedFile::None;
}

bool IsEngineFile(const std::string& path) {
    return samePlace(path, RunningExecutable()) || samePlace(path, EngineKeyFilePath());
}

bool IsEngineOrProgramFile(const std::string& path) {
    return ProtectedFileAt(path) != ProtectedFile::None;
}

bool IsBasicDataFileName(const std::string& name) {
    const std::string lower = LowerAscii(name);
    const bool inBasicData =
        lower.find("basicdata\\") != std::string::npos || lower.find("basicdata/") != std::string::npos;
    return inBasicData &&
           (lower.find(".dat") != std::string::npos || lower.find(".project") != std::string::npos);
}

bool IsBasicDataFile(const std::string& path) {
    std::string name;
    return GameFiles_WrittenName(path, &name) && IsBasicDataFileName(name);
}
