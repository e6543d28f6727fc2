/*
 * Weighs the three Vorbis header packets before libvorbis sees them. It reads each packet bit by
 * bit in the order libvorbis unpacks it, and refuses a header that is damaged or past the size
 * ceilings. For the setup header it adds up an estimate of what the library holds once it has read
 * the header and built its decoding tables. Every section reader shares one sticky-failing
 * BitReader and adds to one running total. Floors and residues check their book numbers against
 * the codebooks already read, so the codebooks must come first. The long flags of the modes, taken
 * from the setup header, let Vorbis_PacketBlock tell an audio packet's block size.
 */
#include "platform/audio/vorbis_headers.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "base/size_limits.h"

namespace platform {
namespace {

// Bits as libogg's reader gives them to libvorbis: the least significant
// first, at most 32 at a time; once a read passes the end every read fails.
class BitReader {
  public:
    BitReader(const uint8_t* data, size_t bytes) : data_(data), bits_(uint64_t{bytes} * 8) {}

    // The value of the next bits, or -1 past the end.
    int64_t Read(int bits) {
        // Failure sticks: once one read fails, every later read fails too. A caller may therefore
        // read several fields and check only the last one, or check Failed(). A width over 32 bits
        // fails as well.
        if (failed_ || bits < 0 || bits > 32 || at_ + static_cast<uint64_t>(bits) > bits_) {
            failed_ = true;
            return -1;
        }
        // At most five bytes are gathered, seven bits of offset plus 32 bits read, so they fit in
        // the 64-bit value.
        uint64_t value = 0;
        const size_t first = static_cast<size_t>(at_ >> 3);
        const size_t last = static_cast<size_t>((at_ + static_cast<uint64_t>(bits) + 7) >> 3);
        for (size_t i = first; i < last; ++i)
            value |= uint64_t{data_[i]} << (8 * (i - first));
        // Example: for the byte 0xB4, a 3-bit read from bit 0 gives 4. The next 2-bit read shifts
        // by 3 to 0x16 and masks it to 2. A 0-bit read gives 0 and does not move.
        value >>= at_ & 7;
        at_ += static_cast<uint64_t>(bits);
        return bits == 0 ? 0 : static_cast<int64_t>(value & ((uint64_t{1} << bits) - 1));
    }
    // Passes over bytes; false past the end.
    bool Skip(uint64_t bytes) {
        // The check compares whole bytes of what is left before at_ moves, so bytes * 8 is added
        // only when it is known to fit.
        if (failed_ || bytes > Left() / 8) {
            failed_ = true;
            return false;
        }
        at_ += bytes * 8;
        return true;
    }
    bool Failed() const { return failed_; }
    // Bits left to read.
    uint64_t Left() const { return failed_ ? 0 : bits_ - at_; }

