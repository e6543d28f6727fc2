// Composite bitmap glyphs, read from a face's own tables before FreeType loads
// one. A glyph of a strike ("EBDT", "CBDT", formats 8 and 9) may name
// composites again, and FreeType copies or unpacks every piece within one load
// that nothing ends, so what a glyph expands to is counted here first, as
// FreeType would find its pieces, once per glyph and face.
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_TRUETYPE_TABLES_H
#include FT_TRUETYPE_TAGS_H

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <map>
#include <unordered_map>
#include <vector>

#include "base/size_limits.h"
#include "platform/graphics/font_internal.h"

namespace platform::gfx::fonts {

// The pieces a glyph of a strike expands to and the entries of the strike's
// index FreeType reads to find them, each at most one past its ceiling.
struct Expansion {
    int64_t pieces = 0;  // 0 while the glyph's components are being read
    int64_t lookups = 0;
};

struct CompositeBitmaps {
    // By the index of the face's strike among its sizes: the glyphs read.
    std::map<int, std::unordered_map<FT_UInt, Expansion>> strikes;
};

}  // namespace platform::gfx::fonts

namespace {

using platform::gfx::fonts::CompositeBitmaps;
using platform::gfx::fonts::Expansion;
using platform::gfx::fonts::Face;

std::atomic<uint64_t> g_glyphReads{0};

constexpr Expansion kPast = {kMaxBitmapGlyphPieces + 1, kMaxBitmapGlyphLookups + 1};

bool past(const Expansion& e) {
    return e.pieces > kMaxBitmapGlyphPieces || e.lookups > kMaxBitmapGlyphLookups;
}

// FreeType gives a glyph up below this depth of components.
constexpr int kDeepestComponent = 100;

// The bytes read through for one glyph, however its tables lie: never more
// than FreeType's own pieces and lookups of it, so that a glyph past this is
// past a ceiling.
constexpr int64_t kMostWork = int64_t{kMaxBitmapGlyphPieces} + kMaxBitmapGlyphLookups;

// A table of the face, read through FreeType a window at a time: big-endian
// numbers, 0 past its end with ok cleared.
class TableReader {
  public:
    TableReader(FT_Face face, FT_ULong tag) : face_(face), tag_(tag) {
        FT_ULong length = 0;
        if (FT_Load_Sfnt_Table(face, tag, 0, nullptr, &length) == 0) length_ = length;
    }
    uint64_t length() const { return length_; }
    uint32_t read(uint64_t at, int count, bool* ok) {
        if (at > length_ || static_cast<uint64_t>(count) > length_ - at) {
            *ok = false;
            return 0;
        }
        if (at < windowAt_ || at + static_cast<uint64_t>(count) > windowAt_ + window_.size()) {
            FT_ULong bytes = static_cast<FT_ULong>(std::min<uint64_t>(kWindow, length_ - at));
            window_.resize(bytes);
            if (FT_Load_Sfnt_Table(face_, tag_, static_cast<FT_Long>(at), window_.data(), &bytes) != 0) {
                window_.clear();
                *ok = false;
                return 0;
            }
            windowAt_ = at;
        }
        uint32_t value = 0;
        for (int i = 0; i < count; ++i)
            value = value << 8 | window_[at - windowAt_ + static_cast<uint64_t>(i)];
        return value;
    }

  private:
    static constexpr uint64_t kWindow = 64 << 10;
    FT_Face face_;
    FT_ULong tag_;
    uint64_t length_ = 0;
    std::vector<uint8_t> window_;
    uint64_t windowAt_ = 0;
};

// The first table of the tags the face has (not empty), as FreeType takes
// the strikes' tables; 0 for none.
FT_ULong firstTable(FT_Face face, std::initializer_list<FT_ULong> tags) {
    for (FT_ULong tag : tags) {
        FT_ULong length = 0;
        if (FT_Load_Sfnt_Table(face, tag, 0, nullptr, &length) == 0 && length > 0) return tag;
    }
    return 0;
}

// Where a glyph's bitmap lies in the data table, as FreeType finds it.
struct Located {
    enum { Found, Missing, Spent } result = Missing;
    uint64_t start = 0, size = 0;
    uint32_t format = 0;
};

// The glyphs of one strike, read through its index and data as FreeType
// reads them.
class StrikeReader {
  public:
    StrikeReader(TableReader& index, TableReader& data, uint64_t ranges, uint64_t rangeCount,
                 std::unordered_map<FT_UInt, Expansion>& known)
        : index_(index), data_(data), ranges_(ranges), rangeCount_(rangeCount), known_(known) {}

