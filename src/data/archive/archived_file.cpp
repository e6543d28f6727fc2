/*
 * Opens, reads, seeks and closes single files inside an opened archive, and lists directory
 * entries against wildcard patterns. OpenArchivedFile finds the entry, checks that its stored run
 * lies inside the archive, and takes either the variant tables or a per-file key. For packed
 * entries it reads the run into a work buffer, unkeys it and decodes it into a buffer the size of
 * the file. Other entries are served by ReadArchivedFile from the image or from the handle's own
 * stream, unkeyed at position size + offset. In async stream mode the unkey and decode wait for
 * StepArchivedFileLoad, which read, seek and close poll until it reports done. Find handles walk a
 * directory's entries by index, then "." and "..".
 */
#include "data/archive/archived_file.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "data/archive/archive_code_page.h"
#include "platform/system/sys.h"

namespace {

// Found names are cut to kFindNameMax bytes; an upper-cased pattern longer than kFindPatternMax
// makes the find fail.
constexpr size_t kFindNameMax = 520;
constexpr size_t kFindPatternMax = 1536;

bool inImage(const ArchiveOpenRecord& record) {
    // Memory and Whole keep the archive bytes in record.image; any other open mode reads through a
    // stream.
    return record.mode == ArchiveOpenMode::Memory || record.mode == ArchiveOpenMode::Whole;
}

// The image holds the file's bytes without their key.
bool imageIsPlain(const ArchiveOpenRecord& record) {
    return record.decodedInPlace || record.noKey;
}

const uint8_t* tablesOf(const ArchivedFile& file) {
    return file.haveVariantTables ? file.variantTables.data() : nullptr;
}

void unkey(const ArchivedFile& file, uint8_t* bytes, uint64_t length, uint64_t position) {
    if (file.noKey) return;
    ArchiveUnkeyRun(*file.owner, file.key, tablesOf(file), bytes, static_cast<size_t>(length), position);
}

// Reads from the file's own stream at an archive position.
uint64_t streamRead(ArchivedFile* file, uint64_t at, uint8_t* buffer, uint64_t n) {
    // The cached stream position saves a seek on sequential reads, and it advances only by the
    // bytes actually read.
    if (file->streamPosition != at) {
        if (Fil_StreamSeek(file->stream, static_cast<int64_t>(at), 0) != 0) return 0;
        file->streamPosition = at;
    }
    int64_t got = Fil_StreamRead(buffer, 1, static_cast<size_t>(n), file->stream);
    // A read error counts as zero bytes read and leaves the cached position unchanged.
    if (got < 0) return 0;
    file->streamPosition += static_cast<uint64_t>(got);
    return static_cast<uint64_t>(got);
}

// Decodes the run held in the work buffer (already free of its key).
bool decodeWork(ArchivedFile* file) {
    bool ok = ArchiveDecodeStoredRun(file->work.get(), file->workLength, file->entry,
                                     file->owner->header.huffmanSpanKiB, file->decoded.get());
    // The work buffer is freed whether the decode succeeded or failed.
    file->work.reset();
    file->workLength = 0;
    return ok;
}

void release(ArchivedFile* file) {
    if (file->stream) Fil_StreamClose(file->stream);
    *file = ArchivedFile{};
}

std::string_view entryUpperName(const ArchiveOpenRecord& record, const ArchiveFileEntry& entry) {
    std::string_view upper;
    if (!ArchiveReadName(record, entry.nameOffset, &upper, nullptr)) return {};
    return upper.substr(0, ArchiveTextLength(record.codePage, upper));
}

// How many entries of a directory the file table can hold.
uint64_t entryCountOf(const ArchiveOpenRecord& record, uint64_t directory) {
    ArchiveDirectoryRecord dir;
    if (!ArchiveReadDirectory(record, directory, &dir)) return 0;
    // The file table runs from fileTableOffset to the end of the header block; the count is
    // clamped so no entry is read past it.
    const uint64_t table = record.headerBlock.size() - record.header.fileTableOffset;
    if (dir.firstEntryOffset > table) return 0;
    return std::min(dir.entryCount, (table - dir.firstEntryOffset) / kArchiveFileEntrySize);
}

// Fills the entry of candidate i; false past the last candidate.
bool candidate(const ArchiveFind& find, uint64_t i, std::string* upperName, FileFindEntry* out) {
    const ArchiveOpenRecord& record = *find.owner;
    const uint64_t count = entryCountOf(record, find.directory);
    // Indices below count are real entries; count is ".", and count + 1 is ".." everywhere except
    // the root.
    if (i < count) {
        ArchiveDirectoryRecord dir;
        ArchiveReadDirectory(record, find.directory, &dir);
        ArchiveFileEntry entry;
        if (!ArchiveReadFileEntry(record, dir.firstEntryOffset + i * kArchiveFileEntrySize, &entry)) {
            // An unreadable entry yields an empty name, which step skips instead of ending the
            // listing.
            upperName->clear();
            return true;
        }
        *upperName = std::string(entryUpperName(record, entry));
        if (out) {
            std::string_view stored;
            ArchiveReadName(record, entry.nameOffset, nullptr, &stored);
            *out = FileFindEntry{};
            out->name = ArchiveTextToUtf8(record.codePage, stored);
            if (out->name.size() > kFindNameMax) out->name.resize(kFindNameMax);
            out->isDirectory = entry.IsDirectory();
            out->size = entry.IsDirectory() ? 0 : entry.size;
            out->creationTime = entry.creationTime;
            out->accessTime = entry.accessTime;
            out->writeTime = entry.writeTime;
        }
        return true;
    }
    const bool root = find.directory == record.rootDirectory;
    if (i == count || (i == count + 1 && !root)) {
        const char* dots = i == count ? "." : "..";
        *upperName = Utf8ToArchiveText(record.codePage, dots);
        if (out) {
            *out = FileFindEntry{};
            out->name = dots;
            out->isDirectory = true;
        }
        return true;
    }
    return false;
}

// Moves to the first matching candidate from find.next and fills it.
bool step(ArchiveFind* find, FileFindEntry* out) {
    std::string upper;
    for (;; ++find->next) {
        // The first call only tests with a null out; only a match is read a second time to fill
        // out.
        if (!candidate(*find, find->next, &upper, nullptr)) return false;
        if (!upper.empty() && WildcardMatch(find->owner->codePage, find->pattern, upper)) {
            candidate(*find, find->next, &upper, out);
            // next moves past the match, so ArchiveFindNextIn resumes after it.
            ++find->next;
            return true;
        }
    }
}

}  // namespace

