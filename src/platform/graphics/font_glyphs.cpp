// Fonts made of the faces, glyph rendering with outlines, and text measured
// and drawn as an image through the compositor.
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H
#include FT_TRUETYPE_TABLES_H

#include <algorithm>
#include <array>
#include <atomic>
#include <climits>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <list>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "base/size_limits.h"
#include "platform/backend/backend.h"
#include "platform/graphics/fnt.h"
#include "platform/graphics/font_counts.h"
#include "platform/graphics/font_internal.h"
#include "platform/graphics/graphics_internal.h"
#include "platform/graphics/sampling.h"
#include "platform/text/unicode.h"

using namespace platform::gfx;
using namespace platform::gfx::fonts;

namespace {

constexpr int kMaxFontHandles = 256;

// --- Fonts ---

struct Font;

// What the fonts keep to measure and draw text again, all fonts together
// within kMaxCachedGlyphBytes (with what the counter of composite bitmap
// glyphs keeps): glyphs drawn, and the advances of 256 characters a page. A
// thing kept goes first to the front of the order of use; the one used least
// recently is dropped first. What the frame being drawn has used is not
// dropped for more of the same frame: where a frame's glyphs cannot all be
// kept, those it used first stay, and each of the others is drawn for its use
// (once for a text's rendering, which holds it for its passes) and not kept
// past the next thing kept. A text drawn the same way each frame
// so draws again at most what does not fit, and a text of more characters
// than fit is measured as it is drawn: the advances it needs are kept. The
// renderings of texts too large for the small renderings' slots are kept
// here too, so that a text drawn the same way each frame is composed once.
enum class KeptKind : uint8_t { Glyph, Page, Rendering };
struct Kept {
    Font* font;
    char32_t key;  // a character; for a page, its first character
    KeptKind kind;
    const std::string* rendering = nullptr;  // a rendering's key, in its font's map
};

// A thing kept: its place in the order of use, the frame it was last used
// in, and the bytes it holds in the cache's total.
struct CacheEntry {
    std::list<Kept>::iterator use;
    uint64_t frame = 0;
    int64_t bytes = 0;
    // False for one the cache had no room for: it is in no order of use and
    // in no total, and goes as the next is kept.
    bool kept = false;
};

struct Glyph {
    int advance = 0;
    int left = 0, top = 0, width = 0, height = 0;  // ink box from the pen on the baseline
    std::vector<uint8_t> ink;
    // A colour glyph's own pixels, premultiplied ARGB over the ink box (its
    // ink their alpha); empty for a glyph drawn in the text's colour.
    std::vector<uint32_t> colours;
    // Where not 0, the colour glyph is drawn larger than its strike's
    // bitmap, whose pixels it keeps (sourceWidth by sourceHeight, and no
    // ink), scaled to the ink box as they are drawn: what a glyph keeps does
    // not grow with the size it is drawn at.
    int sourceWidth = 0, sourceHeight = 0;
    int edgeLeft = 0, edgeTop = 0, edgeWidth = 0, edgeHeight = 0;
    // The outline's coverage, kept compact: a large glyph's is mostly full.
    CompactCoverage edge;
    CacheEntry entry;
    // The draw list that reads the colours as they are kept
    // (DrawListNumber), 0 for none: it is drawn before they are freed.
    uint64_t lentTo = 0;
};

// The box a glyph adds to a text's rendering about its pen on the baseline:
// its ink box, with its outline in an outlined font; width -1 where the
// glyph was not drawn yet, 0 for one without ink.
struct GlyphBox {
    int32_t left = 0, top = 0, width = -1, height = 0;
};

// The advances of 256 characters of a font, from the one whose low byte is
// 0; kUnmeasured for one not measured yet. And their glyphs' boxes, learnt
// as each is drawn, so that a text placed off the target is known to draw
// nothing without its glyphs (which the cache may not hold).
constexpr int32_t kUnmeasured = INT32_MIN;
struct AdvancePage {
    std::array<int32_t, 256> advances;
    std::array<GlyphBox, 256> boxes;
    CacheEntry entry;
    AdvancePage() { advances.fill(kUnmeasured); }
};

// The text as premultiplied pixels; (originX, originY) is where the cell's
// top-left lies in them.
struct Rendered {
    std::vector<uint32_t> pixels;
    int width = 0, height = 0;
    int originX = 0, originY = 0;
};

// A text's rendering kept in the glyph cache, by its text, colours and
// whether it is a silhouette.
struct KeptRendering {
    Rendered rendered;
    CacheEntry entry;
    // The draw list that reads the pixels as they are kept, 0 for none.
    uint64_t lentTo = 0;
};

// What an entry holds beside its pixels: itself and its nodes in its font's
// map and in the order of use, about.
constexpr int64_t kGlyphEntryBytes = sizeof(Glyph) + sizeof(Kept) + 8 * sizeof(void*);
constexpr int64_t kPageEntryBytes = sizeof(AdvancePage) + sizeof(Kept) + 8 * sizeof(void*);
constexpr int64_t kRenderingEntryBytes = sizeof(KeptRendering) + sizeof(Kept) + 8 * sizeof(void*);

// Glyphs loaded from their faces and rendered, and texts composed into a
// rendering, since the process started.
std::atomic<uint64_t> g_glyphsDrawn{0};
std::atomic<uint64_t> g_textsRendered{0};

struct GlyphCache {
    std::list<Kept> order;
    int64_t bytes = 0;
    // Counts the frames shown. Before the first (a box before the game
    // starts, a test that draws no frame) the order of use alone decides.
    uint64_t frame = 0;
    // The last thing drawn that the ceiling left no room for, dropped as the
    // next is kept.
    std::optional<Kept> overflow;
};

GlyphCache& glyphCache() {
    // Never destroyed: globals that die at exit still draw message boxes.
    static GlyphCache& cache = *new GlyphCache();
    return cache;
}

uint64_t nextFontSerial() {
    static std::atomic<uint64_t> next{1};
    return next.fetch_add(1, std::memory_order_relaxed);
}

struct Font {
    int size = 16;
    int thickness = 6;
    int type = 0;
    int edgeWidth = 0;
    bool antialiased = false;
    int ascent = 0;
    // The em, in 26.6 pixels, at which the faces that draw what the first
    // lacks are drawn.
    FT_F26Dot6 em = 0;
    bool serif = false;  // of the style the faces that draw what the others lack are asked for
    // The chosen face first, then the fallbacks, then the faces found for
    // characters that those lack; each with where it came from.
    std::vector<std::unique_ptr<Face>> faces;
    std::vector<FaceSource> sources;
    std::unordered_map<char32_t, Glyph> glyphs;
    std::unordered_map<char32_t, AdvancePage> pages;            // by their first character
    std::unordered_map<std::string, KeptRendering> renderings;  // by renderingKey()
    // Tells this font's renderings apart from those of a font made later at
    // the same address.
    uint64_t serial = nextFontSerial();

