/*
 * Derives and applies the variant archive cipher. Key-material integers, looked up by section
 * name, and the 15 reserve bytes of a header seed an MsvcRand stream. That stream, shifted and
 * XOR-ed with reserve bytes, fills three 256-byte tables or an AES key and counter.
 * LoadArchiveImage reads a file whole and restores its header. ApplyArchiveImageLayers then runs
 * the table cipher over the image between its first and last 64 bytes, and AES-CTR over up to 1024
 * bytes after the header and from the header-block offset to the end. One mutex guards the cache
 * of tables per reserve and the global variant state; mode 11 copies cached tables into that state
 * for CurrentVariantTables.
 */
#include "data/archive/archive_variant.h"

#include <array>
#include <cstdio>
#include <cstring>
#include <map>
#include <mutex>

#include "data/archive/archive_aes.h"
#include "data/archive/archive_coders.h"
#include "data/key_material.h"
#include "data/msvc_rand.h"
#include "platform/files/fil.h"
#include "platform/files/game_files.h"

namespace {

using Tables = std::array<uint8_t, kVariantTableSize>;

// Guards both g_cache and ArchiveVariantState; cachedTables does not lock, so its caller must
// already hold this mutex.
std::mutex g_lock;
std::map<std::string, Tables> g_cache;

uint32_t keyInt(const std::string& name) {
    return static_cast<uint32_t>(KeyMaterial_GetInt(name, 0));
}

// A seed mixed from reserve bytes: each chosen byte shifted into place and
// XOR-ed with the section's constant. The choice of bytes and shifts is key
// material.
uint32_t reserveSeed(const uint8_t reserve[kArchiveReserveSize], const std::string& section, int byteCount) {
    uint32_t seed = keyInt(section + ".seed_xor");
    for (int k = 0; k < byteCount; ++k) {
        const std::string n = std::to_string(k);
        // Reducing the index modulo kArchiveReserveSize keeps it inside the 15 reserve bytes, and
        // masking the shift with 31 keeps it within a 32-bit word.
        uint32_t index = keyInt(section + ".seed_byte" + n) % kArchiveReserveSize;
        uint32_t shift = keyInt(section + ".seed_shift" + n) & 31;
        seed ^= static_cast<uint32_t>(reserve[index]) << shift;
    }
    return seed;
}

void fillTables(MsvcRand& rand, const uint8_t reserve[kArchiveReserveSize], const std::string& section,
                uint8_t tables[kVariantTableSize]) {
    const uint32_t shift = keyInt(section + ".rand_shift") & 15;
    const uint32_t step = keyInt(section + ".reserve_step");
    // The stream is consumed T0 first, then T1, then T2, which is 768 Next calls; a writer must
    // draw in the same order to get equal tables.
    for (size_t t = 0; t < 3; ++t)
        for (size_t i = 0; i < 256; ++i)
            tables[t * 256 + i] = static_cast<uint8_t>((static_cast<uint32_t>(rand.Next()) >> shift) ^
                                                       reserve[(i * step + t) % kArchiveReserveSize]);
}

const Tables& cachedTables(const uint8_t reserve[kArchiveReserveSize]) {
    // The 15 raw reserve bytes form the map key, so each distinct reserve gets its own entry; this
    // file never erases entries.
    std::string key(reinterpret_cast<const char*>(reserve), kArchiveReserveSize);
    auto it = g_cache.find(key);
    if (it == g_cache.end()) {
        Tables t;
        DeriveVariantTables(reserve, t.data());
        // std::map nodes do not move on insert, so the returned reference stays valid after later
        // insertions.
        it = g_cache.emplace(key, t).first;
    }
    return it->second;
}

uint64_t load64(const uint8_t* p) {
    uint64_t v = 0;
    // Reads 8 bytes little-endian: p[7] ends up in the top byte.
    for (int i = 7; i >= 0; --i)
        v = (v << 8) | p[i];
    return v;
}

// The plain file behind a path, found whatever its letter case.
FILE* openPlain(const std::string& path) {
    bool exists = false;
    std::string actual = Fil_ResolvePlainPath(path, &exists);
    return exists ? GameFiles_OpenReadStream(actual) : nullptr;
}

}  // namespace

void SetArchiveVariant(int number) {
    std::lock_guard<std::mutex> g(g_lock);
    ArchiveVariantState.number = number;
    // This uses the same bound above 330 that VariantCipherSetup checks before doing anything.
    ArchiveVariantState.active = number > 330;
}