int OpenArchivedFile(ArchivedFile* file, ArchiveOpenRecord* record, std::string_view path, bool async) {
    if (!file || !record || record->mode == ArchiveOpenMode::Closed) return -1;
    *file = ArchivedFile{};
    file->owner = record;
    file->async = async;
    auto found = FindArchiveEntry(*record, path);
    if (!found) return -1;
    file->entry = found->entry;
    file->noKey = record->noKey;
    const ArchiveFileEntry& e = file->entry;

    ArchiveStoredRun run;
    // dataStart is checked against totalSize before it is subtracted, so the unsigned difference
    // cannot wrap; the next check then keeps the whole run inside the archive.
    if (!ArchiveStoredRunOf(e, record->header.huffmanSpanKiB, &run) ||
        record->header.dataStart > record->totalSize ||
        e.dataOffset > record->totalSize - record->header.dataStart)
        return -1;
    file->dataPosition = record->header.dataStart + e.dataOffset;
    if (run.runLength > record->totalSize - file->dataPosition) return -1;

    if (record->variant) {
        // The tables of this archive's reserve are copied into the handle, so a later setup for
        // another archive cannot change how this file is unkeyed.
        VariantCipherSetup(11, ArchiveVariantNumber(), record->header.reserve);
        if (const uint8_t* tables = CurrentVariantTables()) {
            std::memcpy(file->variantTables.data(), tables, kVariantTableSize);
            file->haveVariantTables = true;
        }
    }
    if (record->mode == ArchiveOpenMode::Stream) {
        file->stream = Fil_StreamOpen(record->path.c_str(), 0, 0);
        if (file->stream == 0) {
            *file = ArchivedFile{};
            return -1;
        }
    }
    // For noKey and variant archives the key stays at its default value.
    if (!file->noKey && !record->variant) file->key = ArchiveFileKey(*record, e, found->directory);
    // A file of size 0 is empty whatever its run holds: decode all skips such
    // runs, so a packed one would still carry its key.
    if (!e.IsPacked() || e.size == 0) return 0;

    file->decoded.reset(new (std::nothrow) uint8_t[e.size ? e.size : 1]);
    if (!file->decoded) {
        release(file);
        return -1;
    }
    // A plain image is decoded straight from the image without a copy.
    if (inImage(*record) && imageIsPlain(*record)) {
        if (!ArchiveDecodeStoredRun(record->image + file->dataPosition, run.runLength, e,
                                    record->header.huffmanSpanKiB, file->decoded.get())) {
            release(file);
            return -1;
        }
        return 0;
    }
    // Keyed or streamed runs go into a separate buffer, so unkeying never alters the shared image.
    file->work.reset(new (std::nothrow) uint8_t[run.runLength ? run.runLength : 1]);
    if (!file->work) {
        release(file);
        return -1;
    }
    file->workLength = run.runLength;
    if (inImage(*record)) {
        std::memcpy(file->work.get(), record->image + file->dataPosition, run.runLength);
    } else if (streamRead(file, file->dataPosition, file->work.get(), run.runLength) != run.runLength) {
        release(file);
        return -1;
    }
    if (async && record->mode == ArchiveOpenMode::Stream) {
        // The stored run is in the work buffer; the step that finds it there
        // finishes the decode.
        file->pending = 1;
        return 0;
    }
    // The run is unkeyed from position e.size, the same base that unpacked reads use for offset 0.
    unkey(*file, file->work.get(), run.runLength, e.size);
    if (!decodeWork(file)) {
        release(file);
        return -1;
    }
    return 0;
}