    Font() = default;
    Font(const Font&) = delete;
    Font& operator=(const Font&) = delete;
    ~Font() {
        GlyphCache& cache = glyphCache();
        bool lent = false;
        for (const auto& [character, glyph] : glyphs)
            lent = lent || glyph.lentTo == DrawListNumber();
        for (const auto& [key, kept] : renderings)
            lent = lent || kept.lentTo == DrawListNumber();
        if (lent) FlushDrawList();
        for (const auto& [key, kept] : renderings)
            if (kept.entry.kept) {
                cache.order.erase(kept.entry.use);
                cache.bytes -= kept.entry.bytes;
            }
        for (const auto& [character, glyph] : glyphs)
            if (glyph.entry.kept) {
                cache.order.erase(glyph.entry.use);
                cache.bytes -= glyph.entry.bytes;
            }
        for (const auto& [first, page] : pages)
            if (page.entry.kept) {
                cache.order.erase(page.entry.use);
                cache.bytes -= page.entry.bytes;
            }
        if (cache.overflow && cache.overflow->font == this) cache.overflow.reset();
    }
};

CacheEntry& entryOf(const Kept& k) {
    switch (k.kind) {
        case KeptKind::Page:
            return k.font->pages.at(k.key).entry;
        case KeptKind::Rendering:
            return k.font->renderings.at(*k.rendering).entry;
        case KeptKind::Glyph:
            break;
    }
    return k.font->glyphs.at(k.key).entry;
}

void drop(const Kept& k) {
    GlyphCache& cache = glyphCache();
    const uint64_t lentTo = k.kind == KeptKind::Glyph       ? k.font->glyphs.at(k.key).lentTo
                            : k.kind == KeptKind::Rendering ? k.font->renderings.at(*k.rendering).lentTo
                                                            : 0;
    if (k.kind != KeptKind::Page && lentTo == DrawListNumber()) FlushDrawList();
    const CacheEntry& e = entryOf(k);
    if (e.kept) {
        cache.bytes -= e.bytes;
        cache.order.erase(e.use);
    }
    if (k.kind == KeptKind::Page)
        k.font->pages.erase(k.key);
    else if (k.kind == KeptKind::Rendering)
        k.font->renderings.erase(*k.rendering);
    else
        k.font->glyphs.erase(k.key);
}

// Whether `more` bytes kept would pass the cache's ceiling.
bool passesCeiling(int64_t more) {
    const GlyphCache& cache = glyphCache();
    return cache.bytes + CompositeBitmapBytes() + more > kMaxCachedGlyphBytes;
}

// Puts a new entry first in the order of use, with the bytes it holds, room
// made for it first: the entries used least recently go, but none used in
// this frame. Where that leaves no room, the entry is not kept (its font
// holds it until the next is kept), so that the cache never holds more than
// its ceiling.
void keep(const Kept& k, CacheEntry& e, int64_t bytes) {
    GlyphCache& cache = glyphCache();
    if (cache.overflow) {
        const Kept unkept = *cache.overflow;
        cache.overflow.reset();
        drop(unkept);
    }
    e.frame = cache.frame;
    e.bytes = bytes;
    while (passesCeiling(bytes) && !cache.order.empty()) {
        const Kept last = cache.order.back();
        if (cache.frame != 0 && entryOf(last).frame == cache.frame) break;
        drop(last);
    }
    if (passesCeiling(bytes)) {
        e.kept = false;
        cache.overflow = k;
        return;
    }
    e.kept = true;
    cache.order.push_front(k);
    e.use = cache.order.begin();
    cache.bytes += bytes;
}

// Moves a kept entry to the front of the order of use, in this frame.
void touch(CacheEntry& e) {
    if (!e.kept) return;
    GlyphCache& cache = glyphCache();
    cache.order.splice(cache.order.begin(), cache.order, e.use);
    e.frame = cache.frame;
}

// The em of a face opened for a font, in 26.6 pixels.
FT_F26Dot6 emOf(const Face& face) {
    if (!FT_IS_SCALABLE(face.face())) return ScaledToSize(face, FT_F26Dot6{face.size->metrics.y_ppem} * 64);
    return FT_MulFix(face.face()->units_per_EM, face.size->metrics.y_scale);
}

// The ascent of the em box of a face opened at an em of the size: where its
// typographic ascender and descender state one (as faces of Chinese
// characters do), else its own cell divided as its ascent and descent
// divide it.
FT_Pos emBoxAscent(const Face& opened) {
    const FT_Face face = opened.face();
    const FT_Size_Metrics& metrics = opened.size->metrics;
    const FT_Long own = face->ascender - face->descender, em = face->units_per_EM;
    if (!FT_IS_SCALABLE(face) || own <= 0 || own == em) return ScaledToSize(opened, metrics.ascender);
    const auto* os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2));
    if (os2 && os2->version != 0xFFFF && os2->sTypoAscender - os2->sTypoDescender == em)
        return (FT_MulFix(os2->sTypoAscender, metrics.y_scale) + 63) & -64;
    return metrics.ascender * em / own;
}

// The ascent of the em box of the Japanese faces, in thousandths of an em:
// IPA's faces state 1802 of 2048 units, Noto CJK's 880 of 1000.
constexpr FT_Long kJapaneseEmBoxAscent = 880;

std::shared_ptr<Font> makeFont(std::string_view face, int size, int thickness, int type, int edgeWidth) {
    auto font = std::make_shared<Font>();
    font->size = size;
    font->thickness = std::clamp(thickness, 0, 9);
    bool known = type == 0 || type == 1 || type == 2 || type == 3 || (type >= 18 && type <= 21) ||
                 type == 34 || type == 35;
    font->type = known ? type : 0;
    font->antialiased = font->type >= 2;
    font->edgeWidth = (font->type & 1) ? std::clamp(edgeWidth < 0 ? 1 : edgeWidth, 1, 16) : 0;
    const ChosenFace chosen = ChooseFace(face, font->thickness >= kBoldThickness);
    font->serif = chosen.serif;
    const FallbackFaces fallbacks = FindFallbackFaces();
    std::vector<FaceSource> sources;
    if (chosen.source) sources.push_back(*chosen.source);
    for (const std::optional<FaceSource>& s : {fallbacks.japanese, fallbacks.sans})
        if (s && std::find(sources.begin(), sources.end(), *s) == sources.end()) sources.push_back(*s);
    if (sources.empty())
        if (auto s = AnyFace()) sources.push_back(*s);
    // The face of the name's own is sized by its cell, as the original
    // platform sizes it, and the faces that draw what it lacks at its em.
    // The faces that stand in for a face drawn at an em (and those that draw
    // what they lack) draw at an em of the size.
    const auto byCell = [&chosen](const FaceSource& s) { return !chosen.atEm && chosen.source == s; };
    font->em = FT_F26Dot6{size} * 64;
    for (const FaceSource& s : sources) {
        auto f = std::make_unique<Face>();
        if (!OpenFace(s, byCell(s) ? FaceSize{true, FT_F26Dot6{size} * 64} : FaceSize{false, font->em},
                      f.get()))
            continue;
        if (byCell(s)) font->em = emOf(*f);
        font->faces.push_back(std::move(f));
        font->sources.push_back(s);
    }
    if (font->faces.empty()) return nullptr;
    const Face& primary = *font->faces.front();
    const FaceSource& first = font->sources.front();
    FT_Pos ascender;
    if (byCell(first))
        ascender = CellAscent(primary);
    else if (!chosen.atEm || chosen.source == first || fallbacks.japanese == first)
        ascender = emBoxAscent(primary);
    else
        // No face of the name's script is installed: the cell keeps the
        // baseline of the face the name stands for, whichever faces draw.
        ascender = (FT_MulDiv(font->em, kJapaneseEmBoxAscent, 1000) + 63) & -64;
    font->ascent = static_cast<int>((ascender + 32) >> 6);
    return font;
}

template <typename T>
std::vector<T>& glyphScratch(std::vector<T>& buffer, size_t size);

// Grows the ink, of the glyph's ink box, by the outline width in every
// direction (a disc).
void makeEdge(Glyph& g, int w, const uint8_t* ink) {
    g.edgeLeft = g.left - w;
    g.edgeTop = g.top + w;
    g.edgeWidth = g.width + 2 * w;
    g.edgeHeight = g.height + 2 * w;
    thread_local std::vector<uint8_t> buffer;
    std::vector<uint8_t>& edge = glyphScratch(buffer, static_cast<size_t>(g.edgeWidth) * g.edgeHeight);
    std::fill(edge.begin(), edge.end(), 0);
    for (int y = 0; y < g.height; ++y)
        for (int x = 0; x < g.width; ++x) {
            uint8_t v = ink[static_cast<size_t>(y) * g.width + x];
            if (!v) continue;
            for (int dy = -w; dy <= w; ++dy)
                for (int dx = -w; dx <= w; ++dx) {
                    if (dx * dx + dy * dy > w * w + w) continue;
                    uint8_t& e = edge[static_cast<size_t>(y + w + dy) * g.edgeWidth + (x + w + dx)];
                    e = std::max(e, v);
                }
        }
    g.edge.Assign(edge.data(), g.edgeWidth, g.edgeHeight);
}

// The face of the font that has the character, and its glyph there: the
// first of its faces that has it, else the installed face fontconfig finds
// for it, opened for the font at its em and kept with its faces. The first
// face's .notdef where no face has it.
Face& faceFor(Font& font, char32_t cp, FT_UInt* index) {
    for (auto& f : font.faces)
        if ((*index = GlyphIndexOf(*f, cp)) != 0) return *f;
    const std::optional<FaceSource> found = FaceForCharacter(cp, font.serif);
    if (found && std::find(font.sources.begin(), font.sources.end(), *found) == font.sources.end()) {
        auto f = std::make_unique<Face>();
        if (OpenFace(*found, FaceSize{false, font.em}, f.get())) {
            font.faces.push_back(std::move(f));
            font.sources.push_back(*found);
            if ((*index = GlyphIndexOf(*font.faces.back(), cp)) != 0) return *font.faces.back();
        }
    }
    *index = 0;
    return *font.faces.front();
}

bool withinGlyphSide(const FT_Bitmap& bitmap) {
    return bitmap.width <= static_cast<unsigned>(kMaxGlyphSide) &&
           bitmap.rows <= static_cast<unsigned>(kMaxGlyphSide);
}

// Loads the glyph into its face's slot with the flags, its outline
// emboldened by `bold` (26.6 pixels); false when it cannot be, or its ink
// would pass the ceiling of a glyph's side, which leaves it out as a glyph
// that cannot be drawn. *contours: those of its outline, -1 for a bitmap
// glyph.
bool loadGlyph(FT_Face face, FT_UInt index, FT_Int32 flags, FT_Pos bold, int* contours) {
    FT_GlyphSlot slot = face->glyph;
    if (FT_Load_Glyph(face, index, flags) != 0) return false;
    *contours = slot->format == FT_GLYPH_FORMAT_OUTLINE ? slot->outline.n_contours : -1;
    if (slot->format == FT_GLYPH_FORMAT_OUTLINE) {
        if (bold) FT_Outline_Embolden(&slot->outline, bold);
        FT_BBox box;
        FT_Outline_Get_CBox(&slot->outline, &box);
        return box.xMax - box.xMin <= FT_Pos{kMaxGlyphSide} * 64 &&
               box.yMax - box.yMin <= FT_Pos{kMaxGlyphSide} * 64;
    }
    return slot->format != FT_GLYPH_FORMAT_BITMAP || withinGlyphSide(slot->bitmap);
}

