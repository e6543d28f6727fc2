/*
 * Turns a 4-byte seed into an AES key and counter block with a generator whose constants all come
 * from key material. CipherEngineSeed must run first: it fills the 32 rows from an xorshift and a
 * linear congruential sequence and resets the two state words and the step counter.
 * CipherEngineGenerate then walks the rows 48 times, shuffles the 48 output bytes with MsvcRand
 * and hands out the first 32. The state words and counter it leaves behind feed the next call, so
 * two calls on one engine with the same seed give different keys; CipherEngineKey avoids this by
 * seeding a fresh engine each time.
 */
#include "data/archive/archive_cipher_engine.h"

#include <bit>
#include <utility>

#include "data/key_material.h"
#include "data/msvc_rand.h"

namespace {

// A missing entry reads as 0; the cast keeps the bits of a negative value, modulo 2^32.
uint32_t keyInt(const char* name) {
    return static_cast<uint32_t>(KeyMaterial_GetInt(name, 0));
}

}  // namespace

void CipherEngineSeed(CipherEngine* engine) {
    uint32_t shift = keyInt("cipher_engine.seed_a") | 1u;  // xorshift never leaves 0
    uint32_t linear = keyInt("cipher_engine.seed_b");
    // Setting the low bit makes the multiplier odd, so multiplying by it modulo 2^32 loses no
    // information.
    const uint32_t multiplier = keyInt("cipher_engine.multiplier") | 1u;
    const uint32_t increment = keyInt("cipher_engine.increment");
    // Masking keeps each shift in 0..31, since shifting a 32-bit word by 32 or more is undefined.
    const uint32_t a = keyInt("cipher_engine.xorshift_a") & 31;
    const uint32_t b = keyInt("cipher_engine.xorshift_b") & 31;
    const uint32_t c = keyInt("cipher_engine.xorshift_c") & 31;
    for (int r = 0; r < 32; ++r) {
        for (int i = 0; i < 256; ++i) {
            shift ^= shift << a;
            shift ^= shift >> b;
            shift ^= shift << c;
            linear = linear * multiplier + increment;
            // Both sequences run on across rows, 8192 steps in all, and row r rotates the linear
            // word left by r bits, so row 0 uses it as it is and row 5 rotates it by 5.
            engine->rows[r][i] = shift ^ std::rotl(linear, r);
        }
    }
    // These reset values give every freshly seeded engine the same starting state.
    engine->state[0] = keyInt("cipher_engine.init0");
    engine->state[1] = keyInt("cipher_engine.init1");
    engine->counter = 0;
}

void CipherEngineGenerate(CipherEngine* engine, const uint8_t seed[4], uint8_t key[16], uint8_t counter[16]) {
    // The seed bytes form a little-endian word: {1, 2, 3, 4} gives 0x04030201.
    const uint32_t seedWord = static_cast<uint32_t>(seed[0]) | (static_cast<uint32_t>(seed[1]) << 8) |
                              (static_cast<uint32_t>(seed[2]) << 16) | (static_cast<uint32_t>(seed[3]) << 24);
    const int rotate = static_cast<int>(keyInt("cipher_engine.rotate") & 31);
    const uint32_t multiplier = keyInt("cipher_engine.multiplier") | 1u;
    const uint32_t feedback = keyInt("cipher_engine.feedback_shift") & 31;
    const uint32_t output = keyInt("cipher_engine.output_shift") & 31;
    uint32_t s0 = engine->state[0] ^ seedWord;
    uint32_t s1 = engine->state[1] ^ ~seedWord;
    for (int step = 0; step < 48; ++step) {
        // The row is chosen by the step number plus s1, modulo 32.
        const uint32_t* row = engine->rows[(static_cast<uint32_t>(step) + s1) & 31];
        const uint32_t index = ((s0 >> 24) ^ seed[step & 3] ^ engine->counter) & 255;
        s0 = std::rotl(s0 ^ row[index], rotate) + s1 * multiplier;
        // The counter rises once per step, 48 per call, and stays in the engine for the next call.
        s1 = (s1 ^ (s0 >> feedback)) + engine->counter++;
        engine->output[step] = static_cast<uint8_t>((s0 ^ s1) >> output);
    }
    // Keeping the final words here chains this call into the next one on the same engine.
    engine->state[0] = s0;
    engine->state[1] = s1;

    const int b0 = static_cast<int>(keyInt("cipher_engine.shuffle_byte0") & 3);
    const int b1 = static_cast<int>(keyInt("cipher_engine.shuffle_byte1") & 3);
    // Two seed bytes chosen by key material seed the shuffle: with byte choices 0 and 2, seed {1,
    // 2, 3, 4} gives 0x0301.
    MsvcRand rand(static_cast<uint32_t>(seed[b0]) | (static_cast<uint32_t>(seed[b1]) << 8));
    // Walks from the back and swaps each byte with one at an index from 0 to i.
    for (int i = 47; i > 0; --i)
        std::swap(engine->output[i], engine->output[rand.Next() % (i + 1)]);
    // Only the first 32 of the 48 shuffled bytes are used.
    for (int i = 0; i < 16; ++i) {
        key[i] = engine->output[i];
        counter[i] = engine->output[16 + i];
    }
}

void CipherEngineKey(const uint8_t seed[4], uint8_t key[16], uint8_t counter[16]) {
    // The rows alone take 32 KiB (32 × 256 × 4 bytes); the engine lives on the heap and is freed
    // on return.
    auto engine = std::make_unique<CipherEngine>();
    CipherEngineSeed(engine.get());
    CipherEngineGenerate(engine.get(), seed, key, counter);
}
