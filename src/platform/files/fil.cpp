#include "platform/files/fil.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <iterator>
#include <map>
#include <memory>
#include <mutex>
#include <tuple>
#include <unordered_map>
#include <vector>

#include "platform/files/disk_names.h"
#include "platform/files/file_stop.h"
#include "platform/files/game_files.h"
#include "platform/handles/handles.h"
#include "platform/text/ascii_case.h"
#include "platform/text/folder_order.h"
#include "platform/text/unicode.h"

namespace fs = std::filesystem;

namespace {

// ---- case-blind path resolution with cached directory scans ----

constexpr size_t kNoName = FolderNames::kNone;

struct DirListing {
    // The folder scanned, known by its identity and its times: the
    // modification time says when its names changed, the status change time
    // also when that time was set (as an unpacker sets each folder's to the
    // archive's, so that folders unpacked one after the other carry the same).
    dev_t device = 0;
    ino_t inode = 0;
    timespec modified{-1, -1};
    timespec changed{-1, -1};
    // What the engine had changed in it by then (GameFiles_NameChangesIn):
    // names it makes one after the other may leave its times as they were.
    uint64_t engineChanges = 0;
    // As they stand on disk, in byte order, indexed with each scan.
    FolderNames names;
    // The folder held more than kMaxFolderEntries: no names, each found only
    // as it stands.
    bool pastCeiling = false;
    // What it counts towards kMaxKeptFolderScanBytes.
    int64_t bytes = 0;
};

std::mutex g_dirLock;
std::unordered_map<std::string, DirListing> g_dirCache;
int64_t g_dirCacheBytes = 0;  // of all the scans kept

// A scan's bytes as the ceiling counts them: its path and its names, each with
// its string's own.
int64_t scanBytes(const std::string& key, const std::vector<std::string>& names) {
    int64_t bytes = static_cast<int64_t>(sizeof(DirListing) + sizeof(std::string) + key.size());
    for (const std::string& name : names)
        bytes += static_cast<int64_t>(sizeof(std::string) + name.size());
    return bytes;
}

DirListing* listDirectory(const std::string& dir) {
    struct stat st;
    const std::string folder = dir.empty() ? std::string(".") : dir;
    if (!GameFiles_Stat(folder, &st) || !S_ISDIR(st.st_mode)) return nullptr;
    // Kept under the folder's whole path: the current folder changes.
    const std::string current = dir.empty() || dir[0] != '/' ? Fil_GetCurrentDir() : std::string();
    const std::string key = dir.empty() ? current : current.empty() ? dir : current + "/" + dir;
    DirListing& listing = g_dirCache[key];
    const auto same = [](const timespec& a, const timespec& b) {
        return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
    };
    const uint64_t engineChanges = GameFiles_NameChangesIn(st.st_dev, st.st_ino);
    if (listing.device == st.st_dev && listing.inode == st.st_ino && same(listing.modified, st.st_mtim) &&
        same(listing.changed, st.st_ctim) && listing.engineChanges == engineChanges)
        return &listing;
    std::vector<GameFolderEntry> entries;
    std::vector<std::string> names;
    listing.pastCeiling = false;
    if (GameFiles_ListFolder(folder, &entries))
        for (GameFolderEntry& entry : entries)
            names.push_back(std::move(entry.name));
    else
        listing.pastCeiling = errno == EOVERFLOW;
    // Past the ceiling of all the scans kept, the others are let go: each is
    // read again when asked. Those left stay where they are in the map.
    g_dirCacheBytes -= listing.bytes;
    listing.bytes = scanBytes(key, names);
    if (g_dirCacheBytes + listing.bytes > kMaxKeptFolderScanBytes) {
        for (auto at = g_dirCache.begin(); at != g_dirCache.end();)
            at = &at->second == &listing ? std::next(at) : g_dirCache.erase(at);
        g_dirCacheBytes = 0;
    }
    g_dirCacheBytes += listing.bytes;
    listing.names = FolderNames(std::move(names));
    listing.device = st.st_dev;
    listing.inode = st.st_ino;
    listing.modified = st.st_mtim;
    listing.changed = st.st_ctim;
    listing.engineChanges = engineChanges;
    return &listing;
}

// How the game's names stand, and whether a folder list or a name the engine
// made has used it, after which nothing changes it, so that no name reads in
// one form and later in another (docs/names.md, "Folder lists"). One lock keeps
// them together, as lookups that show the form run on any thread.
std::mutex g_formLock;
GameNameForm g_formOfNames = GameNameForm::NotShown;
GameNameForm g_formFound = GameNameForm::NotShown;
bool g_gameNameFormUsed = false;
// The names the game gave the files it found or made, by the folder and the
// name on disk, where the name on disk is not the name's own bytes in any
// letter case, or is, where the form in force reads it as another name: a
// list gives each back as the game named it, where that name finds it.
std::map<std::pair<std::string, std::string>, std::string> g_namedByGame;

// A folder as the record of the names the game gave knows it: its whole path,
// lexically normal, without a final "/".
std::string folderKey(const std::string& dir) {
    std::string path = dir.empty() || dir[0] != '/' ? Fil_GetCurrentDir() + "/" + dir : dir;
    path = fs::path(path).lexically_normal().string();
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    return path;
}

// Keeps the name the game gave a file, within the ceiling (a name already
// kept is kept anew). Under g_formLock.
void keepNamedByGame(const std::string& dir, const std::string& diskName, const std::string& name) {
    std::pair<std::string, std::string> key{folderKey(dir), diskName};
    if (g_namedByGame.size() < static_cast<size_t>(kMaxNamesKeptAsNamed) || g_namedByGame.count(key))
        g_namedByGame[std::move(key)] = name;
}

// The code page or an unpacker's form, where the names beneath the folder
// showed it, stands from before the first command; names in UTF-8 only say they
// read as UTF-8 first, and what lookups find decides over them.
GameNameForm gameNameForm() {
    if (g_formOfNames != GameNameForm::NotShown && g_formOfNames != GameNameForm::Utf8) return g_formOfNames;
    return g_formFound != GameNameForm::NotShown ? g_formFound : g_formOfNames;
}

// A name the game gave, found on disk only in one form; nothing once the
// form has been used.
void noteGameNameForm(GameNameForm form) {
    std::lock_guard<std::mutex> g(g_formLock);
    if (!g_gameNameFormUsed) g_formFound = JoinedNameForm(g_formFound, form);
}

GameNameForm useGameNameForm() {
    std::lock_guard<std::mutex> g(g_formLock);
    g_gameNameFormUsed = true;
    return gameNameForm();
}

// The names the game gave the files of one folder, by their names on disk.
std::unordered_map<std::string, std::string> namedByGameIn(const std::string& folder) {
    std::unordered_map<std::string, std::string> named;
    std::lock_guard<std::mutex> g(g_formLock);
    const std::string key = folderKey(folder);
    for (auto at = g_namedByGame.lower_bound({key, std::string()});
         at != g_namedByGame.end() && at->first.first == key; ++at)
        named.emplace(at->first.second, at->second);
    return named;
}

FolderNames::NamedByGame namedByGameOf(const std::unordered_map<std::string, std::string>& named) {
    return [&named](const std::string& diskName) {
        const auto at = named.find(diskName);
        return at == named.end() ? nullptr : &at->second;
    };
}

bool isAsciiName(const std::string& name) {
    return std::all_of(name.begin(), name.end(), [](char c) { return (c & 0x80) == 0; });
}

// A name found by its own bytes that the way the game's names stand reads as
// another ("€uro.txt" in UTF-8, where they stand in CP850, reads "Ôé¼uro.txt")
// is kept as the game gave it, so that a list gives it back so.
// Where the names stand in UTF-8, or show nothing yet, a name reads as its
// own bytes and nothing need be kept: NotShown then.
GameNameForm formReadingOwnBytesOtherwise() {
    std::lock_guard<std::mutex> g(g_formLock);
    const GameNameForm form = gameNameForm();
    return form == GameNameForm::Utf8 ? GameNameForm::NotShown : form;
}

void keepWhereReadOtherwise(const std::string& dir, const std::string& name) {
    if (isAsciiName(name)) return;
    const GameNameForm form = formReadingOwnBytesOtherwise();
    if (form == GameNameForm::NotShown || ListedName(name, Fil_NameCodePage(), form) == name) return;
    std::lock_guard<std::mutex> g(g_formLock);
    keepNamedByGame(dir, name, name);
}

// Finds a name in a folder, as FolderNames::Find does; the exact name is
// looked at first without a scan. A name found by its reading in the code
// page or in an unpacker's form may show how the game's names stand.
bool findNameIn(const std::string& dir, const std::string& name, std::string* actual) {
    std::string probe = dir.empty() ? name : (dir.back() == '/' ? dir + name : dir + "/" + name);
    if (GameFiles_StatName(probe, nullptr)) {
        *actual = name;
        keepWhereReadOtherwise(dir, name);
        return true;
    }
    DirListing* listing = listDirectory(dir);
    if (!listing) return false;
    GameNameForm shown = GameNameForm::NotShown;
    GameNameForm form = GameNameForm::NotShown;
    bool used = false;
    {
        std::lock_guard<std::mutex> g(g_formLock);
        form = gameNameForm();
        used = g_gameNameFormUsed;
    }
    const size_t found = listing->names.Find(name, Fil_NameCodePage(), form, used ? nullptr : &shown);
    if (found == kNoName) return false;
    *actual = listing->names.Names()[found];
    if (shown != GameNameForm::NotShown) noteGameNameForm(shown);
    if (!isAsciiName(name) && LowerAsciiText(*actual) != LowerAsciiText(name)) {
        std::lock_guard<std::mutex> g(g_formLock);
        keepNamedByGame(dir, *actual, name);
    }
    return true;
}

// Each name of a path beneath the game folder (head, then rest) found by its
// own bytes, as keepWhereReadOtherwise keeps one.
void keepPathWhereReadOtherwise(const std::string& head, const std::string& rest) {
    if (isAsciiName(rest) || formReadingOwnBytesOtherwise() == GameNameForm::NotShown) return;
    for (size_t at = 0; at < rest.size();) {
        const size_t end = std::min(rest.find('/', at), rest.size());
        if (end > at) keepWhereReadOtherwise(head + rest.substr(0, at), rest.substr(at, end - at));
        at = end + 1;
    }
}

// A path split where the game's own names begin: the part that names the
// game folder (or the data folder) becomes that folder's own path, and the
// "\" that separate in the rest turn into "/". False for a path outside
// those folders.
bool splitGamePath(const std::string& path, std::string* folder, std::string* rest) {
    const size_t prefix = GameFiles_FolderPrefix(path, folder);
    if (prefix == std::string::npos) return false;
    // The folder itself, named without its final "/", keeps that form.
    if (prefix < folder->size() && prefix == path.size()) folder->pop_back();
    *rest = path.substr(prefix);
    UseSlashSeparators(*rest, Fil_NameCodePage(), [folder](std::string_view name) {
        return GameFiles_StatName(*folder + std::string(name), nullptr);
    });
    return true;
}

uint64_t statToFileTime(const struct timespec& ts) {
    return Fil_UnixToFileTime(ts.tv_sec, ts.tv_nsec);
}

// ---- plain streams ----

struct PlainStream {
    FILE* file = nullptr;
};

std::mutex g_streamLock;
std::vector<std::unique_ptr<PlainStream>> g_streams;  // index + 1 is the handle

PlainStream* streamOf(FileStreamHandle handle) {
    std::lock_guard<std::mutex> g(g_streamLock);
    if (handle == 0 || handle > g_streams.size()) return nullptr;
    return g_streams[handle - 1].get();
}

// ---- plain finds ----

struct PlainFind {
    std::string folder;
    std::vector<FileFindEntry> entries;
    size_t next = 0;
};

std::mutex g_findLock;
std::map<FileFindHandle, std::unique_ptr<PlainFind>> g_finds;
FileFindHandle g_nextFind = 1;

std::string makePath(const std::string& folder, const std::string& name) {
    return folder.empty() ? name : (folder.back() == '/' ? folder + name : folder + "/" + name);
}

FileFindEntry makeEntry(const std::string& folder, const std::string& name) {
    FileFindEntry e;
    e.name = name;
    std::string full = makePath(folder, name);
    struct stat st;
    if (GameFiles_Stat(full, &st)) {
        e.isDirectory = S_ISDIR(st.st_mode);
        e.size = e.isDirectory ? 0 : static_cast<uint64_t>(st.st_size);
        e.writeTime = statToFileTime(st.st_mtim);
        e.accessTime = statToFileTime(st.st_atim);
        e.creationTime = statToFileTime(st.st_ctim);
    }
    return e;
}

int plainIsPacked(FileStreamHandle) {
    return 0;
}

int plainGetCurrentDir(std::string* out) {
    if (out) *out = Fil_GetCurrentDir();
    return 0;
}

int plainGetCurrentDirSized(char* buffer, size_t capacity) {
    if (!buffer || capacity == 0) return 0;
    std::string dir = Fil_GetCurrentDir();
    size_t n = std::min(dir.size(), capacity - 1);
    std::memcpy(buffer, dir.data(), n);
    buffer[n] = 0;
    return 0;
}

FileStreamHandle plainOpen(const char* path, int useCache, int, int async) {
    return Fil_StreamOpen(path, useCache, async);
}

const FileAccessTable kPlainTable = {
    plainOpen,          Fil_StreamClose,     Fil_StreamTell,          Fil_StreamSeek,
    Fil_StreamRead,     Fil_StreamEof,       Fil_StreamIdle,          plainIsPacked,
    Fil_SetCurrentDir,  plainGetCurrentDir,  plainGetCurrentDirSized, Fil_StreamFindFirst,
    Fil_StreamFindNext, Fil_StreamFindClose,
};

FileAccessTable g_table = kPlainTable;

// The file handle object behind a KitHandle: closes its table handle when deleted.
// It keeps the table that opened it, so a table installed later never sees it.
struct OpenFile {
    FileAccessTable table{};
    FileStreamHandle stream = 0;
    ~OpenFile() {
        if (stream) table.close(stream);
    }
};

}  // namespace