// Renders the glyph loaded in the slot; false when it cannot be, or its ink
// passes the ceiling of a glyph's side. A bitmap is drawn as it loads.
// Rendered, one loaded with colour asked is drawn again from the face's
// colour layers where it has them, and FreeType then frees memory it does
// not own.
bool renderLoaded(FT_GlyphSlot slot, FT_Render_Mode mode) {
    if (slot->format == FT_GLYPH_FORMAT_BITMAP) return true;
    return FT_Render_Glyph(slot, mode) == 0 && withinGlyphSide(slot->bitmap);
}

bool renderGlyph(FT_Face face, FT_UInt index, FT_Int32 flags, FT_Pos bold, FT_Render_Mode mode,
                 int* contours) {
    return loadGlyph(face, index, flags, bold, contours) && renderLoaded(face->glyph, mode);
}

// The rendering in the slot as the glyph's ink box and coverage; a colour
// bitmap's own pixels besides, which FreeType gives premultiplied.
void takeInk(const FT_GlyphSlot slot, Glyph& g) {
    const FT_Bitmap& bm = slot->bitmap;
    g.left = slot->bitmap_left;
    g.top = slot->bitmap_top;
    g.width = static_cast<int>(bm.width);
    g.height = static_cast<int>(bm.rows);
    g.ink.assign(static_cast<size_t>(g.width) * g.height, 0);
    const bool colour = bm.pixel_mode == FT_PIXEL_MODE_BGRA;
    g.colours.assign(colour ? g.ink.size() : 0, 0);
    // Strikes of 1, 2 and 4 bits a pixel come packed, the first pixel in the
    // high bits of its byte.
    const int bits = bm.pixel_mode == FT_PIXEL_MODE_MONO    ? 1
                     : bm.pixel_mode == FT_PIXEL_MODE_GRAY2 ? 2
                     : bm.pixel_mode == FT_PIXEL_MODE_GRAY4 ? 4
                                                            : 0;
    for (int y = 0; y < g.height; ++y) {
        const uint8_t* row = bm.buffer + static_cast<ptrdiff_t>(y) * bm.pitch;
        for (int x = 0; x < g.width; ++x) {
            uint8_t v;
            if (bits) {
                const int perByte = 8 / bits, most = (1 << bits) - 1;
                v = static_cast<uint8_t>(((row[x / perByte] >> (8 - bits * (x % perByte + 1))) & most) * 255 /
                                         most);
            } else if (bm.pixel_mode == FT_PIXEL_MODE_GRAY) {
                v = static_cast<uint8_t>(row[x] * 255 / std::max(1, bm.num_grays - 1));
            } else if (colour) {
                const uint8_t* bgra = row + 4 * static_cast<ptrdiff_t>(x);
                v = bgra[3];
                g.colours[static_cast<size_t>(y) * g.width + x] =
                    uint32_t{bgra[3]} << 24 | uint32_t{bgra[2]} << 16 | uint32_t{bgra[1]} << 8 | bgra[0];
            } else {
                v = 0;
            }
            g.ink[static_cast<size_t>(y) * g.width + x] = v;
        }
    }
}

// For each pixel of a side resampled from `from` pixels to `to`: the first
// old pixel it covers, and the share of each old pixel it covers, of 65,536
// in all.
struct Resampling {
    std::vector<int> first, count;
    std::vector<size_t> at;  // where its shares begin
    std::vector<uint32_t> shares;
};

Resampling resamplingOf(int from, int to) {
    // In units of 1/to of an old pixel, new pixel i covers [i * from, (i + 1) * from).
    Resampling r;
    for (int64_t i = 0; i < to; ++i) {
        const int64_t begin = i * from, end = (i + 1) * from;
        const int first = static_cast<int>(begin / to), last = static_cast<int>((end - 1) / to);
        r.first.push_back(first);
        r.count.push_back(last - first + 1);
        r.at.push_back(r.shares.size());
        uint32_t given = 0;
        for (int x = first; x <= last; ++x) {
            const int64_t covered =
                std::min<int64_t>(end, int64_t{x + 1} * to) - std::max<int64_t>(begin, int64_t{x} * to);
            const uint32_t share = x == last ? 65536 - given : static_cast<uint32_t>(covered * 65536 / from);
            r.shares.push_back(share);
            given += share;
        }
    }
    return r;
}

// Pixels of `channels` bytes each, w by h, rows `stride` bytes apart,
// resampled to w2 by h2: each new pixel the mean of the old area it covers
// (premultiplied colours mix as light does).
std::vector<uint8_t> resampled(const uint8_t* pixels, ptrdiff_t stride, int w, int h, int channels, int w2,
                               int h2) {
    const Resampling across = resamplingOf(w, w2), down = resamplingOf(h, h2);
    const size_t rowValues = static_cast<size_t>(w2) * channels;
    std::vector<uint32_t> rows(static_cast<size_t>(h) * rowValues, 0);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w2; ++x)
            for (int k = 0; k < across.count[x]; ++k) {
                const uint8_t* old =
                    pixels + y * stride + static_cast<ptrdiff_t>(across.first[x] + k) * channels;
                uint32_t* sum = &rows[static_cast<size_t>(y) * rowValues + static_cast<size_t>(x) * channels];
                for (int c = 0; c < channels; ++c)
                    sum[c] += old[c] * across.shares[across.at[x] + k];
            }
    std::vector<uint8_t> out(static_cast<size_t>(h2) * rowValues);
    std::vector<uint64_t> sums(rowValues);
    for (int y = 0; y < h2; ++y) {
        std::fill(sums.begin(), sums.end(), 0);
        for (int k = 0; k < down.count[y]; ++k) {
            const uint32_t* row = &rows[static_cast<size_t>(down.first[y] + k) * rowValues];
            const uint64_t share = down.shares[down.at[y] + k];
            for (size_t v = 0; v < rowValues; ++v)
                sums[v] += row[v] * share;
        }
        for (size_t v = 0; v < rowValues; ++v)
            out[static_cast<size_t>(y) * rowValues + v] =
                static_cast<uint8_t>((sums[v] + (uint64_t{1} << 31)) >> 32);
    }
    return out;
}

// The ink box of the bitmap glyph in the slot scaled by s.
void scaleBox(const FT_GlyphSlot slot, Glyph& g, double s) {
    g.left = static_cast<int>(std::lround(slot->bitmap_left * s));
    g.top = static_cast<int>(std::lround(slot->bitmap_top * s));
    g.width = std::max(1, static_cast<int>(std::lround(static_cast<int>(slot->bitmap.width) * s)));
    g.height = std::max(1, static_cast<int>(std::lround(static_cast<int>(slot->bitmap.rows) * s)));
}

// The bitmap glyph in the slot scaled by s to the size drawn: its box, and
// its colours or coverage, read from FreeType's bitmap where it holds bytes
// of colour or grey (a large bitmap is not copied whole first).
void takeScaledInk(const FT_GlyphSlot slot, Glyph& g, double s) {
    const FT_Bitmap& bm = slot->bitmap;
    const int w = static_cast<int>(bm.width), h = static_cast<int>(bm.rows);
    const int width = std::max(1, static_cast<int>(std::lround(w * s)));
    const int height = std::max(1, static_cast<int>(std::lround(h * s)));
    g.colours.clear();
    if (bm.pixel_mode == FT_PIXEL_MODE_BGRA) {
        const std::vector<uint8_t> bgra = resampled(bm.buffer, bm.pitch, w, h, 4, width, height);
        g.colours.resize(static_cast<size_t>(width) * height);
        g.ink.resize(g.colours.size());
        for (size_t i = 0; i < g.colours.size(); ++i) {
            const uint8_t* p = &bgra[4 * i];
            g.colours[i] = uint32_t{p[3]} << 24 | uint32_t{p[2]} << 16 | uint32_t{p[1]} << 8 | p[0];
            g.ink[i] = p[3];
        }
    } else if (bm.pixel_mode == FT_PIXEL_MODE_GRAY && bm.num_grays == 256) {
        g.ink = resampled(bm.buffer, bm.pitch, w, h, 1, width, height);
    } else {
        takeInk(slot, g);
        g.ink = resampled(g.ink.data(), w, w, h, 1, width, height);
    }
    scaleBox(slot, g, s);
}

// The colour bitmap glyph in the slot, drawn s > 1 times its size: its box
// at that size, and its pixels as they are.
void takeColoursToScale(const FT_GlyphSlot slot, Glyph& g, double s) {
    takeInk(slot, g);
    g.ink = std::vector<uint8_t>();
    g.sourceWidth = g.width;
    g.sourceHeight = g.height;
    scaleBox(slot, g, s);
}

// A buffer of this thread that the next call of its user reuses, emptied
// first where a large glyph left it large, so that it keeps no memory for
// good.
template <typename T>
std::vector<T>& glyphScratch(std::vector<T>& buffer, size_t size) {
    if (buffer.capacity() > (size_t{1} << 18)) buffer = std::vector<T>();
    buffer.resize(size);
    return buffer;
}

