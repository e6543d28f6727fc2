#include "base/paths.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string_view>
#include <vector>

#include "base/engine_files.h"
#include "base/string_utils.h"
#include "platform/files/fil.h"
#include "platform/files/game_files.h"
#include "platform/text/txt.h"

namespace fs = std::filesystem;

namespace {

std::string withSlash(std::string p) {
    if (!p.empty() && p.back() != '/') p += '/';
    return p;
}

// The kernel's own bound on the links one lookup follows.
constexpr int kMaxLinksFollowed = 40;

// The file a shell ran for a name without a folder: the first one of that
// name on PATH that is the running executable (a file of the same name that
// is another program is not ours). Empty when none is.
std::string foundOnSearchPath(const std::string& name) {
    const char* searchPath = std::getenv("PATH");
    const std::string running = RunningExecutable();
    if (name.empty() || !searchPath || running.empty()) return {};
    const std::string folders = searchPath;
    for (size_t start = 0; start <= folders.size();) {
        size_t end = folders.find(':', start);
        if (end == std::string::npos) end = folders.size();
        // An empty entry is the current folder, as the shell takes it.
        const std::string folder = end > start ? folders.substr(start, end - start) : ".";
        start = end + 1;
        const std::string candidate = withSlash(folder) + name;
        std::error_code ec;
        if (::access(candidate.c_str(), X_OK) != 0 || fs::is_directory(candidate, ec)) continue;
        // The shell ran the first one it found; it is ours or none is.
        return fs::equivalent(candidate, running, ec) ? candidate : std::string();
    }
    return {};
}

std::string realExecutableFolder() {
    const std::string exe = RunningExecutable();
    std::error_code ec;
    if (exe.empty()) return withSlash(fs::current_path(ec).string());
    return withSlash(fs::path(exe).parent_path().string());
}

}  // namespace

void SetInvokedExecutable(const std::string& argv0) {
    InvokedExecutableFolder.clear();
    InvokedExecutablePath.clear();
    size_t slash = argv0.rfind('/');
    const std::string found = slash == std::string::npos ? foundOnSearchPath(argv0) : argv0;
    slash = found.rfind('/');
    if (slash == std::string::npos) return;
    fs::path folder = fs::path(found.substr(0, slash + 1));
    std::error_code ec;
    // Absolute, but without resolving links: the link's own folder is the game.
    fs::path absolute = fs::absolute(folder, ec);
    InvokedExecutableFolder = withSlash(absolute.lexically_normal().string());
    InvokedExecutablePath = InvokedExecutableFolder + found.substr(slash + 1);
}

std::vector<ExecutablePlace> ExecutablePlaces() {
    std::vector<ExecutablePlace> places;
    const auto add = [&places](const std::string& folder, const std::string& path) {
        for (const ExecutablePlace& place : places)
            if (place.folder == folder) return;
        places.push_back({folder, path});
    };
    if (!InvokedExecutablePath.empty()) {
        add(InvokedExecutableFolder, InvokedExecutablePath);
        fs::path at = InvokedExecutablePath;
        for (int step = 0; step < kMaxLinksFollowed; ++step) {
            std::error_code ec;
            if (!fs::is_symlink(fs::symlink_status(at, ec))) break;
            fs::path target = fs::read_symlink(at, ec);
            if (ec || target.empty()) break;
            if (target.is_relative()) target = at.parent_path() / target;
            // The target's folder with its own links resolved, so that a ".." in
            // the target climbs from where the kernel climbs; its name stays
            // as the link gives it, to be followed in turn.
            const fs::path folder = fs::canonical(target.parent_path(), ec);
            if (ec) break;
            at = folder / target.filename();
            add(withSlash(folder.string()), at.string());
        }
    }
    const std::string real = RunningExecutable();
    add(realExecutableFolder(), real);
    return places;
}

void UseExecutablePlace(const ExecutablePlace& place) {
    InvokedExecutableFolder = place.folder;
    InvokedExecutablePath = place.path;
}

std::string RunningExecutable() {
    std::error_code ec;
    const fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    return ec ? std::string() : exe.string();
}

std::string ExeFolder() {
    return InvokedExecutableFolder.empty() ? realExecutableFolder() : InvokedExecutableFolder;
}

std::u16string ExeFolderW() {
    return Utf8ToUtf16(ExeFolder());
}

std::string PathForKind(const std::string& path, int32_t kind) {
    switch (kind) {
        case 0:
        case 2:
            return path;
        case 1:
            return ExeFolder();
        default:
            return {};
    }
}

