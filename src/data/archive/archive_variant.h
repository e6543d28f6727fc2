// Archive variants. Variants 0, 300 and 314 are the plain format; variant 331
// adds a scramble of the header's offset fields, a whole-file cipher layer,
// two AES counter-mode regions, and a table-driven cipher that takes the place
// of the 7-byte key XOR. Every table derivation, seed and mix is key material.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

constexpr size_t kVariantTableSize = 768;  // T0, T1 and T2, 256 bytes each

// The variant in use and the tables of the archive being opened.
struct ArchiveVariantRecord {
    int number = 0;
    bool active = false;
    bool haveCurrent = false;
    std::array<uint8_t, kVariantTableSize> current{};
};
extern ArchiveVariantRecord ArchiveVariantState;
constexpr size_t kArchiveReserveSize = 15;

// The variant state of the whole run: a number above 330 switches every
// archive the reader opens to the variant cipher.
void SetArchiveVariant(int number);
int ArchiveVariantNumber();
bool ArchiveVariantActive();

// The current cipher tables, or null before any variant archive was set up.
const uint8_t* CurrentVariantTables();

// Mode 0: derives the image-layer tables from the reserve bytes and the key
// string, then applies the variant cipher to image positions start..end.
// Mode 1: derives (once per run) the cipher tables of these reserve bytes.
// Mode 11: as mode 1, then makes them the current tables.
// Does nothing unless the variant number is above 330.
void VariantCipherSetup(int mode, int variantNumber, const uint8_t reserve[kArchiveReserveSize],
                        uint8_t* image = nullptr, int64_t start = 0, int64_t end = 0,
                        const std::string& keyString = {});

// XORs end - start bytes with the variant keystream, whose byte at position P
// is T0[P mod 256] ^ T1[(P / 256) mod 256] ^ T2[(P / 65536) mod 256]. With
// bufferIsAtStart the buffer's first byte has position start; otherwise the
// buffer is the whole file and its bytes from offset start on are processed.
void VariantCipher(uint8_t* buffer, const uint8_t* tables, int64_t start, int64_t end, bool bufferIsAtStart);

// The derivations, shared with the tools that write such archives.
void DeriveVariantTables(const uint8_t reserve[kArchiveReserveSize], uint8_t tables[kVariantTableSize]);
void DeriveImageLayerTables(const uint8_t reserve[kArchiveReserveSize], const std::string& keyString,
                            uint8_t tables[kVariantTableSize]);
void ArchiveImageAesKey(const uint8_t reserve[kArchiveReserveSize], uint8_t key[16], uint8_t counter[16]);

// XORs the four offset fields of a 64-byte header (data start, header-block
// offset, file-table offset, directory-table offset) with their rand stream.
// Mode 1 scrambles, -1 restores; the operation is its own inverse.
void ScrambleArchiveHeader(uint8_t* header, int mode);

// The whole-file layer and the two AES regions of an image whose header is
// already restored; applying it twice restores the image.
void ApplyArchiveImageLayers(uint8_t* image, uint64_t size, const std::string& keyString, int variantNumber);

// Reads a variant archive whole into buffer (capacity expectedSize) and
// undoes its header scramble, whole-file layer and AES regions. Returns the
// buffer, or null when the file cannot be read or its size differs.
uint8_t* LoadArchiveImage(const std::string& path, uint8_t* buffer, int64_t expectedSize,
                          const std::string& keyString, int variantNumber);
