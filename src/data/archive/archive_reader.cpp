/*
 * Opens archives in three modes (a stream kept open, a whole file read into memory, or an image
 * the caller supplies) and answers lookups in their decoded header block. Opening reads the fixed
 * header, checks magic and version, sets the code page and variant tables, fetches the stored
 * header block, un-keys it, decodes it (kept as stored, or Huffman then LZ), and checks that the
 * root directory can be read. The whole and memory modes un-key every file's stored bytes in place
 * at open, and a memory image that was not copied is keyed again on close. Lookups walk directory
 * records and file entries by offset inside the header block, and compare each name's unit count
 * and byte sum before its upper-cased bytes. Keys come from two CRC-32s of a key string; a file's
 * key string adds its own name and its folders' names.
 */
#include "data/archive/archive_reader.h"

#include <cstring>
#include <memory>
#include <new>
#include <unordered_set>

#include "base/size_limits.h"
#include "data/archive/archive_code_page.h"
#include "data/archive/archive_coders.h"
#include "data/key_material.h"
#include "platform/window/message_box.h"

namespace {

// Little-endian, read byte by byte, so neither alignment nor host byte order matters.
uint16_t load16(const uint8_t* p) {
    return static_cast<uint16_t>(p[0] | (p[1] << 8));
}
uint32_t load32(const uint8_t* p) {
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
           (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
}
uint64_t load64(const uint8_t* p) {
    return static_cast<uint64_t>(load32(p)) | (static_cast<uint64_t>(load32(p + 4)) << 32);
}
// The stores write the same little-endian layout the loads read.
void store16(uint8_t* p, uint16_t v) {
    p[0] = static_cast<uint8_t>(v);
    p[1] = static_cast<uint8_t>(v >> 8);
}
void store32(uint8_t* p, uint32_t v) {
    for (int i = 0; i < 4; ++i)
        p[i] = static_cast<uint8_t>(v >> (8 * i));
}
void store64(uint8_t* p, uint64_t v) {
    for (int i = 0; i < 8; ++i)
        p[i] = static_cast<uint8_t>(v >> (8 * i));
}

// a + b <= limit without overflow.
bool fits(uint64_t a, uint64_t b, uint64_t limit) {
    // Checking a ≤ limit first keeps limit - a from wrapping. Example: fits(5, 3, 8) is true and
    // fits(5, 4, 8) is false.
    return a <= limit && b <= limit - a;
}

// Empty when the key material holds no such entry.
std::string defaultKeyString() {
    return KeyMaterial_Get("archive.default_key").value_or("");
}

// With no key string the default is used instead. Either way the result is at most
// kArchiveKeyStringMax bytes.
std::string cutKeyString(const char* keyString) {
    if (!keyString) return defaultKeyString().substr(0, kArchiveKeyStringMax);
    size_t n = std::strlen(keyString);
    return std::string(keyString, n < kArchiveKeyStringMax ? n : kArchiveKeyStringMax);
}

void reportMissingTables() {
    ShowMessageBox("File Convert Error!", "");
}

// Sets up the variant tables of an archive being opened.
void setUpVariant(ArchiveOpenRecord* record) {
    // When a variant is active but no tables are current, haveVariantTables stays false.
    // ArchiveUnkeyRun then shows a message and leaves the bytes as they are.
    record->variant = ArchiveVariantActive();
    record->haveVariantTables = false;
    if (!record->variant) return;
    VariantCipherSetup(11, ArchiveVariantNumber(), record->header.reserve);
    if (const uint8_t* tables = CurrentVariantTables()) {
        std::memcpy(record->variantTables.data(), tables, kVariantTableSize);
        record->haveVariantTables = true;
    }
}

const uint8_t* variantTablesOf(const ArchiveOpenRecord& record) {
    return record.haveVariantTables ? record.variantTables.data() : nullptr;
}

// Checks the header's magic and version, and takes the flags and code page.
bool takeHeader(ArchiveOpenRecord* record, const uint8_t* bytes, bool fromMemory) {
    ParseArchiveHeader(bytes, &record->header);
    if (record->header.magic != kArchiveMagic || record->header.version != kArchiveVersion) return false;
    // With this flag set, neither the header block nor any file is un-keyed.
    record->noKey = (record->header.flags & kArchiveFlagNoKey) != 0;
    // An image in memory is always read as code page 932.
    if (fromMemory)
        record->codePage = kArchiveDefaultCodePage;
    else
        record->codePage = ArchiveCodePageAccepted(record->header.codePage) ? record->header.codePage
                                                                            : kArchiveDefaultCodePage;
    return true;
}

// Turns the stored header block into the decoded one: un-key, then either
// take it as it is or Huffman- and LZ-decode it.
bool decodeHeaderBlock(ArchiveOpenRecord* record, std::vector<uint8_t> stored) {
    // The whole stored block is un-keyed with the base key, starting at key position 0.
    if (!record->noKey)
        ArchiveUnkeyRun(*record, record->baseKey, variantTablesOf(*record), stored.data(), stored.size(), 0);
    const uint64_t blockSize = record->header.headerBlockSize;
    try {
        if (record->header.flags & kArchiveFlagHeaderPlain) {
            if (stored.size() < blockSize) return false;
            stored.resize(blockSize);
            record->headerBlock = std::move(stored);
        } else {
            // The first call, with null output, reads only the decoded size.
            int64_t huffmanOutput = ArchiveHuffmanDecode(stored.data(), stored.size(), nullptr, 0);
            // Bounds are checked before any allocation: at most 8 decoded bytes per stored byte
            // plus 64, and a header block at most kMaxLzGrowth times its LZ stream. Example: 100
            // stored bytes allow at most 864 decoded bytes.
            if (huffmanOutput < static_cast<int64_t>(kArchiveLzHeaderSize) ||
                static_cast<uint64_t>(huffmanOutput) > stored.size() * 8 + 64 ||
                blockSize > static_cast<uint64_t>(huffmanOutput) * kMaxLzGrowth)
                return false;
            std::vector<uint8_t> lz(static_cast<size_t>(huffmanOutput));
            if (ArchiveHuffmanDecode(stored.data(), stored.size(), lz.data(), lz.size()) != huffmanOutput)
                return false;
            // Zero-filled to the header's size; the LZ decode fails unless its tokens fill it
            // exactly.
            record->headerBlock.assign(blockSize, 0);
            if (ArchiveLzDecode(lz.data(), lz.size(), record->headerBlock.data(),
                                record->headerBlock.size()) < 0)
                return false;
        }
    } catch (const std::bad_alloc&) {
        return false;
    }
    const uint64_t size = record->headerBlock.size();
    // Both table offsets must lie inside the block, so the later subtractions from the block size
    // cannot wrap.
    if (record->header.fileTableOffset > size || record->header.directoryTableOffset > size) return false;
    ArchiveDirectoryRecord root;
    if (!ArchiveReadDirectory(*record, 0, &root)) return false;
    record->rootDirectory = 0;
    record->currentDirectory = 0;
    return true;
}

// The stored header block in an image.
bool storedHeaderFromImage(const ArchiveOpenRecord& record, const uint8_t* image, uint64_t imageSize,
                           std::vector<uint8_t>* stored) {
    const ArchiveHeader& h = record.header;
    if (h.headerBlockOffset > imageSize) return false;
    // A compressed block's stored length is not recorded, so everything from its offset to the end
    // of the image is taken.
    uint64_t length = imageSize - h.headerBlockOffset;
    if (h.flags & kArchiveFlagHeaderPlain) {
        if (h.headerBlockSize > length) return false;
        length = h.headerBlockSize;
    }
    try {
        stored->assign(image + h.headerBlockOffset, image + h.headerBlockOffset + length);
    } catch (const std::bad_alloc&) {
        return false;
    }
    return true;
}

// Every file of the archive with the directory it lies in, each directory
// visited once, so a damaged tree can neither loop nor grow the walk beyond
// the entries the file table can hold.
template <class Visit>
void walkFiles(const ArchiveOpenRecord& record, Visit visit) {
    // fileTableOffset was checked against the block size when the block was decoded.
    const uint64_t blockSize = record.headerBlock.size();
    const uint64_t tableBytes = blockSize - record.header.fileTableOffset;
    // The budget counts every entry read, folders included, across all folders, and stops the walk
    // once the table could hold no more.
    uint64_t budget = tableBytes / kArchiveFileEntrySize + 1;
    std::unordered_set<uint64_t> seen;
    std::vector<uint64_t> pending{record.rootDirectory};
    seen.insert(record.rootDirectory);
    while (!pending.empty()) {
        uint64_t dirOffset = pending.back();
        pending.pop_back();
        ArchiveDirectoryRecord dir;
        if (!ArchiveReadDirectory(record, dirOffset, &dir)) continue;
        for (uint64_t i = 0; i < dir.entryCount && budget > 0; ++i, --budget) {
            // Stops before firstEntryOffset + i × entry size could pass kArchiveNone.
            if (i > (kArchiveNone - dir.firstEntryOffset) / kArchiveFileEntrySize) break;
            ArchiveFileEntry entry;
            if (!ArchiveReadFileEntry(record, dir.firstEntryOffset + i * kArchiveFileEntrySize, &entry))
                break;
            if (entry.IsDirectory()) {
                // Folders are keyed in seen by their directory offset, so a folder reached twice
                // is walked once.
                if (seen.insert(entry.dataOffset).second) pending.push_back(entry.dataOffset);
            } else {
                visit(entry, dirOffset);
            }
        }
    }
}

// Applies (or removes) the key of every file in the image.
void decodeAll(ArchiveOpenRecord* record) {
    walkFiles(*record, [&](const ArchiveFileEntry& entry, uint64_t directory) {
        // Empty files are skipped, and so are runs that fail the size checks or lie outside the
        // image.
        if (entry.size == 0) return;
        ArchiveStoredRun run;
        if (!ArchiveStoredRunOf(entry, record->header.huffmanSpanKiB, &run)) return;
        if (!fits(record->header.dataStart, entry.dataOffset, record->totalSize)) return;
        const uint64_t at = record->header.dataStart + entry.dataOffset;
        if (!fits(at, run.runLength, record->totalSize)) return;
        // Variant archives use their tables, not a key, so an empty key is passed.
        ArchiveKey key = record->variant ? ArchiveKey{} : ArchiveFileKey(*record, entry, directory);
        // Key positions start at the file's size. For a 10-byte file, 10 % 7 = 3, so the first
        // byte takes key byte 3. XOR applied twice restores the bytes, so the same call keys and
        // un-keys.
        ArchiveUnkeyRun(*record, key, variantTablesOf(*record), record->image + at,
                        static_cast<size_t>(run.runLength), entry.size);
    });
}

// bytes always ends in at least one zero byte, because units is size / 4 + 1. Example: "ABC" gives
// 1 unit (4 bytes), and "ABCD" gives 2 units (8 bytes). parity is the byte sum wrapped to 16 bits.
struct SearchName {
    std::string bytes;  // upper-cased, zero-padded to L × 4
    uint16_t parity = 0;
    uint64_t units = 0;  // L
};

SearchName makeSearchName(uint32_t codePage, std::string_view component) {
    SearchName s;
    s.bytes = ArchiveUpper(codePage, component);
    for (unsigned char c : s.bytes)
        s.parity = static_cast<uint16_t>(s.parity + c);
    s.units = s.bytes.size() / 4 + 1;
    s.bytes.resize(s.units * 4, '\0');
    return s;
}

// Position of the next "\" or "/" from pos, or npos.
size_t nextSeparator(uint32_t codePage, std::string_view path, size_t pos) {
    // Steps by whole code-page characters, so only a complete character is tested as a separator.
    while (pos < path.size()) {
        ArchiveChar c = ArchiveCharAt(codePage, path, pos);
        if (c.ascii == '\\' || c.ascii == '/') return pos;
        pos += c.length;
    }
    return std::string_view::npos;
}

std::optional<ArchiveEntryRef> findInDirectory(const ArchiveOpenRecord& record, uint64_t dirOffset,
                                               const SearchName& name, bool wantDirectory) {
    ArchiveDirectoryRecord dir;
    if (!ArchiveReadDirectory(record, dirOffset, &dir)) return std::nullopt;
    for (uint64_t i = 0; i < dir.entryCount; ++i) {
        if (i > (kArchiveNone - dir.firstEntryOffset) / kArchiveFileEntrySize) break;
        const uint64_t offset = dir.firstEntryOffset + i * kArchiveFileEntrySize;
        ArchiveFileEntry entry;
        if (!ArchiveReadFileEntry(record, offset, &entry)) break;
        // Only entries of the wanted kind, folder or file, are compared.
        if (entry.IsDirectory() != wantDirectory) continue;
        const uint64_t at = entry.nameOffset;
        if (at > record.headerBlock.size() || record.headerBlock.size() - at < 4) continue;
        const uint8_t* p = record.headerBlock.data() + at;
        // The stored unit count and byte sum are checked first, so most names are rejected without
        // reading them. The padded bytes are then compared in full.
        if (load16(p) != name.units || load16(p + 2) != name.parity) continue;
        std::string_view upper, stored;
        if (!ArchiveReadName(record, at, &upper, &stored)) continue;
        if (upper == name.bytes) return ArchiveEntryRef{offset, entry, dirOffset};
    }
    return std::nullopt;
}

}  // namespace

// b must hold kArchiveHeaderSize bytes, which every caller checks first.
void ParseArchiveHeader(const uint8_t* b, ArchiveHeader* h) {
    h->magic = load16(b);
    h->version = load16(b + 2);
    h->headerBlockSize = load32(b + 4);
    h->dataStart = load64(b + 8);
    h->headerBlockOffset = load64(b + 16);
    h->fileTableOffset = load64(b + 24);
    h->directoryTableOffset = load64(b + 32);
    h->codePage = load32(b + 40);
    h->flags = load32(b + 44);
    h->huffmanSpanKiB = b[48];
    std::memcpy(h->reserve, b + 49, kArchiveReserveSize);
}

void StoreArchiveHeader(const ArchiveHeader& h, uint8_t* b) {
    store16(b, h.magic);
    store16(b + 2, h.version);
    store32(b + 4, h.headerBlockSize);
    store64(b + 8, h.dataStart);
    store64(b + 16, h.headerBlockOffset);
    store64(b + 24, h.fileTableOffset);
    store64(b + 32, h.directoryTableOffset);
    store32(b + 40, h.codePage);
    store32(b + 44, h.flags);
    b[48] = h.huffmanSpanKiB;
    std::memcpy(b + 49, h.reserve, kArchiveReserveSize);
}

void StoreArchiveFileEntry(const ArchiveFileEntry& e, uint8_t* b) {
    // Nine 64-bit fields, in the order ArchiveReadFileEntry reads them.
    const uint64_t fields[9] = {e.nameOffset, e.attributes, e.creationTime, e.accessTime, e.writeTime,
                                e.dataOffset, e.size,       e.lzSize,       e.huffmanSize};
    for (int i = 0; i < 9; ++i)
        store64(b + 8 * i, fields[i]);
}

void StoreArchiveDirectoryRecord(const ArchiveDirectoryRecord& d, uint8_t* b) {
    store64(b, d.entryOffset);
    store64(b + 8, d.parentOffset);
    store64(b + 16, d.entryCount);
    store64(b + 24, d.firstEntryOffset);
}

ArchiveKey MakeArchiveKey(const char* keyString, size_t n) {
    std::string text;
    // n of 0 means the length comes from strlen.
    if (keyString) text.assign(keyString, n == 0 ? std::strlen(keyString) : n);
    // A key string under 4 bytes has the default key string appended.
    if (text.size() < 4) text += defaultKeyString();
    std::string even, odd;
    // Bytes alternate between the two strings. Example: "abcdef" gives "ace" and "bdf". The key is
    // four bytes of the first CRC and three of the second, low byte first.
    for (size_t i = 0; i < text.size(); ++i)
        (i % 2 == 0 ? even : odd).push_back(text[i]);
    const uint32_t a = Crc32(even.data(), even.size());
    const uint32_t b = Crc32(odd.data(), odd.size());
    return ArchiveKey{static_cast<uint8_t>(a),       static_cast<uint8_t>(a >> 8),
                      static_cast<uint8_t>(a >> 16), static_cast<uint8_t>(a >> 24),
                      static_cast<uint8_t>(b),       static_cast<uint8_t>(b >> 8),
                      static_cast<uint8_t>(b >> 16)};
}

void ArchiveXorInPlace(uint8_t* buffer, size_t length, uint64_t position, const ArchiveKey& key) {
    if (!buffer) return;
    // The key index is the position mod 7. Example: position 10 starts at key byte 3.
    size_t k = static_cast<size_t>(position % 7);
    size_t i = 0;
    // Single bytes until the key position is back at 0, then 56 bytes (eight
    // turns of the key) a word at a time.
    while (i < length && k != 0) {
        buffer[i++] ^= key[k];
        k = (k + 1) % 7;
    }
    uint64_t words[7];
    uint8_t pattern[56];
    for (int j = 0; j < 56; ++j)
        pattern[j] = key[j % 7];
    std::memcpy(words, pattern, 56);
    // 56 is a multiple of both 7 and 8, so each 56-byte block starts again at key byte 0. That is
    // where the first loop left k, so the pattern lines up and the tail loop carries on from 0.
    while (length - i >= 56) {
        for (int w = 0; w < 7; ++w) {
            uint64_t v;
            std::memcpy(&v, buffer + i + 8 * w, 8);
            v ^= words[w];
            std::memcpy(buffer + i + 8 * w, &v, 8);
        }
        i += 56;
    }
    while (i < length) {
        buffer[i++] ^= key[k];
        k = (k + 1) % 7;
    }
}

bool ArchiveStoredRunOf(const ArchiveFileEntry& entry, uint8_t huffmanSpanKiB, ArchiveStoredRun* run) {
    ArchiveStoredRun r;
    // kArchiveNone in a size marks that stage as absent. huffmanOutput is what the Huffman stage
    // yields: the LZ stream, or the file itself.
    r.lz = entry.lzSize != kArchiveNone;
    r.huffman = entry.huffmanSize != kArchiveNone;
    r.huffmanOutput = r.lz ? entry.lzSize : entry.size;
    r.span = static_cast<uint64_t>(huffmanSpanKiB) * 1024;
    // An LZ stream records its decoded size in 32 bits and cannot grow its
    // bytes beyond a fixed factor.
    if (r.lz && (r.huffmanOutput < kArchiveLzHeaderSize || entry.size > 0xFFFFFFFFull ||
                 entry.size > r.huffmanOutput * kMaxLzGrowth + 64))
        return false;
    if (r.huffman) {
        // Above twice the span (unless the span is 255), only the first and last span bytes are
        // Huffman-coded, and the middle is stored raw after the block. Example: a 1 KiB span with
        // 5000 bytes codes 2048 and stores a 2952-byte raw middle, so runLength is huffmanSize +
        // 2952.
        r.headAndTail = huffmanSpanKiB != 255 && r.huffmanOutput > 2 * r.span;
        const uint64_t coded = r.headAndTail ? 2 * r.span : r.huffmanOutput;
        // Every decoded byte takes at least one code bit.
        if (entry.huffmanSize > (kArchiveNone >> 4) || coded > entry.huffmanSize * 8) return false;
        r.runLength = entry.huffmanSize;
        if (r.headAndTail) {
            const uint64_t middle = r.huffmanOutput - 2 * r.span;
            if (!fits(r.runLength, middle, kArchiveNone >> 4)) return false;
            r.runLength += middle;
        }
    } else {
        r.runLength = r.lz ? entry.lzSize : entry.size;
    }
    if (r.runLength > (kArchiveNone >> 4)) return false;
    *run = r;
    return true;
}

bool ArchiveDecodeStoredRun(const uint8_t* run, uint64_t runLength, const ArchiveFileEntry& entry,
                            uint8_t huffmanSpanKiB, uint8_t* output) {
    ArchiveStoredRun r;
    // output must hold entry.size bytes, and runLength must cover the whole stored run.
    if (!ArchiveStoredRunOf(entry, huffmanSpanKiB, &r) || runLength < r.runLength) return false;
    if (!r.lz && !r.huffman) {
        if (entry.size) std::memcpy(output, run, entry.size);
        return true;
    }
    const uint8_t* lzInput = run;
    uint64_t lzLength = r.runLength;
    std::unique_ptr<uint8_t[]> stage;
    if (r.huffman) {
        uint8_t* target = output;
        if (r.lz) {
            // With both stages, the Huffman result is staged in its own buffer before the LZ
            // decode.
            stage.reset(new (std::nothrow) uint8_t[r.huffmanOutput]);
            if (!stage) return false;
            target = stage.get();
        }
        const uint64_t coded = r.headAndTail ? 2 * r.span : r.huffmanOutput;
        if (ArchiveHuffmanDecode(run, entry.huffmanSize, target, coded) != static_cast<int64_t>(coded))
            return false;
        if (r.headAndTail) {
            // The block holds the head and then the tail; the raw middle follows it.
            std::memmove(target + r.huffmanOutput - r.span, target + r.span, r.span);
            std::memcpy(target + r.span, run + entry.huffmanSize, r.huffmanOutput - 2 * r.span);
        }
        lzInput = target;
        lzLength = r.huffmanOutput;
    }
    if (r.lz)
        return ArchiveLzDecode(lzInput, lzLength, output, entry.size) == static_cast<int64_t>(entry.size);
    return true;
}

void InitArchiveReader(ArchiveOpenRecord* record) {
    if (record) *record = ArchiveOpenRecord{};
}

void FreeArchiveReader(ArchiveOpenRecord* record) {
    if (!record) return;
    // Closes first, so a memory image that was un-keyed is keyed again.
    CloseArchiveReader(record);
    *record = ArchiveOpenRecord{};
}

int OpenArchiveReaderStream(ArchiveOpenRecord* record, const std::string& path, const char* keyString) {
    if (!record || record->mode != ArchiveOpenMode::Closed) return -1;
    FileStreamHandle stream = Fil_StreamOpen(path.c_str(), 0, 0);
    if (stream == 0) return -1;
    // All work is done in r and moved into record only on success, so a failure leaves record
    // closed.
    ArchiveOpenRecord r;
    r.path = path;
    r.stream = stream;
    r.keyString = cutKeyString(keyString);
    r.baseKey = MakeArchiveKey(r.keyString.c_str(), r.keyString.size());
    auto fail = [&] {
        Fil_StreamClose(stream);
        return -1;
    };
    uint8_t header[kArchiveHeaderSize];
    if (Fil_StreamSeek(stream, 0, 2) != 0) return fail();
    int64_t total = Fil_StreamTell(stream);
    if (total < static_cast<int64_t>(kArchiveHeaderSize) || Fil_StreamSeek(stream, 0, 0) != 0 ||
        Fil_StreamRead(header, 1, kArchiveHeaderSize, stream) != static_cast<int64_t>(kArchiveHeaderSize))
        return fail();
    r.totalSize = static_cast<uint64_t>(total);
    if (!takeHeader(&r, header, false)) return fail();
    setUpVariant(&r);

    const ArchiveHeader& h = r.header;
    if (h.headerBlockOffset > r.totalSize) return fail();
    uint64_t length = r.totalSize - h.headerBlockOffset;
    if (h.flags & kArchiveFlagHeaderPlain) {
        if (h.headerBlockSize > length) return fail();
        length = h.headerBlockSize;
    }
    std::vector<uint8_t> stored;
    try {
        stored.resize(length);
    } catch (const std::bad_alloc&) {
        return fail();
    }
    if (Fil_StreamSeek(stream, static_cast<int64_t>(h.headerBlockOffset), 0) != 0 ||
        Fil_StreamRead(stored.data(), 1, stored.size(), stream) != static_cast<int64_t>(stored.size()))
        return fail();
    if (!decodeHeaderBlock(&r, std::move(stored))) return fail();
    // The stream stays open in the record for later reads until CloseArchiveReader.
    r.mode = ArchiveOpenMode::Stream;
    *record = std::move(r);
    return 0;
}

// The fourth parameter is ignored.
int OpenArchiveReaderWhole(ArchiveOpenRecord* record, const std::string& path, const char* keyString, int) {
    if (!record || record->mode != ArchiveOpenMode::Closed) return -1;
    FileStreamHandle stream = Fil_StreamOpen(path.c_str(), 0, 0);
    if (stream == 0) return -1;
    ArchiveOpenRecord r;
    r.path = path;
    r.keyString = cutKeyString(keyString);
    r.baseKey = MakeArchiveKey(r.keyString.c_str(), r.keyString.size());
    bool ok = Fil_StreamSeek(stream, 0, 2) == 0;
    int64_t total = ok ? Fil_StreamTell(stream) : -1;
    uint8_t start[4];
    // Magic and version are read from the first 4 bytes before the whole file is allocated, so a
    // file that is not an archive is never read in full.
    ok = total >= static_cast<int64_t>(kArchiveHeaderSize) && Fil_StreamSeek(stream, 0, 0) == 0 &&
         Fil_StreamRead(start, 1, 4, stream) == 4 && load16(start) == kArchiveMagic &&
         load16(start + 2) == kArchiveVersion && Fil_StreamSeek(stream, 0, 0) == 0;
    if (ok) {
        r.ownedImage.reset(new (std::nothrow) uint8_t[static_cast<size_t>(total)]);
        ok = r.ownedImage != nullptr;
    }
    ok = ok && Fil_StreamRead(r.ownedImage.get(), 1, static_cast<size_t>(total), stream) == total;
    // The stream is closed on every path once the image has been read or refused.
    Fil_StreamClose(stream);
    if (!ok) return -1;
    r.totalSize = static_cast<uint64_t>(total);
    r.image = r.ownedImage.get();
    if (!takeHeader(&r, r.image, false)) return -1;
    setUpVariant(&r);
    std::vector<uint8_t> stored;
    if (!storedHeaderFromImage(r, r.image, r.totalSize, &stored) || !decodeHeaderBlock(&r, std::move(stored)))
        return -1;
    r.mode = ArchiveOpenMode::Whole;
    if (!r.noKey) {
        decodeAll(&r);
        r.decodedInPlace = true;
    }
    *record = std::move(r);
    return 0;
}

int OpenArchiveReaderFromMemory(ArchiveOpenRecord* record, uint8_t* image, uint64_t imageSize, int copy,
                                int keepStoredForm, const char* keyString, const char* path) {
    if (!record || record->mode != ArchiveOpenMode::Closed || !image || imageSize < kArchiveHeaderSize)
        return -1;
    ArchiveOpenRecord r;
    r.keyString = cutKeyString(keyString);
    r.baseKey = MakeArchiveKey(r.keyString.c_str(), r.keyString.size());
    if (path) r.path = path;
    r.totalSize = imageSize;
    // Without copy, the caller's image is used directly and must outlive the record.
    if (copy) {
        r.ownedImage.reset(new (std::nothrow) uint8_t[imageSize]);
        if (!r.ownedImage) return -1;
        std::memcpy(r.ownedImage.get(), image, imageSize);
        r.image = r.ownedImage.get();
        r.copied = true;
    } else {
        r.image = image;
    }
    // true selects the default code page for memory images.
    if (!takeHeader(&r, r.image, true)) return -1;
    setUpVariant(&r);
    std::vector<uint8_t> stored;
    if (!storedHeaderFromImage(r, r.image, r.totalSize, &stored) || !decodeHeaderBlock(&r, std::move(stored)))
        return -1;
    r.mode = ArchiveOpenMode::Memory;
    // A caller image that is not copied stays in stored form only when keepStoredForm is set.
    if (!r.noKey && (copy || !keepStoredForm)) {
        decodeAll(&r);
        r.decodedInPlace = true;
    }
    *record = std::move(r);
    return 0;
}

int CloseArchiveReader(ArchiveOpenRecord* record) {
    if (!record) return 0;
    switch (record->mode) {
        case ArchiveOpenMode::Stream:
            Fil_StreamClose(record->stream);
            break;
        case ArchiveOpenMode::Memory:
            // The caller's image goes back to its stored form.
            if (!record->copied && record->decodedInPlace && !record->noKey && !record->variant)
                decodeAll(record);
            break;
        default:
            break;
    }
    *record = ArchiveOpenRecord{};
    return 0;
}

uint8_t* ArchiveImageBase(const ArchiveOpenRecord* record) {
    if (!record || (record->mode != ArchiveOpenMode::Memory && record->mode != ArchiveOpenMode::Whole))
        return nullptr;
    return record->image;
}

int ArchiveFileLocation(const ArchiveOpenRecord* record, const std::string& utf8Name, uint64_t* dataPosition,
                        uint64_t* size) {
    if (!record || record->mode == ArchiveOpenMode::Closed) return -1;
    auto found = FindArchiveEntry(*record, Utf8ToArchiveText(record->codePage, utf8Name));
    if (!found) return -1;
    // The position is absolute in the archive: the data start plus the entry's offset. The size is
    // the decoded size. The name is resolved from the current directory.
    if (dataPosition) *dataPosition = record->header.dataStart + found->entry.dataOffset;
    if (size) *size = found->entry.size;
    return 0;
}

bool ArchiveReadFileEntry(const ArchiveOpenRecord& record, uint64_t offset, ArchiveFileEntry* entry) {
    const uint64_t size = record.headerBlock.size();
    const uint64_t base = record.header.fileTableOffset;
    // The offset is relative to the file table, and the whole entry must lie inside the block.
    if (base > size || !fits(offset, kArchiveFileEntrySize, size - base)) return false;
    const uint8_t* p = record.headerBlock.data() + base + offset;
    entry->nameOffset = load64(p);
    entry->attributes = load64(p + 8);
    entry->creationTime = load64(p + 16);
    entry->accessTime = load64(p + 24);
    entry->writeTime = load64(p + 32);
    entry->dataOffset = load64(p + 40);
    entry->size = load64(p + 48);
    entry->lzSize = load64(p + 56);
    entry->huffmanSize = load64(p + 64);
    return true;
}

bool ArchiveReadDirectory(const ArchiveOpenRecord& record, uint64_t offset,
                          ArchiveDirectoryRecord* directory) {
    const uint64_t size = record.headerBlock.size();
    const uint64_t base = record.header.directoryTableOffset;
    if (base > size || !fits(offset, kArchiveDirectoryRecordSize, size - base)) return false;
    const uint8_t* p = record.headerBlock.data() + base + offset;
    directory->entryOffset = load64(p);
    directory->parentOffset = load64(p + 8);
    directory->entryCount = load64(p + 16);
    directory->firstEntryOffset = load64(p + 24);
    return true;
}

bool ArchiveReadName(const ArchiveOpenRecord& record, uint64_t offset, std::string_view* upper,
                     std::string_view* stored) {
    const uint64_t size = record.headerBlock.size();
    if (!fits(offset, 4, size)) return false;
    const uint8_t* p = record.headerBlock.data() + offset;
    // Layout at offset: a 16-bit unit count, a 16-bit byte sum, then the upper-cased form and the
    // stored form, each units × 4 bytes.
    const uint64_t bytes = static_cast<uint64_t>(load16(p)) * 4;
    if (!fits(offset + 4, 2 * bytes, size)) return false;
    const char* text = reinterpret_cast<const char*>(p + 4);
    if (upper) *upper = std::string_view(text, bytes);
    if (stored) *stored = std::string_view(text + bytes, bytes);
    return true;
}

std::optional<uint64_t> ArchiveWalkDirectories(const ArchiveOpenRecord& record, uint64_t from,
                                               std::string_view folderPath) {
    uint64_t dir = from;
    size_t pos = 0;
    // An empty component before a separator, as from a leading "/", restarts at the root. A
    // trailing empty component is ignored. Each other component must name a folder in the current
    // one. Example: "/a/b/" goes root, a, b.
    while (pos < folderPath.size()) {
        size_t sep = nextSeparator(record.codePage, folderPath, pos);
        std::string_view component =
            folderPath.substr(pos, sep == std::string_view::npos ? std::string_view::npos : sep - pos);
        if (component.empty()) {
            if (sep != std::string_view::npos) dir = record.rootDirectory;
        } else {
            auto found = findInDirectory(record, dir, makeSearchName(record.codePage, component), true);
            if (!found) return std::nullopt;
            dir = found->entry.dataOffset;
        }
        if (sep == std::string_view::npos) break;
        pos = sep + ArchiveCharAt(record.codePage, folderPath, sep).length;
    }
    return dir;
}

std::optional<ArchiveEntryRef> FindArchiveEntry(const ArchiveOpenRecord& record, std::string_view path) {
    if (record.mode == ArchiveOpenMode::Closed) return std::nullopt;
    // The folder part is everything up to the last separator.
    size_t last = std::string_view::npos;
    // Scans whole characters to find the last separator.
    for (size_t pos = 0; pos < path.size();) {
        ArchiveChar c = ArchiveCharAt(record.codePage, path, pos);
        if (c.ascii == '\\' || c.ascii == '/') last = pos;
        pos += c.length;
    }
    uint64_t dir = record.currentDirectory;
    std::string_view name = path;
    if (last != std::string_view::npos) {
        const size_t separatorLength = ArchiveCharAt(record.codePage, path, last).length;
        // The folder part, with its final separator, is walked from the current directory; what
        // follows is the file name.
        auto reached = ArchiveWalkDirectories(record, dir, path.substr(0, last + separatorLength));
        if (!reached) return std::nullopt;
        dir = *reached;
        name = path.substr(last + separatorLength);
    }
    // A path ending in a separator names no file.
    if (name.empty()) return std::nullopt;
    return findInDirectory(record, dir, makeSearchName(record.codePage, name), false);
}

int ArchiveChangeDirCode(ArchiveOpenRecord* record, const std::string& utf8Path) {
    if (!record || record->mode == ArchiveOpenMode::Closed) return -1;
    auto reached = ArchiveWalkDirectories(*record, record->currentDirectory,
                                          Utf8ToArchiveText(record->codePage, utf8Path));
    // On failure the current directory is unchanged.
    if (!reached) return -1;
    record->currentDirectory = *reached;
    return 0;
}

ArchiveKey ArchiveFileKey(const ArchiveOpenRecord& record, const ArchiveFileEntry& entry,
                          uint64_t directory) {
    std::string text = record.keyString;
    auto appendName = [&](uint64_t nameOffset) {
        std::string_view upper;
        if (!ArchiveReadName(record, nameOffset, &upper, nullptr)) return;
        // Cut to the text's length in the code page, so the zero padding is left out.
        text.append(upper.substr(0, ArchiveTextLength(record.codePage, upper)));
    };
    appendName(entry.nameOffset);
    // The folders from the innermost out, the root left out; a damaged
    // parent chain ends at the length limit.
    uint64_t dirOffset = directory;
    // The root has no parent and adds no name. Example: key "k" and file "A.PNG" in IMG inside
    // DATA under the root give "kA.PNGIMGDATA". The depth count and length limit end a looping
    // chain.
    for (int depth = 0; depth < 4096 && text.size() < kArchiveFileKeyStringMax; ++depth) {
        ArchiveDirectoryRecord dir;
        if (!ArchiveReadDirectory(record, dirOffset, &dir) || dir.parentOffset == kArchiveNone) break;
        ArchiveFileEntry own;
        if (!ArchiveReadFileEntry(record, dir.entryOffset, &own)) break;
        appendName(own.nameOffset);
        dirOffset = dir.parentOffset;
    }
    if (text.size() > kArchiveFileKeyStringMax) text.resize(kArchiveFileKeyStringMax);
    return MakeArchiveKey(text.data(), text.size());
}

void ArchiveUnkeyRun(const ArchiveOpenRecord& record, const ArchiveKey& key, const uint8_t* variantTables,
                     uint8_t* bytes, size_t length, uint64_t position) {
    // Nothing happens for noKey archives or empty runs.
    if (record.noKey || length == 0) return;
    if (!record.variant) {
        ArchiveXorInPlace(bytes, length, position, key);
        return;
    }
    if (!variantTables) {
        reportMissingTables();
        return;
    }
    // Variant archives run over the key positions from position to position + length.
    VariantCipher(bytes, variantTables, static_cast<int64_t>(position),
                  static_cast<int64_t>(position + length), true);
}