GameNameForm Fil_DecideGameNameForm(const std::string& gameFolder, const std::string& dataFolder,
                                    const GameWalkCeilings& ceilings) {
    const int codePage = Fil_NameCodePage();
    // The data folder as the game finds it, in whatever letter case it
    // stands on disk.
    const std::string data = Fil_ResolvePlainPath(dataFolder);
    GameWalkCeilings left = ceilings;
    // Names nearer the game's own tell more: the data folder's, then the game
    // folder's own, then the folders beneath it, each part deciding only where
    // those before it did not.
    const auto count = [&](const std::string& folder, const std::string& skipped, int32_t fromDepth,
                           int32_t toDepth) {
        NameFormCount counted;
        left.depth = toDepth;
        const GameFolderWalk walked =
            GameFiles_WalkNames(folder, skipped, left, [&](std::string_view name, int32_t depth) {
                if (depth >= fromDepth) CountNameForm(&counted, name, codePage);
            });
        left.folders -= walked.folders;
        left.names -= walked.names;
        left.reads -= walked.read;
        return FormShownByMore(counted);
    };
    GameNameForm form = count(data, "", 0, ceilings.depth);
    if (form == GameNameForm::NotShown) form = count(gameFolder, data, 0, 0);
    if (form == GameNameForm::NotShown) form = count(gameFolder, data, 1, ceilings.depth);
    std::lock_guard<std::mutex> g(g_formLock);
    if (!g_gameNameFormUsed) g_formOfNames = form;
    return form;
}

