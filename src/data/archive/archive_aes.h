// AES-128 (FIPS 197) in counter mode for the protected archives and key
// tables. The archives use a key expansion of their own: the step that turns
// the last word of every fourth word rotates by a configured number of bytes
// and mixes in a configured word. With a rotation of one byte and no mix it
// is the standard expansion.
#pragma once

#include <cstddef>
#include <cstdint>

struct AesKeyExpansion {
    int rotateBytes = 1;
    uint32_t mix = 0;
};

// The standard expansion of FIPS 197.
AesKeyExpansion AesStandardExpansion();
// The archives' expansion, from the key material.
AesKeyExpansion AesArchiveExpansion();

struct AesCtr {
    uint8_t roundKeys[176] = {};
    uint8_t counter[16] = {};
    uint8_t keystream[16] = {};
    size_t used = 16;  // keystream bytes already spent
};

void AesExpandKey(const uint8_t key[16], uint8_t roundKeys[176], const AesKeyExpansion& expansion);
void AesEncryptBlock(const uint8_t roundKeys[176], const uint8_t in[16], uint8_t out[16]);

// Starts a context with the archives' expansion.
void AesInit(AesCtr* context, const uint8_t key[16], const uint8_t counter[16]);
void AesInitWith(AesCtr* context, const uint8_t key[16], const uint8_t counter[16],
                 const AesKeyExpansion& expansion);
// XORs bytes with the keystream; the keystream goes on across calls. The
// counter block counts up as a 128-bit big-endian number.
void AesCtrXcrypt(AesCtr* context, uint8_t* bytes, size_t length);
