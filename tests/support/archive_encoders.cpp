/*
 * Builds the two encoded forms the archive reader decodes: an LZ stream with an in-band escape
 * byte, and a Huffman block whose tree is rebuilt from 256 stored weights. ArchiveLzEncode finds
 * matches through hash chains over a 1 MiB window and fills in its 9-byte header once the body is
 * known. ArchiveHuffmanEncode scales byte counts into 16-bit weights and passes them to
 * ArchiveHuffmanEncodeWithWeights. That function builds the tree with buildTree, writes a
 * most-significant-bit-first header of sizes and delta-coded weights, and appends the codes packed
 * least-significant-bit first.
 */
#include "support/archive_encoders.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace {

// ---- LZ ----

constexpr size_t kMinMatch = 4;
// The largest match is 4 plus 13 bits of extra length (5 bits in the code byte, 8 in the extra
// byte), giving 4 + 8191.
constexpr size_t kMaxMatch = 8195;
// Distances stay below 2^20, so a 3-byte distance field always suffices, and prev is indexed by
// position modulo this window.
constexpr size_t kWindowBits = 20;
constexpr size_t kWindow = size_t{1} << kWindowBits;
constexpr size_t kHashBits = 16;
constexpr int kChainDepth = 24;

// Reads four bytes through memcpy in host byte order and keeps the top kHashBits bits of the
// product, giving a head index in 0..65535; the caller must ensure four bytes are readable.
uint32_t hash4(const uint8_t* p) {
    uint32_t v;
    std::memcpy(&v, p, 4);
    return (v * 2654435761u) >> (32 - kHashBits);
}

// Overwrites four already-present bytes at at, least significant first; out must be sized
// beforehand, as the 9-byte placeholder is.
void put32(std::vector<uint8_t>& out, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i)
        out[at + i] = static_cast<uint8_t>(v >> (8 * i));
}

// ---- Huffman ----

struct Tree {
    // Nodes 0..255 are the leaves for byte values and 256..510 the 255 inner nodes; node 510 is
    // made last and is the root, the only node whose parent stays -1.
    uint64_t weight[511];
    int parent[511];
    int child[511][2];
};

// Merges the two lightest open nodes 255 times, so every byte gets a leaf and a code even with
// weight zero. The tie rule on node number makes equal weights always yield the same tree.
void buildTree(const uint16_t weights[256], Tree* t) {
    for (int i = 0; i < 511; ++i) {
        t->weight[i] = i < 256 ? weights[i] : 0;
        t->parent[i] = -1;
    }
    std::vector<int> open;
    for (int i = 0; i < 256; ++i)
        open.push_back(i);
    for (int next = 256; next < 511; ++next) {
        // The two smallest weights; the lower node number wins a tie.
        auto lighter = [&](int a, int b) {
            return t->weight[a] < t->weight[b] || (t->weight[a] == t->weight[b] && a < b);
        };
        std::sort(open.begin(), open.end(), lighter);
        int a = open[0], b = open[1];
        open.erase(open.begin(), open.begin() + 2);
        t->weight[next] = t->weight[a] + t->weight[b];
        // The lighter node becomes child 0 and so takes code bit 0; child 1 takes bit 1.
        t->child[next][0] = a;
        t->child[next][1] = b;
        t->parent[a] = t->parent[b] = next;
        open.push_back(next);
    }
}

// Fills each byte from its top bit down; used == 8 means the last byte is full, so the first put
// starts a new byte. Example: put(5, 3) on an empty writer yields the byte 0xA0.
struct BitWriterMsb {
    std::vector<uint8_t> bytes;
    int used = 8;
    void put(uint64_t value, int count) {
        for (int i = count - 1; i >= 0; --i) {
            if (used == 8) {
                bytes.push_back(0);
                used = 0;
            }
            if ((value >> i) & 1) bytes.back() |= static_cast<uint8_t>(0x80 >> used);
            ++used;
        }
    }
};

// Returns the bits needed for v, never less than one, so zero still takes a bit: 0 gives 1, 5
// gives 3.
int bitLength(uint64_t v) {
    int n = 1;
    while (n < 64 && (v >> n) != 0)
        ++n;
    return n;
}

}  // namespace

