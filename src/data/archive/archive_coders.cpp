/*
 * Holds the archive's CRC-32 and its two decoders: an LZ decoder driven by a per-stream escape
 * byte and a Huffman decoder that rebuilds its tree from 256 weights stored in the block header.
 * Both decoders return the decoded size or -1 and never write past their capacity, and both return
 * only the size from the header when output is null. The Huffman decoder reads header bits most
 * significant first and code bits least significant first. Its table-driven and bitwise forms
 * share one tree and one bit reader, and the table only speeds up the first 9 bits of each code.
 */
#include "data/archive/archive_coders.h"

#include <array>
#include <bit>
#include <cstring>

// The word-wide loops below take the first byte of a word as its lowest.
static_assert(std::endian::native == std::endian::little);

namespace {

// ---- CRC-32 ----

const std::array<uint32_t, 256>& crcTable() {
    // The table is built on first use; C++ guarantees that a static local is initialised only
    // once, even across threads.
    static const std::array<uint32_t, 256> table = [] {
        std::array<uint32_t, 256> t{};
        for (uint32_t i = 0; i < 256; ++i) {
            uint32_t c = i;
            for (int k = 0; k < 8; ++k)
                c = (c & 1) ? (c >> 1) ^ 0xEDB88320u : c >> 1;
            t[i] = c;
        }
        return t;
    }();
    return table;
}

// Reads little-endian whatever the host's byte order is.
uint32_t load32(const uint8_t* p) {
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
           (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
}

// ---- LZ ----

constexpr uint64_t kOnes = 0x0101010101010101ull;
constexpr uint64_t kHighs = 0x8080808080808080ull;

// Copies a match whose source may overlap its destination. With room behind
// the match the copy may run past its end in 16-byte steps; those bytes are
// overwritten by what follows.
inline void copyMatch(uint8_t* op, size_t distance, size_t length, size_t room) {
    const uint8_t* src = op - distance;
    // With a distance of at least 16, each 16-byte chunk is read from bytes already written, and
    // the room check keeps the overrun inside the output: a length of 20 copies 32 bytes.
    if (distance >= 16 && length + 16 <= room) {
        for (size_t done = 0; done < length; done += 16)
            std::memcpy(op + done, src + done, 16);
        return;
    }
    if (distance >= length) {
        std::memcpy(op, src, length);
        return;
    }
    // A short distance repeats the last bytes: each pass doubles the span
    // already written, so the result matches a byte-by-byte copy.
    size_t span = distance;
    size_t left = length;
    uint8_t* dst = op;
    while (left > 0) {
        size_t n = span < left ? span : left;
        std::memcpy(dst, src, n);
        dst += n;
        left -= n;
        // Distance 2 and length 7 copy 2, then 4, then 1 byte; each source range lies wholly in
        // bytes already written.
        span *= 2;
    }
}

// ---- Huffman ----

struct HuffmanTree {
    // 256 leaves and 255 inner nodes; the last merge, node 510, is the root.
    uint64_t weight[511];
    int16_t parent[511];
    int16_t child[511][2];
};

// A bit reader over the header: most significant bit of each byte first.
struct HeaderBits {
    const uint8_t* data;
    size_t length;
    size_t bit = 0;
    bool overrun = false;

    // Past the data, take sets overrun and returns 0, and the header is then rejected.
    uint64_t take(int count) {
        uint64_t v = 0;
        for (int i = 0; i < count; ++i) {
            size_t byte = bit >> 3;
            if (byte >= length) {
                overrun = true;
                return 0;
            }
            v = (v << 1) | ((data[byte] >> (7 - (bit & 7))) & 1);
            ++bit;
        }
        return v;
    }
};

struct HuffmanHeader {
    uint64_t decodedSize = 0;
    uint16_t weights[256] = {};
    size_t codeStart = 0;  // byte offset of the code bits
};

bool readHuffmanHeader(const uint8_t* block, size_t length, HuffmanHeader* out, bool weightsToo) {
    HeaderBits bits{block, length};
    // The width of the size field is stored less one, so a stored 31 means a 32-bit size.
    int a = static_cast<int>(bits.take(6));
    out->decodedSize = bits.take(a + 1);
    if (!weightsToo) return !bits.overrun;
    int b = static_cast<int>(bits.take(6));
    // The second field is read only to step past it.
    bits.take(b + 1);
    uint16_t previous = 0;
    for (int i = 0; i < 256; ++i) {
        // Widths are even, from 2 to 16 bits. After the first, each weight is the previous one
        // plus or minus v, wrapping in 16 bits: previous 100, minus, v 30 gives 70.
        int width = static_cast<int>(bits.take(3)) * 2 + 2;
        bool minus = bits.take(1) != 0;
        uint16_t v = static_cast<uint16_t>(bits.take(width));
        uint16_t w = i == 0 ? v : static_cast<uint16_t>(minus ? previous - v : previous + v);
        out->weights[i] = w;
        previous = w;
    }
    // Code bits start at the next whole byte.
    out->codeStart = (bits.bit + 7) >> 3;
    return !bits.overrun;
}

// Every leaf joins the tree, even one with weight 0, so there are always 255 merges and the root
// is always node 510.
void buildTree(const uint16_t weights[256], HuffmanTree* t) {
    for (int i = 0; i < 511; ++i) {
        t->weight[i] = i < 256 ? weights[i] : 0;
        t->parent[i] = -1;
        t->child[i][0] = t->child[i][1] = -1;
    }
    // The nodes still without a parent, kept in node order so that a scan
    // finds the lower number first among equal weights.
    int16_t open[511];
    int openCount = 256;
    for (int i = 0; i < 256; ++i)
        open[i] = static_cast<int16_t>(i);
    for (int next = 256; next < 511; ++next) {
        int a = -1, b = -1;
        for (int k = 0; k < openCount; ++k) {
            int node = open[k];
            // Because the comparison is strict, the earlier node wins a tie; the lighter node
            // becomes child 0.
            if (a < 0 || t->weight[node] < t->weight[open[a]]) {
                b = a;
                a = k;
            } else if (b < 0 || t->weight[node] < t->weight[open[b]]) {
                b = k;
            }
        }
        int16_t first = open[a];
        int16_t second = open[b];
        // Even 256 weights of 65535 fit easily in 64 bits.
        t->weight[next] = t->weight[first] + t->weight[second];
        t->child[next][0] = first;
        t->child[next][1] = second;
        t->parent[first] = t->parent[second] = static_cast<int16_t>(next);
        // Remove both, keep the order, and append the new node (the highest number).
        int w = 0;
        for (int k = 0; k < openCount; ++k)
            if (k != a && k != b) open[w++] = open[k];
        open[w++] = static_cast<int16_t>(next);
        openCount = w;
    }
}

// Code bits are read least significant bit first. Past the end of the block
// the reader yields zero bits and counts them, so a damaged block ends the
// decode without a read outside it.
struct CodeBits {
    const uint8_t* ip;
    const uint8_t* end;
    uint64_t bits = 0;
    int count = 0;
    uint64_t phantom = 0;  // zero bits supplied beyond the block

    // The fast path adds only whole bytes that fit below 64 bits: count 5 takes 7 bytes and
    // reaches 61. Bits of a byte that only partly fits are ORed in as well, but the next refill
    // writes that byte at the same place, so they do not change.
    void refill() {
        if (end - ip >= 8) {
            uint64_t v;
            std::memcpy(&v, ip, 8);
            bits |= v << count;
            int taken = (63 - count) >> 3;
            ip += taken;
            count += taken * 8;
            return;
        }
        // Near the end it fills byte by byte to at least 57 bits, counting zero bytes past the
        // block as phantom.
        while (count <= 56) {
            if (ip < end) {
                bits |= static_cast<uint64_t>(*ip++) << count;
            } else {
                phantom += 8;
            }
            count += 8;
        }
    }
};

bool phantomUsed(const CodeBits& r) {
    // Bits still in the buffer are unread; only the phantom bits already taken count.
    return r.phantom > static_cast<uint64_t>(r.count);
}

int64_t huffmanDecode(const uint8_t* block, size_t blockLength, uint8_t* output, size_t capacity,
                      bool useTable) {
    if (!block) return -1;
    HuffmanHeader header;
    // A null output asks only for the size; a size above INT64_MAX is refused because it would
    // turn negative.
    if (!output) {
        if (!readHuffmanHeader(block, blockLength, &header, false)) return -1;
        return header.decodedSize > static_cast<uint64_t>(INT64_MAX)
                   ? -1
                   : static_cast<int64_t>(header.decodedSize);
    }
    if (!readHuffmanHeader(block, blockLength, &header, true)) return -1;
    // The size is checked against capacity before anything is written.
    if (header.decodedSize > capacity) return -1;
    if (header.decodedSize == 0) return 0;
    // A code start beyond the block would put the reader outside it.
    if (header.codeStart > blockLength) return -1;

    HuffmanTree tree;
    buildTree(header.weights, &tree);
    constexpr int root = 510;

    CodeBits r{block + header.codeStart, block + blockLength};
    uint8_t* op = output;
    uint8_t* const oend = output + header.decodedSize;

    // The table is indexed by the next 9 code bits. A leaf at depth 3 fills all 64 entries that
    // share its 3 low bits and records 3 bits used.
    if (useTable) {
        // The node reached after up to 9 bits, and how many bits that took.
        struct Step {
            int16_t node;
            uint8_t bits;
        };
        Step table[512];
        for (int index = 0; index < 512; ++index) {
            int node = root;
            int used = 0;
            while (node >= 256 && used < 9) {
                node = tree.child[node][(index >> used) & 1];
                ++used;
            }
            table[index] = {static_cast<int16_t>(node), static_cast<uint8_t>(used)};
        }
        while (op < oend) {
            // After a refill at least 48 bits are buffered, more than the 9 the table needs.
            if (r.count < 9) r.refill();
            const Step& s = table[r.bits & 511];
            r.bits >>= s.bits;
            r.count -= s.bits;
            int node = s.node;
            // Codes longer than 9 bits continue one bit at a time from the node the table reached.
            while (node >= 256) {
                if (r.count == 0) r.refill();
                node = tree.child[node][r.bits & 1];
                r.bits >>= 1;
                --r.count;
            }
            *op++ = static_cast<uint8_t>(node);
            // Decoding stops with -1 once a symbol has used bits from beyond the block, so a
            // truncated block fails.
            if (r.phantom > 0 && phantomUsed(r)) return -1;
        }
    } else {
        while (op < oend) {
            int node = root;
            while (node >= 256) {
                if (r.count == 0) r.refill();
                node = tree.child[node][r.bits & 1];
                r.bits >>= 1;
                --r.count;
            }
            *op++ = static_cast<uint8_t>(node);
            if (r.phantom > 0 && phantomUsed(r)) return -1;
        }
    }
    return static_cast<int64_t>(header.decodedSize);
}

}  // namespace

uint32_t Crc32(const void* bytes, size_t length) {
    const auto& table = crcTable();
    const uint8_t* p = static_cast<const uint8_t*>(bytes);
    uint32_t crc = 0xFFFFFFFFu;
    for (size_t i = 0; i < length; ++i)
        crc = (crc >> 8) ^ table[(crc ^ p[i]) & 0xFF];
    return crc ^ 0xFFFFFFFFu;
}

// The header holds the decoded size at byte 0, the stored size at byte 4, both little-endian, and
// the escape byte at byte 8.
int64_t ArchiveLzDecode(const uint8_t* stream, size_t streamLength, uint8_t* output, size_t capacity) {
    if (!stream || streamLength < kArchiveLzHeaderSize) return -1;
    const uint32_t decodedSize = load32(stream);
    const uint32_t storedSize = load32(stream + 4);
    const uint8_t escape = stream[8];
    if (!output || storedSize == kArchiveLzHeaderSize) return decodedSize;
    if (storedSize < kArchiveLzHeaderSize || decodedSize > capacity) return -1;

    const uint8_t* ip = stream + kArchiveLzHeaderSize;
    // Input ends at the stored size or the stream's end, whichever comes first.
    const uint8_t* const iend = stream + (storedSize < streamLength ? storedSize : streamLength);
    uint8_t* op = output;
    uint8_t* const oend = output + decodedSize;
    const uint64_t escapes = kOnes * escape;

    while (ip < iend) {
        // Literals eight at a time until a word holds the escape byte.
        while (iend - ip >= 8 && oend - op >= 8) {
            uint64_t v;
            std::memcpy(&v, ip, 8);
            std::memcpy(op, &v, 8);
            uint64_t x = v ^ escapes;
            // This is nonzero when some byte of x is zero, that is, when the word holds the escape
            // byte; the lowest flag is always exact, so an escape at byte 3 gives 31 trailing
            // zeros and k = 3.
            uint64_t found = (x - kOnes) & ~x & kHighs;
            if (found) {
                size_t k = static_cast<size_t>(std::countr_zero(found) >> 3);
                ip += k;
                op += k;
                goto token;
            }
            ip += 8;
            op += 8;
        }
        if (ip >= iend) break;
        if (*ip != escape) {
            if (op >= oend) return -1;
            *op++ = *ip++;
            continue;
        }
    token:
        if (iend - ip < 2) return -1;
        {
            const uint8_t code = ip[1];
            ip += 2;
            // Two escape bytes in a row stand for one literal escape byte.
            if (code == escape) {
                if (op >= oend) return -1;
                *op++ = escape;
                continue;
            }
            // Codes above the escape move down by one. In c, bits 3 and up give the length, bit 2
            // adds a length byte as bits 5 and up, and the low 2 bits give the distance field size
            // less one. With escape 0x10 and code 0x2A, c is 41: length 5 + 4 = 9, no extra byte,
            // and a 2-byte distance.
            const unsigned c = code > escape ? code - 1u : code;
            size_t length = c >> 3;
            if (c & 4) {
                if (ip >= iend) return -1;
                length |= static_cast<size_t>(*ip++) << 5;
            }
            length += 4;
            const unsigned fieldSize = (c & 3) + 1;
            if (fieldSize == 4 || static_cast<size_t>(iend - ip) < fieldSize) return -1;
            size_t distance = ip[0];
            if (fieldSize > 1) distance |= static_cast<size_t>(ip[1]) << 8;
            if (fieldSize > 2) distance |= static_cast<size_t>(ip[2]) << 16;
            ip += fieldSize;
            distance += 1;
            const size_t room = static_cast<size_t>(oend - op);
            // A match may not reach before the start of the output or run past its end.
            if (distance > static_cast<size_t>(op - output) || length > room) return -1;
            copyMatch(op, distance, length, room);
            op += length;
        }
    }
    // The stream must fill the output exactly; either a shortfall or leftover room gives -1.
    if (op != oend) return -1;
    return decodedSize;
}

// The table-driven and bitwise forms give the same bytes and the same failures.
int64_t ArchiveHuffmanDecode(const uint8_t* block, size_t blockLength, uint8_t* output, size_t capacity) {
    return huffmanDecode(block, blockLength, output, capacity, true);
}

int64_t ArchiveHuffmanDecodeBitwise(const uint8_t* block, size_t blockLength, uint8_t* output,
                                    size_t capacity) {
    return huffmanDecode(block, blockLength, output, capacity, false);
}
