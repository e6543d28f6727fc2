// Composite bitmap glyphs, read from a face's own tables before FreeType loads
// one. A glyph of a strike ("EBDT", "CBDT", formats 8 and 9) may name
// composites again, and FreeType copies or unpacks every piece within one load
// that nothing ends, each looked up from the strike's first range: what a
// glyph expands to is counted here first, as FreeType would find its pieces.
// A face's tables are opened once and its index held whole where it fits
// half the share of the cache, else read in place where FreeType reads the
// face from memory or mapped, as the engine opens every face (only a face
// read through a stream, none today, is read a window of bytes at a time, a
// scan's growing as it goes); a glyph is found by halves among the entries
// learnt to run in order, each learnt once for the face, and a strike whose
// every glyph is within the ceilings is not read glyph by glyph. Only a
// composite's answer is kept: a simple glyph is read again each time. The
// glyphs of a face read at most twice the entries of its index that
// FreeType's scans for them read, and once for the face a map of at most an
// entry for every two bytes of the index (what that costs in time against
// FreeType's loads: bench/large_colour_glyph_frames.cpp).
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_TRUETYPE_TABLES_H
#include FT_TRUETYPE_TAGS_H

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <map>
#include <numeric>
#include <optional>
#include <span>
#include <unordered_map>
#include <vector>

#include "base/size_limits.h"
#include "platform/graphics/font_internal.h"

namespace platform::gfx::fonts {

// The pieces a glyph of a strike expands to, the pixels of those pieces, the
// bytes of their PNG data and the entries of the strike's index FreeType reads
// to find them, each at most one past its ceiling.
struct Expansion {
    int64_t pieces = 0;  // 0 while the glyph's components are being read
    int64_t lookups = 0;
    int64_t pixels = 0;
    int64_t bytes = 0;
};

struct CompositeBitmaps {
    struct Map;
    // A strike as FreeType reads it: without composites (none of its glyphs
    // is counted), refused (none is drawn), or read through its index.
    struct Strike {
        enum { Simple, Refused, Indexed } kind = Simple;
        bool planned = false;  // whether an indexed strike was checked for being simple
        FT_ULong indexTag = 0, dataTag = 0;
        uint64_t ranges = 0, rangeCount = 0;  // its index's array of ranges
        std::unordered_map<FT_UInt, Expansion> composites;
        // Found once rather than for each glyph: the map of its ranges, and
        // what is known of the order of its ranges (0) and of the list of
        // glyphs read last (1), by where the run starts.
        Map* map = nullptr;
        uint64_t orderKey[2] = {UINT64_MAX, UINT64_MAX};
        uint32_t* order[2] = {nullptr, nullptr};
    };
    // By the index of the face's strike among its sizes.
    std::map<int, Strike> strikes;
    // Where the index is held or read in place: by where a run of its entries
    // starts (and the bytes of an entry), how many from its start are known to
    // run in order, so that a glyph is found by halves among them. Learnt as
    // glyphs are looked for, each entry once for the face however many ranges
    // and strikes share the run.
    std::unordered_map<uint64_t, uint32_t> inOrder;
    // For a long index, where each glyph's entry lies, read once for the
    // strikes that share an array of ranges (by where it lies and its
    // count): by glyph, the range that holds it (plus one; 0 for none) and
    // its place in that range's list of glyphs (formats 4 and 5).
    struct Map {
        enum { Unmapped, Mapped, Unmappable } state = Unmapped;
        std::vector<uint32_t> rangeOf, placeOf;
        // Entries of its long ranges and lists scanned before it was made,
        // where the index is not held.
        uint64_t scanned = 0;
    };
    std::map<std::pair<uint64_t, uint64_t>, Map> maps;
    // By the same, whether every glyph of strikes of those ranges is within
    // the ceilings.
    std::map<std::pair<uint64_t, uint64_t>, bool> simple;
    // The face's index and data tables, opened at its first glyph and kept
    // so that a glyph's reading does not open them again; the index held
    // whole where it fits the share of the cache, else, like the data, read
    // in place where the face lies in memory.
    std::optional<FontTableReader> index, data;
    int64_t kept = 0;    // composites, of all strikes
    int64_t mapped = 0;  // arrays of ranges mapped
    int64_t held = 0;    // bytes of the index held, and of what is known of its order
    ~CompositeBitmaps();
};

}  // namespace platform::gfx::fonts

