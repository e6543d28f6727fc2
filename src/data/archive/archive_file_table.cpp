/*
 * Routes the platform's file operations through archives: each open first resolves the path to an
 * archive standing for one of its leading folders and a path inside it, then falls back to the
 * plain stream, or the other way round when plainFilesFirst is set. One re-entrant lock guards the
 * shared state: handle slots whose tagged index is the caller's handle, the list of archives with
 * reference counts, find slots keyed by id, and a one-entry cache of the archive the last path
 * resolved to. Every handle or find inside an archive holds one reference, taken in
 * ResolveArchivePath and dropped on close. An archive left with no references stays listed until
 * CloseIdleArchives runs. The module starts on the first open or the platform start hook, and
 * ArchiveModuleEnd closes every handle, find and archive.
 */
#include "data/archive/archive_file_table.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <new>

#include "data/archive/archive_code_page.h"
#include "data/archive/archive_reader.h"
#include "data/archive/archived_file.h"
#include "platform/files/fil.h"
#include "platform/files/game_files.h"
#include "platform/files/log.h"
#include "platform/system/sys.h"
#include "platform/text/txt.h"

namespace {

// A normalized path longer than this makes ResolveArchivePath fail, so the file is only looked for
// as a plain file.
constexpr size_t kResolvedPathMax = 3072;
// Limit in bytes of the inner path after conversion to the archive's code page; past it,
// resolution releases the archive and fails.
constexpr size_t kInnerPathMax = 1536;

// One open file: a plain stream in plain, or file inside listed archive archiveIndex when
// inArchive is set. Its index in g_handles, with the tag bits added, is the handle the caller
// gets.
struct HandleSlot {
    bool inArchive = false;
    FileStreamHandle plain = 0;
    int archiveIndex = -1;
    ArchivedFile file;
};

// One open archive. references counts the handles, finds and mounts using it. At zero it stays
// listed, and can still be reused, until CloseIdleArchives closes it.
struct ListedArchive {
    ArchiveOpenRecord record;
    std::string name;
    // The file on disk the name found when the archive was opened (empty for
    // none): a name in another form that finds the same file names this
    // archive, so that it is opened once however the game spells it.
    std::string onDisk;
    int references = 0;
};

// The file on disk an archive's name finds, in any form it stands in there;
// empty where it finds none.
std::string archiveOnDisk(const std::string& name) {
    bool exists = false;
    std::string found = Fil_ResolvePlainPath(name, &exists);
    return exists ? found : std::string();
}

// A find in progress: inner walks an archive folder and holds one reference on archiveIndex, or
// plain is the platform's find handle.
struct FindSlot {
    bool inArchive = false;
    int archiveIndex = -1;
    std::unique_ptr<ArchiveFind> inner;
    FileFindHandle plain = -1;
};

// One lock, re-entrant, over the handle table, the archive list, the path
// cache and every archive open.
std::recursive_mutex g_lock;
// Opens, finds and mounts start the module themselves while this is false.
bool g_started = false;

// A closed slot becomes null and is reused, so indices, and therefore handles, stay stable and the
// vector never shrinks.
std::vector<std::unique_ptr<HandleSlot>> g_handles;
// Count of non-null slots, checked against kArchiveMaxOpenFiles.
size_t g_handleCount = 0;
size_t g_firstFreeHandle = 0;  // no free slot lies below it
// Null entries are closed archives whose slot AcquireArchive reuses. An index stays valid while
// the archive is listed, so handle slots, finds and the cache can keep it.
std::vector<std::unique_ptr<ListedArchive>> g_archives;
size_t g_archiveCount = 0;
std::map<FileFindHandle, std::unique_ptr<FindSlot>> g_finds;
// Ids start at 1 and wrap back to 1, so a valid id is never -1, the failure value.
FileFindHandle g_nextFind = 1;

// g_cacheName is the archive file name (folder plus extension) the last uncached lookup opened,
// g_cacheFolderLength the length of its folder part, and g_cacheIndex its list index, passed to
// AcquireArchive as a hint.
std::string g_cacheName;
size_t g_cacheFolderLength = 0;
int g_cacheIndex = -1;

// Compares only the first length bytes. It is false when either string is shorter than length, so
// a cached folder longer than the path never matches.
bool startsWithNoCase(const std::string& text, const std::string& prefix, size_t length) {
    if (text.size() < length || prefix.size() < length) return false;
    return EqualsIgnoringAsciiCase(std::string_view(text).substr(0, length),
                                   std::string_view(prefix).substr(0, length));
}

// A handle without every tag bit is refused; the remaining bits are the slot index. Example:
// 0xF0000003 gives slot 3. An index past the table or a closed slot gives null.
HandleSlot* slotOf(FileStreamHandle handle) {
    if ((handle & kArchiveHandleTag) != kArchiveHandleTag) return nullptr;
    size_t index = handle & ~kArchiveHandleTag;
    std::lock_guard<std::recursive_mutex> g(g_lock);
    return index < g_handles.size() ? g_handles[index].get() : nullptr;
}

ListedArchive* archiveAt(int index) {
    if (index < 0 || static_cast<size_t>(index) >= g_archives.size()) return nullptr;
    return g_archives[index].get();
}

// For a variant archive the cipher setup its open made is run again with the same header reserve
// bytes. Then the reader is closed and freed, and the slot is emptied for reuse.
void closeListed(size_t i) {
    ListedArchive& a = *g_archives[i];
    if (a.record.variant) VariantCipherSetup(11, ArchiveVariantNumber(), a.record.header.reserve);
    CloseArchiveReader(&a.record);
    FreeArchiveReader(&a.record);
    g_archives[i].reset();
    --g_archiveCount;
}

// The archived file is closed before its archive reference is dropped. g_firstFreeHandle is
// lowered so the next open can reuse this slot.
void closeSlot(size_t index) {
    HandleSlot& slot = *g_handles[index];
    if (slot.inArchive) {
        CloseArchivedFile(&slot.file);
        ReleaseArchive(slot.archiveIndex);
    } else {
        Fil_StreamClose(slot.plain);
    }
    g_handles[index].reset();
    --g_handleCount;
    g_firstFreeHandle = std::min(g_firstFreeHandle, index);
}

// Leaves the entry in g_finds; callers erase it.
void closeFind(FindSlot& find) {
    if (find.inArchive) {
        ArchiveFindCloseIn(std::move(find.inner));
        ReleaseArchive(find.archiveIndex);
    } else {
        Fil_StreamFindClose(find.plain);
    }
}

// Measured in UTF-16 units, so kArchiveExtensionMax limits units, not UTF-8 bytes.
size_t utf16Length(const std::string& utf8) {
    return Utf8ToUtf16(utf8).size();
}

// The entries must follow FileAccessTable's slot order.
const FileAccessTable kArchiveTable = {
    ArchiveFileOpen,      ArchiveFileClose,     ArchiveFileTell,           ArchiveFileSeek,
    ArchiveFileRead,      ArchiveFileEof,       ArchiveFileIdle,           ArchiveFileIsPacked,
    ArchiveSetCurrentDir, ArchiveGetCurrentDir, ArchiveGetCurrentDirSized, ArchiveFindFirst,
    ArchiveFindNextSlot,  ArchiveFindClose,
};

bool sameTable(const FileAccessTable& a, const FileAccessTable& b) {
    return a.open == b.open && a.close == b.close && a.tell == b.tell && a.seek == b.seek &&
           a.read == b.read && a.eof == b.eof && a.idle == b.idle && a.isPacked == b.isPacked &&
           a.setCurrentDir == b.setCurrentDir && a.getCurrentDir == b.getCurrentDir &&
           a.getCurrentDirSized == b.getCurrentDirSized && a.findFirst == b.findFirst &&
           a.findNext == b.findNext && a.findClose == b.findClose;
}

void startHook() {
    ArchiveModuleStart();
}
void endHook() {
    ArchiveModuleEnd();
}

}  // namespace