// How a colour glyph drawn larger than its strike maps its ink box, whose
// top-left is at (left, top) of a target, to the strike's pixels it keeps.
void magnification(const Glyph& g, int left, int top, double m[9]) {
    const double across = static_cast<double>(g.sourceWidth ? g.sourceWidth : g.width) / g.width;
    const double down = static_cast<double>(g.sourceHeight ? g.sourceHeight : g.height) / g.height;
    const double map[9] = {across, 0, -left * across, 0, down, -top * down, 0, 0, 1};
    std::copy(map, map + 9, m);
}

// A colour glyph's colours, or their alpha its ink, over its ink box: as
// kept, or scaled from the strike's pixels it keeps into a buffer of this
// thread (which the next call reuses), each pixel the mean of the strike's
// area it covers, as the compositor scales them for the glyph drawn alone.
const uint32_t* coloursAtSize(const Glyph& g) {
    if (!g.sourceWidth) return g.colours.data();
    thread_local std::vector<uint32_t> buffer;
    std::vector<uint32_t>& scaled = glyphScratch(buffer, static_cast<size_t>(g.width) * g.height);
    const PixelView source{const_cast<uint32_t*>(g.colours.data()), g.sourceWidth, g.sourceHeight,
                           g.sourceWidth, true};
    double m[9];
    magnification(g, 0, 0, m);
    AreaRows area(source, m, 0, g.width);
    for (int y = 0; y < g.height; ++y) {
        uint32_t* row = &scaled[static_cast<size_t>(y) * g.width];
        if (area.Repeats(y, 0, g.width))
            std::copy(row - g.width, row, row);
        else
            area.Row(y, 0, g.width, row);
    }
    return scaled.data();
}

const uint8_t* inkAtSize(const Glyph& g) {
    if (!g.sourceWidth) return g.ink.data();
    const uint32_t* colours = coloursAtSize(g);
    thread_local std::vector<uint8_t> buffer;
    std::vector<uint8_t>& ink = glyphScratch(buffer, static_cast<size_t>(g.width) * g.height);
    for (size_t i = 0; i < ink.size(); ++i)
        ink[i] = static_cast<uint8_t>(colours[i] >> 24);
    return ink.data();
}

// The coverage from which a glyph's strongest pixel is read at a glance,
// whatever lies under the text.
constexpr int kClearInk = 128;

// A glyph whose outline has area but whose strongest pixel stays below
// kClearInk, as a hinter may leave a thin stroke or a small period (DESIGN.md,
// "Fonts"): drawn unhinted where hinting left no ink, and raised so that its
// strongest pixel is kClearInk, the others in proportion, none lowered. No
// further, so that a light face's faint glyphs stay as light as its others.
void makeInkClear(FT_Face face, FT_UInt index, FT_Pos bold, bool antialiased, Glyph& g) {
    const auto strongestOf = [&g] {
        int strongest = 0;
        for (uint8_t v : g.ink)
            strongest = std::max<int>(strongest, v);
        return strongest;
    };
    int strongest = strongestOf();
    if (strongest >= kClearInk) return;
    if (strongest == 0) {
        int contours = 0;
        if (!renderGlyph(face, index, FT_LOAD_TARGET_NORMAL | FT_LOAD_NO_HINTING, bold, FT_RENDER_MODE_NORMAL,
                         &contours))
            return;
        takeInk(face->glyph, g);
        strongest = strongestOf();
        if (strongest == 0 || (antialiased && strongest >= kClearInk)) return;
    }
    for (uint8_t& v : g.ink)
        v = antialiased ? static_cast<uint8_t>((v * kClearInk + strongest / 2) / strongest)
                        : (2 * v >= strongest ? 255 : 0);
}

// How a character's glyph is loaded from the font: the face that draws it,
// its glyph there, the flags and how far its outline is emboldened.
struct GlyphLoad {
    Face* drawing = nullptr;
    FT_UInt index = 0;
    FT_Int32 flags = 0;
    FT_Pos bold = 0;
};

// Finds how the character's glyph loads, its face's size made the active one;
// false for one that draws nothing and advances nothing: a control character,
// and a bitmap glyph past a ceiling. A bitmap glyph is unpacked whole as it
// loads, and a PNG may state 32,767 pixels a side: its size is read first
// (the glyph in the slot, its metrics alone), and one past the ceiling is
// left out as a glyph that cannot be drawn; so is a composite whose pieces
// pass theirs.
bool glyphLoadOf(Font& font, char32_t cp, GlyphLoad* load) {
    if (cp < 0x20) return false;
    Face& drawing = faceFor(font, cp, &load->index);
    load->drawing = &drawing;
    FT_Activate_Size(drawing.size);
    FT_Face face = drawing.face();
    load->flags = font.antialiased ? FT_LOAD_TARGET_NORMAL : (FT_LOAD_TARGET_MONO | FT_LOAD_MONOCHROME);
    if (FT_HAS_FIXED_SIZES(face)) {
        if (FT_HAS_COLOR(face)) load->flags |= FT_LOAD_COLOR;
        if (!CompositeBitmapFits(drawing, load->index)) return false;
        if (FT_Load_Glyph(face, load->index, load->flags | FT_LOAD_BITMAP_METRICS_ONLY) != 0) return false;
        const FT_GlyphSlot slot = face->glyph;
        if (slot->format == FT_GLYPH_FORMAT_BITMAP && !withinGlyphSide(slot->bitmap)) return false;
        // Only bitmaps: with colour asked, FreeType renders an outline's
        // layers ("COLR") in their palette, each unchecked.
        if (slot->format != FT_GLYPH_FORMAT_BITMAP) load->flags &= ~FT_LOAD_COLOR;
    }
    load->bold =
        font.thickness >= kBoldThickness ? font.size * (font.thickness - (kBoldThickness - 1)) * 64 / 48 : 0;
    return true;
}

// The scale at which the bitmap glyph in the slot is drawn: a strike's glyph
// is drawn at the size asked, within a few times that size whatever its
// bitmap states. The size asked, not the em: a strike's own metrics may
// state no em, or one far past the size.
double bitmapScale(const Font& font, const Face& drawing, const FT_GlyphSlot slot) {
    static_assert(int64_t{kMaxBitmapGlyphEms} * kMaxFontPixelSize <= kMaxGlyphSide);
    const int side = static_cast<int>(std::max(slot->bitmap.width, slot->bitmap.rows));
    double scale = static_cast<double>(drawing.strikeScale) / 0x10000;
    const double most = static_cast<double>(kMaxBitmapGlyphEms) * font.size;
    if (side * scale > most) scale = most / side;
    return scale;
}

// The advance of the glyph loaded in the slot, in whole pixels: an outline's
// emboldened with it, a bitmap's scaled with it.
int advanceIn(const FT_GlyphSlot slot, int contours, FT_Pos bold, double scale) {
    if (contours >= 0) return static_cast<int>((slot->advance.x + bold + 32) >> 6);
    if (scale == 1) return static_cast<int>((slot->advance.x + 32) >> 6);
    return static_cast<int>(std::lround(static_cast<double>(slot->advance.x) * scale / 64));
}

// The advance of the character's glyph, as drawing it would give it, read
// without rendering it: a bitmap's from its metrics alone, an outline's
// loaded. 0 for a glyph that draws nothing.
int measureGlyph(Font& font, char32_t cp) {
    GlyphLoad load;
    if (!glyphLoadOf(font, cp, &load)) return 0;
    const FT_Face face = load.drawing->face();
    const FT_GlyphSlot slot = face->glyph;
    if (FT_HAS_FIXED_SIZES(face) && slot->format == FT_GLYPH_FORMAT_BITMAP)
        return advanceIn(slot, -1, 0, bitmapScale(font, *load.drawing, slot));
    int contours = 0;
    if (!loadGlyph(face, load.index, load.flags, load.bold, &contours)) return 0;
    return advanceIn(slot, contours, load.bold, contours < 0 ? bitmapScale(font, *load.drawing, slot) : 1);
}

// Draws the character's glyph: its ink, and its advance where *advance is
// kUnmeasured (else that advance stands, as measured before).
void drawGlyph(Font& font, char32_t cp, Glyph& g, int32_t advance) {
    g.advance = advance == kUnmeasured ? 0 : advance;
    GlyphLoad load;
    if (!glyphLoadOf(font, cp, &load)) return;
    const Face& drawing = *load.drawing;
    FT_Face face = drawing.face();
    FT_GlyphSlot slot = face->glyph;
    // A bitmap of a face of strikes advances as its metrics say, drawn or
    // not, as it was measured.
    if (advance == kUnmeasured && FT_HAS_FIXED_SIZES(face) && slot->format == FT_GLYPH_FORMAT_BITMAP)
        g.advance = advanceIn(slot, -1, 0, bitmapScale(font, drawing, slot));
    int contours = 0;
    if (!loadGlyph(face, load.index, load.flags, load.bold, &contours)) return;
    const double scale = contours < 0 ? bitmapScale(font, drawing, slot) : 1;
    if (advance == kUnmeasured) g.advance = advanceIn(slot, contours, load.bold, scale);
    if (!renderLoaded(slot, font.antialiased ? FT_RENDER_MODE_NORMAL : FT_RENDER_MODE_MONO)) return;
    g_glyphsDrawn.fetch_add(1, std::memory_order_relaxed);
    // A bitmap without area (a damaged strike may give one of no width but
    // some rows) draws nothing at any scale, as it does unscaled.
    const bool area = slot->bitmap.width > 0 && slot->bitmap.rows > 0;
    if (scale == 1)
        takeInk(slot, g);
    else if (area && scale > 1 && slot->bitmap.pixel_mode == FT_PIXEL_MODE_BGRA)
        takeColoursToScale(slot, g, scale);
    else if (area)
        takeScaledInk(slot, g, scale);
    // A font of two levels draws a strike's greys in two, as its outlines,
    // whether the strike is scaled or not.
    if (!font.antialiased && contours < 0 && g.colours.empty())
        for (uint8_t& v : g.ink)
            v = v >= 128 ? 255 : 0;
    if (contours > 0) makeInkClear(face, load.index, load.bold, font.antialiased, g);
    // The edge grows from the ink as raised, so that a faint glyph's edge is
    // seen as the glyph is.
    if (font.edgeWidth) makeEdge(g, font.edgeWidth, inkAtSize(g));
}

