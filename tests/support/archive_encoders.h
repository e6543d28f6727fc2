// Encoders for the archive format's LZ and Huffman coders. The engine only
// decodes; the tests and the benchmarks build their archives with these.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// An LZ stream: 9-byte header (decoded size, stream size, escape byte), then
// literals and matches. The escape byte is the least frequent byte.
std::vector<uint8_t> ArchiveLzEncode(const uint8_t* data, size_t n);
inline std::vector<uint8_t> ArchiveLzEncode(const std::vector<uint8_t>& data) {
    return ArchiveLzEncode(data.data(), data.size());
}

// A Huffman block: the bit header with the 256 weights, then the codes.
std::vector<uint8_t> ArchiveHuffmanEncode(const uint8_t* data, size_t n);
inline std::vector<uint8_t> ArchiveHuffmanEncode(const std::vector<uint8_t>& data) {
    return ArchiveHuffmanEncode(data.data(), data.size());
}
// The same with the weights given (for blocks whose tree a test chooses).
std::vector<uint8_t> ArchiveHuffmanEncodeWithWeights(const uint8_t* data, size_t n,
                                                     const uint16_t weights[256]);