// ---- platform forwarders ----

void Fil_EnableArchive() {
    // The start and end hooks are registered once however often this runs. The archive table is
    // installed only while the plain table is current, so any other table already set is left in
    // place.
    static bool hooked = false;
    if (!hooked) {
        hooked = true;
        Sys_AddStartHook(startHook);
        Sys_AddEndHook(endHook);
    }
    if (sameTable(Fil_GetAccessTable(), Fil_PlainAccessTable())) Fil_SetAccessTable(kArchiveTable);
}

void Fil_SetArchiveExtension(const char* utf8Extension) {
    // A null extension becomes empty, which clears the setting. The text is cut to 2048 bytes
    // before the UTF-16 length check.
    std::string text = utf8Extension ? utf8Extension : "";
    if (text.size() > 2048) text.resize(2048);
    SetArchiveExtension(text);
}

void Fil_SetArchiveKeyString(const char* keyString) {
    SetArchiveKeyString(keyString);
}

void Fil_ClearArchiveOption() {
    ClearPlainFilesFirst();
}

// ---- settings ----

void SetArchiveExtension(const std::string& utf8Extension) {
    std::lock_guard<std::recursive_mutex> g(g_lock);
    size_t units = utf16Length(utf8Extension);
    // An extension of 0 units or more than kArchiveExtensionMax is stored empty, so "DXA" is used.
    // For example, 63 units are kept and 64 are cleared.
    ArchiveSettings.extension = (units == 0 || units > kArchiveExtensionMax) ? std::string() : utf8Extension;
}

