/*
 * Assembles whole archive images in the layout the reader parses: a fixed header, the stored file
 * runs, then a header block holding the name, file and directory tables. WriteArchive builds a
 * Node tree from the entry paths and lays out names and breadth-first table offsets. It then
 * encodes, keys and appends each file's run, and finally stores the header block in
 * Huffman-over-LZ form unless headerPlain is set. Variants above 330 replace the XOR key with
 * VariantCipher and add image layers and a header scramble. The key-table writers plant key
 * characters into seeded filler, set a check byte, and scramble or AES-CTR encrypt.
 */
#include "support/archive_writer.h"

#include <zlib.h>

#include <cstring>
#include <deque>
#include <random>

#include "data/archive/archive_aes.h"
#include "data/archive/archive_code_page.h"
#include "data/archive/archive_reader.h"
#include "data/archive/archive_variant.h"
#include "data/game_data_search.h"
#include "data/key_material.h"
#include "support/archive_encoders.h"

namespace {

// Node 0 is the root directory, with an empty name. entry points into the caller's entries vector,
// which outlives the tree within WriteArchive.
struct Node {
    std::string name;  // in the archive's code page
    bool directory = true;
    int parent = -1;
    std::vector<int> children;
    const ArchiveWriterEntry* entry = nullptr;
    // Offsets into names, files and dirs; dirOffset is set only for directories, and firstChild is
    // the file-table offset of a directory's first child entry.
    uint64_t nameOffset = 0;
    uint64_t entryOffset = 0;
    uint64_t dirOffset = 0;
    uint64_t firstChild = 0;
};

// The key derivation, written apart from the reader's with zlib's CRC-32.
std::array<uint8_t, 7> keyOf(std::string text) {
    // Text shorter than four characters is extended with the default key string.
    if (text.size() < 4) text += KeyMaterial_Get("archive.default_key").value_or("");
    std::string even, odd;
    for (size_t i = 0; i < text.size(); ++i)
        (i % 2 ? odd : even).push_back(text[i]);
    uLong a = crc32(0, reinterpret_cast<const Bytef*>(even.data()), static_cast<uInt>(even.size()));
    uLong b = crc32(0, reinterpret_cast<const Bytef*>(odd.data()), static_cast<uInt>(odd.size()));
    // The key is the four bytes of the CRC of the even-indexed characters, then the low three
    // bytes of the CRC of the odd-indexed ones, each least significant first.
    return {static_cast<uint8_t>(a),       static_cast<uint8_t>(a >> 8), static_cast<uint8_t>(a >> 16),
            static_cast<uint8_t>(a >> 24), static_cast<uint8_t>(b),      static_cast<uint8_t>(b >> 8),
            static_cast<uint8_t>(b >> 16)};
}

// The key index continues from position, so position 10 starts at key[3], and two calls over
// adjacent ranges equal one call over both.
void xorKey(uint8_t* bytes, size_t n, uint64_t position, const std::array<uint8_t, 7>& key) {
    for (size_t i = 0; i < n; ++i)
        bytes[i] ^= key[(position + i) % 7];
}

// The same seed always yields the same bytes: the low 8 bits of each mt19937 output.
std::vector<uint8_t> filler(size_t size, uint32_t seed) {
    std::mt19937 random(seed);
    std::vector<uint8_t> out(size);
    for (auto& b : out)
        b = static_cast<uint8_t>(random());
    return out;
}

}  // namespace

std::vector<ArchiveWriterEntry> ArchiveEntries(const std::vector<std::pair<std::string, std::string>>& files,
                                               ArchiveStoredForm form) {
    std::vector<ArchiveWriterEntry> out;
    // Each entry copies its bytes and leaves every timestamp zero.
    for (const auto& [path, bytes] : files) {
        ArchiveWriterEntry e;
        e.path = path;
        e.data.assign(bytes.begin(), bytes.end());
        e.form = form;
        out.push_back(std::move(e));
    }
    return out;
}