GameNameForm Fil_GameNameForm() {
    std::lock_guard<std::mutex> g(g_formLock);
    return gameNameForm();
}

void Fil_ForgetGameNameForm() {
    std::lock_guard<std::mutex> g(g_formLock);
    g_formOfNames = GameNameForm::NotShown;
    g_formFound = GameNameForm::NotShown;
    g_gameNameFormUsed = false;
    g_namedByGame.clear();
}

std::vector<std::string> Fil_FolderNamesAsText(const std::string& folder,
                                               const std::vector<std::string>& diskNames) {
    const std::unordered_map<std::string, std::string> named = namedByGameIn(folder);
    // An ASCII name reads alike in every form: a list of such names, none of
    // them named otherwise by the game, uses none.
    const bool readByForm = !named.empty() || !std::all_of(diskNames.begin(), diskNames.end(), isAsciiName);
    std::vector<std::string> listed =
        readByForm ? FolderNamesAsText(diskNames, Fil_NameCodePage(), useGameNameForm(), namedByGameOf(named))
                   : diskNames;
    // A name Windows forbids is none a game made for it could list.
    const int codePage = Fil_NameCodePage();
    size_t kept = 0;
    for (size_t i = 0; i < listed.size(); ++i) {
        if (!WindowsAllowsName(listed[i], diskNames[i], codePage)) continue;
        if (kept != i) listed[kept] = std::move(listed[i]);
        ++kept;
    }
    listed.resize(kept);
    return listed;
}