std::string ArchiveExtensionInUse() {
    std::lock_guard<std::recursive_mutex> g(g_lock);
    return ArchiveSettings.extension.empty() ? std::string("DXA") : ArchiveSettings.extension;
}

void SetArchiveKeyString(const char* keyString) {
    std::lock_guard<std::recursive_mutex> g(g_lock);
    // With no key, keySet is false, AcquireArchive passes null, and the reader falls back to its
    // default key string. strnlen never reads past kArchiveKeyStringMax bytes.
    ArchiveSettings.keySet = keyString != nullptr;
    ArchiveSettings.keyString.clear();
    if (keyString) ArchiveSettings.keyString.assign(keyString, strnlen(keyString, kArchiveKeyStringMax));
}

void ClearPlainFilesFirst() {
    std::lock_guard<std::recursive_mutex> g(g_lock);
    ArchiveSettings.plainFilesFirst = false;
}

// ---- module ----

int ArchiveModuleStart() {
    std::lock_guard<std::recursive_mutex> g(g_lock);
    // Starting twice returns -1 and changes nothing.
    if (g_started) return -1;
    // Archives left idle from before are closed first.
    CloseIdleArchives(false);
    g_started = true;
    return 0;
}

int ArchiveModuleEnd() {
    std::lock_guard<std::recursive_mutex> g(g_lock);
    if (!g_started) return -1;
    // Files and finds still open would point into the archives closed here.
    for (size_t i = 0; i < g_handles.size(); ++i)
        if (g_handles[i]) closeSlot(i);
    // closeFind drops archive references before the forced close.
    for (auto& [id, find] : g_finds)
        closeFind(*find);
    g_finds.clear();
    // force closes archives that still hold references, such as mounts.
    CloseIdleArchives(true);
    g_cacheName.clear();
    // The cached index would name a closed slot.
    g_cacheIndex = -1;
    g_started = false;
    return 0;
}

// ---- path resolution ----