// Once the game is to end and its frame's grace is spent, what is not kept is
// not measured or drawn, so that a text of many new glyphs ends at once.
// Nothing is kept of that.
bool givenUp() {
    return platform::Backend_TerminationDue();
}

// The advance of the character in the font, kept or measured now.
int advanceOf(Font& font, char32_t cp) {
    const char32_t first = cp & ~char32_t{0xFF};
    auto found = font.pages.find(first);
    if (found != font.pages.end()) {
        touch(found->second.entry);
        const int32_t kept = found->second.advances[cp & 0xFF];
        if (kept != kUnmeasured) return kept;
    }
    if (givenUp()) return 0;
    const auto glyph = font.glyphs.find(cp);
    const int advance = glyph != font.glyphs.end() ? glyph->second.advance : measureGlyph(font, cp);
    if (found == font.pages.end()) {
        found = font.pages.try_emplace(first).first;
        keep({&font, first, KeptKind::Page}, found->second.entry, kPageEntryBytes);
    }
    found->second.advances[cp & 0xFF] = advance;
    return advance;
}

// The box the glyph adds to a text's rendering.
GlyphBox boxOf(const Font& font, const Glyph& g) {
    if (g.width <= 0) return {0, 0, 0, 0};
    if (font.edgeWidth) return {g.edgeLeft, g.edgeTop, g.edgeWidth, g.edgeHeight};
    return {g.left, g.top, g.width, g.height};
}

// The glyph of the character, kept or drawn now; its page keeps its box. The
// reference holds until the next call of this or advanceOf, which may drop
// it, and the glyphs of any font used least recently, to keep the cache
// within its ceiling (drawn again when next needed).
Glyph& glyphOf(Font& font, char32_t cp) {
    const auto found = font.glyphs.find(cp);
    if (found != font.glyphs.end()) {
        touch(found->second.entry);
        return found->second;
    }
    if (givenUp()) {
        static Glyph& none = *new Glyph();
        return none;
    }
    const char32_t first = cp & ~char32_t{0xFF};
    auto page = font.pages.find(first);
    if (page == font.pages.end()) {
        page = font.pages.try_emplace(first).first;
        keep({&font, first, KeptKind::Page}, page->second.entry, kPageEntryBytes);
    } else {
        touch(page->second.entry);
    }
    const int32_t measured = page->second.advances[cp & 0xFF];
    Glyph& g = font.glyphs[cp];
    drawGlyph(font, cp, g, measured);
    // Drawing it may have made room for a composite's answer: the page, used
    // by this frame, stays, but is found again all the same.
    page = font.pages.find(first);
    if (page != font.pages.end()) {
        if (measured == kUnmeasured) page->second.advances[cp & 0xFF] = g.advance;
        page->second.boxes[cp & 0xFF] = boxOf(font, g);
    }
    keep({&font, cp, KeptKind::Glyph}, g.entry,
         kGlyphEntryBytes +
             static_cast<int64_t>(g.ink.capacity() + g.edge.Bytes() + 4 * g.colours.capacity()));
    return g;
}

// The glyph of the character that glyphOf() just gave and the cache had no
// room for, taken from the font (which would drop it as the next is kept);
// none where the glyph is kept or is not the font's.
std::optional<Glyph> takeUnkept(Font& font, char32_t cp) {
    GlyphCache& cache = glyphCache();
    if (!cache.overflow || cache.overflow->font != &font || cache.overflow->kind != KeptKind::Glyph ||
        cache.overflow->key != cp)
        return std::nullopt;
    cache.overflow.reset();
    const auto found = font.glyphs.find(cp);
    if (found == font.glyphs.end()) return std::nullopt;
    std::optional<Glyph> taken(std::move(found->second));
    font.glyphs.erase(found);
    return taken;
}

// How many characters of the text (control characters aside) neither the
// font's faces nor any installed face has.
int lackedBy(Font& font, std::string_view text) {
    int lacking = 0;
    FT_UInt index = 0;
    for (char32_t c : Utf8ToCodePoints(text)) {
        if (c < 0x20) continue;
        faceFor(font, c, &index);
        if (index == 0) ++lacking;
    }
    return lacking;
}

int widthOf(Font& font, std::string_view text) {
    int w = 0;
    for (char32_t c : Utf8ToCodePoints(text))
        w += advanceOf(font, c);
    return w;
}

void paint(Rendered& r, int gx, int gy, int w, int h, const uint8_t* cover, uint32_t colour) {
    // The colour is premultiplied here once per coverage level met; a pixel
    // still empty or fully covered takes it whole.
    uint32_t lastCover = 256, src = 0;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            uint32_t a = cover[static_cast<size_t>(y) * w + x];
            if (!a) continue;
            if (a != lastCover) {
                lastCover = a;
                src = CoveredColour(colour, a);
            }
            uint32_t& p = r.pixels[static_cast<size_t>(gy + y) * r.width + gx + x];
            p = PaintedOver(p, src);
        }
}

// Coverage kept compact, a row at a time, in the colour over the rendering.
void paintCoverage(Rendered& r, int gx, int gy, int w, int h, const CompactCoverage& cover, uint32_t colour) {
    thread_local std::vector<uint8_t> buffer;
    std::vector<uint8_t>& row = glyphScratch(buffer, static_cast<size_t>(w));
    for (int y = 0; y < h; ++y) {
        cover.ReadRow(y, 0, w, row.data());
        paint(r, gx, gy + y, w, 1, row.data(), colour);
    }
}

// A colour glyph's own pixels over the rendering.
void paintColours(Rendered& r, int gx, int gy, int w, int h, const uint32_t* colours) {
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const uint32_t src = colours[static_cast<size_t>(y) * w + x];
            if (!(src >> 24)) continue;
            uint32_t& p = r.pixels[static_cast<size_t>(gy + y) * r.width + gx + x];
            p = PaintedOver(p, src);
        }
}

// The box of a text's rendering about the top-left of its cell: the cell's
// height, as far as the pen advances, and each glyph's ink, with its outline
// in an outlined font.
struct RenderingBox {
    int minX = 0, minY = 0, maxX = 0, maxY;
    explicit RenderingBox(const Font& font) : maxY(font.size) {}
    void Add(const Font& font, const Glyph& g, int pen) { Add(font, boxOf(font, g), pen); }
    void Add(const Font& font, const GlyphBox& b, int pen) {
        if (b.width <= 0) return;
        minX = std::min(minX, pen + b.left);
        maxX = std::max(maxX, pen + b.left + b.width);
        minY = std::min(minY, font.ascent - b.top);
        maxY = std::max(maxY, font.ascent - b.top + b.height);
    }
    void AdvanceTo(int pen) { maxX = std::max(maxX, pen); }
    int64_t Pixels() const { return int64_t{maxX - minX} * (maxY - minY); }
};

// The box of the text's rendering, about the top-left of its cell, where
// its font's pages know every advance and glyph box of it (none is drawn
// for it); false where one is not known yet.
bool knownBoxOf(Font& font, std::string_view text, RenderingBox* box) {
    int pen = 0;
    const auto add = [&](char32_t c) {
        const auto page = font.pages.find(c & ~char32_t{0xFF});
        if (page == font.pages.end()) return false;
        const int32_t advance = page->second.advances[c & 0xFF];
        const GlyphBox& b = page->second.boxes[c & 0xFF];
        if (advance == kUnmeasured || b.width < 0) return false;
        touch(page->second.entry);
        box->Add(font, b, pen);
        pen += advance;
        return true;
    };
    // Asked of every text drawn, each frame: read in place where it is UTF-8.
    for (size_t i = 0; i < text.size();) {
        char32_t c = 0;
        if (!NextUtf8Character(text, &i, &c)) {
            // Bytes that are no UTF-8, as the rendering reads them.
            *box = RenderingBox(font);
            pen = 0;
            for (char32_t k : Utf8ToCodePoints(text))
                if (!add(k)) return false;
            break;
        }
        if (!add(c)) return false;
    }
    box->AdvanceTo(pen);
    return true;
}