int64_t Fil_KeptFolderScanBytes() {
    std::lock_guard<std::mutex> g(g_dirLock);
    return g_dirCacheBytes;
}

uint64_t Fil_UnixToFileTime(int64_t seconds, int64_t nanoseconds) {
    constexpr int64_t kSecondsFrom1601To1970 = 11644473600LL;
    int64_t s = seconds + kSecondsFrom1601To1970;
    if (s < 0) return 0;
    return static_cast<uint64_t>(s) * 10000000ULL + static_cast<uint64_t>(nanoseconds / 100);
}

namespace {

// Fil_ResolvePlainPath; with toMake, the components that do not exist are
// named as the engine names what it makes.
std::string resolvePlainPath(const std::string& path, bool* exists, bool toMake) {
    if (exists) *exists = false;
    std::string head, p;
    // Outside the folders the game reads nothing is looked at.
    if (path.empty() || !splitGamePath(path, &head, &p)) return path;
    // Most names are written as they stand on disk: one look finds them.
    if (!p.empty() && GameFiles_Stat(head + p, nullptr)) {
        keepPathWhereReadOtherwise(head, p);
        if (exists) *exists = true;
        return head + p;
    }

    std::lock_guard<std::mutex> g(g_dirLock);
    std::string result = head;
    size_t pos = 0;
    bool allFound = true;
    while (pos <= p.size()) {
        size_t slash = p.find('/', pos);
        std::string component = p.substr(pos, slash == std::string::npos ? std::string::npos : slash - pos);
        pos = (slash == std::string::npos) ? p.size() + 1 : slash + 1;
        if (component.empty()) {
            // Doubled or trailing separators are kept so the path means the same.
            if (slash != std::string::npos && !result.empty() && result.back() != '/') result += '/';
            continue;
        }
        std::string actual = component;
        if (component != "." && component != "..") {
            if (allFound) {
                std::string dir = result;
                if (dir.size() > 1 && dir.back() == '/') dir.pop_back();
                allFound = findNameIn(dir, component, &actual);
            }
            // An ASCII name is made alike in every form, and uses none. A name
            // made is listed as the game gave it, whatever its bytes read as.
            if (!allFound && toMake && !isAsciiName(component)) {
                actual = NewNameOnDisk(component, Fil_NameCodePage(), useGameNameForm());
                std::string dir = result;
                if (dir.size() > 1 && dir.back() == '/') dir.pop_back();
                std::lock_guard<std::mutex> g(g_formLock);
                keepNamedByGame(dir, actual, component);
            }
        }
        if (!result.empty() && result.back() != '/') result += '/';
        result += actual;
    }
    if (!p.empty() && p.back() == '/' && (result.empty() || result.back() != '/')) result += '/';
    if (exists) *exists = allFound && GameFiles_Stat(result.empty() ? "." : result, nullptr);
    return result;
}

}  // namespace