void MakeFolders(std::string path, const std::string& base) {
    if (path.find(":\\") != std::string::npos) return;
    // Only the names the game gives use "\" as a separator; the base folder's
    // own path is taken as it stands.
    std::replace(path.begin(), path.end(), '\\', '/');
    if (path.size() <= 1) return;
    std::string working = withSlash(base);
    size_t start = 0;
    size_t slash;
    while ((slash = path.find('/', start)) != std::string::npos) {
        working += path.substr(start, slash - start) + "/";
        start = slash + 1;
        // An existing folder in another letter case is the same folder to the
        // game; a new one is named as the write that needs it names it.
        std::string actual = Fil_ResolvePathToMake(working);
        GameFiles_MakeFolder(actual);
        working = withSlash(actual);
    }
}

namespace {

// The checks of IsSafeRelativePath that the text alone decides.
bool isSafeName(const std::string& path) {
    if (path.empty()) return true;
    if (path[0] == '/' || path[0] == '\\') return false;  // rooted paths leave the game folder
    if (path.compare(0, 2, "//") == 0) return false;
    if (path.compare(0, 2, "\\\\") == 0) return false;
    if (path.size() > 1 && path.find("..", 1) != std::string::npos) return false;
    if (path == "..") return false;
    if (path.find(':') != std::string::npos) return false;
    if (path.find('%') != std::string::npos) return false;
    if (path.find(".\\") != std::string::npos) return false;
    if (path.find("./") != std::string::npos) return false;
    return true;
}

// Links inside the folder may not lead out of it; the kernel follows them
// beneath the folder and looks at nothing above it.
bool staysBeneath(const std::string& folder, std::string relative) {
    std::replace(relative.begin(), relative.end(), '\\', '/');
    return GameFiles_StaysBeneath(Fil_ResolvePlainPath(withSlash(folder) + relative));
}

}  // namespace

bool IsSafeRelativePath(std::string path) {
    if (!isSafeName(path)) return false;
    return path.empty() || GameFolder.empty() || staysBeneath(GameFolder, path);
}

bool IsSafeDataName(const std::string& name) {
    if (!isSafeName(name)) return false;
    return name.empty() || GameFolder.empty() || staysBeneath(DataPath, name);
}

namespace {

std::string resolveScriptPath(const std::string& path, std::string (*resolve)(const std::string&)) {
    if (GameFolder.empty() || !IsSafeRelativePath(path)) return {};
    std::string relative = path;
    std::replace(relative.begin(), relative.end(), '\\', '/');
    return resolve(withSlash(GameFolder) + relative);
}

}  // namespace

std::string ResolveScriptPath(const std::string& path) {
    return resolveScriptPath(path, [](const std::string& full) { return Fil_ResolvePlainPath(full); });
}

std::string ResolveScriptPathToRead(const std::string& path) {
    // Only what could leave the game folder: a rooted path, a drive, a parent
    // folder, a link that leads out. "%" and "./" name files inside it.
    if (GameFolder.empty() || (!path.empty() && (path[0] == '/' || path[0] == '\\')) ||
        path.find(':') != std::string::npos || path.find("..") != std::string::npos)
        return {};
    if (!path.empty() && !staysBeneath(GameFolder, path)) return {};
    // The name as the game gave it, not as it stands on disk: an archive that
    // stands for a folder on the way is looked in by that name first, and the
    // file table finds the plain file in whatever form it stands.
    std::string relative = path;
    std::replace(relative.begin(), relative.end(), '\\', '/');
    return withSlash(GameFolder) + relative;
}

std::string ResolveScriptPathToMake(const std::string& path) {
    return resolveScriptPath(path, Fil_ResolvePathToMake);
}

std::string NormalWrittenName(const std::string& name) {
    std::string normal;
    size_t start = 0;
    while (start <= name.size()) {
        const size_t end = std::min(name.find_first_of("/\\", start), name.size());
        const std::string_view part = std::string_view(name).substr(start, end - start);
        if (!part.empty() && part != ".") {
            if (!normal.empty()) normal += '/';
            normal += part;
        }
        start = end + 1;
    }
    return normal;
}

