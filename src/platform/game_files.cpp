/*
 * Confines every file operation to one opened folder. A path is turned into a name relative to
 * that folder's descriptor, and openat2 opens it with RESOLVE_BENEATH and RESOLVE_NO_MAGICLINKS,
 * so the kernel refuses any link, "..", or rooted name that would leave the folder. The folder is
 * shared state: a shared_ptr held under a mutex, of which each call takes its own reference, so a
 * folder replaced by GameFiles_OpenFolder stays open for calls already running. Until a folder is
 * chosen, "/" is used. Writes go BeginWrite, then stream writes, then FinishWrite or AbandonWrite:
 * a hidden temporary file in the target's folder is created exclusively and renamed over the
 * target.
 */
#include "platform/game_files.h"

#include <dirent.h>
#include <fcntl.h>
#include <linux/openat2.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <random>

namespace {

// Each openat2 call here resolves with these flags: no name outside the starting folder, and no
// /proc-style magic link, is reached.
constexpr uint64_t kResolve = RESOLVE_BENEATH | RESOLVE_NO_MAGICLINKS;

// The opened folder; the descriptor closes when the last user lets it go.
struct Root {
    std::string name;  // as followed, with a final "/"
    std::string real;  // with links resolved, with a final "/"
    // Opened with O_PATH, so it serves only as the starting point for the *at calls and needs no
    // read permission on the folder.
    int fd = -1;
    ~Root() {
        if (fd >= 0) ::close(fd);
    }
};

std::mutex g_rootLock;
std::shared_ptr<const Root> g_root;
// Set once any folder has been chosen, even when opening it failed, so a failed
// GameFiles_OpenFolder leaves no folder rather than falling back to "/".
bool g_rootChosen = false;

// An empty string becomes "/".
std::string withSlash(std::string p) {
    if (p.empty() || p.back() != '/') p += '/';
    return p;
}

// Empty when getcwd fails (for example, a path longer than PATH_MAX); withSlash then turns it into
// "/".
std::string currentDirectory() {
    char buffer[PATH_MAX];
    return ::getcwd(buffer, sizeof buffer) ? std::string(buffer) : std::string();
}

// Null when the folder cannot be opened as a directory. When realpath fails, real repeats name, so
// both prefix comparisons in nameBeneath still work.
std::shared_ptr<const Root> openRoot(const std::string& folder) {
    auto root = std::make_shared<Root>();
    root->name = withSlash(folder);
    root->fd = ::open(root->name.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (root->fd < 0) return nullptr;
    char real[PATH_MAX];
    root->real = ::realpath(root->name.c_str(), real) ? withSlash(real) : root->name;
    return root;
}

// O_CLOEXEC is added so that no descriptor is inherited across exec. A mode is passed only with
// O_CREAT, because openat2 rejects a nonzero mode otherwise.
int openat2Call(int dir, const char* path, uint64_t flags, uint64_t mode) {
    struct open_how how {};
    how.flags = flags | O_CLOEXEC;
    how.mode = (flags & O_CREAT) ? mode : 0;
    how.resolve = kResolve;
    long fd = -1;
    // EAGAIN: a rename elsewhere raced a ".." walk, and the kernel asks again
    // rather than risk leaving the folder.
    for (int attempt = 0; attempt < 64; ++attempt) {
        fd = ::syscall(SYS_openat2, dir, path, &how, sizeof how);
        // Any other error, or the 64th failure, ends the loop, leaving errno from that last call.
        if (fd >= 0 || (errno != EINTR && errno != EAGAIN)) break;
    }
    return static_cast<int>(fd);
}

// Opens "/" lazily under the lock, so two threads cannot both open it. ENOENT reports a chosen
// folder that failed to open.
std::shared_ptr<const Root> currentRoot() {
    std::lock_guard<std::mutex> g(g_rootLock);
    if (!g_rootChosen) {
        g_root = openRoot("/");
        g_rootChosen = true;
    }
    if (!g_root) errno = ENOENT;
    return g_root;
}

// The path as a name beneath the root, or false when it names something
// outside it. What the name holds ("..", links) is the kernel's to refuse.
bool nameBeneath(const Root& root, std::string path, std::string* out) {
    // Backslashes become separators first, so "a\b" and "a/b" name the same file beneath the
    // folder.
    std::replace(path.begin(), path.end(), '\\', '/');
    if (path.empty()) return false;
    // A relative path is made absolute from the current directory, unless that directory is the
    // folder itself, where the path already is a name beneath it. Example: folder /games/x/, cwd
    // /games/x/sub/, "a.txt" becomes "/games/x/sub/a.txt", then "sub/a.txt" below.
    if (path[0] != '/') {
        const std::string cwd = withSlash(currentDirectory());
        if (cwd != root.name && cwd != root.real) path = cwd + path;
    }
    if (path[0] == '/') {
        // The prefix is matched as given first, then in its resolved form, so a path spelled
        // either way is stripped.
        if (path.compare(0, root.name.size(), root.name) == 0) {
            path.erase(0, root.name.size());
        } else if (path.compare(0, root.real.size(), root.real) == 0) {
            path.erase(0, root.real.size());
        } else if (withSlash(path) == root.name || withSlash(path) == root.real) {
            path.clear();
        } else {
            // Any other absolute path lies outside the folder; rootAndName reports this as EXDEV.
            return false;
        }
    }
    // Leading slashes left over are dropped, because RESOLVE_BENEATH refuses rooted names. An
    // empty remainder becomes ".", the folder itself.
    const size_t first = path.find_first_not_of('/');
    path = first == std::string::npos ? std::string(".") : path.substr(first);
    *out = path;
    return true;
}

// The open folder and the path as a name beneath it; null (errno set) when
// there is no folder or the path names something outside it.
std::shared_ptr<const Root> rootAndName(const std::string& path, std::string* name) {
    // With no folder, root is null and errno stays ENOENT from currentRoot.
    std::shared_ptr<const Root> root = currentRoot();
    if (root && !nameBeneath(*root, path, name)) {
        errno = EXDEV;
        return nullptr;
    }
    return root;
}

// Opens a name beneath the game folder; -1 with errno set.
int openBeneath(const std::string& path, uint64_t flags, uint64_t mode = 0) {
    std::string name;
    const std::shared_ptr<const Root> root = rootAndName(path, &name);
    return root ? openat2Call(root->fd, name.c_str(), flags, mode) : -1;
}

// The folder holding a name and the last component, both beneath the game
// folder; the folder descriptor is the caller's to close.
int openParent(const std::string& path, std::string* lastName) {
    std::string name;
    const std::shared_ptr<const Root> root = rootAndName(path, &name);
    if (!root) return -1;
    // Trailing slashes are dropped, so "dir/sub/" gives folder "dir" and last name "sub".
    while (name.size() > 1 && name.back() == '/')
        name.pop_back();
    const size_t slash = name.rfind('/');
    // A name without a slash lies directly in the game folder, which is opened as ".".
    const std::string folder = slash == std::string::npos ? std::string(".") : name.substr(0, slash);
    *lastName = slash == std::string::npos ? name : name.substr(slash + 1);
    // The folder itself (".") has no parent entry to act on, and neither has ".." or an empty last
    // name, so these fail with EINVAL. Example: a path naming the game folder becomes "." and is
    // refused here.
    if (lastName->empty() || *lastName == "." || *lastName == "..") {
        errno = EINVAL;
        return -1;
    }
    // Opened with O_PATH through the same confined resolution. That is enough to serve as the
    // directory for mkdirat, unlinkat, renameat and openat2.
    return openat2Call(root->fd, folder.c_str(), O_PATH | O_DIRECTORY, 0);
}

// Loops over partial writes and retries EINTR. A write that returns 0 counts as a failure, so the
// loop cannot spin.
bool writeFully(int fd, const void* data, size_t size) {
    const char* p = static_cast<const char*>(data);
    while (size > 0) {
        const ssize_t n = ::write(fd, p, size);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        p += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

// Example: target "save.dat" gives ".save.dat.<16 hex digits>.tmp", at most 1 + 200 + 17 + 4 = 222
// bytes. The per-process random seed, the pid in the high bits and a counter that moves by a fixed
// step on each call make names differ across threads and processes. Any clash that still occurs is
// caught by O_EXCL in BeginWrite.
std::string temporaryNameFor(const std::string& target) {
    static std::atomic<uint64_t> counter{0};
    static const uint64_t seed = std::random_device{}();
    const uint64_t n =
        seed ^ (static_cast<uint64_t>(::getpid()) << 32) ^ counter.fetch_add(0x9E3779B97F4A7C15ULL);
    char suffix[24];
    std::snprintf(suffix, sizeof suffix, ".%016llx", static_cast<unsigned long long>(n));
    // A long target keeps the whole name within the kernel's 255-byte limit.
    return "." + target.substr(0, 200) + suffix + ".tmp";
}

}  // namespace

// The folder is opened before the lock is taken and then swapped in. A call still holding the
// previous Root keeps its descriptor open until it finishes. An empty name means "/".
bool GameFiles_OpenFolder(const std::string& folder) {
    std::shared_ptr<const Root> root = openRoot(folder.empty() ? std::string("/") : folder);
    std::lock_guard<std::mutex> g(g_rootLock);
    g_root = root;
    g_rootChosen = true;
    return root != nullptr;
}

// Probed once per process by opening "." from the current directory. Only ENOSYS counts as
// missing; any other failure still shows that openat2 exists.
bool GameFiles_Supported() {
    static const bool supported = [] {
        struct open_how how {};
        how.flags = O_PATH | O_CLOEXEC;
        how.resolve = kResolve;
        const long fd = ::syscall(SYS_openat2, AT_FDCWD, ".", &how, sizeof how);
        if (fd >= 0) ::close(static_cast<int>(fd));
        return !(fd < 0 && errno == ENOSYS);
    }();
    return supported;
}

int GameFiles_OpenRead(const std::string& path) {
    // Opened without waiting, so a pipe cannot hold the open; refused below.
    const int fd = openBeneath(path, O_RDONLY | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) return -1;
    struct stat st;
    // Only regular files pass. A folder, device or pipe that did open is closed again and reported
    // as EACCES.
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        errno = EACCES;
        return -1;
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    return fd;
}

// If fdopen fails, the descriptor is closed here, since no stream owns it. Otherwise, fclose on
// the stream closes it.
FILE* GameFiles_OpenReadStream(const std::string& path) {
    const int fd = GameFiles_OpenRead(path);
    if (fd < 0) return nullptr;
    FILE* f = ::fdopen(fd, "rb");
    if (!f) ::close(fd);
    return f;
}

// Refuses early on the size fstat reports, then checks the limit again while reading, so a file
// that grew after fstat still fails. Example: with limit 100, a 90-byte file that grew to 120
// fails at the read that passes 100. out is left untouched on every failure.
bool GameFiles_ReadAll(const std::string& path, std::string* out, uint64_t limit) {
    const int fd = GameFiles_OpenRead(path);
    if (fd < 0) return false;
    struct stat st;
    bool ok = ::fstat(fd, &st) == 0 && static_cast<uint64_t>(st.st_size) <= limit;
    std::string bytes;
    if (ok) bytes.reserve(static_cast<size_t>(st.st_size));
    char buffer[65536];
    while (ok) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) ok = false;
        if (n <= 0) break;
        if (bytes.size() + static_cast<size_t>(n) > limit)
            ok = false;
        else
            bytes.append(buffer, static_cast<size_t>(n));
    }
    ::close(fd);
    if (ok && out) *out = std::move(bytes);
    return ok;
}

// O_PATH reaches the name without reading it and follows links that stay beneath the folder. A
// link leading out fails inside openat2 instead of describing the file outside.
bool GameFiles_Stat(const std::string& path, struct stat* out) {
    const int fd = openBeneath(path, O_PATH);
    if (fd < 0) return false;
    struct stat st;
    const bool ok = ::fstat(fd, &st) == 0;
    ::close(fd);
    if (ok && out) *out = st;
    return ok;
}

bool GameFiles_IsFolder(const std::string& path) {
    struct stat st;
    return GameFiles_Stat(path, &st) && S_ISDIR(st.st_mode);
}

bool GameFiles_IsRegularFile(const std::string& path) {
    struct stat st;
    return GameFiles_Stat(path, &st) && S_ISREG(st.st_mode);
}

// *out is reset first, so after a failure AbandonWrite on it does nothing.
bool GameFiles_BeginWrite(const std::string& path, GameFileWrite* out) {
    if (!out) return false;
    *out = GameFileWrite{};
    std::string target;
    const int folder = openParent(path, &target);
    if (folder < 0) return false;
    // Up to 16 fresh names are tried while the chosen one already exists. Any other open failure
    // stops at once.
    for (int attempt = 0; attempt < 16; ++attempt) {
        const std::string temporary = temporaryNameFor(target);
        // O_EXCL creates only a new file, and with O_NOFOLLOW a link standing at the temporary
        // name is refused, never written through. The mode 0666 is reduced by the umask.
        const int fd = openat2Call(folder, temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW, 0666);
        if (fd < 0 && errno == EEXIST) continue;
        if (fd < 0) break;
        FILE* stream = ::fdopen(fd, "wb");
        // When no stream can be made, the new file is removed again so that nothing is left
        // behind.
        if (!stream) {
            ::close(fd);
            ::unlinkat(folder, temporary.c_str(), 0);
            break;
        }
        // On success, the folder descriptor stays in out until FinishWrite or AbandonWrite closes
        // it.
        out->stream = stream;
        out->folder = folder;
        out->temporaryName = temporary;
        out->targetName = target;
        return true;
    }
    ::close(folder);
    return false;
}

bool GameFiles_FinishWrite(GameFileWrite* write) {
    if (!write || !write->stream) return false;
    // Each of these three steps runs even after an earlier one failed, because the call comes
    // before "&& ok". The stream is therefore always closed.
    bool ok = std::fflush(write->stream) == 0 && !std::ferror(write->stream);
    ok = ::fsync(::fileno(write->stream)) == 0 && ok;
    ok = std::fclose(write->stream) == 0 && ok;
    // A null stream makes a second FinishWrite, or a later AbandonWrite, return at once.
    write->stream = nullptr;
    // The rename happens only after the data was flushed and synced. renameat replaces the target
    // in one step, so readers see either the old file or the new one.
    ok = ok && ::renameat(write->folder, write->temporaryName.c_str(), write->folder,
                          write->targetName.c_str()) == 0;
    // After a successful rename the temporary name no longer exists; only a failure leaves it to
    // remove.
    if (!ok) ::unlinkat(write->folder, write->temporaryName.c_str(), 0);
    ::close(write->folder);
    write->folder = -1;
    return ok;
}

// Does nothing for a write that never began or has already finished, since both leave stream null.
void GameFiles_AbandonWrite(GameFileWrite* write) {
    if (!write || !write->stream) return;
    std::fclose(write->stream);
    write->stream = nullptr;
    ::unlinkat(write->folder, write->temporaryName.c_str(), 0);
    ::close(write->folder);
    write->folder = -1;
}

// A zero-length write skips fwrite and still replaces the target with an empty file.
bool GameFiles_WriteAll(const std::string& path, const void* data, size_t size) {
    GameFileWrite write;
    if (!GameFiles_BeginWrite(path, &write)) return false;
    if (size > 0 && std::fwrite(data, 1, size, write.stream) != size) {
        GameFiles_AbandonWrite(&write);
        return false;
    }
    return GameFiles_FinishWrite(&write);
}

// O_NOFOLLOW refuses a link at the last name, and O_NONBLOCK keeps a pipe standing there from
// holding up the open. O_CREAT makes a missing file with mode 0666 under the umask.
bool GameFiles_Append(const std::string& path, const void* data, size_t size) {
    const int fd =
        openBeneath(path, O_WRONLY | O_APPEND | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY, 0666);
    if (fd < 0) return false;
    struct stat st;
    // A second name could be a file outside the folder linked in hard.
    bool ok = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_nlink == 1;
    ok = ok && writeFully(fd, data, size);
    // The result of close counts too, so a write error that is reported only at close fails the
    // append.
    return ::close(fd) == 0 && ok;
}

// mkdirat makes only the last name, with mode 0777 under the umask. When it fails (for example,
// with EEXIST), the call still succeeds if a folder stands there, including a link that leads to a
// folder beneath the game folder.
bool GameFiles_MakeFolder(const std::string& path) {
    std::string name;
    const int folder = openParent(path, &name);
    if (folder < 0) return false;
    const bool made = ::mkdirat(folder, name.c_str(), 0777) == 0;
    ::close(folder);
    return made || GameFiles_IsFolder(path);
}

// unlinkat without AT_REMOVEDIR removes a file, or a link as itself, but never a folder.
bool GameFiles_Remove(const std::string& path) {
    std::string name;
    const int folder = openParent(path, &name);
    if (folder < 0) return false;
    const bool ok = ::unlinkat(folder, name.c_str(), 0) == 0;
    ::close(folder);
    return ok;
}

// AT_REMOVEDIR removes only an empty folder; a folder that still holds names makes the call fail.
bool GameFiles_RemoveFolder(const std::string& path) {
    std::string name;
    const int folder = openParent(path, &name);
    if (folder < 0) return false;
    const bool ok = ::unlinkat(folder, name.c_str(), AT_REMOVEDIR) == 0;
    ::close(folder);
    return ok;
}

// Both parents are resolved beneath the game folder separately. renameat then replaces an existing
// target, and it fails with EXDEV when the two lie on different file systems.
bool GameFiles_Rename(const std::string& from, const std::string& to) {
    std::string fromName, toName;
    const int fromFolder = openParent(from, &fromName);
    if (fromFolder < 0) return false;
    const int toFolder = openParent(to, &toName);
    bool ok = toFolder >= 0 && ::renameat(fromFolder, fromName.c_str(), toFolder, toName.c_str()) == 0;
    ::close(fromFolder);
    // fromFolder is open at this point in every case, but toFolder only when its open succeeded.
    if (toFolder >= 0) ::close(toFolder);
    return ok;
}

// The source is opened as a regular file first, so a missing or irregular source creates no
// temporary file. The target changes only when every byte was copied and FinishWrite succeeds.
bool GameFiles_Copy(const std::string& from, const std::string& to) {
    const int in = GameFiles_OpenRead(from);
    if (in < 0) return false;
    GameFileWrite write;
    if (!GameFiles_BeginWrite(to, &write)) {
        ::close(in);
        return false;
    }
    char buffer[65536];
    bool ok = true;
    for (;;) {
        const ssize_t n = ::read(in, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) ok = false;
        if (n <= 0) break;
        if (std::fwrite(buffer, 1, static_cast<size_t>(n), write.stream) != static_cast<size_t>(n)) {
            ok = false;
            break;
        }
    }
    ::close(in);
    if (!ok) {
        GameFiles_AbandonWrite(&write);
        return false;
    }
    return GameFiles_FinishWrite(&write);
}

// Opened O_RDONLY because fdopendir needs a readable descriptor. Once fdopendir succeeds, closedir
// closes that descriptor.
bool GameFiles_ListFolder(const std::string& path, std::vector<GameFolderEntry>* out) {
    const int fd = openBeneath(path, O_RDONLY | O_DIRECTORY);
    if (fd < 0) return false;
    DIR* dir = ::fdopendir(fd);
    if (!dir) {
        ::close(fd);
        return false;
    }
    std::vector<GameFolderEntry> entries;
    while (const dirent* e = ::readdir(dir)) {
        const std::string name = e->d_name;
        if (name == "." || name == "..") continue;
        GameFolderEntry entry;
        entry.name = name;
        struct stat st;
        // Each entry is looked at through the folder's own descriptor, without following links. An
        // entry removed before fstatat is still listed, with all three flags false.
        if (::fstatat(::dirfd(dir), e->d_name, &st, AT_SYMLINK_NOFOLLOW) == 0) {
            entry.isFolder = S_ISDIR(st.st_mode);
            entry.isLink = S_ISLNK(st.st_mode);
            entry.isRegular = S_ISREG(st.st_mode);
        }
        entries.push_back(std::move(entry));
    }
    ::closedir(dir);
    // std::string comparison orders names by byte value, so the result does not depend on the
    // order the file system returns them in.
    std::sort(entries.begin(), entries.end(),
              [](const GameFolderEntry& a, const GameFolderEntry& b) { return a.name < b.name; });
    // out changes only on success, since every failure returns before this point.
    if (out) *out = std::move(entries);
    return true;
}