namespace {

using platform::gfx::fonts::BigEndian;
using platform::gfx::fonts::CompositeBitmaps;
using platform::gfx::fonts::Expansion;
using platform::gfx::fonts::Face;
using platform::gfx::fonts::FontTableReader;
using platform::gfx::fonts::Int8;
using platform::gfx::fonts::Offset16;
using platform::gfx::fonts::Offset32;
using platform::gfx::fonts::UInt16;
using platform::gfx::fonts::UInt32;
using platform::gfx::fonts::UInt8;

// The records of the strikes' tables, as OpenType states them: the location
// tables ("EBLC", "CBLC") index the glyphs of each strike, the data tables
// ("EBDT", "CBDT") hold their bitmaps.

// The location table's header, then a BitmapSize record for each strike.
struct BitmapLocationHeader {
    UInt32 version;  // 2.0, or 3.0 for colour
    UInt32 numSizes;
};
static_assert(sizeof(BitmapLocationHeader) == 8);

struct SbitLineMetrics {
    Int8 ascender, descender;
    UInt8 widthMax;
    Int8 caretSlopeNumerator, caretSlopeDenominator, caretOffset;
    Int8 minOriginSB, minAdvanceSB, maxBeforeBL, minAfterBL;
    Int8 pad1, pad2;
};
static_assert(sizeof(SbitLineMetrics) == 12);

struct BitmapSize {
    Offset32 indexSubtableListOffset;  // from the location table's start
    UInt32 indexSubtableListSize;
    UInt32 numberOfIndexSubtables;
    UInt32 colorRef;
    SbitLineMetrics hori, vert;
    UInt16 startGlyphIndex, endGlyphIndex;
    UInt8 ppemX, ppemY;
    UInt8 bitDepth;
    Int8 flags;
};
static_assert(sizeof(BitmapSize) == 48);

// A strike's index: an array of these, each naming a range of glyphs and
// the subtable that locates them.
struct IndexSubtableRecord {
    UInt16 firstGlyphIndex, lastGlyphIndex;
    Offset32 indexSubtableOffset;  // from the array's start
};
static_assert(sizeof(IndexSubtableRecord) == 8);

// Every index subtable starts so; its format's fields follow.
struct IndexSubHeader {
    UInt16 indexFormat;
    UInt16 imageFormat;
    Offset32 imageDataOffset;  // from the data table's start
};
static_assert(sizeof(IndexSubHeader) == 8);

struct BigGlyphMetrics {
    UInt8 height, width;
    Int8 horiBearingX, horiBearingY;
    UInt8 horiAdvance;
    Int8 vertBearingX, vertBearingY;
    UInt8 vertAdvance;
};
static_assert(sizeof(BigGlyphMetrics) == 8);

struct SmallGlyphMetrics {
    UInt8 height, width;
    Int8 bearingX, bearingY;
    UInt8 advance;
};
static_assert(sizeof(SmallGlyphMetrics) == 5);

// Formats 1 and 3: an offset of each glyph's data and one past the last's,
// of 4 or 2 bytes.
// Formats 2 and 5 state the one size and metrics of all their glyphs; 5 then
// lists its glyphs (UInt16 each).
struct IndexSubtableConstant {
    UInt32 imageSize;
    BigGlyphMetrics bigMetrics;
};
static_assert(sizeof(IndexSubtableConstant) == 12);

struct IndexSubtable5Glyphs {
    IndexSubtableConstant constant;
    UInt32 numGlyphs;
};
static_assert(sizeof(IndexSubtable5Glyphs) == 16);

// Format 4 lists its glyphs in pairs, one more than their count, whose last
// holds the end of the last glyph's data.
struct GlyphIdOffsetPair {
    UInt16 glyphID;
    Offset16 sbitOffset;  // from the subtable's imageDataOffset
};
static_assert(sizeof(GlyphIdOffsetPair) == 4);

// A composite's data: its metrics (small ones with a byte of padding in
// format 8, big ones in format 9), then its count of components and each
// component, which FreeType takes whole or not at all.
struct CompositeSmallHead {
    SmallGlyphMetrics smallMetrics;
    UInt8 pad;
    UInt16 numComponents;
};
static_assert(sizeof(CompositeSmallHead) == 8);

struct CompositeBigHead {
    BigGlyphMetrics bigMetrics;
    UInt16 numComponents;
};
static_assert(sizeof(CompositeBigHead) == 10);

struct EbdtComponent {
    UInt16 glyphID;
    Int8 xOffset, yOffset;
};
static_assert(sizeof(EbdtComponent) == 4);

std::atomic<uint64_t> g_glyphReads{0};
std::atomic<uint64_t> g_entriesRead{0};
std::atomic<uint64_t> g_bytesCopied{0};
void entriesRead(uint64_t count) {
    g_entriesRead.fetch_add(count, std::memory_order_relaxed);
}
// Composites kept, and strikes mapped, of all faces.
std::atomic<int64_t> g_kept{0};
std::atomic<int64_t> g_mapped{0};
// Bytes of the indexes held whole and of what is known of their order.
std::atomic<int64_t> g_held{0};

// Glyphs a strike may have: FreeType's indexes are 16-bit.
constexpr uint32_t kGlyphs = 0x10000;
// A list of glyphs at most this long is scanned, not ordered first.
constexpr uint64_t kShortList = 64;
// A strike's index is mapped once a glyph would be looked for through more
// entries than this: FreeType finds it in a few hundred microseconds, and a
// map costs one reading of the index.
constexpr uint64_t kLongIndex = 1 << 16;
constexpr uint32_t kNowhere = UINT32_MAX;
// What a search through a map answers where it has none.
constexpr int64_t kNoAnswer = -2;
// What a map holds.
constexpr int64_t kMapBytes = 2 * int64_t{kGlyphs} * sizeof(uint32_t);
// What knowing how far a run of entries is in order holds: its key, its
// count and its node.
constexpr int64_t kOrderBytes = sizeof(uint64_t) + sizeof(uint32_t) + 4 * sizeof(void*);

// What the answer for a composite holds: itself and its node in the map.
constexpr int64_t kKeptBytes = sizeof(Expansion) + sizeof(FT_UInt) + 4 * sizeof(void*);
// The share of the glyph cache's ceiling that the answers kept may take;
// past it a face's are dropped and read again when next needed.
constexpr int64_t kMostKeptBytes = kMaxCachedGlyphBytes / 8;

int64_t keptBytes() {
    return g_kept.load(std::memory_order_relaxed) * kKeptBytes +
           g_mapped.load(std::memory_order_relaxed) * kMapBytes + g_held.load(std::memory_order_relaxed);
}

// Whether `more` bytes may be kept: within the share, and within the glyph
// cache's ceiling with the glyphs kept, room made there first.
bool roomFor(int64_t more) {
    return keptBytes() + more <= kMostKeptBytes && platform::gfx::fonts::MakeRoomInGlyphCache(more);
}

constexpr Expansion kPast = {kMaxBitmapGlyphPieces + 1, kMaxBitmapGlyphLookups + 1, kMaxBitmapGlyphPixels + 1,
                             kMaxBitmapGlyphPieceBytes + 1};

bool past(const Expansion& e) {
    return e.pieces > kMaxBitmapGlyphPieces || e.lookups > kMaxBitmapGlyphLookups ||
           e.pixels > kMaxBitmapGlyphPixels || e.bytes > kMaxBitmapGlyphPieceBytes;
}

// FreeType gives a glyph up below this depth of components.
constexpr int kDeepestComponent = 100;

// The entries read through for one glyph, however its tables lie: never
// more than FreeType's own pieces and lookups of it, so that a glyph past
// this is past a ceiling.
constexpr int64_t kMostWork = int64_t{kMaxBitmapGlyphPieces} + kMaxBitmapGlyphLookups;

uint32_t bigEndian16(const uint8_t* p) {
    return uint32_t{p[0]} << 8 | p[1];
}

// The first table of the tags the face has (not empty), as FreeType takes
// the strikes' tables; 0 for none.
FT_ULong firstTable(FT_Face face, std::initializer_list<FT_ULong> tags) {
    for (FT_ULong tag : tags) {
        FT_ULong length = 0;
        if (FT_Load_Sfnt_Table(face, tag, 0, nullptr, &length) == 0 && length > 0) return tag;
    }
    return 0;
}

// Where a glyph's bitmap lies in the data table, as FreeType finds it, and
// the size of its pieces where the index states it (formats 2 and 5).
struct Located {
    enum { Found, Missing, Spent } result = Missing;
    uint64_t start = 0, size = 0;
    uint32_t format = 0;
    int64_t indexPixels = -1;
};

// The glyphs of one strike, read through its index and data as FreeType
// reads them. Answers are kept for the reading (`read_`) and, for
// composites, for the face (`kept_`).
class StrikeReader {
  public:
    StrikeReader(CompositeBitmaps& bitmaps, CompositeBitmaps::Strike& strike)
        : index_(*bitmaps.index),
          data_(*bitmaps.data),
          ranges_(strike.ranges),
          rangeCount_(strike.rangeCount),
          bitmaps_(bitmaps),
          strike_(strike),
          kept_(strike.composites) {}