std::string Fil_ResolvePlainPath(const std::string& path, bool* exists) {
    return resolvePlainPath(path, exists, false);
}

std::string Fil_ResolvePathToMake(const std::string& path) {
    return resolvePlainPath(path, nullptr, true);
}

bool Fil_WildcardMatchName(const std::string& pattern, const std::string& name) {
    if (pattern == "*.*" || pattern == "*") return true;
    // Iterative glob with backtracking on the last star.
    size_t p = 0, n = 0, starP = std::string::npos, starN = 0;
    while (n < name.size()) {
        if (p < pattern.size() &&
            (pattern[p] == '?' || LowerAsciiChar(pattern[p]) == LowerAsciiChar(name[n]))) {
            ++p;
            ++n;
        } else if (p < pattern.size() && pattern[p] == '*') {
            starP = p++;
            starN = n;
        } else if (starP != std::string::npos) {
            p = starP + 1;
            n = ++starN;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p] == '*')
        ++p;
    return p == pattern.size();
}

void Fil_SetAccessTable(const FileAccessTable& table) {
    g_table = table;
}
const FileAccessTable& Fil_GetAccessTable() {
    return g_table;
}
const FileAccessTable& Fil_PlainAccessTable() {
    return kPlainTable;
}

FileStreamHandle Fil_StreamOpen(const char* path, int, int) {
    if (!path || !*path) return 0;
    FILE* f = GameFiles_OpenReadStream(path);
    // Split only where a name may need keeping: most opens are of names
    // that read as their own bytes.
    if (f && !isAsciiName(path) && formReadingOwnBytesOtherwise() != GameNameForm::NotShown) {
        std::string head, rest;
        if (splitGamePath(path, &head, &rest)) keepPathWhereReadOtherwise(head, rest);
    }
    // Not found as written: perhaps in another letter case. A name refused
    // (outside the folder, or no regular file) stays refused.
    if (!f && errno != EXDEV && errno != EACCES) {
        bool exists = false;
        const std::string actual = Fil_ResolvePlainPath(path, &exists);
        if (exists && actual != path) f = GameFiles_OpenReadStream(actual);
    }
    if (!f) return 0;
    std::lock_guard<std::mutex> g(g_streamLock);
    for (size_t i = 0; i < g_streams.size(); ++i) {
        if (!g_streams[i]) {
            g_streams[i] = std::make_unique<PlainStream>();
            g_streams[i]->file = f;
            return static_cast<FileStreamHandle>(i + 1);
        }
    }
    g_streams.push_back(std::make_unique<PlainStream>());
    g_streams.back()->file = f;
    return static_cast<FileStreamHandle>(g_streams.size());
}