namespace {

// The components of path from pos on, "." and ".." folded (a ".." at the
// top stays there); false when a ".." would have climbed above the start.
bool foldComponents(std::string path, size_t pos, std::vector<std::string>* parts) {
    // The copy drops everything before pos. Separators become "/" according to the name code page.
    path.erase(0, pos);
    pos = 0;
    UseSlashSeparators(path, Fil_NameCodePage());
    bool below = true;
    // The loop runs while pos is at most the size, so the text after the last separator is read
    // too. Example: "a/./b/../c" gives {"a","c"} and true; "../x" gives {"x"} and false, because
    // the ".." is dropped.
    while (pos <= path.size()) {
        size_t sep = path.find('/', pos);
        std::string part = path.substr(pos, sep == std::string::npos ? std::string::npos : sep - pos);
        pos = sep == std::string::npos ? path.size() + 1 : sep + 1;
        if (part.empty() || part == ".") continue;
        if (part == "..") {
            if (parts->empty()) below = false;
            if (!parts->empty()) parts->pop_back();
            continue;
        }
        parts->push_back(std::move(part));
    }
    return below;
}

// No separator goes between out and the first part, so out must already end in one where it is
// needed. Example: joined("/", {"a","b"}) is "/a/b".
std::string joined(std::string out, const std::vector<std::string>& parts) {
    for (size_t i = 0; i < parts.size(); ++i) {
        if (i) out += '/';
        out += parts[i];
    }
    return out;
}

}  // namespace

// The game-folder form is used only when the path lies beneath the game folder, the folder is
// longer than one character, and no ".." climbs above it. Otherwise the whole path is folded with
// any "\\\\" prefix kept. Example: "/a/./b" gives "/a/b", and "\\\\srv\\share\\a\\..\\b" gives
// "\\\\srv/share/b".
std::string NormalizeArchivePath(const std::string& path) {
    std::string full = Fil_MakeFullPath(path.c_str());
    std::vector<std::string> parts;
    // The game folder's own path is kept as it stands: a "\" in it is part of
    // a folder's name, not a separator.
    std::string folder;
    const size_t beneath = GameFiles_FolderPrefix(full, &folder);
    if (beneath != std::string::npos && folder.size() > 1 && foldComponents(full, beneath, &parts))
        return joined(folder, parts);
    parts.clear();
    const bool unc = full.size() >= 2 && full[0] == '\\' && full[1] == '\\';
    foldComponents(full, unc ? 2 : 0, &parts);
    return joined(unc ? "\\\\" : "/", parts);
}

// Example: "/a/b/c.txt" yields "/a" then "/a/b". Searching from pos + 1 the first time skips a
// leading "/".
std::vector<std::string> ArchivePathCandidates(const std::string& normalizedPath) {
    std::vector<std::string> out;
    const std::string& p = normalizedPath;
    size_t pos = (p.size() >= 2 && p[0] == '\\' && p[1] == '\\') ? 2 : 0;
    bool first = true;
    for (;;) {
        // The first character of the path is never a separator of its own.
        size_t sep = p.find_first_of("/\\", first ? pos + 1 : pos);
        if (sep == std::string::npos) break;  // the file name itself is never tried
        if (sep == pos) break;                // an empty component ends the search
        out.push_back(p.substr(0, sep));
        pos = sep + 1;
        first = false;
    }
    return out;
}