    // What the glyph expands to at that depth of components; false once the
    // reading passes kMostWork (nothing partial is kept then). *composite:
    // whether the glyph is one.
    bool expand(FT_UInt glyph, int depth, Expansion* out, bool* composite = nullptr) {
        if (depth > kDeepestComponent) {
            *out = kPast;
            return true;
        }
        if (const auto found = kept_.find(glyph); found != kept_.end()) {
            *out = found->second;
            if (composite) *composite = true;
            return true;
        }
        if (const auto found = read_.find(glyph); found != read_.end()) {
            // A glyph among its own components draws until FreeType's depth.
            *out = found->second.pieces == 0 ? kPast : found->second;
            return true;
        }
        g_glyphReads.fetch_add(1, std::memory_order_relaxed);
        Expansion e{1, 0, 0, 0};
        const Located at = locate(glyph, &e.lookups);
        if (at.result == Located::Spent) return false;
        const bool isComposite = at.result == Located::Found && (at.format == 8 || at.format == 9);
        if (composite) *composite = isComposite;
        if (isComposite && at.size > 0 && at.start + at.size <= data_.length()) {
            uint64_t head = 0;
            int64_t components = -1;
            if (at.format == 8) {
                CompositeSmallHead small;
                head = sizeof small;
                if (at.size >= head && data_.read(at.start, &small)) {
                    components = small.numComponents();
                    lastMetricsPixels_ = small.smallMetrics.height() * small.smallMetrics.width();
                }
            } else {
                CompositeBigHead big;
                head = sizeof big;
                if (at.size >= head && data_.read(at.start, &big)) {
                    components = big.numComponents();
                    lastMetricsPixels_ = big.bigMetrics.height() * big.bigMetrics.width();
                }
            }
            if (components >= 0 &&
                uint64_t{sizeof(EbdtComponent)} * static_cast<uint64_t>(components) <= at.size - head) {
                read_[glyph] = {};
                for (int64_t c = 0; c < components && !past(e); ++c) {
                    EbdtComponent component;
                    data_.read(at.start + head + sizeof(EbdtComponent) * static_cast<uint64_t>(c),
                               &component);
                    Expansion piece;
                    if (++work_ > kMostWork ||
                        !expand(static_cast<FT_UInt>(component.glyphID()), depth + 1, &piece)) {
                        read_.erase(glyph);
                        return false;
                    }
                    e.pieces = std::min(e.pieces + piece.pieces, kPast.pieces);
                    e.lookups = std::min(e.lookups + piece.lookups, kPast.lookups);
                    e.pixels = std::min(e.pixels + piece.pixels, kPast.pixels);
                    e.bytes = std::min(e.bytes + piece.bytes, kPast.bytes);
                }
            }
        } else if (at.result == Located::Found) {
            // A strike's metrics state at most 255 pixels a side: a glyph
            // drawn alone is within the ceiling whatever they say.
            static_assert(255 * 255 <= kMaxBitmapGlyphPixels);
            if (depth > 0) e.pixels = pixelsOf(at);
            // A PNG's bytes, which its decoder reads through; a bitmap as it
            // is holds what its pixels need.
            if (at.format >= 17 && at.format <= 19)
                e.bytes =
                    static_cast<int64_t>(std::min<uint64_t>(at.size, static_cast<uint64_t>(kPast.bytes)));
        }
        if (past(e)) e = kPast;
        // Only a component's answer is asked for again within the reading.
        if (depth > 0 || isComposite) read_[glyph] = e;
        if (isComposite) keep(glyph, e);
        *out = e;
        return true;
    }

    // Keeps the answer for a composite, within the share of the cache and
    // its ceiling.
    void keep(FT_UInt glyph, const Expansion& e) {
        if (keptBytes() + kKeptBytes > kMostKeptBytes) {
            for (auto& [size, strike] : bitmaps_.strikes)
                strike.composites.clear();
            g_kept.fetch_sub(bitmaps_.kept, std::memory_order_relaxed);
            bitmaps_.kept = 0;
        }
        if (!kept_.contains(glyph) && !roomFor(kKeptBytes)) return;
        if (kept_.emplace(glyph, e).second) {
            ++bitmaps_.kept;
            g_kept.fetch_add(1, std::memory_order_relaxed);
        }
    }

  private:
    // The pixels of the metrics read last in this reading, as FreeType's
    // loader keeps them from one bitmap to the next.
    int64_t lastMetricsPixels_ = 0;

    // Counts `count` entries of the index read, in the glyph's lookups and
    // the reading's work.
    void look(int64_t count, int64_t* lookups) {
        *lookups = std::min(*lookups + count, kPast.lookups);
        work_ += count;
    }

    // The pixels of a bitmap that is no composite: its metrics', in its data
    // or its index. A bitmap whose metrics neither states (formats 5 and 19
    // under an index of offsets) is unpacked by FreeType at the metrics it
    // read last, the composite's or a piece's before it: so it counts them.
    int64_t pixelsOf(const Located& at) {
        if (at.indexPixels >= 0) lastMetricsPixels_ = at.indexPixels;
        switch (at.format) {
            case 1:
            case 2:
            case 17: {
                SmallGlyphMetrics metrics;
                if (at.size < sizeof metrics || !data_.read(at.start, &metrics)) return 0;
                return lastMetricsPixels_ = metrics.height() * metrics.width();
            }
            case 6:
            case 7:
            case 18: {
                BigGlyphMetrics metrics;
                if (at.size < sizeof metrics || !data_.read(at.start, &metrics)) return 0;
                return lastMetricsPixels_ = metrics.height() * metrics.width();
            }
            case 5:
            case 19:
                return lastMetricsPixels_;
            default:
                return 0;
        }
    }