// The escape is the least frequent byte, the lowest value on a tie. Empty input gives escape 0 and
// a stream of just the 9-byte header.
std::vector<uint8_t> ArchiveLzEncode(const uint8_t* data, size_t n) {
    std::array<size_t, 256> counts{};
    for (size_t i = 0; i < n; ++i)
        ++counts[data[i]];
    const uint8_t escape =
        static_cast<uint8_t>(std::min_element(counts.begin(), counts.end()) - counts.begin());

    // Placeholders for decoded size, stream size and escape, written once the body is complete.
    std::vector<uint8_t> out(9, 0);
    out.reserve(n / 2 + 16);
    // head maps a hash to its latest position, and prev links each position to the previous one
    // with the same hash; -1 ends a chain.
    std::vector<int64_t> head(size_t{1} << kHashBits, -1);
    std::vector<int64_t> prev(kWindow, -1);
    auto insert = [&](size_t pos) {
        // The last three positions have no full 4-byte hash and are never inserted.
        if (pos + kMinMatch > n) return;
        uint32_t h = hash4(data + pos);
        prev[pos & (kWindow - 1)] = head[h];
        head[h] = static_cast<int64_t>(pos);
    };
    // A literal equal to the escape is written twice so it cannot be read as the start of a match.
    auto literal = [&](uint8_t b) {
        out.push_back(b);
        if (b == escape) out.push_back(escape);
    };

    size_t pos = 0;
    while (pos < n) {
        size_t bestLength = 0, bestDistance = 0;
        if (pos + kMinMatch <= n) {
            int64_t candidate = head[hash4(data + pos)];
            const size_t limit = std::min(kMaxMatch, n - pos);
            for (int depth = 0; depth < kChainDepth && candidate >= 0; ++depth) {
                const size_t c = static_cast<size_t>(candidate);
                // Chains run from nearest to oldest, so once one candidate lies outside the window
                // all later ones do too.
                if (pos - c > kWindow - 1) break;
                // A candidate can only beat bestLength if it also matches at that offset, so this
                // byte check skips hopeless candidates cheaply.
                if (data[c + bestLength] == data[pos + bestLength] || bestLength == 0) {
                    size_t length = 0;
                    while (length < limit && data[c + length] == data[pos + length])
                        ++length;
                    if (length > bestLength) {
                        bestLength = length;
                        bestDistance = pos - c;
                        if (length == limit) break;
                    }
                }
                candidate = prev[c & (kWindow - 1)];
                // prev slots are reused modulo the window, so a link may point at a newer position
                // than c; a non-decreasing link means the chain has wrapped, and the search stops.
                if (candidate >= 0 && static_cast<size_t>(candidate) >= c) break;
            }
        }
        // With no match both subtractions wrap around, but the bestLength check below then rejects
        // the token. Example: distance 300 gives d = 299, so field is 2.
        const size_t field = bestDistance - 1 < 256 ? 1 : bestDistance - 1 < 65536 ? 2 : 3;
        const size_t tokenSize = 2 + field + (bestLength - kMinMatch >= 32 ? 1 : 0);
        // A match is kept only if its token is shorter than the bytes it replaces. A 4-byte match
        // with a 1-byte field costs 3 bytes and is kept; with a 2-byte field it costs 4 and falls
        // back to literals.
        if (bestLength >= kMinMatch && tokenSize < bestLength) {
            const size_t extra = bestLength - kMinMatch;
            // Bits 3..7 hold the low extra bits, bit 2 flags an extra byte, and bits 0..1 hold
            // field - 1. Example: length 40 and field 2 give extra 36 and code 37, followed by the
            // extra byte 1.
            unsigned code = static_cast<unsigned>(((extra & 31) << 3) | (field - 1));
            if (extra >= 32) code |= 4;
            out.push_back(escape);
            // Codes at or above the escape are bumped by one so the byte after an escape never
            // equals it, which would read as a doubled literal; the largest code, 254, still fits
            // after the bump.
            out.push_back(static_cast<uint8_t>(code >= escape ? code + 1 : code));
            if (extra >= 32) out.push_back(static_cast<uint8_t>(extra >> 5));
            const size_t d = bestDistance - 1;
            for (size_t k = 0; k < field; ++k)
                out.push_back(static_cast<uint8_t>(d >> (8 * k)));
            // Every covered position is hashed so later matches can start inside this one.
            for (size_t k = 0; k < bestLength; ++k)
                insert(pos + k);
            pos += bestLength;
        } else {
            literal(data[pos]);
            insert(pos);
            ++pos;
        }
    }
    put32(out, 0, static_cast<uint32_t>(n));
    // Stored as 32-bit little-endian; the stream size includes the 9 header bytes.
    put32(out, 4, static_cast<uint32_t>(out.size()));
    out[8] = escape;
    return out;
}