// What a rendering holds of the glyphs the cache had no room for, for its
// passes, so that each is drawn once for the text (the third of a string of
// 62 outlined glyphs of 512 pixels a side that the cache cannot keep takes
// 32 MB); past it, one is drawn again for each pass.
constexpr int64_t kMaxHeldGlyphBytes = kMaxCachedGlyphBytes / 2;

// A silhouette (a shadow) is all in the text's colour, colour glyphs too.
bool render(Font& font, std::string_view text, uint32_t colour, uint32_t edgeColour, bool silhouette,
            Rendered* r) {
    // The glyphs with ink, where their pens stand; each is looked up again
    // as it is painted, since a long text may have dropped it from the cache,
    // but for those the cache had no room for, which the rendering holds.
    struct Placed {
        char32_t character;
        int pen;
        const Glyph* held;
    };
    // Texts are drawn a glyph at a time every frame: the buffers stay.
    thread_local std::vector<Placed> placed;
    placed.clear();
    std::unordered_map<char32_t, Glyph> held;
    int64_t heldBytes = 0;
    int pen = 0;
    RenderingBox box(font);
    for (char32_t c : Utf8ToCodePoints(text)) {
        const auto found = held.find(c);
        const Glyph* g = found != held.end() ? &found->second : &glyphOf(font, c);
        const Glyph* own = found != held.end() ? g : nullptr;
        if (!own && g->width > 0 && !g->entry.kept && heldBytes + g->entry.bytes <= kMaxHeldGlyphBytes)
            if (std::optional<Glyph> taken = takeUnkept(font, c)) {
                heldBytes += taken->entry.bytes;
                g = own = &held.emplace(c, std::move(*taken)).first->second;
            }
        if (g->width > 0) placed.push_back({c, pen, own});
        box.Add(font, *g, pen);
        pen += g->advance;
    }
    box.AdvanceTo(pen);
    const int minX = box.minX, minY = box.minY, maxX = box.maxX, maxY = box.maxY;
    if (maxX <= minX || maxY <= minY || !SizeIsAcceptable(maxX - minX, maxY - minY)) return false;
    g_textsRendered.fetch_add(1, std::memory_order_relaxed);
    r->width = maxX - minX;
    r->height = maxY - minY;
    r->originX = -minX;
    r->originY = -minY;
    r->pixels.assign(static_cast<size_t>(r->width) * r->height, 0);
    if (font.edgeWidth)
        for (const Placed& p : placed) {
            const Glyph& g = p.held ? *p.held : glyphOf(font, p.character);
            paintCoverage(*r, r->originX + p.pen + g.edgeLeft, r->originY + font.ascent - g.edgeTop,
                          g.edgeWidth, g.edgeHeight, g.edge, edgeColour);
        }
    for (const Placed& p : placed) {
        const Glyph& g = p.held ? *p.held : glyphOf(font, p.character);
        const int x = r->originX + p.pen + g.left, y = r->originY + font.ascent - g.top;
        if (g.colours.empty() || silhouette)
            paint(*r, x, y, g.width, g.height, inkAtSize(g), colour);
        else
            paintColours(*r, x, y, g.width, g.height, coloursAtSize(g));
    }
    return true;
}

// Blends the text over opaque pixels that the caller owns, clipped to them.
int drawIntoPixels(Font& font, uint32_t* argb, int width, int height, int x, int y, std::string_view text,
                   uint32_t colour) {
    if (!argb || width <= 0 || height <= 0) return -1;
    Rendered r;
    if (!render(font, text, colour, 0, false, &r)) return 0;
    // Placed anywhere, however far off.
    const int64_t left = int64_t{x} - r.originX, top = int64_t{y} - r.originY;
    const int x0 = static_cast<int>(std::max<int64_t>(0, left));
    const int x1 = static_cast<int>(std::min<int64_t>(width, left + r.width));
    const int y0 = static_cast<int>(std::max<int64_t>(0, top));
    const int y1 = static_cast<int>(std::min<int64_t>(height, top + r.height));
    if (x0 >= x1 || y0 >= y1) return 0;
    for (int py = y0; py < y1; ++py) {
        const uint32_t* src = &r.pixels[static_cast<size_t>(py - top) * r.width + (x0 - left)];
        uint32_t* dst = argb + static_cast<size_t>(py) * width + x0;
        for (int px = x0; px < x1; ++px, ++src, ++dst) {
            uint32_t k = 255 - (*src >> 24);
            if (k == 255) continue;
            uint32_t out = 0xFF000000u;
            for (int s = 0; s < 24; s += 8) {
                uint32_t t = ((*dst >> s) & 255) * k + 128;
                out |= ((((t + (t >> 8)) >> 8) + ((*src >> s) & 255)) & 255) << s;
            }
            *dst = out;
        }
    }
    return 0;
}

// The face of the engine's own windows, one font per size. Made without the
// handle table, since a message box may come before the platform starts or
// after it ends; kept for the process, as the boxes come again.
Font* windowFont(int size) {
    if (size < 1 || size > kMaxFontPixelSize) return nullptr;
    static std::map<int, std::shared_ptr<Font>>& fonts = *new std::map<int, std::shared_ptr<Font>>();
    auto found = fonts.find(size);
    if (found != fonts.end()) return found->second.get();
    std::shared_ptr<Font> font = makeFont("MS UI Gothic", size, 6, 2, 0);
    // A process without any face tries again at the next box rather than keeping the failure.
    if (font) fonts[size] = font;
    return font.get();
}

// --- Defaults and handles ---

struct Defaults {
    std::string face = "MS Gothic";
    int size = 16;
    int thickness = 6;
    int type = 0;
    std::shared_ptr<Font> font;  // made from the values above when first needed
};

Defaults& defaults() {
    // Never destroyed: globals that die at exit still call in here.
    static Defaults& d = *new Defaults();
    return d;
}

Font* defaultFont() {
    Defaults& d = defaults();
    if (!d.font) d.font = makeFont(d.face, d.size, d.thickness, d.type, 1);
    return d.font.get();
}

Font* fontOf(KitHandle handle) {
    return platform::Handles_Get<Font>(handle, HandleKind::Font);
}

// The one rendering buffer of this thread, reused so that drawing a text
// allocates nothing once the buffer has grown to its size.
Rendered& scratch() {
    thread_local Rendered r;
    // One huge text does not keep its memory for good.
    if (r.pixels.capacity() > (size_t{1} << 20)) r.pixels = {};
    return r;
}

// Texts are drawn a glyph at a time every frame, mostly the same glyphs in
// the same colours: the small renderings are kept and drawn again, and the
// larger ones in the glyph cache, within its ceiling and by its rules. A
// font's glyphs never change, so a rendering stays right while its font
// lives.
struct CachedRendering {
    uint64_t font = 0;
    uint32_t colour = 0, edgeColour = 0;
    bool silhouette = false;
    std::string text;
    Rendered rendered;
    // The glyph cache's frame the slot was last used in (0: never).
    uint64_t frame = 0;
};
constexpr size_t kCachedRenderings = 256;
constexpr size_t kCachedRenderingPixels = 4096;
// The bytes of the largest rendering the glyph cache keeps, a share of its
// ceiling: a rendering of 2,048 pixels a side.
constexpr int64_t kMostKeptRenderingBytes = kMaxCachedGlyphBytes / 4;
// Bytes of a text kept with its rendering: a small rendering may be of one
// letter among many control characters, whose copy would be kept.
constexpr size_t kCachedRenderingTextBytes = 256;

// The key of a text's rendering in its font's map: the text, then its
// colours and whether it is a silhouette in bytes of their own.
std::string renderingKey(std::string_view text, uint32_t colour, uint32_t edgeColour, bool silhouette) {
    std::string key(text);
    for (uint32_t v : {colour, edgeColour})
        for (int shift = 0; shift < 32; shift += 8)
            key += static_cast<char>((v >> shift) & 0xFF);
    key += silhouette ? '\1' : '\0';
    return key;
}

// A text's rendering, and where the glyph cache keeps it, the rendering
// itself: the draw list may then read it there (lend()).
struct TextRendering {
    const Rendered* rendered = nullptr;
    KeptRendering* kept = nullptr;
};

