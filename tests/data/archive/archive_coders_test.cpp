#include "data/archive/archive_coders.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <random>
#include <string>
#include <vector>

#include "support/archive_encoders.h"
#include "support/sample_bytes.h"

namespace {

std::vector<uint8_t> randomBytes(size_t n, uint32_t seed, int alphabet = 256) {
    std::mt19937 random(seed);
    std::vector<uint8_t> out(n);
    for (auto& b : out)
        b = static_cast<uint8_t>(random() % alphabet);
    return out;
}

// Text-like bytes: words from a small vocabulary, so matches and skewed
// symbol counts both occur.
std::vector<uint8_t> textLike(size_t n, uint32_t seed) {
    static const char* words[] = {"the ", "party ", "walks ", "into ",  "a ",  "village ", "\r\n", "勇者",
                                  "は",   "村",     "へ",     "行く。", "HP ", "100",      "/",    "MP "};
    std::mt19937 random(seed);
    std::string s;
    while (s.size() < n)
        s += words[random() % 16];
    s.resize(n);
    return {s.begin(), s.end()};
}

std::vector<uint8_t> lzDecode(const std::vector<uint8_t>& stream) {
    int64_t size = ArchiveLzDecode(stream.data(), stream.size(), nullptr, 0);
    EXPECT_GE(size, 0);
    std::vector<uint8_t> out(static_cast<size_t>(size));
    EXPECT_EQ(ArchiveLzDecode(stream.data(), stream.size(), out.data(), out.size()), size);
    return out;
}

std::vector<uint8_t> lzStream(uint32_t decodedSize, uint8_t escape, const std::vector<uint8_t>& tokens) {
    std::vector<uint8_t> s(9);
    uint32_t stored = static_cast<uint32_t>(9 + tokens.size());
    for (int i = 0; i < 4; ++i) {
        s[i] = static_cast<uint8_t>(decodedSize >> (8 * i));
        s[4 + i] = static_cast<uint8_t>(stored >> (8 * i));
    }
    s[8] = escape;
    s.insert(s.end(), tokens.begin(), tokens.end());
    return s;
}

TEST(Crc32, MatchesZlib) {
    for (size_t n : {0u, 1u, 7u, 64u, 1000u, 65537u}) {
        auto data = randomBytes(n, static_cast<uint32_t>(n));
        uLong expected = crc32(0, data.data(), static_cast<uInt>(data.size()));
        EXPECT_EQ(Crc32(data.data(), data.size()), static_cast<uint32_t>(expected)) << n;
    }
    EXPECT_EQ(Crc32("123456789", 9), 0xCBF43926u);
}

TEST(ArchiveLz, WorkedExamples) {
    // A stream of the bare header decodes to nothing.
    EXPECT_EQ(ArchiveLzDecode(lzStream(0, 0xFF, {}).data(), 9, nullptr, 0), 0);
    std::vector<uint8_t> none(1);
    EXPECT_EQ(ArchiveLzDecode(lzStream(0, 0xFF, {}).data(), 9, none.data(), 0), 0);

    // Distance 1, length 10: the last byte ten times. Code c' = (10-4) << 3.
    EXPECT_EQ(lzDecode(lzStream(11, 0xFF, {'x', 0xFF, 6 << 3, 0})), std::vector<uint8_t>(11, 'x'));

    // The code byte E + 1 stands for c' = E: with E = 0x10, c' = 0x10 is
    // length (2) + 4 = 6 and a one-byte distance.
    EXPECT_EQ(lzDecode(lzStream(8, 0x10, {'a', 'b', 0x10, 0x11, 1})),
              std::vector<uint8_t>({'a', 'b', 'a', 'b', 'a', 'b', 'a', 'b'}));

    // E E is the literal E.
    EXPECT_EQ(lzDecode(lzStream(2, 0x41, {0x41, 0x41, 'z'})), std::vector<uint8_t>({0x41, 'z'}));

    // Without the extra byte lengths run from 4 to 35; with it up to 8195.
    EXPECT_EQ(lzDecode(lzStream(36, 0xFF, {'q', 0xFF, 31 << 3, 0})).size(), 36u);
    std::vector<uint8_t> longest = lzDecode(lzStream(8196, 0xFF, {'q', 0xFF, (31 << 3) | 4, 255, 0}));
    EXPECT_EQ(longest, std::vector<uint8_t>(8196, 'q'));

    // Two- and three-byte distance fields.
    std::vector<uint8_t> data = randomBytes(70000, 3);
    data.insert(data.end(), data.begin(), data.begin() + 100);
    EXPECT_EQ(lzDecode(ArchiveLzEncode(data)), data);
}

TEST(ArchiveLz, RoundTripsOfManyShapes) {
    std::vector<std::vector<uint8_t>> inputs = {
        {},
        {7},
        randomBytes(5000, 1),     // incompressible
        randomBytes(5000, 2, 3),  // few symbols, long overlapping matches
        textLike(200000, 4),
        std::vector<uint8_t>(100000, 0xAB),
        // Ends in a run of literals that the word-wide copy takes to the last byte.
        ImageLikeBytes(100000, 27),
    };
    for (const auto& input : inputs) {
        auto stream = ArchiveLzEncode(input);
        EXPECT_EQ(lzDecode(stream), input) << input.size();
    }
}

TEST(ArchiveLz, DamagedStreamsStopInsideTheirBuffers) {
    auto input = textLike(4000, 9);
    auto stream = ArchiveLzEncode(input);
    std::vector<uint8_t> out(input.size());
    // Cut short: the tokens no longer fill the output.
    for (size_t cut : {9u, 10u, 100u, static_cast<unsigned>(stream.size() - 1)})
        EXPECT_EQ(ArchiveLzDecode(stream.data(), cut, out.data(), out.size()), -1) << cut;
    EXPECT_EQ(ArchiveLzDecode(stream.data(), 8, out.data(), out.size()), -1);
    // An output too small for the decoded size is refused before anything is written.
    EXPECT_EQ(ArchiveLzDecode(stream.data(), stream.size(), out.data(), out.size() - 1), -1);
    // A distance reaching before the start of the output.
    EXPECT_EQ(ArchiveLzDecode(lzStream(10, 0xFF, {'a', 0xFF, 5 << 3, 5}).data(), 14, out.data(), 10), -1);
    // The unused distance size 3.
    EXPECT_EQ(ArchiveLzDecode(lzStream(10, 0xFF, {'a', 0xFF, 3, 0, 0, 0, 0}).data(), 16, out.data(), 10), -1);
}

TEST(ArchiveHuffman, EqualWeightsGiveEightBitCodes) {
    uint16_t weights[256];
    for (auto& w : weights)
        w = 100;
    auto data = randomBytes(1000, 5);
    auto block = ArchiveHuffmanEncodeWithWeights(data.data(), data.size(), weights);
    int64_t size = ArchiveHuffmanDecode(block.data(), block.size(), nullptr, 0);
    EXPECT_EQ(size, 1000);
    // 1000 bytes of 8-bit codes take exactly 1000 bytes after the header.
    std::vector<uint8_t> out(1000);
    EXPECT_EQ(ArchiveHuffmanDecode(block.data(), block.size(), out.data(), out.size()), 1000);
    EXPECT_EQ(out, data);
    // The header takes 6 + 10 + 6 + 10 bits for the two sizes, 12 bits for the
    // first weight and 6 for each unchanged one: 1574 bits, 197 bytes. The
    // codes of 1000 bytes then take exactly 1000 bytes.
    EXPECT_EQ(block.size(), 197u + 1000u);
}

TEST(ArchiveHuffman, EmptyBlockDecodesToNothing) {
    auto block = ArchiveHuffmanEncode(nullptr, 0);
    EXPECT_EQ(ArchiveHuffmanDecode(block.data(), block.size(), nullptr, 0), 0);
    uint8_t out = 0x5A;
    EXPECT_EQ(ArchiveHuffmanDecode(block.data(), block.size(), &out, 0), 0);
    EXPECT_EQ(out, 0x5A);
}

TEST(ArchiveHuffman, TableAndBitwiseDecodingAgree) {
    std::vector<std::vector<uint8_t>> inputs = {textLike(30000, 6),
                                                randomBytes(3000, 7),
                                                randomBytes(3000, 8, 2),
                                                {42},
                                                std::vector<uint8_t>(500, 9)};
    // Skewed weights give codes far longer than the 9-bit table.
    uint16_t skewed[256];
    for (int i = 0; i < 256; ++i)
        skewed[i] = static_cast<uint16_t>(i < 20 ? 1u << (i % 16) : 0);
    for (const auto& input : inputs) {
        for (int mode = 0; mode < 2; ++mode) {
            auto block = mode == 0 ? ArchiveHuffmanEncode(input)
                                   : ArchiveHuffmanEncodeWithWeights(input.data(), input.size(), skewed);
            std::vector<uint8_t> a(input.size() + 1), b(input.size() + 1);
            int64_t n = static_cast<int64_t>(input.size());
            EXPECT_EQ(ArchiveHuffmanDecode(block.data(), block.size(), a.data(), a.size()), n);
            EXPECT_EQ(ArchiveHuffmanDecodeBitwise(block.data(), block.size(), b.data(), b.size()), n);
            a.resize(input.size());
            b.resize(input.size());
            EXPECT_EQ(a, input);
            EXPECT_EQ(b, input);
        }
    }
}

TEST(ArchiveHuffman, DamagedBlocksStopInsideTheirBuffers) {
    auto input = textLike(5000, 10);
    auto block = ArchiveHuffmanEncode(input);
    std::vector<uint8_t> out(input.size());
    for (size_t cut : {0u, 1u, 5u, 100u, static_cast<unsigned>(block.size() - 1)})
        EXPECT_EQ(ArchiveHuffmanDecode(block.data(), cut, out.data(), out.size()), -1) << cut;
    EXPECT_EQ(ArchiveHuffmanDecode(block.data(), block.size(), out.data(), out.size() - 1), -1);
}

}  // namespace