int ArchiveVariantNumber() {
    std::lock_guard<std::mutex> g(g_lock);
    return ArchiveVariantState.number;
}

bool ArchiveVariantActive() {
    std::lock_guard<std::mutex> g(g_lock);
    return ArchiveVariantState.active;
}

const uint8_t* CurrentVariantTables() {
    std::lock_guard<std::mutex> g(g_lock);
    // The pointer refers to the shared array, so a later mode 11 setup rewrites what it points at;
    // OpenArchivedFile copies the bytes right away.
    return ArchiveVariantState.haveCurrent ? ArchiveVariantState.current.data() : nullptr;
}

void DeriveVariantTables(const uint8_t reserve[kArchiveReserveSize], uint8_t tables[kVariantTableSize]) {
    MsvcRand rand(reserveSeed(reserve, "variant_table", 4));
    fillTables(rand, reserve, "variant_table", tables);
}

void DeriveImageLayerTables(const uint8_t reserve[kArchiveReserveSize], const std::string& keyString,
                            uint8_t tables[kVariantTableSize]) {
    uint8_t key[64] = {};
    // An empty key string falls back to a default from key material, or to empty text when there
    // is none.
    std::string text =
        keyString.empty() ? KeyMaterial_Get("image_layer.default_key").value_or("") : keyString;
    // At most 63 bytes go into the zeroed 64-byte buffer, and the CRC covers all 64 bytes; key
    // strings that share their first 63 bytes give the same tables.
    std::memcpy(key, text.data(), text.size() < 63 ? text.size() : 63);
    MsvcRand rand(reserveSeed(reserve, "image_layer", 2) ^ Crc32(key, sizeof key));
    fillTables(rand, reserve, "image_layer", tables);
}

void ArchiveImageAesKey(const uint8_t reserve[kArchiveReserveSize], uint8_t key[16], uint8_t counter[16]) {
    // 32 Next calls in total: the 16 key bytes are drawn first, then the 16 counter bytes.
    MsvcRand rand(keyInt("image_aes.seed_xor") ^ Crc32(reserve, kArchiveReserveSize));
    const uint32_t shift = keyInt("image_aes.rand_shift") & 15;
    const uint32_t step = keyInt("image_aes.reserve_step");
    const uint32_t counterOffset = keyInt("image_aes.counter_offset");
    for (uint32_t i = 0; i < 16; ++i)
        key[i] = static_cast<uint8_t>(reserve[(i * step) % kArchiveReserveSize] ^
                                      (static_cast<uint32_t>(rand.Next()) >> shift));
    for (uint32_t i = 0; i < 16; ++i)
        counter[i] = static_cast<uint8_t>(reserve[(i * step + counterOffset) % kArchiveReserveSize] ^
                                          (static_cast<uint32_t>(rand.Next()) >> shift));
}

void VariantCipherSetup(int mode, int variantNumber, const uint8_t reserve[kArchiveReserveSize],
                        uint8_t* image, int64_t start, int64_t end, const std::string& keyString) {
    // Every mode does nothing for a variant number of 330 or below, or for a null reserve.
    if (variantNumber <= 330 || !reserve) return;
    if (mode == 0) {
        if (!image || end <= start) return;
        Tables t;
        DeriveImageLayerTables(reserve, keyString, t.data());
        // false: the image is the whole file, so start and end are offsets into it.
        VariantCipher(image, t.data(), start, end, false);
        return;
    }
    // Mode 1 only fills the cache; mode 11 also publishes the tables.
    if (mode != 1 && mode != 11) return;
    std::lock_guard<std::mutex> g(g_lock);
    const Tables& t = cachedTables(reserve);
    if (mode == 11) {
        ArchiveVariantState.current = t;
        ArchiveVariantState.haveCurrent = true;
    }
}