TextRendering renderCached(Font& font, std::string_view text, uint32_t colour, uint32_t edgeColour,
                           bool silhouette) {
    thread_local std::vector<CachedRendering> cache(kCachedRenderings);
    size_t h = std::hash<std::string_view>{}(text);
    h ^= (font.serial * 0x9E3779B97F4A7C15ull) ^
         (uint64_t{colour} << 32 | edgeColour) * 0xC2B2AE3D27D4EB4Full ^ size_t { silhouette };
    CachedRendering& slot = cache[(h ^ (h >> 29)) % kCachedRenderings];
    const uint64_t frame = glyphCache().frame;
    if (slot.font == font.serial && slot.colour == colour && slot.edgeColour == edgeColour &&
        slot.silhouette == silhouette && slot.text == text) {
        slot.frame = frame;
        return {&slot.rendered};
    }
    std::string key = renderingKey(text, colour, edgeColour, silhouette);
    const auto found = font.renderings.find(key);
    if (found != font.renderings.end()) {
        // One the cache had no room for stands until the next is kept.
        touch(found->second.entry);
        return {&found->second.rendered, &found->second};
    }
    Rendered& r = scratch();
    if (!render(font, text, colour, edgeColour, silhouette, &r)) return {};
    // A large rendering, one of a long text, and one whose slot a text of
    // this frame holds (texts that share a slot would put each other out
    // each frame) are kept by the glyph cache's rules.
    if (r.pixels.size() > kCachedRenderingPixels || text.size() > kCachedRenderingTextBytes ||
        (slot.frame == frame && frame != 0)) {
        const int64_t bytes =
            static_cast<int64_t>(4 * r.pixels.size() + key.capacity()) + kRenderingEntryBytes;
        if (bytes > kMostKeptRenderingBytes) return {&r};
        const auto made = font.renderings.try_emplace(std::move(key)).first;
        KeptRendering& kept = made->second;
        kept.rendered = r;
        keep({&font, 0, KeptKind::Rendering, &made->first}, kept.entry, bytes);
        return {&kept.rendered, &kept};
    }
    slot.font = font.serial;
    slot.frame = frame;
    slot.colour = colour;
    slot.edgeColour = edgeColour;
    slot.silhouette = silhouette;
    slot.text.assign(text);
    slot.rendered = r;
    return {&slot.rendered};
}

// The glyph of a text of one character, where it is a colour glyph whose
// rendering is too large to keep (kCachedRenderingPixels: the glyph, with
// its outline in an outlined font, its cell and its advance, as a string of
// it is rendered), or, where `scaledToo`, is drawn larger than the pixels
// it keeps: the compositor draws it from its kept pixels, which composing
// would copy once more (and scale each time), its silhouette and outline too
// where `scaledToo`. A transformed text takes a scaled glyph as a string of
// it would: scaled to the size, then as the text is. An outlined glyph the
// cache had no room for is composed as a string of it is, since the draw list
// reads its outline where it is kept.
Glyph* loneColourGlyph(Font& font, std::string_view text, bool silhouette, bool scaledToo) {
    if (((font.edgeWidth || silhouette) && !scaledToo) || text.empty() || text.size() > 4) return nullptr;
    const std::u32string characters = Utf8ToCodePoints(text);
    if (characters.size() != 1) return nullptr;
    Glyph& g = glyphOf(font, characters.front());
    RenderingBox box(font);
    box.Add(font, g, 0);
    box.AdvanceTo(g.advance);
    if (g.colours.empty() || (g.sourceWidth && !scaledToo) ||
        (!g.sourceWidth && box.Pixels() <= static_cast<int64_t>(kCachedRenderingPixels)) ||
        (font.edgeWidth && !g.entry.kept))
        return nullptr;
    return &g;
}

// Whether the draw list may read the glyph's kept pixels, not a copy of them,
// which it then does: not where the cache had no room for the glyph, which
// goes as the next is kept. The glyph is marked with the list its op goes
// into, so a full list is drawn first: the op would go into the next.
template <typename Lent>
bool lend(Lent& lent) {
    if (!lent.entry.kept) return false;
    MakeRoomInDrawList(0, 0);
    lent.lentTo = DrawListNumber();
    return true;
}

// Whether a text's rendering may be read where it is kept, as lend() tells.
bool lend(const TextRendering& r) {
    return r.kept && lend(*r.kept);
}

// Where a text is drawn: text point (u, v), from the top-left of its cell,
// lands on (px, py) + (a b; d e) (u - cx, v - cy).
struct TextPlacement {
    double px, py, a, b, d, e, cx, cy;
};

// Draws pixels that cover the text's box at (left, top), `width` by `height`
// of the text's pixels, where the placement lands it, as the draw state's
// filter says.
void drawPlaced(const TextPlacement& t, const PixelView& source, double left, double top, double width,
                double height, bool transient) {
    const double sx = width / source.width, sy = height / source.height;
    const double a = t.a * sx, b = t.b * sy, d = t.d * sx, e = t.e * sy;
    const double det = a * e - b * d;
    if (!(std::fabs(det) >= 1e-12)) return;
    // Pixel (i, j) of the source is text point (left + i sx, top + j sy).
    const double c0 = left - t.cx, c1 = top - t.cy;
    const double tx = t.px + t.a * c0 + t.b * c1, ty = t.py + t.d * c0 + t.e * c1;
    double m[9] = {e / det, -b / det, (b * ty - e * tx) / det, -d / det, a / det, (d * tx - a * ty) / det, 0,
                   0,       1};
    const double w = source.width, h = source.height;
    double corners[8] = {
        tx, ty, a * w + tx, d * w + ty, a * w + b * h + tx, d * w + e * h + ty, b * h + tx, e * h + ty};
    DrawPixelsTransformed(source, true, m, corners, 4, false, false, {}, transient);
}

// Draws the lone colour glyph, kept at the size drawn, from its kept pixels
// where the placement lands text drawn with the font.
void drawLoneGlyph(const Font& font, Glyph& g, const TextPlacement& t) {
    drawPlaced(t, {g.colours.data(), g.width, g.height, g.width, true}, g.left, font.ascent - g.top, g.width,
               g.height, !lend(g));
}

// Whether pixels placed at (x, y), however far off, meet the draw target;
// where they do, their place fits in int.
bool meetsTarget(int64_t x, int64_t y, int width, int height) {
    const PixelView target = TargetView();
    return x < target.width && y < target.height && x + width > 0 && y + height > 0;
}

// Whether the text's box at (left, top), `width` by `height` of the text's
// pixels, may meet the draw target where the placement lands it: the box
// of its corners, a pixel wider each way than the compositor's own test.
bool placedMeetsTarget(const TextPlacement& t, double left, double top, double width, double height) {
    double minX = INFINITY, minY = INFINITY, maxX = -INFINITY, maxY = -INFINITY;
    for (const auto& [u, v] : {std::pair{left, top}, std::pair{left + width, top},
                               std::pair{left + width, top + height}, std::pair{left, top + height}}) {
        const double x = t.px + t.a * (u - t.cx) + t.b * (v - t.cy);
        const double y = t.py + t.d * (u - t.cx) + t.e * (v - t.cy);
        minX = std::min(minX, x);
        maxX = std::max(maxX, x);
        minY = std::min(minY, y);
        maxY = std::max(maxY, y);
    }
    const PixelView target = TargetView();
    return minX < target.width + 1 && minY < target.height + 1 && maxX > -1 && maxY > -1;
}

// Draws the lone colour glyph with the top-left of its ink box at (left,
// top): scaled from its strike's pixels as a text's rendering scales it; a
// silhouette in the colour at the glyph's alpha, as a rendering paints it;
// over its outline in the edge colour where `outlined`, as a rendering
// composes the two. Placed off the target, however far, it draws nothing;
// where it meets the target, its places and its outline's fit in int.
void drawLoneGlyphAt(Glyph& g, int64_t placedLeft, int64_t placedTop, const uint32_t* silhouette,
                     bool outlined, uint32_t edgeColour) {
    const int64_t edgeLeft = placedLeft + g.edgeLeft - g.left, edgeTop = placedTop + g.top - g.edgeTop;
    if (!meetsTarget(placedLeft, placedTop, g.width, g.height) &&
        !(outlined && meetsTarget(edgeLeft, edgeTop, g.edgeWidth, g.edgeHeight)))
        return;
    const int left = static_cast<int>(placedLeft), top = static_cast<int>(placedTop);
    std::optional<Underlay> edge;
    if (outlined && lend(g))
        edge = Underlay{
            &g.edge,   static_cast<int>(edgeLeft), static_cast<int>(edgeTop), g.edgeWidth, g.edgeHeight,
            edgeColour};
    if (!g.sourceWidth && !silhouette && !edge) {
        DrawPixels({g.colours.data(), g.width, g.height, g.width, true}, true, left, top, {}, !lend(g));
        return;
    }
    double m[9];
    magnification(g, left, top, m);
    const double right = static_cast<double>(left) + g.width, bottom = static_cast<double>(top) + g.height;
    const double corners[8] = {double(left), double(top), right,        double(top),
                               right,        bottom,      double(left), bottom};
    const int width = g.sourceWidth ? g.sourceWidth : g.width,
              height = g.sourceWidth ? g.sourceHeight : g.height;
    DrawPixelsTransformed({g.colours.data(), width, height, width, true}, true, m, corners, 4, false, false,
                          {}, !lend(g), true, silhouette, edge ? &*edge : nullptr);
}