int Fil_StreamClose(FileStreamHandle handle) {
    std::unique_ptr<PlainStream> doomed;
    {
        std::lock_guard<std::mutex> g(g_streamLock);
        if (handle == 0 || handle > g_streams.size() || !g_streams[handle - 1]) return -1;
        doomed = std::move(g_streams[handle - 1]);
    }
    std::fclose(doomed->file);
    return 0;
}

int64_t Fil_StreamTell(FileStreamHandle handle) {
    PlainStream* s = streamOf(handle);
    return s ? static_cast<int64_t>(ftello(s->file)) : -1;
}

int Fil_StreamSeek(FileStreamHandle handle, int64_t offset, int whence) {
    PlainStream* s = streamOf(handle);
    if (!s) return -1;
    int w = whence == 1 ? SEEK_CUR : whence == 2 ? SEEK_END : SEEK_SET;
    return fseeko(s->file, static_cast<off_t>(offset), w) == 0 ? 0 : -1;
}

int64_t Fil_StreamRead(void* buffer, size_t elementSize, size_t count, FileStreamHandle handle) {
    PlainStream* s = streamOf(handle);
    if (!s || !buffer) return -1;
    if (elementSize == 0 || count == 0) return 0;
    return static_cast<int64_t>(std::fread(buffer, elementSize, count, s->file));
}

int Fil_StreamEof(FileStreamHandle handle) {
    PlainStream* s = streamOf(handle);
    if (!s) return -1;
    int c = std::fgetc(s->file);
    if (c == EOF) return -1;
    std::ungetc(c, s->file);
    return 0;
}

int Fil_StreamIdle(FileStreamHandle handle) {
    return streamOf(handle) ? 1 : -1;
}