    // The first entry of `count` entries of `size` bytes from `from` whose
    // bytes `matches`, as FreeType scans them, each counted as a lookup;
    // `count` when none matches or the index cannot be read, -1 once the
    // reading's work is spent. Where the index is read by windows, the
    // window copied from it starts small and doubles as the scan goes on, so
    // that a glyph near the start copies little more than it reads.
    template <typename Matches>
    int64_t scan(uint64_t from, uint64_t count, uint64_t size, int64_t* lookups, const Matches& matches) {
        uint64_t window = index_.whole() ? FontTableReader::kWindow : FontTableReader::kSmallWindow;
        for (uint64_t n = 0; n < count;) {
            const int64_t budget = kMostWork - work_;
            if (budget <= 0) return -1;
            const uint64_t wanted = std::min<uint64_t>(count - n, static_cast<uint64_t>(budget));
            const std::span<const uint8_t> run = index_.bytes(
                from + size * n, std::min(size * wanted, std::max<uint64_t>(window / size, 1) * size));
            window = std::min(window * 2, FontTableReader::kWindow);
            const uint64_t entries = run.size() / size;
            if (entries == 0) return static_cast<int64_t>(count);
            const uint8_t* p = run.data();
            uint64_t k = 0;
            while (k < entries && !matches(p + size * k))
                ++k;
            const bool found = k < entries;
            entriesRead(k + (found ? 1 : 0));
            look(static_cast<int64_t>(k + (found ? 1 : 0)), lookups);
            n += k;
            if (found) return static_cast<int64_t>(n);
        }
        return static_cast<int64_t>(count);
    }

    // The entry a scan of `count` entries finds at `place` (`count` for
    // none), counted as the scan counts it: -1 where the scan would spend
    // the reading's work first.
    int64_t settle(uint64_t place, uint64_t count, int64_t* lookups) {
        const uint64_t read = place < count ? place + 1 : count;
        if (read == 0) return static_cast<int64_t>(count);
        const int64_t budget = kMostWork - work_;
        if (budget <= 0 || read > static_cast<uint64_t>(budget)) return -1;
        look(static_cast<int64_t>(read), lookups);
        return static_cast<int64_t>(std::min(place, count));
    }

    // How many entries of the run from `from` of `size` bytes each are known
    // to run in order, for the face; null where the index is read by windows
    // or knowing it would pass the share.
    uint32_t* knownInOrder(uint64_t from, uint64_t size) {
        if (!index_.whole()) return nullptr;
        const uint64_t key = from * 16 + size;
        const int slot = size == sizeof(IndexSubtableRecord) ? 0 : 1;
        if (strike_.orderKey[slot] == key) return strike_.order[slot];
        auto found = bitmaps_.inOrder.find(key);
        if (found == bitmaps_.inOrder.end()) {
            if (!roomFor(kOrderBytes)) return nullptr;
            found = bitmaps_.inOrder.emplace(key, 0).first;
            bitmaps_.held += kOrderBytes;
            g_held.fetch_add(kOrderBytes, std::memory_order_relaxed);
        }
        strike_.orderKey[slot] = key;
        return strike_.order[slot] = &found->second;
    }

    // The first of `count` entries of `size` bytes from `from` that `matches`,
    // as scan() finds it, where the index is held or read in place: by halves
    // among the entries known to run in order (`follows(before, entry)`:
    // whether the entry may come next, `before` null for the first; `below`:
    // whether it lies wholly before the glyph), then on through the rest as
    // FreeType reads them, learning their order as far as it holds, so that a
    // glyph reads no more than FreeType's scan of it would. Where the order
    // fails, `elsewhere()` answers, or kNoAnswer for a scan.
    template <typename Follows, typename Below, typename Matches, typename Elsewhere>
    int64_t ordered(uint64_t from, uint64_t count, uint64_t size, int64_t* lookups, const Follows& follows,
                    const Below& below, const Matches& matches, const Elsewhere& elsewhere) {
        uint32_t* known = knownInOrder(from, size);
        if (!known) {
            const int64_t found = elsewhere();
            if (found != kNoAnswer) return found;
            const int64_t work = work_;
            const int64_t scanned = scan(from, count, size, lookups, matches);
            scannedLong(count, static_cast<uint64_t>(work_ - work));
            return scanned;
        }
        const uint8_t* p = index_.bytes(from, count * size).data();
        const uint64_t sorted = std::min<uint64_t>(*known, count);
        uint64_t low = 0, high = sorted;  // the first entry in order not below the glyph
        uint64_t steps = 0;
        while (low < high) {
            const uint64_t mid = low + (high - low) / 2;
            ++steps;
            if (below(p + size * mid))
                low = mid + 1;
            else
                high = mid;
        }
        entriesRead(steps);
        if (low < sorted && matches(p + size * low)) return settle(low, count, lookups);
        if (sorted == count) return settle(count, count, lookups);
        if (!follows(sorted > 0 ? p + size * (sorted - 1) : nullptr, p + size * sorted)) {
            const int64_t found = elsewhere();
            if (found != kNoAnswer) return found;
        }
        const int64_t budget = kMostWork - work_;
        const uint64_t most = std::min<uint64_t>(count, static_cast<uint64_t>(std::max<int64_t>(budget, 0)));
        uint64_t n = sorted;
        for (; n < most; ++n) {
            const uint8_t* entry = p + size * n;
            if (n == *known && follows(n > 0 ? entry - size : nullptr, entry))
                *known = static_cast<uint32_t>(n + 1);
            if (matches(entry)) break;
        }
        entriesRead(n - sorted + (n < most ? 1 : 0));
        scannedLong(count, n - sorted + (n < most ? 1 : 0));
        if (n < most) return settle(n, count, lookups);
        return most == count ? settle(count, count, lookups) : -1;
    }

    // Entries of a run longer than kLongIndex read by a scan, where the
    // index is not held, towards its map.
    void scannedLong(uint64_t count, uint64_t entries) {
        if (entries > 0 && !index_.held() && count > kLongIndex) mapOf().scanned += entries;
    }

    // Whether a glyph is looked for through the map where the order of a run
    // fails: where the index is held, always; else once the scans of the
    // strike's long runs have read as many entries as the map reads at most.
    bool mapDue() {
        const CompositeBitmaps::Map& map = mapOf();
        return index_.held() || map.state == CompositeBitmaps::Map::Mapped || map.scanned >= mapCost();
    }