// A cache hit reuses the last archive when the path starts with its folder followed by a
// separator. Otherwise each candidate folder plus extension is tried, outermost first, and the
// first that opens wins and becomes the cache. On success the caller owns one reference and must
// release it.
int ResolveArchivePath(const std::string& path, int* index, std::string* innerPath) {
    std::lock_guard<std::recursive_mutex> g(g_lock);
    const std::string full = NormalizeArchivePath(path);
    if (full.size() > kResolvedPathMax) return -1;
    int found = -1;
    std::string rest;
    // Example: a cached folder "/g/data" (length 7) matches "/g/data/x.png" with rest "x.png", but
    // not "/g/database/x", whose eighth character is "b".
    const size_t cached = g_cacheFolderLength;
    if (!g_cacheName.empty() && full.size() > cached && startsWithNoCase(full, g_cacheName, cached) &&
        (full[cached] == '/' || full[cached] == '\\')) {
        found = AcquireArchive(g_cacheName, nullptr, 0, g_cacheIndex, false);
        // A failed cache hit ends the lookup at once; no other candidate is tried.
        if (found < 0) return -1;
        rest = full.substr(cached + 1);
    } else {
        // Archives are looked for only beneath the game folder (or the data
        // folder): none above it, and none for a name outside it, but the
        // archive that stands for a data folder the player named outside it.
        const size_t beneath = GameFiles_FolderPrefix(full);
        const std::string extension = "." + ArchiveExtensionInUse();
        for (const std::string& folder : ArchivePathCandidates(full)) {
            const std::string name = folder + extension;
            // folder.size() < beneath means the folder lies above the game folder; npos means the
            // path is outside it.
            if ((beneath == std::string::npos || folder.size() < beneath) && !GameFiles_IsDataArchive(name))
                continue;
            found = AcquireArchive(name, nullptr, 0, -1, false);
            // A folder that is not an archive moves the search one level inward.
            if (found < 0) continue;
            g_cacheName = name;
            g_cacheFolderLength = folder.size();
            g_cacheIndex = found;
            rest = full.substr(folder.size() + 1);
            break;
        }
        if (found < 0) return -1;
    }
    // A name inside given as it stands on disk (in the code page) is its text.
    std::vector<std::string> innerParts;
    // A ".." that would climb above the archive root is dropped.
    foldComponents(rest, 0, &innerParts);
    std::string text;
    for (std::string& part : innerParts)
        if (!IsWellFormedUtf8(part) && DiskNameAsText(part, Fil_NameCodePage(), &text)) part = text;
    std::string inner = Utf8ToArchiveText(g_archives[found]->record.codePage, joined(std::string(), innerParts));
    // Released so a failed resolve leaves the reference count as it was.
    if (inner.size() > kInnerPathMax) {
        ReleaseArchive(found);
        return -1;
    }
    if (index) *index = found;
    if (innerPath) *innerPath = std::move(inner);
    return 0;
}

namespace {

// The listed archive a name names: by the name, letter case aside, or by the
// file on disk it finds (onDisk, where not empty); -1 for none.
int archiveNamed(const std::string& name, const std::string& onDisk) {
    for (size_t i = 0; i < g_archives.size(); ++i)
        if (g_archives[i] && (EqualsIgnoringAsciiCase(g_archives[i]->name, name) ||
                              (!onDisk.empty() && g_archives[i]->onDisk == onDisk)))
            return static_cast<int>(i);
    return -1;
}

}  // namespace

// The lookup tries the hint (exact-case name), then the name ignoring case, then the file on disk.
// A listed archive found this way just gains a reference. Otherwise a new one is opened from the
// image, whole into memory, or as a stream, and placed in the first empty slot with one reference.
int AcquireArchive(const std::string& name, uint8_t* image, uint64_t imageSize, int hint, bool whole) {
    std::lock_guard<std::recursive_mutex> g(g_lock);
    int use = -1;
    // Only a name equal in letter case takes the hint.
    if (ListedArchive* a = archiveAt(hint); a && a->name == name) use = hint;
    if (use < 0) use = archiveNamed(name, std::string());
    // The same file, its name given in another form (decomposed, in a DOS
    // code page, as an unpacker left it).
    const std::string onDisk = use < 0 ? archiveOnDisk(name) : std::string();
    if (use < 0 && !onDisk.empty()) use = archiveNamed(name, onDisk);
    if (use >= 0) {
        ++g_archives[use]->references;
        return use;
    }
    if (g_archiveCount >= kArchiveMaxOpenArchives) {
        // Idle archives are closed to make room; the open fails only if the list is still full.
        CloseIdleArchives(false);
        if (g_archiveCount >= kArchiveMaxOpenArchives) return -1;
    }
    auto entry = std::unique_ptr<ListedArchive>(new (std::nothrow) ListedArchive);
    if (!entry) return -1;
    InitArchiveReader(&entry->record);
    const char* key = ArchiveSettings.keySet ? ArchiveSettings.keyString.c_str() : nullptr;
    int rc;
    // A file is opened as the name found it on disk.
    const std::string& file = onDisk.empty() ? name : onDisk;
    if (image)
        rc = OpenArchiveReaderFromMemory(&entry->record, image, imageSize, 0, 0, key, name.c_str());
    else if (whole)
        rc = OpenArchiveReaderWhole(&entry->record, file, key, 0);
    else
        rc = OpenArchiveReaderStream(&entry->record, file, key);
    if (rc != 0) {
        // Nothing is listed on failure.
        FreeArchiveReader(&entry->record);
        return -1;
    }
    entry->name = name;
    entry->onDisk = onDisk;
    entry->references = 1;
    size_t slot = 0;
    while (slot < g_archives.size() && g_archives[slot])
        ++slot;
    if (slot == g_archives.size())
        g_archives.push_back(std::move(entry));
    else
        g_archives[slot] = std::move(entry);
    ++g_archiveCount;
    return static_cast<int>(slot);
}