namespace {

// everyName: a name that is text in no form is found too where the pattern
// matches its bytes as they stand (the engine's own searches).
FileFindHandle streamFindFirst(const char* pattern, FileFindEntry* out, bool everyName) {
    if (!pattern || !*pattern) return -1;
    std::string head, p;
    if (!splitGamePath(pattern, &head, &p)) return -1;
    size_t slash = p.rfind('/');
    std::string folderPart = head + (slash == std::string::npos ? "" : p.substr(0, slash));
    std::string namePattern = slash == std::string::npos ? p : p.substr(slash + 1);
    bool folderExists = true;
    std::string folder = folderPart;
    if (!folderPart.empty()) folder = Fil_ResolvePlainPath(folderPart, &folderExists);
    if (!folderExists) return -1;

    auto find = std::make_unique<PlainFind>();
    find->folder = folder;
    // Each name once, by the name the game sees (as a list gives it, without
    // fixing the form: a find is no list the game reads), where the pattern
    // matches a name that finds it: as it stands, as listed, or, for a
    // pattern not in ASCII, as any reading gives it ("Café*" finds CP850's
    // "Caf\x82.txt" and a name a Mac stored decomposed).
    std::vector<std::pair<std::string, std::string>> names;  // as listed, as on disk
    const bool literal = namePattern.find_first_of("*?") == std::string::npos;
    const bool asciiPattern = isAsciiName(namePattern);
    const std::unordered_map<std::string, std::string> named = namedByGameIn(folder);
    const FolderNames::NamedByGame namedByGame = namedByGameOf(named);
    GameNameForm form = GameNameForm::NotShown;
    {
        std::lock_guard<std::mutex> g(g_formLock);
        form = gameNameForm();
    }
    {
        std::lock_guard<std::mutex> g(g_dirLock);
        DirListing* listing = listDirectory(folder);
        if (!listing) return -1;
        FolderNames& read = listing->names;
        const int codePage = Fil_NameCodePage();
        // A name that is text in no form is none a game could ask for: only
        // the whole of it, as a lookup gives it, finds it; the engine's own
        // searches take it where the pattern matches it as it stands.
        // A pattern, as a list, passes over a name Windows forbids: a game
        // made for it never meets one.
        const auto take = [&](size_t i) {
            std::string text = read.ListedAt(i, codePage, form, namedByGame);
            if (!literal && !everyName && !WindowsAllowsName(text, read.Names()[i], codePage)) return;
            if (IsWellFormedUtf8(text) || (literal && read.Names()[i] == namePattern) ||
                (everyName && Fil_WildcardMatchName(namePattern, read.Names()[i])))
                names.emplace_back(std::move(text), read.Names()[i]);
        };
        if (literal) {
            // A name without wildcards (a game asking whether a file exists)
            // is looked up: the names of its letters in any case, and the one
            // a lookup finds, so that the answer is the read's; only a pattern
            // takes a pass over the whole folder.
            std::vector<size_t> found = read.Matching(namePattern);
            if (const size_t i = read.Find(namePattern, codePage, form);
                i != kNoName && std::find(found.begin(), found.end(), i) == found.end())
                found.push_back(i);
            for (const size_t i : found)
                take(i);
            // A folder past the entries' ceiling lists nothing, but a name
            // that stands on disk as given is found, as a lookup finds it.
            if (listing->pastCeiling && GameFiles_StatName(makePath(folder, namePattern), nullptr))
                names.emplace_back(namePattern, namePattern);
        } else {
            for (size_t i = 0; i < read.Names().size(); ++i) {
                const std::string& name = read.Names()[i];
                bool matches = false;
                if (asciiPattern) {
                    const std::string& reading = read.Reading(i, codePage);
                    matches = Fil_WildcardMatchName(namePattern, name) ||
                              (!reading.empty() && Fil_WildcardMatchName(namePattern, reading));
                    if (!matches && !isAsciiName(name))
                        matches =
                            Fil_WildcardMatchName(namePattern, read.ListedAt(i, codePage, form, namedByGame));
                } else {
                    for (const std::string& text : read.NamesFinding(i, codePage, form))
                        if ((matches = Fil_WildcardMatchName(namePattern, text))) break;
                    if (const std::string* given = namedByGame(name); !matches && given)
                        matches = Fil_WildcardMatchName(namePattern, *given);
                }
                if (matches) take(i);
            }
        }
    }
    // In Windows' order of the text the game sees, as a folder list gives
    // it, so that a folder lists alike whichever form its names stand in on
    // disk; names equal in it by their text's bytes, then by those on disk.
    SortInFolderOrder(names, [](const auto& name) -> const std::string& { return name.first; });
    // Windows' search of a folder gives "." and ".." first where the pattern
    // takes them ("*", "*.*", ".*", "?.*"), so a game asking whether "Save/*"
    // exists is answered by the folder itself, empty or not. A "?" there
    // takes no period, but matches nothing where it meets one ("?" takes
    // neither, "?.*" both). The engine's searches of every name (its
    // archives) take none.
    if (!literal && !everyName) {
        std::string dotPattern = namePattern;
        std::erase(dotPattern, '?');
        struct stat st;
        if (GameFiles_Stat(folder.empty() ? std::string(".") : folder, &st) && S_ISDIR(st.st_mode))
            for (const char* dot : {".", ".."}) {
                if (!Fil_WildcardMatchName(dotPattern, dot)) continue;
                FileFindEntry& e = find->entries.emplace_back();
                e.name = dot;
                e.isDirectory = true;
                e.writeTime = statToFileTime(st.st_mtim);
                e.accessTime = statToFileTime(st.st_atim);
                e.creationTime = statToFileTime(st.st_ctim);
            }
    }
    for (auto& [text, name] : names) {
        find->entries.push_back(makeEntry(folder, name));
        find->entries.back().name = std::move(text);
    }
    if (find->entries.empty()) return -1;
    if (out) *out = find->entries[0];
    find->next = 1;
    std::lock_guard<std::mutex> g(g_findLock);
    FileFindHandle h = g_nextFind++;
    g_finds[h] = std::move(find);
    return h;
}

}  // namespace

