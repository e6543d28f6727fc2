/*
 * Checks the block cipher, its key expansion, the counter-mode stream and the archive cipher's key
 * derivation, both against fixed test vectors and against one another. Keys and data are written
 * as hex text and turned into bytes. Each key is then expanded into a 176-byte schedule before
 * blocks are encrypted or buffers are transformed in place. The counter-mode tests depend on the
 * context carrying its keystream position from one call to the next.
 */
#include "data/archive/archive_aes.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "data/archive/archive_cipher_engine.h"

namespace {

// Reads two hex digits at a time. A trailing odd digit is dropped because the loop needs both
// digits of a pair.
std::vector<uint8_t> hex(const std::string& text) {
    std::vector<uint8_t> out;
    for (size_t i = 0; i + 1 < text.size(); i += 2)
        out.push_back(static_cast<uint8_t>(std::stoi(text.substr(i, 2), nullptr, 16)));
    return out;
}

TEST(Aes, Fips197AppendixC1) {
    auto key = hex("000102030405060708090a0b0c0d0e0f");
    auto plain = hex("00112233445566778899aabbccddeeff");
    // A 128-bit key expands to 11 round keys of 16 bytes each: 176 bytes.
    uint8_t roundKeys[176], out[16];
    AesExpandKey(key.data(), roundKeys, AesStandardExpansion());
    AesEncryptBlock(roundKeys, plain.data(), out);
    EXPECT_EQ(std::vector<uint8_t>(out, out + 16), hex("69c4e0d86a7b0430d8cdb78070b4c55a"));
}

TEST(Aes, Fips197KeyExpansionLastRoundKey) {
    // Appendix A.1: w[40..43] of the key 2b7e1516...
    auto key = hex("2b7e151628aed2a6abf7158809cf4f3c");
    uint8_t roundKeys[176];
    AesExpandKey(key.data(), roundKeys, AesStandardExpansion());
    // Bytes 160 to 175 hold the last round key, which is the words 40 to 43 of the schedule.
    EXPECT_EQ(std::vector<uint8_t>(roundKeys + 160, roundKeys + 176),
              hex("d014f9a8c9ee2589e13f0cc8b6630ca6"));
}

TEST(AesCtr, Sp800_38aCounterModeVector) {
    auto key = hex("2b7e151628aed2a6abf7158809cf4f3c");
    auto counter = hex("f0f1f2f3f4f5f6f7f8f9fafbfcfdfeff");
    auto data =
        hex("6bc1bee22e409f96e93d7e117393172aae2d8a571e03ac9c9eb76fac45af8e5130c81c46a35ce411e5fbc1191a0a52ef"
            "f69f2445df4f9b17ad2b417be66c3710");
    AesCtr context;
    // Counter mode XORs the keystream into the buffer in place, so the same call both encrypts and
    // decrypts.
    AesInitWith(&context, key.data(), counter.data(), AesStandardExpansion());
    // In uneven pieces: the keystream goes on across calls.
    AesCtrXcrypt(&context, data.data(), 5);
    // The 64 bytes go in as pieces of 5, 30 and 29 bytes. The pieces cut across the block edges at
    // 16, 32 and 48, so the result matches only if the unused keystream carries over between
    // calls.
    AesCtrXcrypt(&context, data.data() + 5, 30);
    AesCtrXcrypt(&context, data.data() + 35, data.size() - 35);
    EXPECT_EQ(
        data,
        hex("874d6191b620e3261bef6864990db6ce9806f66b7970fdff8617187bb9fffdff5ae4df3edbd5d35e5b4f09020db03eab"
            "1e031dda2fbe03d1792170a0f3009cee"));
}

TEST(AesCtr, CounterCarriesAcrossBytes) {
    auto key = hex("000102030405060708090a0b0c0d0e0f");
    std::vector<uint8_t> counter(16, 0xFF);
    // The counter is 00 FF … FF. Adding one must carry from the last byte back to the first, as in
    // a big-endian number.
    counter[0] = 0x00;
    std::vector<uint8_t> a(32, 0), b(16, 0);
    AesCtr context;
    AesInitWith(&context, key.data(), counter.data(), AesStandardExpansion());
    // XOR with zeros leaves the keystream itself, so the second half of `a` is the keystream of
    // the second counter.
    AesCtrXcrypt(&context, a.data(), 32);
    // The second block's counter is 01 00 ... 00.
    std::vector<uint8_t> next(16, 0);
    next[0] = 0x01;
    // Initialising again resets the context to the explicit next counter.
    AesInitWith(&context, key.data(), next.data(), AesStandardExpansion());
    AesCtrXcrypt(&context, b.data(), 16);
    EXPECT_EQ(std::vector<uint8_t>(a.begin() + 16, a.end()), b);
}

TEST(AesCtr, ArchiveExpansionDiffersFromTheStandardOne) {
    auto key = hex("000102030405060708090a0b0c0d0e0f");
    uint8_t standard[176], archive[176];
    AesExpandKey(key.data(), standard, AesStandardExpansion());
    AesExpandKey(key.data(), archive, AesArchiveExpansion());
    // The first round key is the key itself under both expansions, and only the later round keys
    // differ.
    EXPECT_EQ(std::vector<uint8_t>(standard, standard + 16), std::vector<uint8_t>(archive, archive + 16));
    EXPECT_NE(std::vector<uint8_t>(standard + 16, standard + 176),
              std::vector<uint8_t>(archive + 16, archive + 176));
}

TEST(CipherEngine, SameSeedSameKeyOtherSeedOtherKey) {
    const uint8_t seedA[4] = {1, 2, 3, 4}, seedB[4] = {1, 2, 3, 5};
    uint8_t key1[16], counter1[16], key2[16], counter2[16], key3[16], counter3[16];
    // The key and counter come from the 4-byte seed alone. The two seeds differ only in their last
    // byte.
    CipherEngineKey(seedA, key1, counter1);
    CipherEngineKey(seedA, key2, counter2);
    CipherEngineKey(seedB, key3, counter3);
    EXPECT_EQ(std::vector<uint8_t>(key1, key1 + 16), std::vector<uint8_t>(key2, key2 + 16));
    EXPECT_EQ(std::vector<uint8_t>(counter1, counter1 + 16), std::vector<uint8_t>(counter2, counter2 + 16));
    EXPECT_NE(std::vector<uint8_t>(key1, key1 + 16), std::vector<uint8_t>(key3, key3 + 16));
}

}  // namespace