int drawPlain(Font* font, int x, int y, std::string_view text, uint32_t colour, uint32_t edgeColour,
              bool silhouette) {
    if (!Running() || !font) return -1;
    // A text whose box is known and lies off the target draws nothing: its
    // glyphs are not looked for, nor drawn where the cache holds them no more.
    RenderingBox known(*font);
    if (knownBoxOf(*font, text, &known) && !meetsTarget(int64_t{x} + known.minX, int64_t{y} + known.minY,
                                                        known.maxX - known.minX, known.maxY - known.minY))
        return 0;
    if (Glyph* g = loneColourGlyph(*font, text, silhouette, true)) {
        drawLoneGlyphAt(*g, int64_t{x} + g->left, int64_t{y} + font->ascent - g->top,
                        silhouette ? &colour : nullptr, font->edgeWidth != 0, edgeColour);
        return 0;
    }
    const TextRendering cached = renderCached(*font, text, colour, edgeColour, silhouette);
    if (!cached.rendered) return 0;
    const Rendered& r = *cached.rendered;
    const int64_t left = int64_t{x} - r.originX, top = int64_t{y} - r.originY;
    if (!meetsTarget(left, top, r.width, r.height)) return 0;
    DrawPixels({const_cast<uint32_t*>(r.pixels.data()), r.width, r.height, r.width, true}, true,
               static_cast<int>(left), static_cast<int>(top), {}, !lend(cached));
    return 0;
}

int drawTransformed(Font* font, double x, double y, double sx, double sy, double cx, double cy, double angle,
                    std::string_view text, uint32_t colour, uint32_t edgeColour, bool silhouette) {
    if (!Running() || !font) return -1;
    if (!std::isfinite(x) || !std::isfinite(y) || !std::isfinite(sx) || !std::isfinite(sy) ||
        !std::isfinite(cx) || !std::isfinite(cy) || !std::isfinite(angle))
        return -1;
    // Text point (u, v) relative to the cell: X = px + R (S (u - cx, v - cy)).
    const double cs = std::cos(angle), sn = std::sin(angle);
    const TextPlacement t{x + cx * sx, y + cy * sy, cs * sx, -sn * sy, sn * sx, cs * sy, cx, cy};
    if (std::fabs(t.a * t.e - t.b * t.d) < 1e-12) return 0;
    RenderingBox known(*font);
    if (knownBoxOf(*font, text, &known) &&
        !placedMeetsTarget(t, known.minX, known.minY, known.maxX - known.minX, known.maxY - known.minY))
        return 0;
    if (Glyph* g = loneColourGlyph(*font, text, silhouette, false)) {
        drawLoneGlyph(*font, *g, t);
        return 0;
    }
    const TextRendering cached = renderCached(*font, text, colour, edgeColour, silhouette);
    if (!cached.rendered) return 0;
    const Rendered& r = *cached.rendered;
    drawPlaced(t, {const_cast<uint32_t*>(r.pixels.data()), r.width, r.height, r.width, true}, -r.originX,
               -r.originY, r.width, r.height, !lend(cached));
    return 0;
}

}  // namespace

namespace platform::gfx::fonts {

bool Running() {
    return ScreenView().pixels != nullptr;
}

void ResetDefaultFont() {
    defaults().font.reset();
}

bool MakeRoomInGlyphCache(int64_t more) {
    GlyphCache& cache = glyphCache();
    // What the frame being drawn has used stays, and so do its references
    // that the glyph being drawn holds; before the first frame, all do.
    while (passesCeiling(more) && !cache.order.empty() && entryOf(cache.order.back()).frame != cache.frame)
        drop(Kept(cache.order.back()));
    return !passesCeiling(more);
}

GlyphCounts GlyphCountsNow() {
    return {g_glyphsDrawn.load(std::memory_order_relaxed),
            g_textsRendered.load(std::memory_order_relaxed),
            CompositeGlyphReads(),
            CompositeIndexEntriesRead(),
            CompositeTableBytesCopied(),
            CompositeGlyphsKept(),
            glyphCache().bytes + CompositeBitmapBytes()};
}

}  // namespace platform::gfx::fonts

namespace platform::gfx {

void Fonts_Start() {
    defaults().font.reset();
}

void Fonts_FrameShown() {
    ++glyphCache().frame;
}

void Fonts_Stop() {
    platform::Handles_DeleteAll(HandleKind::Font);
    defaults().font.reset();
}

}  // namespace platform::gfx

int Fnt_SetDefaultFace(const char* face, int) {
    if (!Running()) return -1;
    defaults().face = face ? face : "";
    defaults().font.reset();
    return 0;
}

int Fnt_SetDefaultSize(int size) {
    if (!Running() || size < 1 || size > kMaxFontPixelSize) return -1;
    defaults().size = size;
    defaults().font.reset();
    return 0;
}

int Fnt_GetDefaultSize() {
    return Running() ? defaults().size : -1;
}

int Fnt_SetDefaultThickness(int thickness) {
    if (!Running()) return -1;
    defaults().thickness = std::clamp(thickness, 0, 9);
    defaults().font.reset();
    return 0;
}

int Fnt_SetDefaultType(int type) {
    if (!Running()) return -1;
    defaults().type = type;
    defaults().font.reset();
    return 0;
}

KitHandle Fnt_CreateHandle(const char* face, int size, int thickness, int type, int, int outlineWidth) {
    if (!Running()) return -1;
    const Defaults& d = defaults();
    if (size == -1) size = d.size;
    if (thickness == -1) thickness = d.thickness;
    if (type == -1) type = d.type;
    if (size < 1 || size > kMaxFontPixelSize) return -1;
    if (platform::Handles_Count(HandleKind::Font) >= kMaxFontHandles) return -1;
    auto font = makeFont(face && *face ? std::string_view(face) : std::string_view(d.face), size, thickness,
                         type, outlineWidth);
    if (!font) return -1;
    return platform::Handles_Add(HandleKind::Font, font);
}

int Fnt_DeleteHandle(KitHandle font) {
    if (platform::Handles_KindOf(font) != HandleKind::Font) return -1;
    return platform::Handles_Delete(font) ? 0 : -1;
}

int Fnt_InitAll() {
    if (!Running()) return -1;
    platform::Handles_DeleteAll(HandleKind::Font);
    return 0;
}

int Fnt_GetStringWidth(std::string_view text) {
    Font* font = Running() ? defaultFont() : nullptr;
    return font ? widthOf(*font, text) : -1;
}

int Fnt_GetStringWidthHandle(std::string_view text, KitHandle handle) {
    Font* font = Running() ? fontOf(handle) : nullptr;
    return font ? widthOf(*font, text) : -1;
}

int Fnt_DrawString(int x, int y, std::string_view text, uint32_t colour, uint32_t edgeColour) {
    return drawPlain(Running() ? defaultFont() : nullptr, x, y, text, colour, edgeColour, false);
}

int Fnt_DrawStringHandle(int x, int y, std::string_view text, uint32_t colour, KitHandle font,
                         uint32_t edgeColour, bool silhouette) {
    return drawPlain(fontOf(font), x, y, text, colour, edgeColour, silhouette);
}

int Fnt_DrawStringToPixels(uint32_t* argb, int width, int height, int x, int y, std::string_view text,
                           uint32_t colour, KitHandle handle) {
    Font* font = fontOf(handle);
    if (!Running() || !font) return -1;
    return drawIntoPixels(*font, argb, width, height, x, y, text, colour);
}

int Fnt_GetWindowTextWidth(std::string_view text, int size) {
    Font* font = windowFont(size);
    return font ? widthOf(*font, text) : -1;
}

int Fnt_WindowFacesLack(std::string_view text, int size) {
    Font* font = windowFont(size);
    return font ? lackedBy(*font, text) : -1;
}

int Fnt_FacesLack(std::string_view text) {
    Font* font = Running() ? defaultFont() : nullptr;
    return font ? lackedBy(*font, text) : -1;
}

int Fnt_DrawWindowText(uint32_t* argb, int width, int height, int x, int y, std::string_view text,
                       uint32_t colour, int size) {
    Font* font = windowFont(size);
    return font ? drawIntoPixels(*font, argb, width, height, x, y, text, colour) : -1;
}

int Fnt_DrawStringScaledHandle(double x, double y, double scaleX, double scaleY, std::string_view text,
                               uint32_t colour, KitHandle font, uint32_t edgeColour, bool silhouette) {
    return drawTransformed(fontOf(font), x, y, scaleX, scaleY, 0, 0, 0, text, colour, edgeColour, silhouette);
}

int Fnt_DrawStringRotatedHandle(int x, int y, double scaleX, double scaleY, double centreX, double centreY,
                                double angle, std::string_view text, uint32_t colour, KitHandle font,
                                uint32_t edgeColour, bool silhouette) {
    return drawTransformed(fontOf(font), x, y, scaleX, scaleY, centreX, centreY, angle, text, colour,
                           edgeColour, silhouette);
}

int Fnt_DrawFormatString(int x, int y, uint32_t colour, const char* format, ...) {
    if (!Running() || !format) return -1;
    // Two lists, each declared on its own, so that the check of file opens
    // takes "copy" for the variable it is.
    va_list args;
    va_list copy;
    va_start(args, format);
    va_copy(copy, args);
    int n = std::vsnprintf(nullptr, 0, format, copy);
    va_end(copy);
    std::string text(static_cast<size_t>(std::max(n, 0)), '\0');
    if (n > 0) std::vsnprintf(text.data(), text.size() + 1, format, args);
    va_end(args);
    return Fnt_DrawString(x, y, text, colour, 0);
}

void Fnt_SetCacheOption() {}

int Fnt_GetHandleFlag(KitHandle font) {
    return fontOf(font) ? 1 : 0;
}

int Fnt_IsHandleValid(KitHandle font) {
    return fontOf(font) ? 1 : 0;
}