  private:
    const uint8_t* data_;
    uint64_t bits_;
    uint64_t at_ = 0;
    bool failed_ = false;
};

// Gives the bits needed to hold the value: ilog(0) is 0, ilog(1) is 1 and ilog(4) is 3. Field
// widths taken from it may therefore be zero.
int ilog(uint64_t value) {
    int bits = 0;
    while (value) {
        ++bits;
        value >>= 1;
    }
    return bits;
}

// The greatest value whose dim-th power is at most entries (at least 1), as
// libvorbis counts the values of a lattice codebook.
int64_t latticeValues(int64_t entries, int64_t dim) {
    if (entries < 1 || dim < 1) return 0;
    // Divides before it multiplies, so v to the power dim never overflows; it stops as soon as the
    // next product would pass entries. Example: entries 81 and dim 4 fit 3 (81) but not 4.
    const auto fits = [&](int64_t v) {
        int64_t power = 1;
        for (int64_t i = 0; i < dim; ++i) {
            if (power > entries / v) return false;
            power *= v;
        }
        return true;
    };
    int64_t low = 1, high = entries;
    while (low < high) {
        // mid rounds up, so setting low = mid always narrows the range and the loop ends.
        const int64_t mid = low + (high - low + 1) / 2;
        if (fits(mid))
            low = mid;
        else
            high = mid - 1;
    }
    return low;
}

// What a heap block costs beyond its bytes.
constexpr int64_t kBlock = 16;

// What the later sections need of a codebook: dim and entries for the residue's group book, and
// mapType to tell whether it has vectors.
struct Codebook {
    int64_t dim = 0;
    int64_t entries = 0;
    int mapType = 0;
};

// A codeword of `length` bits takes this share of the tree of codewords, in
// codewords of 32 bits, the longest: a whole tree is 2^32 of them.
uint64_t shareOfTree(int64_t length) {
    // Lengths here run from 1 to 32: length 1 takes 2^31, and a whole tree, shareOfTree(0), is
    // 2^32.
    return uint64_t{1} << (32 - length);
}

// One codebook of the set-up header, read as vorbis_staticbook_unpack reads
// it; adds what it holds read, and what vorbis_book_init_decode builds of
// it. False when damaged, when its lengths make no whole tree of codewords,
// or when past the ceilings of entries or of entries times dimensions.
bool readCodebook(BitReader& in, Codebook* book, int64_t* held) {
    // ilog(dim) + ilog(entries) <= 24 keeps dim times entries below 2^24. A failed read gives -1,
    // which fails the checks on the next line.
    if (in.Read(24) != 0x564342) return false;
    const int64_t dim = in.Read(16);
    const int64_t entries = in.Read(24);
    if (dim < 0 || entries < 0) return false;
    if (ilog(static_cast<uint64_t>(dim)) + ilog(static_cast<uint64_t>(entries)) > 24) return false;
    if (entries > kMaxVorbisBookEntries) return false;
    int64_t used = 0;
    uint64_t filled = 0;
    const int64_t ordered = in.Read(1);
    if (ordered == 0) {
        const int64_t sparse = in.Read(1);
        if (sparse < 0) return false;
        // Before looping over what may be millions of entries, the bytes left must cover the least
        // the lengths take: one flag bit each when sparse, five length bits each when not. For
        // example, 1000 entries that are not sparse need 625 bytes.
        if ((entries * (sparse ? 1 : 5) + 7) / 8 > static_cast<int64_t>(in.Left() / 8)) return false;
        for (int64_t i = 0; i < entries; ++i) {
            if (sparse) {
                const int64_t flag = in.Read(1);
                if (flag < 0) return false;
                if (!flag) continue;
            }
            // A failed read gives -1, so a length of 0 marks it.
            const int64_t length = in.Read(5) + 1;
            if (length == 0) return false;
            // Example: lengths 1, 2 and 2 fill 2^31 + 2^30 + 2^30 = 2^32, a whole tree.
            filled += shareOfTree(length);
            ++used;
        }
    } else if (ordered == 1) {
        int64_t length = in.Read(5) + 1;
        if (length == 0) return false;
        for (int64_t i = 0; i < entries;) {
            const int64_t count = in.Read(ilog(static_cast<uint64_t>(entries - i)));
            // (count - 1) >> (length - 1) > 1 holds exactly when count > 2^length, so no length
            // gets more codewords than it has room for. Each added product then stays at or below
            // 2^32. Requiring length <= 32 ends runs of zero counts.
            if (count < 0 || length > 32 || count > entries - i ||
                (count > 0 && ((count - 1) >> (length - 1)) > 1))
                return false;
            filled += static_cast<uint64_t>(count) * shareOfTree(length);
            i += count;
            ++length;
        }
        used = entries;
    } else {
        return false;
    }
    // The lengths must make a whole tree: more codewords over-fill it, fewer
    // leave codes that name no entry, and libvorbis fails as it builds the
    // book for decoding. A book of one used entry is that one codeword; one
    // of none builds no tree.
    if (used > 1 && filled != shareOfTree(0)) return false;
    // Type 0 books have no vectors. A failed read gives -1, which falls to the final else.
    const int64_t mapType = in.Read(4);
    // The vector of every entry is built value by value.
    if ((mapType == 1 || mapType == 2) && entries * dim > kMaxVorbisBookValues) return false;
    int64_t values = 0;
    if (mapType == 1 || mapType == 2) {
        // The minimum, the delta and the quantizer width are read unchecked. The failure check on
        // the sequence flag also covers them, because failure sticks.
        in.Read(32);
        in.Read(32);
        const int64_t quantBits = in.Read(4) + 1;
        if (in.Read(1) < 0) return false;
        // Type 1 stores a lattice: 81 entries of dim 4 store 3 values. Type 2 stores each entry's
        // vector whole, entries times dim values.
        values = mapType == 1 ? latticeValues(entries, dim) : entries * dim;
        if (static_cast<uint64_t>(values * quantBits + 7) / 8 > in.Left() / 8) return false;
        for (int64_t i = 0; i < values; ++i)
            in.Read(static_cast<int>(quantBits));
        if (in.Failed()) return false;
    } else if (mapType != 0) {
        return false;
    }
    // Read: the record, the lengths, the lattice values (longs).
    int64_t bytes = 64 + entries + 8 * values + 3 * kBlock;
    // Counted only for books with used entries. The first lookup table is 4 << clamp(ilog(used) -
    // 4, 5, 8), from 128 to 1024 bytes. Example: 1000 used entries give ilog 10, a shift of 6 and
    // 256 bytes. Each used entry adds 13 bytes, plus dim floats when the book has vectors.
    if (used > 0) {
        // Built: the codewords, their order and lengths, the vectors, the
        // first lookup table; and the codewords made on the way.
        const int64_t table = int64_t{4} << std::clamp(ilog(static_cast<uint64_t>(used)) - 4, 5, 8);
        bytes += 96 + used * (4 + 4 + 1 + 4) + table + 5 * kBlock;
        if (mapType != 0) bytes += used * dim * 4;
    }
    *held += bytes;
    book->dim = dim;
    book->entries = entries;
    book->mapType = static_cast<int>(mapType);
    return true;
}

bool validBook(int64_t index, const std::vector<Codebook>& books) {
    return index >= 0 && index < static_cast<int64_t>(books.size());
}

// A failed read of the type gives -1, which is neither 0 nor 1 and fails. In type 0, failed reads
// make order, rate, barkMap or bookCount fall below 1. What type 0 holds grows with the long
// block, since it keeps a map per block size.
bool readFloor(BitReader& in, const std::vector<Codebook>& books, int64_t longBlock, int64_t* held) {
    const int64_t type = in.Read(16);
    if (type == 0) {
        const int64_t order = in.Read(8);
        const int64_t rate = in.Read(16);
        const int64_t barkMap = in.Read(16);
        in.Read(6);
        in.Read(8);
        const int64_t bookCount = in.Read(4) + 1;
        if (order < 1 || rate < 1 || barkMap < 1 || bookCount < 1) return false;
        int64_t widest = 0;
        for (int64_t i = 0; i < bookCount; ++i) {
            const int64_t book = in.Read(8);
            if (!validBook(book, books)) return false;
            const Codebook& b = books[static_cast<size_t>(book)];
            // Floor 0 books must carry vectors. The widest dim sizes the curve a packet decodes
            // into.
            if (b.mapType == 0 || b.dim < 1) return false;
            widest = std::max(widest, b.dim);
        }
        // The record and its look, a map per block size, and the curve a
        // packet decodes into.
        *held += 1024 + 2 * (longBlock / 2 + 1) * 4 + (order + widest + 1) * 4 + 4 * kBlock;
        return true;
    }
    if (type != 1) return false;
    // Partitions run from 0 to 31, and each names a class from 0 to 15, so classOf and classDim
    // are never indexed past their size.
    const int64_t partitions = in.Read(5);
    if (partitions < 0) return false;
    int64_t classOf[32] = {};
    int64_t classes = 0;
    for (int64_t i = 0; i < partitions; ++i) {
        classOf[i] = in.Read(4);
        if (classOf[i] < 0) return false;
        classes = std::max(classes, classOf[i] + 1);
    }
    int64_t classDim[16] = {};
    for (int64_t c = 0; c < classes; ++c) {
        classDim[c] = in.Read(3) + 1;
        // subs, from 0 to 3, selects 1 << subs subclass books. Each is stored plus one, so a
        // stored 0 becomes -1, no book. A failed read gives -2, which is refused.
        const int64_t subs = in.Read(2);
        if (subs < 0) return false;
        if (subs && !validBook(in.Read(8), books)) return false;
        for (int64_t k = 0; k < (int64_t{1} << subs); ++k) {
            const int64_t sub = in.Read(8) - 1;
            if (sub < -1 || sub >= static_cast<int64_t>(books.size())) return false;
        }
    }
    in.Read(2);
    const int64_t rangeBits = in.Read(4);
    if (rangeBits < 0) return false;
    int64_t posts = 0;
    // The dims of the partitions' classes add up to the posts read below, which are capped at 63.
    for (int64_t i = 0; i < partitions; ++i) {
        posts += classDim[classOf[i]];
        if (posts > 63) return false;
    }
    for (int64_t i = 0; i < posts; ++i)
        if (in.Read(static_cast<int>(rangeBits)) < 0) return false;
    // The record and its look.
    *held += 4096;
    return true;
}

bool readResidue(BitReader& in, const std::vector<Codebook>& books, int64_t* held) {
    const int64_t type = in.Read(16);
    // Types 0 to 2 only. The begin, end and partition size fields that follow are read unchecked.
    if (type < 0 || type > 2) return false;
    in.Read(24);
    in.Read(24);
    in.Read(24);
    const int64_t partitions = in.Read(6) + 1;
    const int64_t groupBook = in.Read(8);
    if (groupBook < 0) return false;
    int64_t stages = 0;
    // A cascade is 3 low bits and, when flagged, 5 more above them. Each set bit is a stage that
    // names a book with vectors: cascade 0b101 adds 2 stages.
    for (int64_t i = 0; i < partitions; ++i) {
        int64_t cascade = in.Read(3);
        const int64_t more = in.Read(1);
        if (more < 0) return false;
        if (more) {
            const int64_t high = in.Read(5);
            if (high < 0) return false;
            cascade |= high << 3;
        }
        stages += __builtin_popcountll(static_cast<unsigned long long>(cascade));
    }
    for (int64_t i = 0; i < stages; ++i) {
        const int64_t book = in.Read(8);
        if (!validBook(book, books) || books[static_cast<size_t>(book)].mapType == 0) return false;
    }
    if (!validBook(groupBook, books)) return false;
    const Codebook& group = books[static_cast<size_t>(groupBook)];
    if (group.dim < 1) return false;
    // words = partitions^dim, stopping as soon as it passes the group book's entries, so it cannot
    // overflow. Example: 4 partitions in dim 2 need at least 16 entries.
    int64_t words = 1;
    for (int64_t i = 0; i < group.dim; ++i) {
        words *= partitions;
        if (words > group.entries) return false;
    }
    // The record, its look with the books of each partition, and the map of
    // each partition word to its partitions.
    *held += 3072 + partitions * (8 + kBlock) + stages * 8 + words * (8 + group.dim * 4 + kBlock);
    return true;
}

bool readMapping(BitReader& in, int channels, int64_t floors, int64_t residues, int64_t* held) {
    if (in.Read(16) != 0) return false;
    int64_t submaps = 1;
    const int64_t hasSubmaps = in.Read(1);
    if (hasSubmaps < 0) return false;
    if (hasSubmaps) submaps = in.Read(4) + 1;
    if (submaps <= 0) return false;
    const int64_t coupled = in.Read(1);
    if (coupled < 0) return false;
    if (coupled) {
        const int64_t steps = in.Read(8) + 1;
        if (steps <= 0) return false;
        // Channel numbers take ilog(channels - 1) bits, so stereo reads 1 bit each. Mono reads 0
        // bits, so magnitude and angle are both 0 and equal, and coupling in mono is refused.
        const int bits = ilog(static_cast<uint64_t>(channels - 1));
        for (int64_t i = 0; i < steps; ++i) {
            const int64_t magnitude = in.Read(bits);
            const int64_t angle = in.Read(bits);
            if (magnitude < 0 || angle < 0 || magnitude == angle || magnitude >= channels ||
                angle >= channels)
                return false;
        }
    }
    // The reserved bits must be zero.
    if (in.Read(2) != 0) return false;
    if (submaps > 1) {
        for (int c = 0; c < channels; ++c) {
            const int64_t mux = in.Read(4);
            if (mux < 0 || mux >= submaps) return false;
        }
    }
    for (int64_t i = 0; i < submaps; ++i) {
        // Each submap's time configuration is read and passed over.
        in.Read(8);
        const int64_t floor = in.Read(8);
        const int64_t residue = in.Read(8);
        if (floor < 0 || floor >= floors || residue < 0 || residue >= residues) return false;
    }
    *held += 4096;
    return true;
}

}  // namespace

// Reads the setup packet (type 5) through its codebooks, times, floors, residues, mappings and
// modes to the framing bit. It returns the estimated bytes held, or -1. counted is written only on
// success. longModes gets each mode's block flag.
int64_t Vorbis_SetupHeldBytes(const uint8_t* packet, size_t bytes, int channels, int64_t longBlock,
                              VorbisBooks* counted, std::vector<bool>* longModes) {
    if (bytes < 7 || packet[0] != 5 || std::memcmp(packet + 1, "vorbis", 6) != 0) return -1;
    BitReader in(packet + 7, bytes - 7);
    int64_t held = 0;
    const int64_t bookCount = in.Read(8) + 1;
    if (bookCount <= 0) return -1;
    std::vector<Codebook> books(static_cast<size_t>(bookCount));
    VorbisBooks all;
    for (Codebook& book : books) {
        if (!readCodebook(in, &book, &held)) return -1;
        all.entries += book.entries;
        // Values count as entries times dim for every book with vectors, since decoding builds
        // each entry's vector, whatever a lattice stores.
        if (book.mapType != 0) all.values += book.entries * book.dim;
        if (all.entries > kMaxVorbisLinkEntries || all.values > kMaxVorbisFileValues) return -1;
    }
    const int64_t times = in.Read(6) + 1;
    if (times <= 0) return -1;
    // Each time placeholder must be 0.
    for (int64_t i = 0; i < times; ++i)
        if (in.Read(16) != 0) return -1;
    const int64_t floors = in.Read(6) + 1;
    if (floors <= 0) return -1;
    for (int64_t i = 0; i < floors; ++i)
        if (!readFloor(in, books, longBlock, &held)) return -1;
    const int64_t residues = in.Read(6) + 1;
    if (residues <= 0) return -1;
    for (int64_t i = 0; i < residues; ++i)
        if (!readResidue(in, books, &held)) return -1;
    const int64_t mappings = in.Read(6) + 1;
    if (mappings <= 0) return -1;
    for (int64_t i = 0; i < mappings; ++i)
        if (!readMapping(in, channels, floors, residues, &held)) return -1;
    const int64_t modes = in.Read(6) + 1;
    if (modes <= 0) return -1;
    if (longModes) longModes->clear();
    for (int64_t i = 0; i < modes; ++i) {
        const int64_t blockFlag = in.Read(1);
        if (longModes) longModes->push_back(blockFlag == 1);
        const int64_t window = in.Read(16);
        const int64_t transform = in.Read(16);
        const int64_t mapping = in.Read(8);
        if (window != 0 || transform != 0 || mapping < 0 || mapping >= mappings) return -1;
        held += 16 + kBlock;
    }
    if (in.Read(1) != 1) return -1;
    if (counted) *counted = all;
    return held;
}

// Each string is costed as its bytes plus a terminator and a block. Two arrays of count + 1
// eight-byte slots are added for the comments.
int64_t Vorbis_CommentHeldBytes(const uint8_t* packet, size_t bytes) {
    if (bytes < 7 || packet[0] != 3 || std::memcmp(packet + 1, "vorbis", 6) != 0) return -1;
    BitReader in(packet + 7, bytes - 7);
    const int64_t vendor = in.Read(32);
    if (vendor < 0 || vendor > INT32_MAX || !in.Skip(static_cast<uint64_t>(vendor))) return -1;
    const int64_t count = in.Read(32);
    // Each comment needs at least its 4-byte length, so the count is bounded by the bytes left
    // divided by 4 before anything is sized from it.
    if (count < 0 || count > INT32_MAX || static_cast<uint64_t>(count) > in.Left() / 8 / 4) return -1;
    int64_t held = vendor + 1 + kBlock + 2 * ((count + 1) * 8 + kBlock);
    for (int64_t i = 0; i < count; ++i) {
        const int64_t length = in.Read(32);
        if (length < 0 || length > INT32_MAX || !in.Skip(static_cast<uint64_t>(length))) return -1;
        held += length + 1 + kBlock;
    }
    if (in.Read(1) != 1) return -1;
    return held;
}

// Needs 30 bytes: the 7 of the packet type and name, then 23 of fields. Block exponents from 6 to
// 13 allow blocks of 64 to 8192. Example: 8 and 11 give a short block of 256 and return a long
// block of 2048. The rate is capped at INT32_MAX.
int64_t Vorbis_IdentificationOf(const uint8_t* packet, size_t bytes, int* channels, int* rate,
                                int64_t* shortBlock) {
    if (bytes < 30 || packet[0] != 1 || std::memcmp(packet + 1, "vorbis", 6) != 0) return -1;
    BitReader in(packet + 7, bytes - 7);
    if (in.Read(32) != 0) return -1;
    const int64_t linkChannels = in.Read(8);
    const int64_t linkRate = in.Read(32);
    in.Read(32);
    in.Read(32);
    in.Read(32);
    const int64_t shortBits = in.Read(4);
    const int64_t longBits = in.Read(4);
    if (linkChannels < 1 || linkRate < 1 || shortBits < 6 || longBits < shortBits || longBits > 13) return -1;
    if (channels) *channels = static_cast<int>(linkChannels);
    if (rate) *rate = static_cast<int>(std::min<int64_t>(linkRate, INT32_MAX));
    if (shortBlock) *shortBlock = int64_t{1} << shortBits;
    return int64_t{1} << longBits;
}

// An audio packet begins with a 0 bit. Its mode number takes ilog(modes - 1) bits: 0 bits for one
// mode, 1 bit for two. A packet that is not audio, an out-of-range mode or an empty mode list
// gives 0.
int64_t Vorbis_PacketBlock(const VorbisBlocks& blocks, const uint8_t* packet, size_t bytes) {
    BitReader in(packet, bytes);
    if (blocks.longModes.empty() || in.Read(1) != 0) return 0;
    const int64_t mode = in.Read(ilog(blocks.longModes.size() - 1));
    if (mode < 0 || mode >= static_cast<int64_t>(blocks.longModes.size())) return 0;
    return blocks.longModes[static_cast<size_t>(mode)] ? blocks.longBlock : blocks.shortBlock;
}

}  // namespace platform
