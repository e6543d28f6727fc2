#include "platform/files/game_files.h"

#include <dirent.h>
#include <fcntl.h>
#include <linux/openat2.h>
#include <sys/file.h>
#include <sys/statvfs.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <random>
#include <string_view>

#include "base/size_limits.h"
#include "platform/files/disk_names.h"
#include "platform/files/fil.h"
#include "platform/files/file_stop.h"
#include "platform/text/ascii_case.h"

namespace {

constexpr uint64_t kResolve = RESOLVE_BENEATH | RESOLVE_NO_MAGICLINKS;

// An opened folder; the descriptor closes when the last user lets it go.
struct Root {
    std::string name;    // as given, with a final "/"
    std::string real;    // with links resolved, with a final "/"
    std::string folded;  // the name with "." and ".." folded away, with a final "/"
    int fd = -1;
    ~Root() {
        if (fd >= 0) ::close(fd);
    }
};

// The archive that stands for a data folder the player named outside the
// game folder: the one file read in the folder that holds it.
struct DataArchive {
    std::shared_ptr<const Root> folder;
    std::string name;     // as it stands in the folder
    std::string reading;  // read in the code page, when it stands in it
};

std::mutex g_rootLock;
std::shared_ptr<const Root> g_root;
std::shared_ptr<const Root> g_dataRoot;            // reads only
std::shared_ptr<const DataArchive> g_dataArchive;  // reads only
bool g_rootChosen = false;

std::string withSlash(std::string p) {
    if (p.empty() || p.back() != '/') p += '/';
    return p;
}

// The changes the engine made to the names of folders, counted in slots
// that folders share by their identity: a fixed table, however many folders
// a game makes; a change counted for another folder too costs that folder no
// more than one scan.
constexpr size_t kNameChangeSlots = 256;
std::array<std::atomic<uint64_t>, kNameChangeSlots> g_nameChanges{};

std::atomic<uint64_t>& nameChangeSlot(dev_t device, ino_t inode) {
    return g_nameChanges[std::hash<uint64_t>{}(static_cast<uint64_t>(inode) * 31 + device) %
                         kNameChangeSlots];
}

// Counts a change of the names in the open folder, once it has been made.
void noteNameChange(int folder) {
    struct stat st;
    if (::fstat(folder, &st) == 0) nameChangeSlot(st.st_dev, st.st_ino).fetch_add(1);
}

std::string currentDirectory() {
    char buffer[PATH_MAX];
    return ::getcwd(buffer, sizeof buffer) ? std::string(buffer) : std::string();
}

// "." and ".." of an absolute path folded away, by its text alone; ".." at
// the top stays at the top.
std::string folded(const std::string& path) {
    std::vector<std::string> parts;
    size_t pos = 0;
    while (pos <= path.size()) {
        const size_t slash = path.find('/', pos);
        std::string part = path.substr(pos, slash == std::string::npos ? std::string::npos : slash - pos);
        pos = slash == std::string::npos ? path.size() + 1 : slash + 1;
        if (part.empty() || part == ".") continue;
        if (part == "..") {
            if (!parts.empty()) parts.pop_back();
            continue;
        }
        parts.push_back(std::move(part));
    }
    std::string out = "/";
    for (const std::string& part : parts)
        out += part + "/";
    return out;
}

// The path the kernel keeps for a descriptor: no name above it is looked at.
std::string descriptorPath(int fd) {
    char link[40];
    std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
    char target[PATH_MAX];
    const ssize_t n = ::readlink(link, target, sizeof target - 1);
    if (n > 0 && target[0] == '/') return std::string(target, static_cast<size_t>(n));
    return ::realpath(link, target) ? std::string(target) : std::string();
}

std::shared_ptr<const Root> openRoot(const std::string& folder) {
    auto root = std::make_shared<Root>();
    root->name = withSlash(folder);
    root->fd = ::open(root->name.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (root->fd < 0) return nullptr;
    const std::string real = descriptorPath(root->fd);
    root->real = real.empty() ? root->name : withSlash(real);
    root->folded = root->name[0] == '/' ? folded(root->name) : root->name;
    return root;
}

int openat2Call(int dir, const char* path, uint64_t flags, uint64_t mode, uint64_t resolve = kResolve) {
    struct open_how how {};
    how.flags = flags | O_CLOEXEC;
    how.mode = (flags & O_CREAT) ? mode : 0;
    how.resolve = resolve;
    long fd = -1;
    // EAGAIN: a rename elsewhere raced a ".." walk, and the kernel asks again
    // rather than risk leaving the folder.
    for (int attempt = 0; attempt < 64; ++attempt) {
        fd = ::syscall(SYS_openat2, dir, path, &how, sizeof how);
        if (fd >= 0 || (errno != EINTR && errno != EAGAIN)) break;
    }
    return static_cast<int>(fd);
}

struct Roots {
    std::shared_ptr<const Root> game;
    std::shared_ptr<const Root> data;
    std::shared_ptr<const DataArchive> archive;
};

Roots currentRoots() {
    std::lock_guard<std::mutex> g(g_rootLock);
    if (!g_rootChosen) {
        g_root = openRoot("/");
        g_rootChosen = true;
    }
    if (!g_root) errno = ENOENT;
    return {g_root, g_dataRoot, g_dataArchive};
}

// The length of the part of path that names the folder form (which ends in
// "/"), or npos. Games are made where names have no letter case and "\"
// separates: the path may name the folder in another letter case, and write
// the folder's "/" as "\" (whole paths are turned either way), while the
// folder's own "\" stays a character of its name.
size_t folderPrefix(const std::string& form, const std::string& path) {
    size_t i = 0;
    for (; i < form.size() && i < path.size(); ++i)
        if (LowerAsciiChar(path[i]) != LowerAsciiChar(form[i]) && !(form[i] == '/' && path[i] == '\\'))
            return std::string::npos;
    if (i == form.size()) return i;
    if (i == path.size() && i + 1 == form.size()) return i;  // the folder itself, without its "/"
    return std::string::npos;
}

// The longest prefix of path that names the root, in any of its forms.
size_t rootPrefix(const Root& root, const std::string& path, const std::string** form = nullptr) {
    size_t best = std::string::npos;
    for (const std::string* f : {&root.name, &root.real, &root.folded}) {
        const size_t n = folderPrefix(*f, path);
        if (n != std::string::npos && (best == std::string::npos || n > best)) {
            best = n;
            if (form) *form = f;
        }
    }
    return best;
}

// The rest of a path below its root as a name for the kernel: "\" separates
// (but in a character of a name on disk in the code page), and a ".." that
// would climb above the root refuses the name before any look.
// A name that reads both ways is one name where it stands whole beneath the root.
bool nameBelow(std::string rest, std::string* out, const Root* root = nullptr) {
    const auto standsBeneath = [root](std::string_view path) {
        const size_t first = path.find_first_not_of('/');
        const std::string name(first == std::string_view::npos ? std::string_view(".") : path.substr(first));
        const int fd = openat2Call(root->fd, name.c_str(), O_PATH | O_NOFOLLOW, 0);
        if (fd >= 0) ::close(fd);
        return fd >= 0;
    };
    UseSlashSeparators(rest, Fil_NameCodePage(),
                       root ? std::function<bool(std::string_view)>(standsBeneath) : nullptr);
    int depth = 0;
    size_t pos = 0;
    while (pos < rest.size()) {
        size_t slash = rest.find('/', pos);
        if (slash == std::string::npos) slash = rest.size();
        const std::string_view part(rest.data() + pos, slash - pos);
        if (part == "..") {
            if (--depth < 0) return false;
        } else if (!part.empty() && part != ".") {
            ++depth;
        }
        pos = slash + 1;
    }
    const size_t first = rest.find_first_not_of('/');
    *out = first == std::string::npos ? std::string(".") : rest.substr(first);
    return true;
}

bool nameBeneath(const Root& root, const std::string& path, std::string* out) {
    const size_t prefix = rootPrefix(root, path);
    return prefix != std::string::npos && nameBelow(path.substr(prefix), out, &root);
}

// The length of the folder part of a path that names the data archive, in
// one of its folder's forms; npos for any other path.
size_t dataArchivePrefix(const DataArchive& archive, const std::string& path) {
    const size_t prefix = rootPrefix(*archive.folder, path);
    if (prefix == std::string::npos) return std::string::npos;
    const std::string_view name = std::string_view(path).substr(prefix);
    if (EqualsIgnoringAsciiCase(name, archive.name)) return prefix;
    return !archive.reading.empty() && EqualsIgnoringAsciiCase(name, archive.reading) ? prefix
                                                                                      : std::string::npos;
}

// Whether a path names the data archive, also through "." and "..".
bool namesDataArchive(const DataArchive& archive, const std::string& path) {
    if (dataArchivePrefix(archive, path) != std::string::npos) return true;
    if (path.find("/.") == std::string::npos && path.find("\\.") == std::string::npos) return false;
    std::string plain = folded(path);
    plain.pop_back();
    return dataArchivePrefix(archive, plain) != std::string::npos;
}

// The entry of an open folder that is name, or else the first that is name
// in another letter case, or else the first whose reading in the code page
// is; name itself when none is.
std::string entryNamed(int folder, const std::string& name) {
    const int fd = openat2Call(folder, ".", O_RDONLY | O_DIRECTORY, 0);
    DIR* dir = fd >= 0 ? ::fdopendir(fd) : nullptr;
    if (!dir) {
        if (fd >= 0) ::close(fd);
        return name;
    }
    const int codePage = Fil_NameCodePage();
    std::string inAnyCase, asRead, reading;
    while (const dirent* e = ::readdir(dir)) {
        if (e->d_name == name) {
            inAnyCase = name;
            break;
        }
        if (inAnyCase.empty() && EqualsIgnoringAsciiCase(e->d_name, name)) inAnyCase = e->d_name;
        if (asRead.empty() && ReadDiskName(e->d_name, codePage, &reading) &&
            EqualsIgnoringAsciiCase(reading, name))
            asRead = e->d_name;
    }
    ::closedir(dir);
    return !inAnyCase.empty() ? inAnyCase : !asRead.empty() ? asRead : name;
}

// The folder a path lies in and the path as a name beneath it; null (errno
// set) when there is none or the path names something outside it. Reads may
// lie in the data folder the player named; writes only in the game folder.
std::shared_ptr<const Root> rootAndName(const std::string& path, bool forWrite, std::string* name) {
    const Roots roots = currentRoots();
    if (!roots.game) return nullptr;
    if (path.empty()) {
        errno = ENOENT;
        return nullptr;
    }
    const bool relative = path[0] != '/' && path[0] != '\\';
    const std::string full = relative ? withSlash(currentDirectory()) + path : path;
    // A name relative to the game folder that reaches the data folder through
    // ".." names it once folded.
    if (!forWrite && roots.data &&
        (nameBeneath(*roots.data, full, name) ||
         (full.find("..") != std::string::npos && nameBeneath(*roots.data, folded(full), name))))
        return roots.data;
    if (!forWrite && roots.archive && namesDataArchive(*roots.archive, full)) {
        *name = roots.archive->name;
        return roots.archive->folder;
    }
    if (nameBeneath(*roots.game, full, name)) return roots.game;
    errno = EXDEV;
    return nullptr;
}

// Opens a name beneath the folder that holds it; -1 with errno set.
int openBeneath(const std::string& path, uint64_t flags, uint64_t mode = 0) {
    std::string name;
    const std::shared_ptr<const Root> root = rootAndName(path, false, &name);
    return root ? openat2Call(root->fd, name.c_str(), flags, mode) : -1;
}

// Status of a name beneath its folder, looked at without opening it.
bool statBeneath(const std::string& path, int lookFlags, struct stat* out) {
    const int fd = openBeneath(path, O_PATH | lookFlags);
    if (fd < 0) return false;
    struct stat st;
    const bool ok = ::fstat(fd, &st) == 0;
    ::close(fd);
    if (ok && out) *out = st;
    return ok;
}

// The folder holding a name and the last component, both beneath the game
// folder; the folder descriptor is the caller's to close. A lockable one is
// opened for reading where the folder allows it.
int openParent(const std::string& path, std::string* lastName, bool lockable = false) {
    std::string name;
    const std::shared_ptr<const Root> root = rootAndName(path, true, &name);
    if (!root) return -1;
    while (name.size() > 1 && name.back() == '/')
        name.pop_back();
    const size_t slash = name.rfind('/');
    const std::string folder = slash == std::string::npos ? std::string(".") : name.substr(0, slash);
    *lastName = slash == std::string::npos ? name : name.substr(slash + 1);
    if (lastName->empty() || *lastName == "." || *lastName == "..") {
        errno = EINVAL;
        return -1;
    }
    if (lockable) {
        const int fd = openat2Call(root->fd, folder.c_str(), O_RDONLY | O_DIRECTORY, 0);
        if (fd >= 0 || errno != EACCES) return fd;
    }
    return openat2Call(root->fd, folder.c_str(), O_PATH | O_DIRECTORY, 0);
}

// A descriptor for a regular file beneath the folder (opened with flags), or
// -1 (errno set). The name is looked at first, and anything but a regular
// file is refused without being opened. The file looked at is then opened
// through the kernel's own link for the look, which leads to that very file.
int openRegular(int dir, const char* name, int flags, int lookFlags, struct stat* st) {
    const int pathFd = openat2Call(dir, name, O_PATH | lookFlags, 0);
    if (pathFd < 0) return -1;
    struct stat looked;
    int fd = -1;
    if (::fstat(pathFd, &looked) != 0 || !S_ISREG(looked.st_mode)) {
        errno = EACCES;
    } else {
        char link[40];
        std::snprintf(link, sizeof link, "/proc/self/fd/%d", pathFd);
        fd = ::open(link, flags | O_CLOEXEC | O_NOCTTY);
        if (fd < 0 && errno == ENOENT) {
            // Without /proc: the name again, kept only when it is the file
            // looked at (a pipe swapped in meanwhile cannot hold the open).
            fd = openat2Call(dir, name, flags | lookFlags | O_NONBLOCK | O_NOCTTY, 0);
            struct stat opened;
            if (fd >= 0 && (::fstat(fd, &opened) != 0 || opened.st_ino != looked.st_ino ||
                            opened.st_dev != looked.st_dev)) {
                ::close(fd);
                fd = -1;
                errno = EACCES;
            }
            if (fd >= 0) ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
        }
        if (st) *st = looked;
    }
    const int saved = errno;
    ::close(pathFd);
    errno = saved;
    return fd;
}

// A write of more than one part looks between its parts, and before the
// sync, at whether the game is to end: then it fails with ECANCELED, the
// temporary file removed and the target left as it was. A short write (the
// one part) always finishes.
bool stopForEnd() {
    if (!platform::Files_StopDue()) return false;
    errno = ECANCELED;
    return true;
}

void abandonKeepingErrno(GameFileWrite* write) {
    const int saved = errno;
    GameFiles_AbandonWrite(write);
    errno = saved;
}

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

// Whether this user (effective user ID euid) may write the regular file st
// describes, which stands at name (one name, no separator) in an open
// folder. A file without its owner's write bit is read-only to every user,
// root too, whoever owns it: a file the player made read-only, or copied so
// from a CD, stays as it is also when the game runs under sudo. Beyond that
// a file of one's own may be written, another's as access(W_OK) answers.
bool mayWrite(int folder, const char* name, const struct stat& st, uid_t euid) {
    if ((st.st_mode & S_IWUSR) == 0) return false;
    if (st.st_uid == euid) return true;
    return ::faccessat(folder, name, W_OK, AT_EACCESS | AT_SYMLINK_NOFOLLOW) == 0;
}

// What stands at a name a write replaces, one name in an open folder: a
// regular file (its status in *old, *regular set), or nothing, a link or
// anything else, which the rename takes or refuses as it stands. False, with
// errno EACCES, for a regular file this user may not write.
bool mayReplace(int folder, const std::string& name, uid_t euid, struct stat* old, bool* regular) {
    *regular = ::fstatat(folder, name.c_str(), old, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(old->st_mode);
    if (!*regular || mayWrite(folder, name.c_str(), *old, euid)) return true;
    errno = EACCES;
    return false;
}

// mayReplace for a caller that needs nothing of what stands at the name.
bool mayTake(int folder, const std::string& name) {
    struct stat old;
    bool regular = false;
    return mayReplace(folder, name, ::geteuid(), &old, &regular);
}

constexpr char kTemporarySuffix[] = ".tmp";
constexpr size_t kTemporaryDigits = 16;

std::string temporaryNameFor(const std::string& target) {
    static std::atomic<uint64_t> counter{0};
    static const uint64_t seed = std::random_device{}();
    const uint64_t n =
        seed ^ (static_cast<uint64_t>(::getpid()) << 32) ^ counter.fetch_add(0x9E3779B97F4A7C15ULL);
    char suffix[24];
    std::snprintf(suffix, sizeof suffix, ".%016llx", static_cast<unsigned long long>(n));
    // A long target keeps the whole name within the kernel's 255-byte limit.
    return "." + target.substr(0, 200) + suffix + kTemporarySuffix;
}

// A name temporaryNameFor makes: "." target "." 16 hexadecimal digits ".tmp".
bool isTemporaryName(const std::string& name) {
    const size_t suffix = sizeof kTemporarySuffix - 1;
    if (name.size() < 2 + 1 + kTemporaryDigits + suffix || name[0] != '.') return false;
    if (name.compare(name.size() - suffix, suffix, kTemporarySuffix) != 0) return false;
    const size_t digits = name.size() - suffix - kTemporaryDigits;
    if (name[digits - 1] != '.') return false;
    for (size_t i = digits; i < digits + kTemporaryDigits; ++i)
        if (!std::isdigit(static_cast<unsigned char>(name[i])) && (name[i] < 'a' || name[i] > 'f'))
            return false;
    return true;
}

// Whether another process holds a POSIX record lock (lockf, fcntl) on any
// part of the file, as another program's writer may rather than flock. A read
// lock of this open file keeps a new writer's lock off the file until it is
// closed; where the file system has no such locks, nobody holds one.
bool heldByRecordLock(int fd) {
    struct flock own {};
    own.l_type = F_RDLCK;
    own.l_whence = SEEK_SET;
    if (::fcntl(fd, F_OFD_SETLK, &own) != 0) return errno == EAGAIN || errno == EACCES;
    struct flock other {};
    other.l_type = F_WRLCK;
    other.l_whence = SEEK_SET;
    return ::fcntl(fd, F_OFD_GETLK, &other) != 0 || other.l_type != F_UNLCK;
}

// Removes the stale temporary files among the names in an open folder. The
// folder's lock keeps out writers between making a temporary file and
// locking it; a file whose lock is held, by flock or by a record lock,
// belongs to a writer that still runs.
int removeStaleIn(int folder, const std::vector<std::string>& names) {
    if (::flock(folder, LOCK_EX | LOCK_NB) != 0) return 0;
    int removed = 0;
    for (const std::string& name : names) {
        struct stat looked;
        const int fd = openRegular(folder, name.c_str(), O_RDONLY, O_NOFOLLOW, &looked);
        if (fd < 0) continue;
        struct stat now;
        // Someone else's file, or one with a second name, is not a temporary
        // file this engine made; one without its owner's write bit is kept,
        // as no removal takes such a file.
        if (looked.st_uid == ::geteuid() && looked.st_nlink == 1 && (looked.st_mode & S_IWUSR) != 0 &&
            ::flock(fd, LOCK_EX | LOCK_NB) == 0 && !heldByRecordLock(fd) &&
            ::fstatat(folder, name.c_str(), &now, AT_SYMLINK_NOFOLLOW) == 0 && now.st_ino == looked.st_ino &&
            now.st_dev == looked.st_dev && ::unlinkat(folder, name.c_str(), 0) == 0)
            ++removed;
        ::close(fd);
    }
    ::flock(folder, LOCK_UN);
    return removed;
}

}  // namespace

bool GameFiles_OpenFolder(const std::string& folder) {
    std::shared_ptr<const Root> root = openRoot(folder.empty() ? std::string("/") : folder);
    std::lock_guard<std::mutex> g(g_rootLock);
    g_root = root;
    g_dataRoot = nullptr;
    g_dataArchive = nullptr;
    g_rootChosen = true;
    // Another game: its names have shown nothing yet.
    Fil_ForgetGameNameForm();
    return root != nullptr;
}

bool GameFiles_OpenDataFolder(const std::string& folder) {
    const Roots roots = currentRoots();
    std::string name;
    std::shared_ptr<const Root> data;
    if (!folder.empty() && roots.game && !nameBeneath(*roots.game, withSlash(folder), &name)) {
        data = openRoot(folder);
        if (!data) return false;
    }
    std::lock_guard<std::mutex> g(g_rootLock);
    g_dataRoot = data;
    return true;
}

bool GameFiles_OpenDataArchive(const std::string& path) {
    const Roots roots = currentRoots();
    std::string name;
    std::shared_ptr<DataArchive> archive;
    const bool outside = !path.empty() && path[0] == '/' && roots.game &&
                         !nameBeneath(*roots.game, path, &name) &&
                         !(roots.data && nameBeneath(*roots.data, path, &name));
    if (outside) {
        // The folder as the player named it, and the file's name in it.
        const size_t slash = path.rfind('/');
        const std::string file = path.substr(slash + 1);
        std::shared_ptr<const Root> folder;
        if (!file.empty() && file != "." && file != "..") folder = openRoot(path.substr(0, slash + 1));
        if (folder) {
            archive = std::make_shared<DataArchive>();
            archive->folder = folder;
            archive->name = entryNamed(folder->fd, file);
            if (!ReadDiskName(archive->name, Fil_NameCodePage(), &archive->reading) ||
                archive->reading == archive->name)
                archive->reading.clear();
        }
    }
    std::lock_guard<std::mutex> g(g_rootLock);
    g_dataArchive = archive;
    return !outside || archive != nullptr;
}

bool GameFiles_IsDataArchive(const std::string& path) {
    const Roots roots = currentRoots();
    return roots.archive && namesDataArchive(*roots.archive, path);
}

size_t GameFiles_FolderPrefix(const std::string& path, std::string* folder) {
    if (path.empty() || (path[0] != '/' && path[0] != '\\')) {
        if (folder) folder->clear();
        return 0;
    }
    const Roots roots = currentRoots();
    for (const std::shared_ptr<const Root>& root : {roots.data, roots.game}) {
        const std::string* form = nullptr;
        const size_t prefix = root ? rootPrefix(*root, path, &form) : std::string::npos;
        std::string name;
        if (prefix == std::string::npos || !nameBelow(path.substr(prefix), &name)) continue;
        if (folder) *folder = *form;
        return prefix;
    }
    // The data archive is found by its folder's form as named.
    const size_t prefix = roots.archive ? dataArchivePrefix(*roots.archive, path) : std::string::npos;
    if (prefix != std::string::npos && folder) *folder = path.substr(0, prefix);
    return prefix;
}

bool GameFiles_StaysBeneath(const std::string& path) {
    std::string name;
    const std::shared_ptr<const Root> root = rootAndName(path, false, &name);
    if (!root) return false;
    for (;;) {
        int fd = openat2Call(root->fd, name.c_str(), O_PATH, 0);
        // A link at the name that leads out (or nowhere) is the name's own
        // business: reads through it are refused, writes replace it. A link
        // on the way to it decides.
        if (fd < 0 && (errno == EXDEV || errno == ELOOP))
            fd = openat2Call(root->fd, name.c_str(), O_PATH | O_NOFOLLOW, 0);
        if (fd >= 0) {
            ::close(fd);
            return true;
        }
        if (errno != ENOENT && errno != ENOTDIR) return false;
        while (!name.empty() && name.back() == '/')
            name.pop_back();
        const size_t slash = name.rfind('/');
        if (slash == std::string::npos || name == ".") return true;
        name.erase(slash);
    }
}

bool GameFiles_PathLeadsInto(const std::string& path, const std::string& folder) {
    if (path.empty() || path[0] != '/') return true;
    // The longest leading part that exists: a name missing today may be made
    // later, within whatever folder holds it.
    std::string existing = path;
    int fd = -1;
    for (;;) {
        fd = openat2Call(AT_FDCWD, existing.c_str(), O_PATH, 0, RESOLVE_NO_MAGICLINKS);
        if (fd >= 0) break;
        // ELOOP is a magic link on the way (/proc/self/cwd, /dev/fd/N): it
        // names whatever the process has open or stands in, later the game.
        // A folder this user may not look into holds nothing anyone here loads.
        if (errno != ENOENT && errno != ENOTDIR && errno != EACCES) return true;
        while (existing.size() > 1 && existing.back() == '/')
            existing.pop_back();
        const size_t slash = existing.rfind('/');
        if (existing.compare(slash + 1, std::string::npos, "..") == 0) return true;
        existing = slash == 0 ? "/" : existing.substr(0, slash);
    }
    struct stat named;
    const bool looked = ::fstat(fd, &named) == 0;
    std::string real = looked ? descriptorPath(fd) : std::string();
    ::close(fd);
    if (real.empty()) return true;
    struct stat game;
    if (::stat(folder.c_str(), &game) != 0) return false;
    // Compared by identity, so that a second path to the folder (a bind
    // mount, a link above it) is the folder too.
    const auto isGame = [&game](const std::string& name) {
        struct stat st;
        return ::stat(name.c_str(), &st) == 0 && st.st_dev == game.st_dev && st.st_ino == game.st_ino;
    };
    // The folders it passes through as written: a link in the game folder
    // that leads out today is the game's to change.
    for (size_t slash = existing.find('/', 1); slash != std::string::npos;
         slash = existing.find('/', slash + 1))
        if (isGame(existing.substr(0, slash))) return true;
    // The folders it lands in, from where it ends up to the top.
    if (!S_ISDIR(named.st_mode)) real.erase(std::max<size_t>(real.rfind('/'), 1));
    for (;;) {
        if (isGame(real)) return true;
        if (real == "/") return false;
        real.erase(std::max<size_t>(real.rfind('/'), 1));
    }
}

uint64_t GameFiles_NameChangesIn(dev_t device, ino_t inode) {
    return nameChangeSlot(device, inode).load();
}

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
    std::string name;
    const std::shared_ptr<const Root> root = rootAndName(path, false, &name);
    return root ? openRegular(root->fd, name.c_str(), O_RDONLY, 0, nullptr) : -1;
}

FILE* GameFiles_OpenReadStream(const std::string& path) {
    const int fd = GameFiles_OpenRead(path);
    if (fd < 0) return nullptr;
    FILE* f = ::fdopen(fd, "rb");
    if (!f) ::close(fd);
    return f;
}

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

bool GameFiles_Stat(const std::string& path, struct stat* out) {
    return statBeneath(path, 0, out);
}

bool GameFiles_IsFolder(const std::string& path) {
    struct stat st;
    return GameFiles_Stat(path, &st) && S_ISDIR(st.st_mode);
}

bool GameFiles_IsRegularFile(const std::string& path) {
    struct stat st;
    return GameFiles_Stat(path, &st) && S_ISREG(st.st_mode);
}

int64_t GameFiles_AvailableBytes(const std::string& path) {
    const int fd = openBeneath(path, O_PATH);
    if (fd < 0) return -1;
    struct statvfs st;
    const bool ok = ::fstatvfs(fd, &st) == 0;
    ::close(fd);
    return ok ? static_cast<int64_t>(st.f_bavail) * static_cast<int64_t>(st.f_frsize) : -1;
}

bool GameFiles_StatName(const std::string& path, struct stat* out) {
    return statBeneath(path, O_NOFOLLOW, out);
}

namespace {

// GameFiles_BeginWrite, which refuses a target this user may not write at
// once when checked is set; otherwise only the finish does.
bool beginWrite(const std::string& path, bool checked, GameFileWrite* out) {
    if (!out) return false;
    *out = GameFileWrite{};
    std::string target;
    const int folder = openParent(path, &target, true);
    if (folder < 0) return false;
    struct stat old;
    bool regular = false;
    if (!mayReplace(folder, target, ::geteuid(), &old, &regular) && checked) {
        ::close(folder);
        errno = EACCES;
        return false;
    }
    // Held from before the file is made until it is locked, so that a start
    // clearing stale temporary files never takes this one for stale. Such a
    // start holds the folder only for a moment; a folder held longer by
    // something else does not stop the write.
    for (int wait = 0; wait < 200 && ::flock(folder, LOCK_SH | LOCK_NB) != 0 && errno == EWOULDBLOCK; ++wait)
        ::usleep(5000);
    for (int attempt = 0; attempt < 16; ++attempt) {
        const std::string temporary = temporaryNameFor(target);
        // Never open to more users than the file it replaces, even while
        // written: its group's bits wait until its group is kept.
        const int fd = openat2Call(folder, temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW,
                                   regular ? (old.st_mode & 0606) | 0600 : 0666);
        if (fd < 0 && errno == EEXIST) continue;
        if (fd < 0) break;
        ::flock(fd, LOCK_EX | LOCK_NB);
        const int lock = ::fcntl(fd, F_DUPFD_CLOEXEC, 0);
        FILE* stream = lock >= 0 ? ::fdopen(fd, "wb") : nullptr;
        if (!stream) {
            ::close(fd);
            if (lock >= 0) ::close(lock);
            ::unlinkat(folder, temporary.c_str(), 0);
            break;
        }
        ::flock(folder, LOCK_UN);
        out->stream = stream;
        out->folder = folder;
        out->lock = lock;
        out->temporaryName = temporary;
        out->targetName = target;
        return true;
    }
    ::flock(folder, LOCK_UN);
    ::close(folder);
    return false;
}

}  // namespace

bool GameFiles_BeginWrite(const std::string& path, GameFileWrite* out) {
    return beginWrite(path, true, out);
}

bool GameFiles_BeginWriteCheckedAtFinish(const std::string& path, GameFileWrite* out) {
    return beginWrite(path, false, out);
}

bool GameFiles_FinishWrite(GameFileWrite* write) {
    if (!write || !write->stream) return false;
    bool ok = std::fflush(write->stream) == 0 && !std::ferror(write->stream);
    ok = ::fsync(::fileno(write->stream)) == 0 && ok;
    ok = std::fclose(write->stream) == 0 && ok;
    write->stream = nullptr;
    // Looked at again just before the rename: the player may have changed
    // the file meanwhile (a download takes its time).
    struct stat old;
    bool regular = false;
    const uid_t euid = ::geteuid();
    ok = ok && mayReplace(write->folder, write->targetName, euid, &old, &regular);
    if (ok && regular) {
        // The file replaced keeps its owner where this user may give it (root
        // replacing a player's save) and its mode without the execute bits,
        // so a private file stays private and a program stops being one. The
        // group's bits go only with its group: a group it cannot keep gets
        // what everyone else may do, as its members could before. A file
        // system that keeps no such modes (a FAT stick played where it is
        // mounted) refuses the change, and its files keep the one mode it
        // gives them all.
        if (old.st_uid != euid || old.st_gid != ::getegid()) {
            if (::fchown(write->lock, old.st_uid, old.st_gid) != 0)
                (void)!::fchown(write->lock, static_cast<uid_t>(-1), old.st_gid);
        }
        struct stat made;
        mode_t mode = old.st_mode & 0666;
        if (::fstat(write->lock, &made) != 0 || made.st_gid != old.st_gid)
            mode = (mode & 0606) | ((mode & 0006) << 3);
        (void)!::fchmod(write->lock, mode);
    }
    ok = ok && ::renameat(write->folder, write->temporaryName.c_str(), write->folder,
                          write->targetName.c_str()) == 0;
    if (ok) noteNameChange(write->folder);
    if (!ok) {
        const int saved = errno;
        ::unlinkat(write->folder, write->temporaryName.c_str(), 0);
        errno = saved;
    }
    ::close(write->lock);
    ::close(write->folder);
    write->lock = -1;
    write->folder = -1;
    return ok;
}

void GameFiles_AbandonWrite(GameFileWrite* write) {
    if (!write || !write->stream) return;
    std::fclose(write->stream);
    write->stream = nullptr;
    ::unlinkat(write->folder, write->temporaryName.c_str(), 0);
    ::close(write->lock);
    ::close(write->folder);
    write->lock = -1;
    write->folder = -1;
}

int GameFiles_RemoveStaleTemporaries(int maxFolders, int64_t maxEntries) {
    const Roots roots = currentRoots();
    if (!roots.game) return 0;
    int removed = 0;
    int64_t entries = 0;
    std::vector<std::string> folders = {"."};
    for (size_t next = 0; next < folders.size() && next < static_cast<size_t>(maxFolders); ++next) {
        const int fd =
            openat2Call(roots.game->fd, folders[next].c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW, 0);
        if (fd < 0) continue;
        const int listed = ::fcntl(fd, F_DUPFD_CLOEXEC, 0);
        DIR* dir = listed >= 0 ? ::fdopendir(listed) : nullptr;
        if (!dir) {
            if (listed >= 0) ::close(listed);
            ::close(fd);
            continue;
        }
        std::vector<std::string> temporaries;
        while (const dirent* e = ::readdir(dir)) {
            if (++entries > maxEntries) break;
            const std::string name = e->d_name;
            if (name == "." || name == "..") continue;
            unsigned char type = e->d_type;
            if (type == DT_UNKNOWN) {
                struct stat st;
                if (::fstatat(fd, e->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0) continue;
                type = S_ISDIR(st.st_mode) ? DT_DIR : S_ISREG(st.st_mode) ? DT_REG : DT_UNKNOWN;
            }
            if (type == DT_DIR && folders.size() < static_cast<size_t>(maxFolders))
                folders.push_back(folders[next] == "." ? name : folders[next] + "/" + name);
            else if (type == DT_REG && isTemporaryName(name))
                temporaries.push_back(name);
        }
        ::closedir(dir);
        if (!temporaries.empty()) removed += removeStaleIn(fd, temporaries);
        ::close(fd);
        if (entries > maxEntries) break;
    }
    return removed;
}

bool GameFiles_WrittenName(const std::string& path, std::string* name) {
    std::string last;
    const int folder = openParent(path, &last);
    if (folder < 0) return false;
    const std::string real = withSlash(descriptorPath(folder));
    ::close(folder);
    const Roots roots = currentRoots();
    if (!roots.game || real.compare(0, roots.game->real.size(), roots.game->real) != 0) return false;
    *name = real.substr(roots.game->real.size()) + last;
    return true;
}

bool GameFiles_MayReplace(const std::string& path) {
    std::string name;
    const int folder = openParent(path, &name);
    if (folder < 0) return true;
    const bool may = mayTake(folder, name);
    ::close(folder);
    if (!may) errno = EACCES;
    return may;
}

bool GameFiles_ReadStopping(FILE* in, void* data, size_t size) {
    char* bytes = static_cast<char*>(data);
    const size_t part = static_cast<size_t>(platform::kFilePartBytes);
    for (size_t done = 0; done < size;) {
        const size_t n = std::min(part, size - done);
        if ((done > 0 && stopForEnd()) || std::fread(bytes + done, 1, n, in) != n) return false;
        done += n;
    }
    return true;
}

bool GameFiles_WriteAll(const std::string& path, const void* data, size_t size, WriteStop stop) {
    GameFileWrite write;
    if (!GameFiles_BeginWrite(path, &write)) return false;
    const char* bytes = static_cast<const char*>(data);
    const size_t part = static_cast<size_t>(platform::kFilePartBytes);
    const bool mayStop = stop == WriteStop::OnEnd;
    for (size_t done = 0; done < size;) {
        const size_t n = std::min(part, size - done);
        if ((mayStop && done > 0 && stopForEnd()) || std::fwrite(bytes + done, 1, n, write.stream) != n) {
            abandonKeepingErrno(&write);
            return false;
        }
        done += n;
    }
    // The sync of a long file takes its time too.
    if (mayStop && size > part && stopForEnd()) {
        abandonKeepingErrno(&write);
        return false;
    }
    return GameFiles_FinishWrite(&write);
}

bool GameFiles_Append(const std::string& path, const void* data, size_t size) {
    std::string name;
    const std::shared_ptr<const Root> root = rootAndName(path, true, &name);
    if (!root) return false;
    int fd = -1;
    // A missing log is made anew; one another writer makes meanwhile is then
    // looked at as any existing one.
    for (int attempt = 0; fd < 0 && attempt < 8; ++attempt) {
        struct stat looked;
        fd = openRegular(root->fd, name.c_str(), O_WRONLY | O_APPEND, O_NOFOLLOW, &looked);
        if (fd >= 0 || errno != ENOENT) break;
        fd = openat2Call(root->fd, name.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_EXCL | O_NOFOLLOW, 0666);
        if (fd < 0 && errno != EEXIST) break;
        if (fd >= 0) {
            std::string last;
            const int folder = openParent(path, &last);
            if (folder >= 0) {
                noteNameChange(folder);
                ::close(folder);
            }
        }
    }
    if (fd < 0) return false;
    struct stat st;
    // A second name could be a file outside the folder linked in hard. A
    // file without its owner's write bit is kept, by root too (mayWrite).
    bool ok = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_nlink == 1 && (st.st_mode & S_IWUSR) != 0;
    ok = ok && writeFully(fd, data, size);
    return ::close(fd) == 0 && ok;
}

bool GameFiles_MakeFolder(const std::string& path) {
    std::string name;
    const int folder = openParent(path, &name);
    if (folder < 0) return false;
    const bool made = ::mkdirat(folder, name.c_str(), 0777) == 0;
    if (made) noteNameChange(folder);
    ::close(folder);
    return made || GameFiles_IsFolder(path);
}

bool GameFiles_Remove(const std::string& path) {
    std::string name;
    const int folder = openParent(path, &name);
    if (folder < 0) return false;
    const bool ok = mayTake(folder, name) && ::unlinkat(folder, name.c_str(), 0) == 0;
    if (ok) noteNameChange(folder);
    ::close(folder);
    return ok;
}

bool GameFiles_RemoveFolder(const std::string& path) {
    std::string name;
    const int folder = openParent(path, &name);
    if (folder < 0) return false;
    const bool ok = ::unlinkat(folder, name.c_str(), AT_REMOVEDIR) == 0;
    if (ok) noteNameChange(folder);
    ::close(folder);
    return ok;
}

bool GameFiles_Rename(const std::string& from, const std::string& to) {
    std::string fromName, toName;
    const int fromFolder = openParent(from, &fromName);
    if (fromFolder < 0) return false;
    const int toFolder = openParent(to, &toName);
    // The file moved needs no write bit of its own; one it would take the place of does.
    bool ok = toFolder >= 0 && mayTake(toFolder, toName) &&
              ::renameat(fromFolder, fromName.c_str(), toFolder, toName.c_str()) == 0;
    if (ok) {
        noteNameChange(fromFolder);
        noteNameChange(toFolder);
    }
    ::close(fromFolder);
    if (toFolder >= 0) ::close(toFolder);
    return ok;
}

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
    int64_t written = 0;
    for (;;) {
        const ssize_t n = ::read(in, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) ok = false;
        if (n <= 0) break;
        if (written / platform::kFilePartBytes != (written + n) / platform::kFilePartBytes && stopForEnd()) {
            ok = false;
            break;
        }
        if (std::fwrite(buffer, 1, static_cast<size_t>(n), write.stream) != static_cast<size_t>(n)) {
            ok = false;
            break;
        }
        written += n;
    }
    ::close(in);
    ok = ok && (written <= platform::kFilePartBytes || !stopForEnd());
    if (!ok) {
        abandonKeepingErrno(&write);
        return false;
    }
    return GameFiles_FinishWrite(&write);
}

namespace {

// What an entry of an open folder is, itself: a link as the link.
void describeEntry(DIR* dir, const dirent* e, GameFolderEntry* entry) {
    struct stat st;
    if (e->d_type != DT_UNKNOWN) {
        entry->isFolder = e->d_type == DT_DIR;
        entry->isLink = e->d_type == DT_LNK;
        entry->isRegular = e->d_type == DT_REG;
    } else if (::fstatat(::dirfd(dir), e->d_name, &st, AT_SYMLINK_NOFOLLOW) == 0) {
        entry->isFolder = S_ISDIR(st.st_mode);
        entry->isLink = S_ISLNK(st.st_mode);
        entry->isRegular = S_ISREG(st.st_mode);
    }
}

bool isDotName(const char* name) {
    return name[0] == '.' && (name[1] == 0 || (name[1] == '.' && name[2] == 0));
}

}  // namespace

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
        if (isDotName(e->d_name)) continue;
        // Past the ceiling nothing is listed: the first names in byte order
        // would take reading the rest, and the system's own order differs
        // from one machine to another.
        if (entries.size() >= static_cast<size_t>(kMaxFolderEntries)) {
            ::closedir(dir);
            errno = EOVERFLOW;
            return false;
        }
        GameFolderEntry entry;
        entry.name = e->d_name;
        describeEntry(dir, e, &entry);
        entries.push_back(std::move(entry));
    }
    ::closedir(dir);
    std::sort(entries.begin(), entries.end(),
              [](const GameFolderEntry& a, const GameFolderEntry& b) { return a.name < b.name; });
    if (out) *out = std::move(entries);
    return true;
}