    // The map of the strike's index, made or not, for the strikes that share
    // its ranges.
    CompositeBitmaps::Map& mapOf() {
        if (!strike_.map) strike_.map = &bitmaps_.maps[{ranges_, rangeCount_}];
        return *strike_.map;
    }

    // The most entries a map reads: an index whose lists overlap no other
    // names each entry once, and an entry takes two bytes at least.
    uint64_t mapCost() const { return index_.length() / 2; }

    // Where each glyph's entry lies in the strike's index, read once for the
    // strikes that share its ranges: its ranges in order, and each list of
    // glyphs of a range that holds one, once however many ranges share it;
    // false where the maps kept would pass their share, or where reading
    // it would pass mapCost() (lists that overlap, each read whole).
    bool mapped() {
        using Map = CompositeBitmaps::Map;
        Map& map = mapOf();
        if (map.state != Map::Unmapped) return map.state == Map::Mapped;
        map.state = Map::Unmappable;
        if (keptBytes() + kMapBytes > kMostKeptBytes) return false;
        if (!platform::gfx::fonts::MakeRoomInGlyphCache(kMapBytes)) {
            // Mapped once the glyphs kept leave room.
            map.state = Map::Unmapped;
            return false;
        }
        std::vector<uint32_t>& rangeOf = map.rangeOf;
        std::vector<uint32_t>& placeOf = map.placeOf;
        rangeOf.assign(kGlyphs, 0);
        placeOf.assign(kGlyphs, kNowhere);
        uint64_t budget = mapCost();
        const auto spend = [&budget](uint64_t entries) {
            entriesRead(std::min(entries, budget));
            if (entries > budget) return false;
            budget -= entries;
            return true;
        };
        const auto unmappable = [&map] {
            std::vector<uint32_t>().swap(map.rangeOf);
            std::vector<uint32_t>().swap(map.placeOf);
            return false;
        };
        // The next glyph at or after each whose range is not known yet.
        std::vector<uint32_t> next(kGlyphs + 1);
        std::iota(next.begin(), next.end(), 0u);
        const auto unknownFrom = [&next](uint32_t g) {
            while (next[g] != g)
                g = next[g] = next[next[g]];
            return g;
        };
        std::vector<uint32_t> holding;  // ranges that hold a glyph
        uint32_t unknown = kGlyphs;
        for (uint64_t r = 0; r < rangeCount_ && unknown > 0; ++r) {
            IndexSubtableRecord record;
            if (!spend(1)) return unmappable();
            if (!index_.read(ranges_ + sizeof record * r, &record)) break;
            const uint32_t first = static_cast<uint32_t>(record.firstGlyphIndex());
            const uint32_t last = static_cast<uint32_t>(record.lastGlyphIndex());
            bool holds = false;
            for (uint32_t g = unknownFrom(first); g <= last; g = unknownFrom(g)) {
                rangeOf[g] = static_cast<uint32_t>(r + 1);
                next[g] = g + 1;
                --unknown;
                holds = true;
            }
            if (holds) holding.push_back(static_cast<uint32_t>(r));
        }
        // The lists the ranges name, each once, and by glyph the list of its
        // range.
        struct List {
            uint64_t at, glyphs, entry;
        };
        std::vector<List> lists;
        std::unordered_map<uint64_t, uint32_t> listAt;  // by where it starts and its entries' bytes
        std::unordered_map<uint32_t, uint32_t> listOfRange;
        for (uint32_t r : holding) {
            List list{};
            if (!listOf(r, &list.at, &list.glyphs, &list.entry)) continue;
            const auto [at, added] =
                listAt.emplace(list.at * 16 + list.entry, static_cast<uint32_t>(lists.size()));
            if (added) lists.push_back(list);
            listOfRange.emplace(r, at->second);
        }
        std::vector<uint32_t> listOfGlyph(kGlyphs, kNowhere);
        for (uint32_t g = 0; g < kGlyphs; ++g)
            if (rangeOf[g] != 0)
                if (const auto found = listOfRange.find(rangeOf[g] - 1); found != listOfRange.end())
                    listOfGlyph[g] = found->second;
        for (uint32_t l = 0; l < lists.size(); ++l) {
            const List& list = lists[l];
            for (uint64_t m = 0; m < list.glyphs;) {
                const std::span<const uint8_t> run = index_.bytes(
                    list.at + list.entry * m, std::min(list.entry * (list.glyphs - m),
                                                       FontTableReader::kWindow / list.entry * list.entry));
                const uint64_t entries = run.size() / list.entry;
                if (entries == 0) break;
                if (!spend(entries)) return unmappable();
                for (uint64_t k = 0; k < entries; ++k) {
                    const uint32_t g = bigEndian16(run.data() + list.entry * k);
                    if (listOfGlyph[g] == l && placeOf[g] == kNowhere)
                        placeOf[g] = static_cast<uint32_t>(m + k);
                }
                m += entries;
            }
        }
        map.state = Map::Mapped;
        ++bitmaps_.mapped;
        g_mapped.fetch_add(1, std::memory_order_relaxed);
        return true;
    }

    // The list of glyphs of the range's subtable, where it has one (formats
    // 4 and 5): where it starts, its count and the bytes of an entry. Where
    // the index is read by windows, the subtable's fields are copied alone,
    // so that the window stays on the ranges (moving it to each subtable
    // and back copied 16 KB a range).
    bool listOf(uint64_t range, uint64_t* at, uint64_t* glyphs, uint64_t* entry) {
        const auto field = [this](uint64_t at, auto* record) {
            if (index_.whole()) return index_.read(at, record);
            return index_.copy(at, sizeof *record, reinterpret_cast<uint8_t*>(record));
        };
        IndexSubtableRecord record;
        if (!index_.read(ranges_ + sizeof record * range, &record)) return false;
        const uint64_t size = index_.length();
        const uint64_t offset = static_cast<uint64_t>(record.indexSubtableOffset());
        if (offset > size - ranges_) return false;
        uint64_t p = ranges_ + offset;
        IndexSubHeader header;
        if (p + sizeof header > size || !field(p, &header)) return false;
        p += sizeof header;
        switch (header.indexFormat()) {
            case 4: {
                UInt32 numGlyphs;
                if (p + sizeof numGlyphs > size || !field(p, &numGlyphs)) return false;
                *glyphs = static_cast<uint64_t>(numGlyphs());
                p += sizeof numGlyphs;
                if (p + sizeof(GlyphIdOffsetPair) > size ||
                    *glyphs > ((size - p) / sizeof(GlyphIdOffsetPair)) - 1)
                    return false;
                *entry = sizeof(GlyphIdOffsetPair);
                break;
            }
            case 5:
            case 19: {
                IndexSubtable5Glyphs head;
                if (p + sizeof head > size || !field(p, &head)) return false;
                *glyphs = static_cast<uint64_t>(head.numGlyphs());
                p += sizeof head;
                if (*glyphs > (size - p) / sizeof(UInt16)) return false;
                *entry = sizeof(UInt16);
                break;
            }
            default:
                return false;
        }
        *at = p;
        return true;
    }