// Each leaf's code is read by walking from the leaf up to the root, then reversing. The body packs
// the first code bit into bit 0 of each byte.
std::vector<uint8_t> ArchiveHuffmanEncodeWithWeights(const uint8_t* data, size_t n,
                                                     const uint16_t weights[256]) {
    Tree tree;
    buildTree(weights, &tree);
    // Each leaf's code, from the root down.
    std::vector<std::vector<uint8_t>> codes(256);
    for (int leaf = 0; leaf < 256; ++leaf) {
        std::vector<uint8_t> bits;
        for (int node = leaf; tree.parent[node] >= 0; node = tree.parent[node])
            bits.push_back(tree.child[tree.parent[node]][1] == node ? 1 : 0);
        std::reverse(bits.begin(), bits.end());
        codes[leaf] = std::move(bits);
    }
    std::vector<uint8_t> body;
    uint8_t acc = 0;
    int used = 0;
    for (size_t i = 0; i < n; ++i) {
        for (uint8_t bit : codes[data[i]]) {
            acc |= static_cast<uint8_t>(bit << used);
            if (++used == 8) {
                body.push_back(acc);
                acc = 0;
                used = 0;
            }
        }
    }
    // A final partial byte is kept, with its unused high bits left zero.
    if (used) body.push_back(acc);

    BitWriterMsb header;
    int a = bitLength(n);
    // Each size is written as 6 bits of length minus one, then that many bits of value.
    header.put(static_cast<uint64_t>(a - 1), 6);
    header.put(n, a);
    int b = bitLength(body.size());
    header.put(static_cast<uint64_t>(b - 1), 6);
    header.put(body.size(), b);
    int previous = 0;
    for (int i = 0; i < 256; ++i) {
        // Weights are stored as differences from the previous weight: a 3-bit k, a sign bit, then
        // 2k+2 bits of magnitude. Example: 100 after 90 gives delta 10, so k = 1 and the bits 001,
        // 0, 1010.
        int delta = i == 0 ? weights[0] : static_cast<int>(weights[i]) - previous;
        bool minus = delta < 0;
        unsigned v = static_cast<unsigned>(minus ? -delta : delta);
        int k = 0;
        while (k < 7 && v >= (1u << (2 * k + 2)))
            ++k;
        header.put(static_cast<uint64_t>(k), 3);
        header.put(minus ? 1 : 0, 1);
        header.put(v, 2 * k + 2);
        previous = weights[i];
    }
    std::vector<uint8_t> out = std::move(header.bytes);
    out.insert(out.end(), body.begin(), body.end());
    return out;
}

// Scales counts so the most frequent byte gets 65535. A present byte is raised to at least 1 so it
// stays above absent bytes; for example, a count of 3 with most = 1000 gives 196. Empty input
// leaves every weight zero.
std::vector<uint8_t> ArchiveHuffmanEncode(const uint8_t* data, size_t n) {
    std::array<uint64_t, 256> counts{};
    for (size_t i = 0; i < n; ++i)
        ++counts[data[i]];
    uint64_t most = *std::max_element(counts.begin(), counts.end());
    uint16_t weights[256];
    for (int i = 0; i < 256; ++i) {
        if (counts[i] == 0 || most == 0) {
            weights[i] = 0;
            continue;
        }
        uint64_t w = counts[i] * 65535 / most;
        weights[i] = static_cast<uint16_t>(w == 0 ? 1 : w);
    }
    return ArchiveHuffmanEncodeWithWeights(data, n, weights);
}