std::vector<uint8_t> WriteArchive(const std::vector<ArchiveWriterEntry>& entries,
                                  const ArchiveWriterOptions& options) {
    const uint32_t cp = options.codePage;
    // Only variants above 330 switch to the variant cipher and the extra layers; other variant
    // numbers differ here only in the flags.
    const bool variant = options.variant > 330;
    // A given key string is cut to 63 characters.
    const std::string keyString = options.keyString ? options.keyString->substr(0, 63)
                                                    : KeyMaterial_Get("archive.default_key").value_or("");
    uint8_t tables[kVariantTableSize];
    DeriveVariantTables(options.reserve.data(), tables);

    // The tree of folders and files.
    std::vector<Node> nodes(1);
    for (const ArchiveWriterEntry& e : entries) {
        int at = 0;
        size_t pos = 0;
        // Empty components are skipped, so doubled or leading slashes collapse, and a path ending
        // in "/" creates only folders.
        while (pos < e.path.size()) {
            size_t slash = e.path.find('/', pos);
            std::string component =
                e.path.substr(pos, slash == std::string::npos ? std::string::npos : slash - pos);
            pos = slash == std::string::npos ? e.path.size() : slash + 1;
            if (component.empty()) continue;
            const bool isFile = slash == std::string::npos;
            std::string name = Utf8ToArchiveText(cp, component);
            int found = -1;
            for (int c : nodes[at].children)
                if (nodes[c].name == name && nodes[c].directory != isFile) found = c;
            if (found < 0) {
                Node n;
                n.name = name;
                n.directory = !isFile;
                n.parent = at;
                if (isFile) n.entry = &e;
                nodes.push_back(n);
                found = static_cast<int>(nodes.size() - 1);
                nodes[at].children.push_back(found);
            }
            at = found;
        }
    }

    // Name table, file table and directory table, breadth first so that the
    // entries of a directory follow one another.
    std::vector<uint8_t> names, files, dirs;
    // Each record holds a 2-byte unit count, a 2-byte sum of the uppercased bytes, then the
    // uppercased and original names, each padded with NULs to units * 4. The +1 guarantees at
    // least one NUL: a 5-byte name takes 2 units, and an 8-byte name takes 3.
    auto addName = [&](const std::string& name) {
        uint64_t offset = names.size();
        std::string upper = ArchiveUpper(cp, name);
        uint16_t parity = 0;
        for (unsigned char c : upper)
            parity = static_cast<uint16_t>(parity + c);
        uint16_t units = static_cast<uint16_t>(name.size() / 4 + 1);
        names.push_back(static_cast<uint8_t>(units));
        names.push_back(static_cast<uint8_t>(units >> 8));
        names.push_back(static_cast<uint8_t>(parity));
        names.push_back(static_cast<uint8_t>(parity >> 8));
        upper.resize(units * 4u, '\0');
        std::string stored = name;
        stored.resize(units * 4u, '\0');
        names.insert(names.end(), upper.begin(), upper.end());
        names.insert(names.end(), stored.begin(), stored.end());
        return offset;
    };
    for (Node& n : nodes)
        n.nameOffset = addName(n.name);
    nodes[0].entryOffset = 0;
    nodes[0].dirOffset = 0;
    // Offset 0 in both tables is the root's, so children start one entry and one record in.
    uint64_t fileBytes = kArchiveFileEntrySize, dirBytes = kArchiveDirectoryRecordSize;
    std::deque<int> queue{0};
    // Breadth-first order gives each directory's children consecutive file entries starting at
    // firstChild. A subdirectory's dirOffset is assigned when its parent is visited, before the
    // subdirectory is dequeued.
    while (!queue.empty()) {
        Node& d = nodes[queue.front()];
        queue.pop_front();
        d.firstChild = fileBytes;
        for (int c : d.children) {
            nodes[c].entryOffset = fileBytes;
            fileBytes += kArchiveFileEntrySize;
            if (nodes[c].directory) {
                nodes[c].dirOffset = dirBytes;
                dirBytes += kArchiveDirectoryRecordSize;
                queue.push_back(c);
            }
        }
    }
    files.assign(fileBytes, 0);
    dirs.assign(dirBytes, 0);

    // Stored runs.
    std::vector<uint8_t> data;
    const uint64_t span = uint64_t{options.huffmanSpanKiB} * 1024;
    for (Node& n : nodes) {
        ArchiveFileEntry fe;
        fe.nameOffset = n.nameOffset;
        if (n.directory) {
            fe.attributes = kArchiveDirectoryAttribute;
            fe.dataOffset = n.dirOffset;
            fe.size = 0;
            ArchiveDirectoryRecord dr;
            dr.entryOffset = n.entryOffset;
            // The root's record has no parent, while its children point at record 0.
            dr.parentOffset = n.parent < 0 ? kArchiveNone : nodes[n.parent].dirOffset;
            dr.entryCount = n.children.size();
            dr.firstEntryOffset = n.firstChild;
            StoreArchiveDirectoryRecord(dr, dirs.data() + n.dirOffset);
        } else {
            const ArchiveWriterEntry& e = *n.entry;
            fe.attributes = 0x20;
            fe.creationTime = e.creationTime;
            fe.accessTime = e.accessTime;
            fe.writeTime = e.writeTime;
            fe.size = e.data.size();
            std::vector<uint8_t> stage = e.data;
            // Huffman coding is applied over the LZ output, and lzSize and huffmanSize record each
            // stage's length.
            const bool lz = e.form == ArchiveStoredForm::Lz || e.form == ArchiveStoredForm::LzHuffman;
            const bool huffman =
                e.form == ArchiveStoredForm::Huffman || e.form == ArchiveStoredForm::LzHuffman;
            if (lz) {
                stage = ArchiveLzEncode(stage);
                fe.lzSize = stage.size();
            }
            std::vector<uint8_t> run = stage;
            if (huffman) {
                const uint64_t s = stage.size();
                // With a span, only the first and last span bytes are Huffman coded together, and
                // the middle is appended raw after the coded block. Stages up to twice the span
                // are coded whole. Example: span 4 KiB and a 20 KiB stage code 8 KiB and append 12
                // KiB unchanged.
                if (options.huffmanSpanKiB == 255 || s <= 2 * span) {
                    run = ArchiveHuffmanEncode(stage);
                    fe.huffmanSize = run.size();
                } else {
                    std::vector<uint8_t> ends(stage.begin(), stage.begin() + span);
                    ends.insert(ends.end(), stage.end() - span, stage.end());
                    run = ArchiveHuffmanEncode(ends);
                    fe.huffmanSize = run.size();
                    run.insert(run.end(), stage.begin() + span, stage.end() - span);
                }
            }
            if (!options.noKey) {
                // Both ciphers start counting at the file's original size rather than zero.
                if (variant) {
                    VariantCipher(run.data(), tables, static_cast<int64_t>(fe.size),
                                  static_cast<int64_t>(fe.size + run.size()), true);
                } else {
                    // The file key is the key string, the uppercased name, then the uppercased
                    // names of each ancestor from nearest outwards, excluding the root, capped at
                    // 2040 characters.
                    std::string fileKey = keyString + ArchiveUpper(cp, n.name);
                    for (int d = n.parent; d > 0; d = nodes[d].parent)
                        fileKey += ArchiveUpper(cp, nodes[d].name);
                    if (fileKey.size() > 2040) fileKey.resize(2040);
                    xorKey(run.data(), run.size(), fe.size, keyOf(fileKey));
                }
            }
            // dataOffset is relative to the start of the data region, which begins right after the
            // fixed header.
            fe.dataOffset = data.size();
            data.insert(data.end(), run.begin(), run.end());
        }
        StoreArchiveFileEntry(fe, files.data() + n.entryOffset);
    }

    std::vector<uint8_t> block = names;
    block.insert(block.end(), files.begin(), files.end());
    block.insert(block.end(), dirs.begin(), dirs.end());
    // The header block is keyed from position 0 with the bare key string.
    std::vector<uint8_t> storedBlock =
        options.headerPlain ? block : ArchiveHuffmanEncode(ArchiveLzEncode(block));
    if (!options.noKey) {
        if (variant)
            VariantCipher(storedBlock.data(), tables, 0, static_cast<int64_t>(storedBlock.size()), true);
        else
            xorKey(storedBlock.data(), storedBlock.size(), 0, keyOf(keyString));
    }

    ArchiveHeader h;
    h.magic = kArchiveMagic;
    h.version = options.version;
    // Records the block's size before encoding, not the stored size.
    h.headerBlockSize = static_cast<uint32_t>(block.size());
    h.dataStart = kArchiveHeaderSize;
    h.headerBlockOffset = kArchiveHeaderSize + data.size();
    h.fileTableOffset = names.size();
    h.directoryTableOffset = names.size() + files.size();
    h.codePage = cp;
    // The variant number occupies the upper 16 bits of the flags.
    h.flags = (options.noKey ? kArchiveFlagNoKey : 0) | (options.headerPlain ? kArchiveFlagHeaderPlain : 0) |
              (uint32_t{options.variant} << 16);
    h.huffmanSpanKiB = options.huffmanSpanKiB;
    std::memcpy(h.reserve, options.reserve.data(), kArchiveReserveSize);
    std::vector<uint8_t> out(kArchiveHeaderSize);
    StoreArchiveHeader(h, out.data());
    out.insert(out.end(), data.begin(), data.end());
    out.insert(out.end(), storedBlock.begin(), storedBlock.end());
    // The layers and the header scramble act on the finished image, header included, so they must
    // come last.
    if (variant) {
        ApplyArchiveImageLayers(out.data(), out.size(), keyString, options.variant);
        ScrambleArchiveHeader(out.data(), 1);
    }
    return out;
}

