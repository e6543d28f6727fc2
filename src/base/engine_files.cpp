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

}  // namespace

std::string EngineKeyFilePath() {
    if (const char* env = std::getenv("ENGINE_KEY_FILE"); env && *env) return env;
    const fs::path exe = RunningExecutable();
    if (!exe.empty()) return (exe.parent_path() / "engine_keys.ini").string();
    return "engine_keys.ini";
}

bool IsProgramFileName(const std::string& name) {
    static constexpr std::array<std::string_view, 14> kKinds = {"exe", "dll",     "com",      "bat", "cmd",
                                                                "scr", "msi",     "ps1",      "vbs", "sh",
                                                                "so",  "desktop", "appimage", "lnk"};
    const size_t dot = name.rfind('.');
    if (dot == std::string::npos) return false;
    const std::string extension = LowerAscii(name.substr(dot + 1));
    return std::find(kKinds.begin(), kKinds.end(), extension) != kKinds.end();
}

bool IsEngineOrProgramFile(const std::string& path) {
    const fs::path target(path);
    if (IsProgramFileName(target.filename().string())) return true;
    // Beneath neither the game folder nor the data folder: no game writes there.
    if (GameFiles_FolderPrefix(path) == std::string::npos) return true;
    // The executable as the player started it: a game folder may hold a link
    // to the installed engine, which the look beneath the folder never follows.
    if (!InvokedExecutablePath.empty() &&
        LowerAscii(target.lexically_normal().string()) == LowerAscii(InvokedExecutablePath))
        return true;
    return samePlace(target, RunningExecutable()) || samePlace(target, EngineKeyFilePath());
}
