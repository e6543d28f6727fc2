// The archive format's own coders: an LZ coder with an escape byte, a Huffman
// coder whose tree comes from 256 stored weights, and the CRC-32 behind the
// archive keys. Only the decoders run in the engine; the test writers carry
// the encoders.
//
// The decoders take the length of their input and the capacity of their
// output, and never read or write outside them: damaged data makes them stop
// and return -1.
#pragma once

#include <cstddef>
#include <cstdint>

// The standard reflected CRC-32 (polynomial 0xEDB88320).
uint32_t Crc32(const void* bytes, size_t length);

constexpr size_t kArchiveLzHeaderSize = 9;

// Decodes an LZ stream into output. With a null output, or a stream whose
// stored size is the bare header, it only returns the decoded size of the
// header. -1 when the stream is shorter than its header, the decoded size
// exceeds the capacity, or the tokens do not fill the output exactly.
int64_t ArchiveLzDecode(const uint8_t* stream, size_t streamLength, uint8_t* output, size_t capacity);

// Decodes a Huffman block. With a null output it parses the header only and
// returns the decoded size. -1 for a header cut short, a decoded size beyond
// the capacity, or code bits that run out before the output is full.
int64_t ArchiveHuffmanDecode(const uint8_t* block, size_t blockLength, uint8_t* output, size_t capacity);

// The same decode followed bit by bit without the 9-bit table; it gives the
// same output and exists to check the table.
int64_t ArchiveHuffmanDecodeBitwise(const uint8_t* block, size_t blockLength, uint8_t* output,
                                    size_t capacity);