    // An entry the map gives: the `read` entries a scan to it reads, less
    // the `counted` a scan of them has counted already, are counted as the
    // scan counts them, the work as one.
    void lookedUpInMap(uint64_t read, uint64_t counted, int64_t* lookups) {
        read -= std::min(read, counted);
        *lookups =
            std::min(*lookups + static_cast<int64_t>(std::min<uint64_t>(read, kPast.lookups)), kPast.lookups);
        work_ += 1;
    }

    // The entry of the glyph in its range's list of `count` entries of
    // `size` bytes from `from`, as scan() finds it; by halves where the list
    // is held or read in place and in order, through the map where it is
    // long and out of order (and the map due), else as scanThenMap() finds
    // it.
    template <typename Matches>
    int64_t find(FT_UInt glyph, uint64_t from, uint64_t count, uint64_t size, int64_t* lookups,
                 const Matches& matches) {
        const auto viaMap = [&](uint64_t counted) -> int64_t {
            if (count <= kLongIndex || glyph >= kGlyphs || !mapped()) return kNoAnswer;
            const uint32_t place = strike_.map->placeOf[glyph];
            lookedUpInMap(place == kNowhere ? count : uint64_t{place} + 1, counted, lookups);
            return place == kNowhere ? static_cast<int64_t>(count) : static_cast<int64_t>(place);
        };
        if (index_.whole() && count > kShortList)
            return ordered(
                from, count, size, lookups,
                [](const uint8_t* before, const uint8_t* p) {
                    return !before || bigEndian16(p) >= bigEndian16(before);
                },
                [glyph](const uint8_t* p) { return bigEndian16(p) < glyph; }, matches,
                [&] { return mapDue() ? viaMap(0) : kNoAnswer; });
        return scanThenMap(from, count, size, lookups, matches, viaMap);
    }

    // The first of `count` entries of `size` bytes from `from` that `matches`,
    // as scan() finds it, where the index is read by windows (or a short
    // list): scanned as FreeType reads it. A run longer than kLongIndex is
    // mapped once the scans of the strike's long runs have read as many
    // entries as the map would read at most, so that its glyphs read at most
    // twice what FreeType's scans of them would, and far fewer where many are
    // looked for; where that is due, a glyph not among the first kLongIndex
    // (past the ceiling of lookups wherever it stands) is found through the
    // map (`viaMap(entries counted already)`), else scanned on from there.
    template <typename Matches, typename ViaMap>
    int64_t scanThenMap(uint64_t from, uint64_t count, uint64_t size, int64_t* lookups,
                        const Matches& matches, const ViaMap& viaMap) {
        if (count <= kLongIndex) return scan(from, count, size, lookups, matches);
        CompositeBitmaps::Map& map = mapOf();
        const auto due = [&] {
            return map.state == CompositeBitmaps::Map::Mapped || map.scanned >= mapCost();
        };
        if (due())
            if (const int64_t found = viaMap(0); found != kNoAnswer) return found;
        const auto scanned = [&](uint64_t at, uint64_t entries) {
            const int64_t work = work_;
            const int64_t found = scan(at, entries, size, lookups, matches);
            map.scanned += static_cast<uint64_t>(work_ - work);
            return found;
        };
        const int64_t found = scanned(from, kLongIndex);
        if (found < 0 || static_cast<uint64_t>(found) < kLongIndex) return found;
        if (due())
            if (const int64_t late = viaMap(kLongIndex); late != kNoAnswer) return late;
        const int64_t rest = scanned(from + size * kLongIndex, count - kLongIndex);
        return rest < 0 ? rest : static_cast<int64_t>(kLongIndex) + rest;
    }