namespace {

// The resolver, with the path guard deciding on guarded: the whole name, or
// the folder part of it when the caller has tested the file name itself.
ScriptWrite resolveWrite(const std::string& name, const std::string& guarded) {
    ScriptWrite write;
    write.name = NormalWrittenName(name);
    write.folders = write.name;
    if (GameFolder.empty() || !IsSafeRelativePath(guarded)) {
        write.refusal = WriteRefusal::Outside;
        return write;
    }
    if (write.name.empty()) {
        write.refusal = WriteRefusal::NoFile;
        return write;
    }
    const std::string full = Fil_ResolvePathToMake(withSlash(GameFolder) + write.name);
    switch (ProtectedFileAt(full)) {
        case ProtectedFile::None:
            break;
        case ProtectedFile::Engine:
            write.refusal = WriteRefusal::Engine;
            return write;
        case ProtectedFile::Program:
            write.refusal = WriteRefusal::Program;
            return write;
        case ProtectedFile::Outside:
            write.refusal = WriteRefusal::Outside;
            return write;
    }
    if (name.back() == '/' || name.back() == '\\') {
        // The refusals above decide on the bare name, but a name that ends in
        // a separator names a folder: opening it for writing fails, and the
        // bare name's file is never written in its place.
        write.folders += '/';
        write.refusal = WriteRefusal::NoFile;
        return write;
    }
    // A last part "." ("Out/x/.") is the bare name to the file system, but
    // the separator before it still makes a folder of that name where the
    // writer makes folders: the write then fails on the folder, and replaces
    // the bare name only where a file already stands in the folder's way.
    if (const size_t last = name.find_last_of("/\\");
        last != std::string::npos && std::string_view(name).substr(last + 1) == ".")
        write.folders += '/';
    write.path = full;
    return write;
}

}  // namespace

ScriptWrite ResolveScriptWrite(const std::string& name) {
    return resolveWrite(name, name);
}

ScriptWrite ResolveScriptWriteIn(const std::string& folder, const std::string& fileName) {
    return resolveWrite(folder + fileName, folder);
}

std::string ResolveScriptWritePath(const std::string& path) {
    return ResolveScriptWrite(path).path;
}

const char* ProtectedWriteMessage(WriteRefusal refusal) {
    switch (refusal) {
        case WriteRefusal::Engine:
            return "エラー：エンジン自身のファイル（実行ファイル・鍵ファイル）には書き込めません";
        case WriteRefusal::Program:
            return "エラー：プログラムとして実行される種類のファイルは書き込めません";
        default:
            return nullptr;
    }
}

void MakeWrittenFolders(const ScriptWrite& write) {
    if (write.refusal != WriteRefusal::None && write.refusal != WriteRefusal::NoFile) return;
    MakeFolders(write.folders, GameFolder);
}

bool MoveFolderContents(const char* source, const char* destination) {
    if (!source || !destination) return false;
    // The engine's own paths, beneath the game folder: a "\\" in the folder's
    // own path is part of a name, and the opener takes one below it as a separator.
    std::string src = std::string(source).substr(0, 259);
    std::string dst = std::string(destination).substr(0, 259);
    src = withSlash(src);
    dst = withSlash(dst);
    // Links are never followed: one could lead out of the game folder, and
    // what it leads to would be moved away from there. The listing, the folder
    // made and each rename stay beneath the game folder.
    std::vector<GameFolderEntry> entries;
    if (!GameFiles_ListFolder(src, &entries)) return false;
    if (LowerAscii(src) == LowerAscii(dst)) return false;
    if (!GameFiles_MakeFolder(dst)) return false;
    for (const GameFolderEntry& entry : entries) {
        const std::string& name = entry.name;
        if (name.empty() || name[0] == '.' || entry.isLink) continue;
        std::string from = (src + name).substr(0, 259);
        std::string to = (dst + name).substr(0, 259);
        if (entry.isFolder) {
            if (!MoveFolderContents(from.c_str(), to.c_str())) return false;
            GameFiles_RemoveFolder(from);
        } else {
            if (!entry.isRegular) return false;
            // What the game left there is written as every write is: never
            // over the engine's own files nor as a program (such a file stays
            // where it is, and so does its folder), and as a new file in
            // place of whatever stands at the name, a link included, which
            // leaves no execute bit. A file without its owner's write bit is
            // copied and stays where it is, as no removal takes such a file.
            if (IsEngineOrProgramFile(to)) continue;
            if (!GameFiles_Copy(from, to)) return false;
            GameFiles_Remove(from);
        }
    }
    return true;
}

uint64_t FileWriteTime(const std::u16string& path) {
    std::string actual = Fil_ResolvePlainPath(Utf16ToUtf8(path));
    struct stat st;
    if (!GameFiles_Stat(actual, &st) || S_ISDIR(st.st_mode)) return 0;
    return Fil_UnixToFileTime(st.st_mtim.tv_sec, st.st_mtim.tv_nsec);
}