    // What the glyph expands to at that depth of components; false once the
    // reading passes kMostWork (nothing partial is kept then).
    bool expand(FT_UInt glyph, int depth, Expansion* out) {
        if (depth > kDeepestComponent) {
            *out = kPast;
            return true;
        }
        const auto found = known_.find(glyph);
        if (found != known_.end()) {
            // A glyph among its own components draws until FreeType's depth.
            *out = found->second.pieces == 0 ? kPast : found->second;
            return true;
        }
        g_glyphReads.fetch_add(1, std::memory_order_relaxed);
        Expansion e{1, 0};
        const Located at = locate(glyph, &e.lookups);
        if (at.result == Located::Spent) return false;
        if (at.result == Located::Found && (at.format == 8 || at.format == 9) && at.size > 0 &&
            at.start + at.size <= data_.length()) {
            // The composite's metrics (and a byte of padding in format 8), then
            // its components of four bytes, which FreeType takes whole or not.
            const uint64_t head = at.format == 8 ? 6 : 8;
            bool ok = at.size >= head + 2;
            const uint32_t components = ok ? data_.read(at.start + head, 2, &ok) : 0;
            if (ok && uint64_t{4} * components <= at.size - head - 2) {
                known_[glyph] = {};
                for (uint32_t c = 0; c < components && !past(e); ++c) {
                    const uint32_t component = data_.read(at.start + head + 2 + uint64_t{4} * c, 2, &ok);
                    Expansion piece;
                    if (++work_ > kMostWork || !expand(component, depth + 1, &piece)) {
                        known_.erase(glyph);
                        return false;
                    }
                    e.pieces = std::min(e.pieces + piece.pieces, kPast.pieces);
                    e.lookups = std::min(e.lookups + piece.lookups, kPast.lookups);
                }
            }
        }
        if (past(e)) e = kPast;
        known_[glyph] = e;
        *out = e;
        return true;
    }

  private:
    // Counts one entry of the index read, in the glyph's lookups and the
    // reading's work; false past kMostWork.
    bool look(int64_t* lookups) {
        *lookups = std::min(*lookups + 1, kPast.lookups);
        return ++work_ <= kMostWork;
    }

    Located locate(FT_UInt glyph, int64_t* lookups) {
        Located at;
        bool ok = true;
        uint32_t first = 0, offset = 0;
        bool inRange = false;
        for (uint64_t r = 0; r < rangeCount_ && !inRange; ++r) {
            if (!look(lookups)) return {Located::Spent};
            first = index_.read(ranges_ + 8 * r, 2, &ok);
            const uint32_t last = index_.read(ranges_ + 8 * r + 2, 2, &ok);
            inRange = ok && glyph >= first && glyph <= last;
            if (inRange) offset = index_.read(ranges_ + 8 * r + 4, 4, &ok);
        }
        const uint64_t size = index_.length();
        if (!inRange || !ok || offset > size - ranges_) return at;
        uint64_t p = ranges_ + offset;
        if (p + 8 > size) return at;
        const uint32_t indexFormat = index_.read(p, 2, &ok);
        const uint32_t imageFormat = index_.read(p + 2, 2, &ok);
        const uint32_t imageOffset = index_.read(p + 4, 4, &ok);
        p += 8;
        uint64_t start = 0, end = 0;
        const uint64_t nth = glyph - first;
        switch (indexFormat) {
            case 1:
            case 3: {
                const int bytes = indexFormat == 1 ? 4 : 2;
                p += bytes * nth;
                if (p + 2 * bytes > size) return at;
                start = index_.read(p, bytes, &ok);
                end = index_.read(p + bytes, bytes, &ok);
                if (start == end) return at;
                break;
            }
            case 2: {
                if (p + 12 > size) return at;
                const uint64_t imageSize = index_.read(p, 4, &ok);
                start = imageSize * nth;
                end = start + imageSize;
                break;
            }
            case 4: {
                if (p + 4 > size) return at;
                const uint64_t glyphs = index_.read(p, 4, &ok);
                p += 4;
                if (p + 4 > size || glyphs > ((size - p) >> 2) - 1) return at;
                uint64_t m = 0;
                for (; m < glyphs; ++m) {
                    if (!look(lookups)) return {Located::Spent};
                    if (index_.read(p + 4 * m, 2, &ok) == glyph) break;
                }
                if (m >= glyphs) return at;
                start = index_.read(p + 4 * m + 2, 2, &ok);
                end = index_.read(p + 4 * m + 6, 2, &ok);
                break;
            }
            case 5:
            case 19: {
                if (p + 16 > size) return at;
                const uint64_t imageSize = index_.read(p, 4, &ok);
                const uint64_t glyphs = index_.read(p + 12, 4, &ok);
                p += 16;
                if (glyphs > (size - p) >> 1) return at;
                uint64_t m = 0;
                for (; m < glyphs; ++m) {
                    if (!look(lookups)) return {Located::Spent};
                    if (index_.read(p + 2 * m, 2, &ok) == glyph) break;
                }
                if (m >= glyphs) return at;
                start = imageSize * m;
                end = start + imageSize;
                break;
            }
            default:
                return at;
        }
        if (!ok || start > end) return at;
        return {Located::Found, imageOffset + start, end - start, imageFormat};
    }