GameFolderWalk GameFiles_WalkNames(const std::string& folder, const std::string& skipped,
                                   const GameWalkCeilings& ceilings,
                                   const std::function<void(std::string_view name, int32_t depth)>& visit) {
    GameFolderWalk walked;
    if (ceilings.folders <= 0 || ceilings.names <= 0) return walked;
    const int start = openBeneath(folder, O_PATH | O_DIRECTORY);
    if (start < 0) return walked;
    struct stat skip;
    const bool skipping = !skipped.empty() && GameFiles_Stat(skipped, &skip);
    // The folders met, each by its name in the one it lies in: a queue of at
    // most ceilings.folders names, whatever the depth, and the skipped one,
    // which takes none of the folders listed.
    struct Met {
        size_t parent;
        std::string name;
        int32_t depth;
    };
    const size_t maxMet = static_cast<size_t>(ceilings.folders) + (skipping ? 1 : 0);
    std::vector<Met> folders = {{0, ".", 0}};
    std::vector<const std::string*> chain;
    std::vector<std::pair<std::string, bool>> names;  // a folder's names, and which are folders
    std::string path;
    for (size_t next = 0; next < folders.size() && walked.folders < ceilings.folders &&
                          walked.names < ceilings.names && walked.read < ceilings.reads;
         ++next) {
        chain.clear();
        for (size_t i = next; i != 0; i = folders[i].parent)
            chain.push_back(&folders[i].name);
        path = ".";
        for (auto name = chain.rbegin(); name != chain.rend(); ++name)
            path += "/" + **name;
        // Beneath the folder, no link followed on the way: a folder met may
        // have been swapped for a link since it was listed. The depth
        // ceiling keeps the path, and so each open, short.
        const int fd = openat2Call(start, path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW, 0,
                                   kResolve | RESOLVE_NO_SYMLINKS);
        if (fd < 0) continue;
        struct stat st;
        if (skipping && ::fstat(fd, &st) == 0 && st.st_dev == skip.st_dev && st.st_ino == skip.st_ino) {
            ::close(fd);
            continue;
        }
        DIR* dir = ::fdopendir(fd);
        if (!dir) {
            ::close(fd);
            continue;
        }
        // The whole folder is read before any of it is visited, so that what
        // the ceilings leave out depends on the names alone, not on the
        // system's order.
        names.clear();
        bool whole = true;
        while (const dirent* e = ::readdir(dir)) {
            if (isDotName(e->d_name)) continue;
            if (++walked.read > ceilings.reads) {
                whole = false;
                break;
            }
            GameFolderEntry entry;
            describeEntry(dir, e, &entry);
            names.emplace_back(e->d_name, entry.isFolder);
        }
        ::closedir(dir);
        if (!whole) break;
        ++walked.folders;
        std::sort(names.begin(), names.end());
        const int32_t depth = folders[next].depth;
        for (auto& [name, isFolder] : names) {
            if (walked.names >= ceilings.names) break;
            ++walked.names;
            visit(name, depth);
            if (isFolder && depth < ceilings.depth && folders.size() < maxMet)
                folders.push_back({next, std::move(name), depth + 1});
        }
    }
    ::close(start);
    return walked;
}