int StepArchivedFileLoad(ArchivedFile* file) {
    // Returns 1 when nothing is pending and 0 while the stream is still busy.
    if (!file || !file->async || file->pending == 0) return 1;
    if (Fil_StreamIdle(file->stream) == 0) return 0;
    if (file->pending == 1) {
        unkey(*file, file->work.get(), file->workLength, file->entry.size);
        // A damaged run found this late reads as zeros.
        if (!decodeWork(file)) std::memset(file->decoded.get(), 0, file->entry.size);
    } else {
        // Finishes a stream read made by ReadArchivedFile by unkeying it at size plus the offset
        // where that read began; the caller's buffer has to stay valid until this step runs.
        unkey(*file, file->pendingBuffer, file->pendingLength, file->entry.size + file->pendingPosition);
    }
    file->pending = 0;
    file->pendingBuffer = nullptr;
    file->pendingLength = 0;
    return 1;
}

int64_t ReadArchivedFile(ArchivedFile* file, void* buffer, uint64_t n) {
    if (!file || !file->owner) return 0;
    while (StepArchivedFileLoad(file) == 0)
        Sys_Sleep(1);
    if (file->atEnd) return 0;
    const uint64_t size = file->entry.size;
    // A read that starts at or past the end sets atEnd, which EofArchivedFile reports and any
    // later seek clears.
    if (file->position >= size) {
        file->atEnd = true;
        return 0;
    }
    // Clamped to the bytes left: position 90 of 100 turns a request for 50 into 10.
    n = std::min(n, size - file->position);
    if (n == 0) return 0;
    uint8_t* out = static_cast<uint8_t*>(buffer);
    const ArchiveOpenRecord& record = *file->owner;
    if (file->decoded) {
        std::memcpy(out, file->decoded.get() + file->position, n);
    } else if (inImage(record)) {
        std::memcpy(out, record.image + file->dataPosition + file->position, n);
        // A keyed image is unkeyed in the caller's buffer, so the image itself stays unchanged.
        if (!imageIsPlain(record)) unkey(*file, out, n, size + file->position);
    } else {
        // n becomes the count actually read, and position advances by that amount.
        n = streamRead(file, file->dataPosition + file->position, out, n);
        if (file->async) {
            // The bytes stay keyed until the next StepArchivedFileLoad, which every later read,
            // seek or close runs first.
            file->pending = 2;
            file->pendingBuffer = out;
            file->pendingLength = n;
            file->pendingPosition = file->position;
        } else {
            unkey(*file, out, n, size + file->position);
        }
    }
    file->position += n;
    file->atEnd = false;
    return static_cast<int64_t>(n);
}

int SeekArchivedFile(ArchivedFile* file, int64_t offset, int whence) {
    if (!file) return -1;
    while (StepArchivedFileLoad(file) == 0)
        Sys_Sleep(1);
    // The size is capped at INT64_MAX so the signed arithmetic below holds.
    const int64_t size = static_cast<int64_t>(std::min<uint64_t>(file->entry.size, INT64_MAX));
    // whence 1 counts from the current position and 2 from the end; any other value counts from 0.
    int64_t base = whence == 1 ? static_cast<int64_t>(file->position) : whence == 2 ? size : 0;
    int64_t target;
    // An overflowing sum saturates to 0 or size; for example, position 10 with offset INT64_MAX
    // gives size.
    if (__builtin_add_overflow(base, offset, &target)) target = offset < 0 ? 0 : size;
    // Size 100 with whence 2 and offset 20 gives 120, which is clamped to 100.
    file->position = static_cast<uint64_t>(std::clamp<int64_t>(target, 0, size));
    file->atEnd = false;
    return 0;
}