    Located locate(FT_UInt glyph, int64_t* lookups) {
        Located at;
        const auto holds = [glyph](const uint8_t* p) {
            return glyph >= bigEndian16(p) && glyph <= bigEndian16(p + 2);
        };
        const auto viaMap = [&](uint64_t counted) -> int64_t {
            if (rangeCount_ <= kLongIndex || glyph >= kGlyphs || !mapped()) return kNoAnswer;
            const uint32_t holding = strike_.map->rangeOf[glyph];
            lookedUpInMap(holding == 0 ? rangeCount_ : holding, counted, lookups);
            return holding == 0 ? static_cast<int64_t>(rangeCount_) : holding - 1;
        };
        int64_t range;
        if (index_.whole()) {
            // Ranges in order each start after the last glyph of the one
            // before.
            range = ordered(
                ranges_, rangeCount_, sizeof(IndexSubtableRecord), lookups,
                [](const uint8_t* before, const uint8_t* p) {
                    return bigEndian16(p) <= bigEndian16(p + 2) &&
                           (!before || bigEndian16(p) > bigEndian16(before + 2));
                },
                [glyph](const uint8_t* p) { return bigEndian16(p + 2) < glyph; }, holds,
                [&] { return mapDue() ? viaMap(0) : kNoAnswer; });
        } else {
            range = scanThenMap(ranges_, rangeCount_, sizeof(IndexSubtableRecord), lookups, holds, viaMap);
        }
        if (range < 0) return {Located::Spent};
        IndexSubtableRecord record;
        if (static_cast<uint64_t>(range) >= rangeCount_ ||
            !index_.read(ranges_ + sizeof(IndexSubtableRecord) * static_cast<uint64_t>(range), &record))
            return at;
        const uint64_t size = index_.length();
        const uint64_t offset = static_cast<uint64_t>(record.indexSubtableOffset());
        if (offset > size - ranges_) return at;
        uint64_t p = ranges_ + offset;
        IndexSubHeader header;
        if (p + sizeof header > size || !index_.read(p, &header)) return at;
        const uint32_t indexFormat = static_cast<uint32_t>(header.indexFormat());
        const uint32_t imageFormat = static_cast<uint32_t>(header.imageFormat());
        const uint64_t imageOffset = static_cast<uint64_t>(header.imageDataOffset());
        p += sizeof header;
        uint64_t start = 0, end = 0;
        const uint64_t nth = glyph - static_cast<uint64_t>(record.firstGlyphIndex());
        switch (indexFormat) {
            case 1:
            case 3: {
                const uint64_t bytes = indexFormat == 1 ? sizeof(Offset32) : sizeof(Offset16);
                p += bytes * nth;
                if (p + 2 * bytes > size) return at;
                if (indexFormat == 1) {
                    Offset32 offsets[2];
                    if (!index_.read(p, &offsets)) return at;
                    start = static_cast<uint64_t>(offsets[0]());
                    end = static_cast<uint64_t>(offsets[1]());
                } else {
                    Offset16 offsets[2];
                    if (!index_.read(p, &offsets)) return at;
                    start = static_cast<uint64_t>(offsets[0]());
                    end = static_cast<uint64_t>(offsets[1]());
                }
                if (start == end) return at;
                break;
            }
            case 2: {
                IndexSubtableConstant constant;
                if (p + sizeof constant > size || !index_.read(p, &constant)) return at;
                const uint64_t imageSize = static_cast<uint64_t>(constant.imageSize());
                start = imageSize * nth;
                end = start + imageSize;
                at.indexPixels = constant.bigMetrics.height() * constant.bigMetrics.width();
                break;
            }
            case 4: {
                UInt32 numGlyphs;
                if (p + sizeof numGlyphs > size || !index_.read(p, &numGlyphs)) return at;
                const uint64_t glyphs = static_cast<uint64_t>(numGlyphs());
                p += sizeof numGlyphs;
                if (p + sizeof(GlyphIdOffsetPair) > size ||
                    glyphs > ((size - p) / sizeof(GlyphIdOffsetPair)) - 1)
                    return at;
                const int64_t m = find(glyph, p, glyphs, sizeof(GlyphIdOffsetPair), lookups,
                                       [glyph](const uint8_t* q) { return bigEndian16(q) == glyph; });
                if (m < 0) return {Located::Spent};
                if (static_cast<uint64_t>(m) >= glyphs) return at;
                GlyphIdOffsetPair pairs[2];
                if (!index_.read(p + sizeof(GlyphIdOffsetPair) * static_cast<uint64_t>(m), &pairs)) return at;
                start = static_cast<uint64_t>(pairs[0].sbitOffset());
                end = static_cast<uint64_t>(pairs[1].sbitOffset());
                break;
            }
            case 5:
            case 19: {
                IndexSubtable5Glyphs head;
                if (p + sizeof head > size || !index_.read(p, &head)) return at;
                const uint64_t imageSize = static_cast<uint64_t>(head.constant.imageSize());
                const uint64_t glyphs = static_cast<uint64_t>(head.numGlyphs());
                p += sizeof head;
                if (glyphs > (size - p) / sizeof(UInt16)) return at;
                const int64_t m = find(glyph, p, glyphs, sizeof(UInt16), lookups,
                                       [glyph](const uint8_t* q) { return bigEndian16(q) == glyph; });
                if (m < 0) return {Located::Spent};
                if (static_cast<uint64_t>(m) >= glyphs) return at;
                start = imageSize * static_cast<uint64_t>(m);
                end = start + imageSize;
                at.indexPixels = head.constant.bigMetrics.height() * head.constant.bigMetrics.width();
                break;
            }
            default:
                return at;
        }
        if (start > end) return at;
        at.result = Located::Found;
        at.start = imageOffset + start;
        at.size = end - start;
        at.format = imageFormat;
        return at;
    }

    FontTableReader& index_;
    FontTableReader& data_;
    uint64_t ranges_, rangeCount_;
    CompositeBitmaps& bitmaps_;
    CompositeBitmaps::Strike& strike_;
    std::unordered_map<FT_UInt, Expansion>& kept_;
    std::unordered_map<FT_UInt, Expansion> read_;
    int64_t work_ = 0;
};

// Where the face's strike lies in its tables, as FreeType takes it.
CompositeBitmaps::Strike strikeOf(const Face& drawing) {
    using Strike = CompositeBitmaps::Strike;
    const FT_Face face = drawing.face();
    Strike strike;
    // The strikes' tables as FreeType takes them; a face of "sbix" strikes
    // has no composites.
    strike.indexTag = firstTable(face, {TTAG_CBLC, TTAG_EBLC, TTAG_bloc});
    strike.dataTag = firstTable(face, {TTAG_CBDT, TTAG_EBDT, TTAG_bdat});
    if (!strike.indexTag || !strike.dataTag) return strike;
    FontTableReader index(face, strike.indexTag);
    index.ReadInPlace();
    BitmapLocationHeader header;
    if (!index.read(0, &header)) return strike;
    const uint32_t version = static_cast<uint32_t>(header.version());
    const uint64_t strikes = static_cast<uint64_t>(header.numSizes());
    if (strikes >= 0x10000 || ((version & 0xFFFF0000u) != 0x00020000u && (version & 0xFFFFu) != 0x0200u &&
                               (version & 0xFFFF0000u) != 0x00030000u && (version & 0xFFFFu) != 0x0300u))
        return strike;
    // FreeType's sizes are the strikes whose sizes are not naught, in order.
    const uint64_t count = std::min<uint64_t>(strikes, (index.length() - sizeof header) / sizeof(BitmapSize));
    int size = -1;
    BitmapSize record{};
    for (uint64_t s = 0; s < count && size < drawing.strike; ++s)
        if (index.read(sizeof header + sizeof(BitmapSize) * s, &record) && record.ppemX() && record.ppemY())
            ++size;
    const FT_Bitmap_Size& asked = face->available_sizes[drawing.strike];
    // A strike other than FreeType's is not read: its glyphs are left out.
    if (size != drawing.strike || (asked.x_ppem >> 6) != record.ppemX() ||
        (asked.y_ppem >> 6) != record.ppemY()) {
        strike.kind = Strike::Refused;
        return strike;
    }
    strike.ranges = static_cast<uint64_t>(record.indexSubtableListOffset());
    strike.rangeCount = static_cast<uint64_t>(record.numberOfIndexSubtables());
    // FreeType reads no glyph of a strike whose index lies outside its table.
    if (strike.ranges > index.length() ||
        strike.rangeCount > (index.length() - strike.ranges) / sizeof(IndexSubtableRecord))
        return strike;
    strike.kind = Strike::Indexed;
    return strike;
}

// Whether every glyph of the strike is within the ceilings however it is
// found: no range holds composites or PNGs, and no glyph is looked for
// through more entries than its range's place and its list's length. Such a
// strike's glyphs are not read one by one. Read once for the strikes that
// share the ranges, at most as many as a glyph's scan may read, however the
// index is read.
bool everyGlyphFits(FontTableReader& index, const CompositeBitmaps::Strike& strike) {
    if (strike.rangeCount > static_cast<uint64_t>(kMaxBitmapGlyphLookups)) return false;
    // Where the index is read by windows, the ranges are read through it
    // and each subtable's fields copied alone, so that reading a subtable
    // does not move the window off the ranges (and back) for each range.
    const auto field = [&index](uint64_t at, auto* record) {
        if (index.whole()) return index.read(at, record);
        return index.copy(at, sizeof *record, reinterpret_cast<uint8_t*>(record));
    };
    const uint64_t size = index.length();
    uint64_t longest = 0;        // entries of the longest list of glyphs
    uint64_t last = UINT64_MAX;  // the subtable read last, which ranges in a row may share
    for (uint64_t r = 0; r < strike.rangeCount; ++r) {
        IndexSubtableRecord record;
        if (!index.read(strike.ranges + sizeof record * r, &record)) return false;
        const uint64_t offset = static_cast<uint64_t>(record.indexSubtableOffset());
        if (offset > size - strike.ranges) continue;  // its glyphs are found nowhere
        const uint64_t p = strike.ranges + offset;
        if (p == last) continue;
        last = p;
        IndexSubHeader header;
        if (p + sizeof header > size || !field(p, &header)) continue;
        switch (header.imageFormat()) {
            case 8:
            case 9:
            case 17:
            case 18:
            case 19:
                return false;
            default:
                break;
        }
        switch (header.indexFormat()) {
            case 4: {
                UInt32 numGlyphs;
                if (field(p + sizeof header, &numGlyphs))
                    longest = std::max(longest, static_cast<uint64_t>(numGlyphs()));
                break;
            }
            case 5:
            case 19: {
                IndexSubtable5Glyphs head;
                if (field(p + sizeof header, &head))
                    longest = std::max(longest, static_cast<uint64_t>(head.numGlyphs()));
                break;
            }
            default:
                break;
        }
    }
    return strike.rangeCount + longest <= static_cast<uint64_t>(kMaxBitmapGlyphLookups);
}

}  // namespace

