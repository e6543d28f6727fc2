#include "base/engine_files.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <filesystem>
#include <string_view>

#include "base/string_utils.h"

namespace fs = std::filesystem;

namespace {

fs::path runningExecutable() {
    std::error_code ec;
    fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    return ec ? fs::path() : exe;
}

// The same file, or, for a file that does not exist yet, the same place: a
// game must not make the key file either.
bool samePlace(const fs::path& a, const fs::path& b) {
    if (a.empty() || b.empty()) return false;
    std::error_code ec;
    if (fs::equivalent(a, b, ec) && !ec) return true;
    const fs::path first = fs::weakly_canonical(a, ec);
    if (ec) return false;
    const fs::path second = fs::weakly_canonical(b, ec);
    return !ec && first == second;
}

}  // namespace

std::string EngineKeyFilePath() {
    if (const char* env = std::getenv("ENGINE_KEY_FILE"); env && *env) return env;
    const fs::path exe = runningExecutable();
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
    return samePlace(target, runningExecutable()) || samePlace(target, EngineKeyFilePath());
}