int64_t TellArchivedFile(const ArchivedFile* file) {
    return file ? static_cast<int64_t>(file->position) : -1;
}

int EofArchivedFile(const ArchivedFile* file) {
    // -1 means at end, and 0 otherwise or for a null handle.
    return file && file->atEnd ? -1 : 0;
}

int CloseArchivedFile(ArchivedFile* file) {
    if (!file) return 0;
    // Waits so that a pending unkey never runs on a buffer after it has been released.
    while (StepArchivedFileLoad(file) == 0)
        Sys_Sleep(1);
    release(file);
    return 0;
}

uint64_t ArchivedFileSize(const ArchivedFile* file) {
    return file ? file->entry.size : 0;
}

std::unique_ptr<ArchiveFind> ArchiveFindFirstIn(ArchiveOpenRecord* record, std::string_view pattern,
                                                FileFindEntry* out) {
    if (!record || record->mode == ArchiveOpenMode::Closed) return nullptr;
    const uint32_t cp = record->codePage;
    size_t split = std::string_view::npos;
    // split ends up just after the last '\\', '/' or ':'; the loop steps by whole characters as
    // ArchiveCharAt measures them.
    for (size_t pos = 0; pos < pattern.size();) {
        ArchiveChar c = ArchiveCharAt(cp, pattern, pos);
        if (c.ascii == '\\' || c.ascii == '/' || c.ascii == ':') split = pos + c.length;
        pos += c.length;
    }
    // For example, "DATA\\*.PNG" splits into folder "DATA\\" and name "*.PNG".
    std::string_view folder = split == std::string_view::npos ? std::string_view() : pattern.substr(0, split);
    std::string_view name = split == std::string_view::npos ? pattern : pattern.substr(split);
    auto find = std::make_unique<ArchiveFind>();
    find->owner = record;
    find->directory = record->currentDirectory;
    if (!folder.empty()) {
        auto reached = ArchiveWalkDirectories(*record, record->currentDirectory, ArchiveUpper(cp, folder));
        if (!reached) return nullptr;
        find->directory = *reached;
    }
    find->pattern = ArchiveUpper(cp, name);
    if (find->pattern.size() > kFindPatternMax) return nullptr;
    // No match returns null, so any handle returned has already filled out.
    if (!step(find.get(), out)) return nullptr;
    return find;
}

int ArchiveFindNextIn(ArchiveFind* find, FileFindEntry* out) {
    if (!find || !find->owner) return -1;
    return step(find, out) ? 0 : -1;
}

// The handle is freed when the by-value unique_ptr goes out of scope.
int ArchiveFindCloseIn(std::unique_ptr<ArchiveFind>) {
    return 0;
}

// Compares whole characters: '?' matches any one name character, and a run of '*' moves the name
// past the first occurrence of the pattern character that follows it. For "*.PNG" against
// "IMG.PNG", the star consumes "IMG." and "PNG" then matches "PNG".
bool WildcardMatch(uint32_t codePage, std::string_view pattern, std::string_view name) {
    size_t p = 0, n = 0;
    while (p < pattern.size()) {
        ArchiveChar pc = ArchiveCharAt(codePage, pattern, p);
        if (pc.ascii == '*') {
            while (p < pattern.size() && ArchiveCharAt(codePage, pattern, p).ascii == '*')
                p += ArchiveCharAt(codePage, pattern, p).length;
            // A trailing star matches the rest of the name, including an empty rest.
            if (p == pattern.size()) return true;
            ArchiveChar c = ArchiveCharAt(codePage, pattern, p);
            std::string_view wanted = pattern.substr(p, c.length);
            for (;;) {
                if (n >= name.size()) return false;
                ArchiveChar nc = ArchiveCharAt(codePage, name, n);
                n += nc.length;
                if (name.substr(n - nc.length, nc.length) == wanted) break;
            }
            p += c.length;
            continue;
        }
        if (n >= name.size()) return false;
        ArchiveChar nc = ArchiveCharAt(codePage, name, n);
        if (pc.ascii != '?' && pattern.substr(p, pc.length) != name.substr(n, nc.length)) return false;
        p += pc.length;
        n += nc.length;
    }
    // The match succeeds only when the name has been consumed to its end.
    return n == name.size();
}