FileFindHandle Fil_StreamFindFirst(const char* pattern, FileFindEntry* out) {
    return streamFindFirst(pattern, out, false);
}

FileFindHandle Fil_StreamFindFirstOfEveryName(const char* pattern, FileFindEntry* out) {
    return streamFindFirst(pattern, out, true);
}

int Fil_StreamFindNext(FileFindHandle handle, FileFindEntry* out) {
    std::lock_guard<std::mutex> g(g_findLock);
    auto it = g_finds.find(handle);
    if (it == g_finds.end()) return -1;
    PlainFind& f = *it->second;
    if (f.next >= f.entries.size()) return -1;
    if (out) *out = f.entries[f.next];
    ++f.next;
    return 0;
}

int Fil_StreamFindClose(FileFindHandle handle) {
    std::lock_guard<std::mutex> g(g_findLock);
    return g_finds.erase(handle) ? 0 : -1;
}

int Fil_SetCurrentDir(const char* path) {
    if (!path) return -1;
    std::string actual = Fil_ResolvePlainPath(path);
    return chdir(actual.c_str()) == 0 ? 0 : -1;
}

std::string Fil_GetCurrentDir() {
    std::error_code ec;
    std::string dir = fs::current_path(ec).string();
    return ec ? std::string() : dir;
}

std::string Fil_MakeFullPath(const char* path) {
    if (!path) return {};
    std::string p = path;
    if (!p.empty() && (p[0] == '/' || p[0] == '\\')) return p;
    std::string dir = Fil_GetCurrentDir();
    if (!dir.empty() && dir.back() != '/') dir += '/';
    return dir + p;
}

KitHandle Fil_OpenRead(const char* path) {
    if (!path) return 0;
    FileStreamHandle stream = g_table.open(path, 0, 1, 0);
    if (stream == 0) return 0;
    auto file = std::make_shared<OpenFile>();
    file->table = g_table;
    file->stream = stream;
    KitHandle h = platform::Handles_Add(HandleKind::File, file);
    return h > 0 ? h : 0;
}

int64_t Fil_Read(void* buffer, int64_t size, KitHandle file) {
    auto* f = platform::Handles_Get<OpenFile>(file, HandleKind::File);
    if (!f || size < 0) return -1;
    if (size == 0) return 0;
    return f->table.read(buffer, 1, static_cast<size_t>(size), f->stream);
}

int Fil_Seek(KitHandle file, int64_t offset, int whence) {
    auto* f = platform::Handles_Get<OpenFile>(file, HandleKind::File);
    return f ? f->table.seek(f->stream, offset, whence) : -1;
}

int64_t Fil_Tell(KitHandle file) {
    auto* f = platform::Handles_Get<OpenFile>(file, HandleKind::File);
    return f ? f->table.tell(f->stream) : -1;
}

int64_t Fil_GetSizeByPath(const char* path) {
    if (!path) return -1;
    FileStreamHandle stream = g_table.open(path, 0, 1, 0);
    if (stream == 0) return -1;
    int64_t size = -1;
    if (g_table.seek(stream, 0, 2) == 0) size = g_table.tell(stream);
    g_table.close(stream);
    return size;
}

namespace {

std::atomic<platform::FileStopCheck> g_stopCheck{nullptr};

}  // namespace

void platform::Files_SetStopCheck(FileStopCheck check) {
    g_stopCheck.store(check);
}

bool platform::Files_StopDue() {
    const FileStopCheck check = g_stopCheck.load();
    return check && check();
}

WholeFileRead Fil_ReadWholeFile(const char* path, int64_t limit, std::vector<uint8_t>* out) {
    return Fil_ReadWholeFileInto(path, limit, out);
}

FileFindHandle Fil_FindFirst(const char* pattern, FileFindEntry* out) {
    return g_table.findFirst(pattern, out);
}
int Fil_FindNext(FileFindHandle find, FileFindEntry* out) {
    return g_table.findNext(find, out);
}
int Fil_FindClose(FileFindHandle find) {
    return g_table.findClose(find);
}