    TableReader& index_;
    TableReader& data_;
    uint64_t ranges_, rangeCount_;
    std::unordered_map<FT_UInt, Expansion>& known_;
    int64_t work_ = 0;
};

// The expansion of the glyph in the face's strike, read from its tables.
Expansion expansionOf(const Face& drawing, FT_UInt glyph, std::unordered_map<FT_UInt, Expansion>& known) {
    const FT_Face face = drawing.face();
    // The strikes' tables as FreeType takes them; a face of "sbix" strikes
    // has no composites.
    const FT_ULong indexTag = firstTable(face, {TTAG_CBLC, TTAG_EBLC, TTAG_bloc});
    const FT_ULong dataTag = firstTable(face, {TTAG_CBDT, TTAG_EBDT, TTAG_bdat});
    if (!indexTag || !dataTag) return {1, 0};
    TableReader index(face, indexTag), data(face, dataTag);
    bool ok = true;
    const uint32_t version = index.read(0, 4, &ok);
    const uint32_t strikes = index.read(4, 4, &ok);
    if (!ok || strikes >= 0x10000 ||
        ((version & 0xFFFF0000u) != 0x00020000u && (version & 0xFFFFu) != 0x0200u &&
         (version & 0xFFFF0000u) != 0x00030000u && (version & 0xFFFFu) != 0x0300u))
        return {1, 0};
    // FreeType's sizes are the strikes whose sizes are not naught, in order.
    const uint64_t count = std::min<uint64_t>(strikes, (index.length() - 8) / 48);
    int size = -1;
    uint64_t record = 0;
    for (uint64_t s = 0; s < count && size < drawing.strike; ++s) {
        record = 8 + 48 * s;
        if (index.read(record + 44, 1, &ok) && index.read(record + 45, 1, &ok)) ++size;
    }
    const FT_Bitmap_Size& asked = face->available_sizes[drawing.strike];
    // A strike other than FreeType's is not read: the glyph is left out.
    if (size != drawing.strike ||
        static_cast<uint32_t>(asked.x_ppem >> 6) != index.read(record + 44, 1, &ok) ||
        static_cast<uint32_t>(asked.y_ppem >> 6) != index.read(record + 45, 1, &ok))
        return kPast;
    const uint64_t ranges = index.read(record, 4, &ok);
    const uint64_t rangeCount = index.read(record + 8, 4, &ok);
    // FreeType reads no glyph of a strike whose index lies outside its table.
    if (!ok || ranges > index.length() || rangeCount > (index.length() - ranges) / 8) return {1, 0};
    StrikeReader reader(index, data, ranges, rangeCount, known);
    Expansion e;
    if (!reader.expand(glyph, 0, &e)) {
        e = kPast;
        known[glyph] = e;
    }
    return e;
}

}  // namespace

namespace platform::gfx::fonts {

bool CompositeBitmapFits(const Face& face, FT_UInt index) {
    if (face.strike < 0 || face.strike >= face.face()->num_fixed_sizes || !FT_IS_SFNT(face.face()))
        return true;
    OpenedFace& opened = *face.opened;
    if (!opened.composites) opened.composites = std::make_shared<CompositeBitmaps>();
    std::unordered_map<FT_UInt, Expansion>& known = opened.composites->strikes[face.strike];
    auto found = known.find(index);
    if (found == known.end()) found = known.emplace(index, expansionOf(face, index, known)).first;
    return !past(found->second);
}

uint64_t CompositeGlyphReads() {
    return g_glyphReads.load(std::memory_order_relaxed);
}

}  // namespace platform::gfx::fonts