std::vector<uint8_t> WriteKeyTableScrambled(const std::string& key, const KeyTableOptions& options) {
    std::vector<uint8_t> file =
        filler(options.size ? options.size : kKeyTableScrambledCheckOffset + 1, options.fillerSeed);
    file[0] = kKeyTableFormScrambled;
    file[2] = options.extensionIndex;
    file[19] = static_cast<uint8_t>(key.size());
    // Positions are computed after the filler, form byte, extension and length are set, since the
    // call receives the file's bytes.
    auto positions = KeyTableCharPositions(kKeyTableFormScrambled, key.size(), file.data(), file.size());
    for (size_t i = 0; i < positions.size(); ++i)
        file[positions[i]] = static_cast<uint8_t>(key[i]);
    if (file.size() > kKeyTableScrambledCheckOffset)
        file[kKeyTableScrambledCheckOffset] =
            static_cast<uint8_t>(KeyTableCheckValue(kKeyTableFormScrambled) + (options.wrongCheck ? 1 : 0));
    // Scrambling runs after the key and the check are planted, covering bytes from 20 up to the
    // check offset and seeded with filler byte 4.
    KeyTableRandScramble(kKeyTableFormScrambled, file.data(), 20,
                         std::min(kKeyTableScrambledCheckOffset, file.size()), file[4]);
    return file;
}