// Only lowers the count and never closes the archive. It returns -1 for an unlisted index or a
// count already at zero, so a release with FindArchiveIndex's -1 does nothing.
int ReleaseArchive(int index) {
    std::lock_guard<std::recursive_mutex> g(g_lock);
    ListedArchive* a = archiveAt(index);
    if (!a || a->references == 0) return -1;
    --a->references;
    return 0;
}

int FindArchiveIndex(const std::string* name, const uint8_t* image) {
    std::lock_guard<std::recursive_mutex> g(g_lock);
    if (name) {
        // Names were upper-cased where this reader began, so letter case never
        // counts; nor does the form a name stands in on disk.
        const int named = archiveNamed(*name, std::string());
        return named >= 0 ? named : archiveNamed(*name, archiveOnDisk(*name));
    }
    for (size_t i = 0; i < g_archives.size(); ++i) {
        const ListedArchive* a = g_archives[i].get();
        if (!a) continue;
        // An image is matched by pointer, and only for memory archives that were not copied.
        if (image && a->record.mode == ArchiveOpenMode::Memory && !a->record.copied &&
            a->record.image == image)
            return static_cast<int>(i);
    }
    return -1;
}

void CloseIdleArchives(bool force) {
    std::lock_guard<std::recursive_mutex> g(g_lock);
    for (size_t i = 0; i < g_archives.size(); ++i)
        if (g_archives[i] && (force || g_archives[i]->references == 0)) closeListed(i);
}

int OpenArchiveCount() {
    std::lock_guard<std::recursive_mutex> g(g_lock);
    return static_cast<int>(g_archiveCount);
}

int OpenFileHandleCount() {
    std::lock_guard<std::recursive_mutex> g(g_lock);
    return static_cast<int>(g_handleCount);
}

// ---- mounts ----

int OpenArchiveFile(const std::string& path) {
    // Opened whole into memory. The mount's reference lasts until CloseArchiveByName, and the
    // normalized name is what later paths match.
    std::lock_guard<std::recursive_mutex> g(g_lock);
    if (!g_started) ArchiveModuleStart();
    return AcquireArchive(NormalizeArchivePath(path), nullptr, 0, -1, true) >= 0 ? 0 : -1;
}

int OpenArchiveFromMemory(uint8_t* image, uint64_t size, const std::string& path) {
    std::lock_guard<std::recursive_mutex> g(g_lock);
    if (!g_started) ArchiveModuleStart();
    if (!image) return -1;
    return AcquireArchive(NormalizeArchivePath(path), image, size, -1, false) >= 0 ? 0 : -1;
}

int CloseArchiveByName(const std::string& path) {
    std::lock_guard<std::recursive_mutex> g(g_lock);
    const std::string name = NormalizeArchivePath(path);
    // A name that is not listed makes this release fail quietly; idle archives are closed anyway.
    ReleaseArchive(FindArchiveIndex(&name, nullptr));
    CloseIdleArchives(false);
    return 0;
}