void VariantCipher(uint8_t* buffer, const uint8_t* tables, int64_t start, int64_t end, bool bufferIsAtStart) {
    if (!buffer || !tables || end <= start || start < 0) return;
    uint8_t* p = bufferIsAtStart ? buffer : buffer + start;
    const uint8_t* t0 = tables;
    const uint8_t* t1 = tables + 256;
    const uint8_t* t2 = tables + 512;
    uint64_t pos = static_cast<uint64_t>(start);
    const uint64_t stop = static_cast<uint64_t>(end);
    // Handles single bytes until pos reaches a multiple of 256. For example, start 300 processes
    // 300 to 511 here (212 bytes), and blocks follow from 512.
    while (pos < stop && (pos & 255) != 0) {
        *p++ ^= t0[pos & 255] ^ t1[(pos >> 8) & 255] ^ t2[(pos >> 16) & 255];
        ++pos;
    }
    // Within an aligned block of 256 positions T1 and T2 give one byte.
    while (stop - pos >= 256) {
        // Inside the block, pos & 255 runs 0 to 255, so t0 is indexed by i directly.
        const uint8_t high = t1[(pos >> 8) & 255] ^ t2[(pos >> 16) & 255];
        for (int i = 0; i < 256; ++i)
            p[i] ^= static_cast<uint8_t>(t0[i] ^ high);
        p += 256;
        pos += 256;
    }
    // The tail covers the final partial block, fewer than 256 positions.
    while (pos < stop) {
        *p++ ^= t0[pos & 255] ^ t1[(pos >> 8) & 255] ^ t2[(pos >> 16) & 255];
        ++pos;
    }
}

// The mode is ignored because XOR with the same stream both scrambles and restores.
void ScrambleArchiveHeader(uint8_t* header, int) {
    if (!header) return;
    // The reserve lies at offsets 49 to 63, outside the XOR-ed bytes 8 to 39, so it reads the same
    // before and after scrambling and yields the same seed.
    const uint8_t* reserve = header + 49;
    MsvcRand rand(reserveSeed(reserve, "header_scramble", 3));
    for (int field = 0; field < 4; ++field) {
        uint64_t word = 0;
        for (int k = 0; k < 5; ++k)
            word |= static_cast<uint64_t>(rand.Next()) << (15 * k);
        // The four fields at offsets 8, 16, 24 and 32 are each XOR-ed with their word in
        // little-endian byte order.
        uint8_t* p = header + 8 + 8 * field;
        for (int i = 0; i < 8; ++i)
            p[i] ^= static_cast<uint8_t>(word >> (8 * i));
    }
}

void ApplyArchiveImageLayers(uint8_t* image, uint64_t size, const std::string& keyString, int variantNumber) {
    if (!image || size < 64) return;
    const uint8_t* reserve = image + 49;
    // The last 64 bytes stay outside the whole-file layer.
    if (size >= 128)
        VariantCipherSetup(0, variantNumber, reserve, image, 64, static_cast<int64_t>(size - 64), keyString);

    uint8_t key[16], counter[16];
    ArchiveImageAesKey(reserve, key, counter);
    AesCtr aes;
    AesInit(&aes, key, counter);
    // An image of 100 bytes gives 36 bytes here; larger images are capped at 1024.
    uint64_t first = size - 64 < 1024 ? size - 64 : 1024;
    AesCtrXcrypt(&aes, image + 64, static_cast<size_t>(first));
    // Read after the header is restored, because the scramble XORs this field. The second region
    // continues the same counter stream, so the two calls must stay in this order.
    const uint64_t headerBlockOffset = load64(image + 16);
    // An offset at or beyond the end skips the second region.
    if (headerBlockOffset < size)
        AesCtrXcrypt(&aes, image + headerBlockOffset, static_cast<size_t>(size - headerBlockOffset));
}

uint8_t* LoadArchiveImage(const std::string& path, uint8_t* buffer, int64_t expectedSize,
                          const std::string& keyString, int variantNumber) {
    if (!buffer || expectedSize < 64) return nullptr;
    FILE* f = openPlain(path);
    if (!f) return nullptr;
    uint8_t header[64];
    bool ok = std::fread(header, 1, 64, f) == 64;
    ScrambleArchiveHeader(header, -1);
    int64_t size = -1;
    // The size is found by seeking to the end and then taking the position.
    if (ok && fseeko(f, 0, SEEK_END) == 0) size = ftello(f);
    // The size is checked before the read, so a file that grew since it was
    // measured never overruns the buffer.
    ok = ok && size == expectedSize && fseeko(f, 0, SEEK_SET) == 0 &&
         std::fread(buffer, 1, static_cast<size_t>(size), f) == static_cast<size_t>(size);
    std::fclose(f);
    if (!ok) return nullptr;
    // The header must be restored first, since ApplyArchiveImageLayers reads the header-block
    // offset at byte 16.
    ScrambleArchiveHeader(buffer, -1);
    ApplyArchiveImageLayers(buffer, static_cast<uint64_t>(size), keyString, variantNumber);
    return buffer;
}