std::vector<uint8_t> WriteKeyTableProtected(const std::string& key, const KeyTableOptions& options) {
    std::vector<uint8_t> file = filler(options.size ? options.size : 4096, options.fillerSeed);
    file[0] = kKeyTableFormProtected;
    file[2] = options.extensionIndex;
    file[19] = static_cast<uint8_t>(key.size());
    auto positions = KeyTableCharPositions(kKeyTableFormProtected, key.size(), file.data(), file.size());
    for (size_t i = 0; i < positions.size(); ++i)
        file[positions[i]] = static_cast<uint8_t>(key[i]);
    file.back() =
        static_cast<uint8_t>(KeyTableCheckValue(kKeyTableFormProtected) + (options.wrongCheck ? 1 : 0));
    uint8_t aesKey[16], counter[16];
    // The AES key and counter are derived from the finished plain file, then bytes 30 up to but
    // excluding the last are encrypted, so the first 30 bytes and the check byte stay plain.
    KeyTableProtectedKey(file.data(), file.size(), aesKey, counter);
    AesCtr aes;
    AesInit(&aes, aesKey, counter);
    AesCtrXcrypt(&aes, file.data() + 30, file.size() - 31);
    return file;
}

std::vector<uint8_t> WriteGameFileData(const std::string& key, const KeyTableOptions& options) {
    std::vector<uint8_t> file =
        filler(options.size ? options.size : kGameFileDataCheckOffset + 1, options.fillerSeed);
    file[0] = kKeyTableFormGameFile;
    file[9] = static_cast<uint8_t>(key.size());
    auto positions = KeyTableCharPositions(kKeyTableFormGameFile, key.size(), file.data(), file.size());
    for (size_t i = 0; i < positions.size(); ++i)
        file[positions[i]] = static_cast<uint8_t>(key[i]);
    // The length sits at byte 9 here, and scrambling covers bytes 10 up to the check offset.
    file[kGameFileDataCheckOffset] =
        static_cast<uint8_t>(KeyTableCheckValue(kKeyTableFormGameFile) + (options.wrongCheck ? 1 : 0));
    KeyTableRandScramble(kKeyTableFormGameFile, file.data(), 10, kGameFileDataCheckOffset, file[4]);
    return file;
}

std::vector<uint8_t> WriteKeyTableReference(const KeyTableOptions& options) {
    std::vector<uint8_t> file = filler(options.size ? options.size : 256, options.fillerSeed);
    // Only the form byte is set; the rest is seeded filler.
    file[0] = kKeyTableFormGameFile;
    return file;
}