int CloseArchiveByImage(const uint8_t* image) {
    std::lock_guard<std::recursive_mutex> g(g_lock);
    if (image) ReleaseArchive(FindArchiveIndex(nullptr, image));
    CloseIdleArchives(false);
    return 0;
}

// Goes through the archive operations whatever table is installed. The size comes from seeking to
// the end (whence 2) and telling. The bytes are read only when they fit, so a null buffer or zero
// capacity just returns the size. It returns 0 when the file cannot be opened or its size is
// unknown.
int64_t ReadWholeFile(const std::string& path, void* buffer, uint64_t capacity) {
    FileStreamHandle h = ArchiveFileOpen(path.c_str(), 0, 1, 0);
    if (h == 0) return 0;
    int64_t size = -1;
    if (ArchiveFileSeek(h, 0, 2) == 0) size = ArchiveFileTell(h);
    ArchiveFileSeek(h, 0, 0);
    if (buffer && size > 0 && static_cast<uint64_t>(size) <= capacity)
        ArchiveFileRead(buffer, 1, static_cast<size_t>(size), h);
    ArchiveFileClose(h);
    return size < 0 ? 0 : size;
}

// ---- the table's operations ----

FileStreamHandle ArchiveFileOpen(const char* path, int useCache, int, int async) {
    if (!path) return 0;
    std::lock_guard<std::recursive_mutex> g(g_lock);
    if (!g_started) ArchiveModuleStart();
    if (g_handleCount >= kArchiveMaxOpenFiles) {
        Log_WriteWide(u"同時に開けるファイルの数が限界を超えました\n");
        return 0;
    }
    size_t index = g_firstFreeHandle;
    // Every slot below g_firstFreeHandle is occupied, so the search starts there.
    while (index < g_handles.size() && g_handles[index])
        ++index;
    auto slot = std::unique_ptr<HandleSlot>(new (std::nothrow) HandleSlot);
    if (!slot) {
        Log_WriteWide(u"ファイルの情報を格納するメモリの確保に失敗しました\n");
        return 0;
    }
    auto tryArchive = [&] {
        int archive = -1;
        std::string inner;
        if (ResolveArchivePath(path, &archive, &inner) != 0) return false;
        if (OpenArchivedFile(&slot->file, &g_archives[archive]->record, inner, async != 0) == 0) {
            slot->inArchive = true;
            slot->archiveIndex = archive;
            return true;
        }
        // The inner file failed to open, so the reference the resolve took is given back.
        ReleaseArchive(archive);
        return false;
    };
    auto tryPlain = [&] {
        slot->plain = Fil_StreamOpen(path, useCache, async);
        return slot->plain != 0;
    };
    const bool opened =
        ArchiveSettings.plainFilesFirst ? (tryPlain() || tryArchive()) : (tryArchive() || tryPlain());
    if (!opened) return 0;
    if (index == g_handles.size())
        g_handles.push_back(std::move(slot));
    else
        g_handles[index] = std::move(slot);
    ++g_handleCount;
    // Every slot below index was found occupied, so index + 1 keeps the rule that no free slot
    // lies below it. Example: index 5 gives handle 0xF0000005.
    g_firstFreeHandle = index + 1;
    return static_cast<FileStreamHandle>(index) | kArchiveHandleTag;
}

int ArchiveFileClose(FileStreamHandle handle) {
    std::lock_guard<std::recursive_mutex> g(g_lock);
    if (!slotOf(handle)) return -1;
    closeSlot(handle & ~kArchiveHandleTag);
    return 0;
}

int64_t ArchiveFileTell(FileStreamHandle handle) {
    HandleSlot* s = slotOf(handle);
    if (!s) return -1;
    return s->inArchive ? TellArchivedFile(&s->file) : Fil_StreamTell(s->plain);
}

int ArchiveFileSeek(FileStreamHandle handle, int64_t offset, int whence) {
    HandleSlot* s = slotOf(handle);
    if (!s) return -1;
    return s->inArchive ? SeekArchivedFile(&s->file, offset, whence)
                        : Fil_StreamSeek(s->plain, offset, whence);
}

