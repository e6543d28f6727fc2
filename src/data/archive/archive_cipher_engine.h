// The generator behind the AES-protected key tables: 32 rows of 256 words
// filled from two seed values, walked 48 times for a 4-byte seed, shuffled
// with the C run time's rand, and cut into an AES key and a counter block.
// Its constants are key material.
#pragma once

#include <cstdint>
#include <memory>

struct CipherEngine {
    uint32_t rows[32][256] = {};
    uint32_t state[2] = {};
    uint32_t counter = 0;
    uint8_t output[48] = {};
};

// Fills the rows from the two seed values of the key material.
void CipherEngineSeed(CipherEngine* engine);
// 48 bytes from a 4-byte seed; the first 16 are the AES key, the next 16 the
// counter block.
void CipherEngineGenerate(CipherEngine* engine, const uint8_t seed[4], uint8_t key[16], uint8_t counter[16]);

// Seeds a fresh engine and generates in one step.
void CipherEngineKey(const uint8_t seed[4], uint8_t key[16], uint8_t counter[16]);