namespace platform::gfx::fonts {

CompositeBitmaps::~CompositeBitmaps() {
    g_kept.fetch_sub(kept, std::memory_order_relaxed);
    g_mapped.fetch_sub(mapped, std::memory_order_relaxed);
    g_held.fetch_sub(held, std::memory_order_relaxed);
}

bool CompositeBitmapFits(const Face& face, FT_UInt index) {
    if (face.strike < 0 || face.strike >= face.face()->num_fixed_sizes || !FT_IS_SFNT(face.face()))
        return true;
    OpenedFace& opened = *face.opened;
    if (!opened.composites) opened.composites = std::make_shared<CompositeBitmaps>();
    CompositeBitmaps& bitmaps = *opened.composites;
    auto found = bitmaps.strikes.find(face.strike);
    if (found == bitmaps.strikes.end()) found = bitmaps.strikes.emplace(face.strike, strikeOf(face)).first;
    CompositeBitmaps::Strike& strike = found->second;
    if (strike.kind != CompositeBitmaps::Strike::Indexed)
        return strike.kind == CompositeBitmaps::Strike::Simple;
    // What this glyph's reading copies of the tables, the index held at the
    // face's first glyph included.
    struct Copied {
        CompositeBitmaps& bitmaps;
        uint64_t before;
        static uint64_t of(const CompositeBitmaps& b) {
            return b.index ? b.index->copied() + b.data->copied() : 0;
        }
        ~Copied() { g_bytesCopied.fetch_add(of(bitmaps) - before, std::memory_order_relaxed); }
    } copied{bitmaps, Copied::of(bitmaps)};
    if (!bitmaps.index) {
        // Every strike of the face reads the same tables.
        bitmaps.index.emplace(face.face(), strike.indexTag);
        bitmaps.data.emplace(face.face(), strike.dataTag);
        // Indexes take at most half the share, so that composites' answers
        // are kept beside them.
        const int64_t length = static_cast<int64_t>(bitmaps.index->length());
        if (g_held.load(std::memory_order_relaxed) + length <= kMostKeptBytes / 2 && roomFor(length) &&
            bitmaps.index->Hold()) {
            bitmaps.held += length;
            g_held.fetch_add(length, std::memory_order_relaxed);
        } else {
            // Else read where FreeType reads it, where the face lies in
            // memory: nothing copied, nothing kept.
            bitmaps.index->ReadInPlace();
        }
        bitmaps.data->ReadInPlace();
    }
    if (!strike.planned) {
        strike.planned = true;
        // Strikes that share their ranges are checked once.
        const auto [plan, added] = bitmaps.simple.try_emplace({strike.ranges, strike.rangeCount}, false);
        if (added) plan->second = everyGlyphFits(*bitmaps.index, strike);
        if (plan->second) {
            strike.kind = CompositeBitmaps::Strike::Simple;
            return true;
        }
    }
    // A scan's large window is not kept past the glyph.
    struct Trim {
        CompositeBitmaps& bitmaps;
        ~Trim() {
            bitmaps.index->TrimWindow();
            bitmaps.data->TrimWindow();
        }
    } trim{bitmaps};
    StrikeReader reader(bitmaps, strike);
    Expansion e;
    bool composite = false;
    if (reader.expand(index, 0, &e, &composite)) return !past(e);
    // A composite that spends the reading is past a ceiling for good.
    if (composite) reader.keep(index, kPast);
    return false;
}

int64_t CompositeBitmapBytes() {
    return keptBytes();
}

uint64_t CompositeGlyphReads() {
    return g_glyphReads.load(std::memory_order_relaxed);
}

uint64_t CompositeIndexEntriesRead() {
    return g_entriesRead.load(std::memory_order_relaxed);
}

uint64_t CompositeTableBytesCopied() {
    return g_bytesCopied.load(std::memory_order_relaxed);
}

uint64_t CompositeGlyphsKept() {
    return static_cast<uint64_t>(g_kept.load(std::memory_order_relaxed));
}

}  // namespace platform::gfx::fonts