int64_t ArchiveFileRead(void* buffer, size_t elementSize, size_t count, FileStreamHandle handle) {
    HandleSlot* s = slotOf(handle);
    if (!s) return -1;
    // Plain reads pass the platform's result through unchanged.
    if (!s->inArchive) return Fil_StreamRead(buffer, elementSize, count, s->plain);
    if (!buffer || elementSize == 0 || count == 0) return 0;
    // The count is clamped so elementSize × count cannot overflow. The result is in whole
    // elements: with elementSize 4 and 10 bytes read, it is 2.
    if (count > SIZE_MAX / elementSize) count = SIZE_MAX / elementSize;
    int64_t got = ReadArchivedFile(&s->file, buffer, static_cast<uint64_t>(elementSize) * count);
    return got / static_cast<int64_t>(elementSize);
}

int ArchiveFileEof(FileStreamHandle handle) {
    HandleSlot* s = slotOf(handle);
    if (!s) return -1;
    return s->inArchive ? EofArchivedFile(&s->file) : Fil_StreamEof(s->plain);
}

int ArchiveFileIdle(FileStreamHandle handle) {
    HandleSlot* s = slotOf(handle);
    if (!s) return -1;
    return s->inArchive ? StepArchivedFileLoad(&s->file) : Fil_StreamIdle(s->plain);
}

int ArchiveFileIsPacked(FileStreamHandle handle) {
    HandleSlot* s = slotOf(handle);
    if (!s) return -1;
    return s->inArchive ? 1 : 0;
}

// Always goes to the plain current folder and returns 0.
int ArchiveSetCurrentDir(const char* path) {
    Fil_SetCurrentDir(path);
    return 0;
}

// The current folder never lies in an archive: the plain operations answer.
int ArchiveGetCurrentDir(std::string* out) {
    return Fil_PlainAccessTable().getCurrentDir(out);
}

int ArchiveGetCurrentDirSized(char* buffer, size_t capacity) {
    return Fil_PlainAccessTable().getCurrentDirSized(buffer, capacity);
}

FileFindHandle ArchiveFindFirst(const char* pattern, FileFindEntry* out) {
    if (!pattern) return -1;
    std::lock_guard<std::recursive_mutex> g(g_lock);
    if (!g_started) ArchiveModuleStart();
    auto find = std::make_unique<FindSlot>();
    int archive = -1;
    std::string inner;
    // Unlike open, a find always tries the archive first.
    if (ResolveArchivePath(pattern, &archive, &inner) == 0) {
        find->inner = ArchiveFindFirstIn(&g_archives[archive]->record, inner, out);
        if (!find->inner) {
            ReleaseArchive(archive);
            return -1;
        }
        find->inArchive = true;
        find->archiveIndex = archive;
    } else {
        find->plain = Fil_StreamFindFirst(pattern, out);
        if (find->plain == -1) return -1;
    }
    FileFindHandle id = g_nextFind++;
    if (g_nextFind <= 0) g_nextFind = 1;
    g_finds[id] = std::move(find);
    return id;
}

int ArchiveFindNextSlot(FileFindHandle handle, FileFindEntry* out) {
    FindSlot* find = nullptr;
    {
        // The lock covers only the lookup; the find step itself runs outside it.
        std::lock_guard<std::recursive_mutex> g(g_lock);
        auto it = g_finds.find(handle);
        if (it == g_finds.end()) return -1;
        find = it->second.get();
    }
    return find->inArchive ? ArchiveFindNextIn(find->inner.get(), out) : Fil_StreamFindNext(find->plain, out);
}

int ArchiveFindClose(FileFindHandle handle) {
    std::lock_guard<std::recursive_mutex> g(g_lock);
    auto it = g_finds.find(handle);
    if (it == g_finds.end()) return -1;
    closeFind(*it->second);
    g_finds.erase(it);
    return 0;
}
