// The ops of the draw list: how each drawing call is recorded with the
// current draw state, and how a recorded op draws its share of the target's
// rows: pixels as they stand, through a transform (our sampler for affine
// maps, pixman for projective ones and for what it blends itself), spans,
// boxes and fills.
#include <pixman.h>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <cwchar>
#include <vector>

#include "platform/graphics/graphics_internal.h"
#include "platform/graphics/sampling.h"

namespace platform::gfx {
namespace {

// Owns one reference to a pixman image and drops it when the scope ends, so every early return in
// runTransformed releases its images. A null image (no mask needed, or creation failed) is
// skipped. Copying is deleted so the reference is released only once.
struct Pixman {
    pixman_image_t* image = nullptr;
    explicit Pixman(pixman_image_t* i) : image(i) {}
    ~Pixman() {
        if (image) pixman_image_unref(image);
    }
    Pixman(const Pixman&) = delete;
    Pixman& operator=(const Pixman&) = delete;
};

// Wraps the view's pixels in place rather than copying them. Pixman takes the stride in bytes,
// hence four per 32-bit pixel. x8r8g8b8 makes pixman treat the top byte as opaque.
pixman_image_t* wrap(const PixelView& v, bool alpha) {
    return pixman_image_create_bits(alpha ? PIXMAN_a8r8g8b8 : PIXMAN_x8r8g8b8, v.width, v.height, v.pixels,
                                    v.stride * 4);
}

// Copy and alpha blending at full brightness without a mask are pixman's own
// OVER (or SRC), with the opacity as a solid mask.
bool pixmanCanBlend(const BlendSetup& s) {
    return (s.mode == 0 || s.mode == 1) && !s.brightened;
}

// Full opacity needs no mask, and a null mask composites at full strength. The factor 257
// stretches 0..255 to pixman's 16-bit channel: 255 would give 65535 and 128 gives 32896.
pixman_image_t* opacityMask(int opacity) {
    if (opacity >= 255) return nullptr;
    pixman_color_t colour = {0, 0, 0, static_cast<uint16_t>(opacity * 257)};
    return pixman_image_create_solid_fill(&colour);
}

// Coverage of one destination row segment from the mask and an extra source.
struct RowCoverage {
    // The buffers are reused from row to row. The pointer Get returns stays valid only until the
    // next Get on the same object.
    std::vector<uint8_t> mask, extra, both;
    // Returns null when there is neither a mask nor an extra source, the mask alone or the extra
    // source alone when only one is present, and their product otherwise.
    const uint8_t* Get(bool masked, CoverageFn fn, const void* context, int x, int y, int n) {
        const uint8_t* m = masked ? MaskCoverage(x, y, n, mask) : nullptr;
        if (!fn) return m;
        extra.resize(n);
        fn(context, x, y, n, extra.data());
        if (!m) return extra.data();
        both.resize(n);
        for (int i = 0; i < n; ++i) {
            // Multiplies two 0..255 coverages and divides by 255 with rounding, using no division.
            // For 255·255, t = 65153 and (65153 + 254) >> 8 = 255. For 128·128, t = 16512 and
            // (16512 + 64) >> 8 = 64.
            uint32_t t = uint32_t{m[i]} * extra[i] + 128;
            both[i] = static_cast<uint8_t>((t + (t >> 8)) >> 8);
        }
        return both.data();
    }
};

// Clips a double box to the target; false when nothing is left.
bool clipBox(double minX, double minY, double maxX, double maxY, const PixelView& dst, const int* clip,
             int* x0, int* y0, int* x1, int* y1) {
    // The limits start as the target's bounds and are narrowed by the optional clip, given as x0,
    // y0, x1, y1.
    double lx = 0, ly = 0, hx = dst.width, hy = dst.height;
    if (clip) {
        lx = std::max(lx, double(clip[0]));
        ly = std::max(ly, double(clip[1]));
        hx = std::min(hx, double(clip[2]));
        hy = std::min(hy, double(clip[3]));
    }
    // The test is written negated so that a NaN coordinate also fails it.
    if (!(minX < hx && minY < hy && maxX > lx && maxY > ly)) return false;
    *x0 = static_cast<int>(std::floor(std::max(minX, lx)));
    *y0 = static_cast<int>(std::floor(std::max(minY, ly)));
    *x1 = static_cast<int>(std::ceil(std::min(maxX, hx)));
    *y1 = static_cast<int>(std::ceil(std::min(maxY, hy)));
    // Corners are rounded outward so partly covered pixels are kept: 2.3..7.1 becomes columns
    // 2..8. This last test still rejects an empty or inverted clip rectangle.
    return *x0 < *x1 && *y0 < *y1;
}

// The list's copy of a transient source, or the source itself.
PixelView sourceOf(const DrawList& list, const DrawOp& op) {
    // A transient source was copied into list.pixels with its rows end to end, so its stride
    // equals its width. The list is const here, but the view holds a non-const pointer.
    PixelView v = op.source;
    if (op.transient) {
        v.pixels = const_cast<uint32_t*>(list.pixels.data()) + op.sourceOffset;
        v.stride = v.width;
    }
    return v;
}

// Puts the op's source and coverage into the list and records it.
void record(DrawOp& op, const ExtraCoverage& extra, bool transient) {
    // A transient source is copied into the list, so its pixels no longer count as a read of the
    // caller's buffer. extra.reads names what the coverage function reads.
    PixelView reads[2] = {transient ? PixelView{} : op.source, extra.reads};
    // Room is made before anything is prepared or copied, because this may flush the list. The
    // phase bookkeeping and every offset must belong to the list the op will land in.
    MakeRoomInDrawList(transient ? static_cast<size_t>(op.source.width) * op.source.height : 0, 0);
    PrepareDrawOp(op.target, reads, 2);
    op.transient = transient;
    if (transient) op.sourceOffset = DrawListPixels(op.source);
    op.coverage = extra.fn;
    // The list keeps offsets rather than pointers because its vectors may reallocate as later ops
    // are added.
    if (extra.fn) op.contextOffset = DrawListContext(extra.context, extra.contextSize);
}

// DrawPixels has already moved the source view to the first visible row, so target row y reads
// source row y − rowBegin.
void runPixels(const DrawList& list, const DrawOp& op, int y0, int y1) {
    const PixelView src = sourceOf(list, op);
    const void* context = op.coverage ? list.contexts.data() + op.contextOffset : nullptr;
    RowCoverage cov;
    const int w = src.width;
    // With neither mask nor coverage, the whole band goes to BlendRows in a single call.
    if (!op.masked && !op.coverage) {
        BlendRows(op.target.Row(y0) + op.x0, op.target.stride, src.Row(y0 - op.rowBegin), src.stride,
                  op.opaqueSource, w, y1 - y0, op.setup);
        return;
    }
    for (int dy = y0; dy < y1; ++dy) {
#if defined(__x86_64__)
        // Tiles and sprites are narrow: the next rows of the target lie a
        // whole frame row apart, beyond what the processor fetches ahead.
        if (dy + 4 < y1) {
            // Touches the target four rows ahead, once every 16 pixels, which is 64 bytes apart.
            const uint32_t* ahead = op.target.Row(dy + 4) + op.x0;
            for (int x = 0; x < w; x += 16)
                _mm_prefetch(reinterpret_cast<const char*>(ahead + x), _MM_HINT_T0);
        }
#endif
        const uint8_t* c = cov.Get(op.masked, op.coverage, context, op.x0, dy, w);
        BlendRow(op.target.Row(dy) + op.x0, src.Row(dy - op.rowBegin), op.opaqueSource, c, w, op.setup);
    }
}

}  // namespace

// Clipping is done in 64 bits, so x + width cannot overflow. For x = −3, width 10 and a target 5
// wide: x0 = 0, x1 = 5, sx = 3, w = 5.
void DrawPixels(const PixelView& source, bool useAlpha, int x, int y, const ExtraCoverage& extra,
                bool transient) {
    PixelView dst = TargetView();
    if (!dst.pixels || !source.pixels || source.width <= 0 || source.height <= 0) return;
    int64_t x0 = std::max<int64_t>(x, 0), y0 = std::max<int64_t>(y, 0);
    int64_t x1 = std::min<int64_t>(int64_t{x} + source.width, dst.width);
    int64_t y1 = std::min<int64_t>(int64_t{y} + source.height, dst.height);
    if (x0 >= x1 || y0 >= y1) return;
    BlendSetup setup = CurrentBlend();
    // At zero opacity nothing is recorded, except in modes 0 and 4.
    if (setup.opacity == 0 && setup.mode != 0 && setup.mode != 4) return;
    int w = static_cast<int>(x1 - x0), h = static_cast<int>(y1 - y0);
    int sx = static_cast<int>(x0 - x), sy = static_cast<int>(y0 - y);
    DrawOp op;
    op.kind = DrawOpKind::Pixels;
    op.target = dst;
    // The recorded source is only the visible part, starting at (sx, sy).
    op.source = {source.Row(sy) + sx, w, h, source.stride, source.hasAlpha};
    // The source is treated as opaque unless alpha was asked for and the source has it.
    op.opaqueSource = !(useAlpha && source.hasAlpha);
    op.masked = MaskActive();
    op.setup = setup;
    op.x0 = static_cast<int>(x0);
    op.x1 = static_cast<int>(x1);
    op.rowBegin = static_cast<int>(y0);
    op.rowEnd = static_cast<int>(y1);
    record(op, extra, transient);
    RecordDrawOp(op);
}

// Records a 3- or 4-point polygon of the target drawn from a source through the 3×3 matrix m. The
// op covers the polygon's bounding box, clipped to the target.
void DrawPixelsTransformed(const PixelView& source, bool useAlpha, const double m[9], const double* polygon,
                           int points, bool clipToPolygon, bool repeat, const ExtraCoverage& extra,
                           bool transient, bool area, const uint32_t* tint, const Underlay* underlay) {
    PixelView dst = TargetView();
    if (!dst.pixels || !source.pixels || source.width <= 0 || source.height <= 0 || points < 3 || points > 4)
        return;
    double minX = polygon[0], maxX = polygon[0], minY = polygon[1], maxY = polygon[1];
    for (int i = 1; i < points; ++i) {
        minX = std::min(minX, polygon[2 * i]);
        maxX = std::max(maxX, polygon[2 * i]);
        minY = std::min(minY, polygon[2 * i + 1]);
        maxY = std::max(maxY, polygon[2 * i + 1]);
    }
    // Rejects infinite or NaN corners before they reach the integer casts in clipBox.
    if (!(std::isfinite(minX) && std::isfinite(maxX) && std::isfinite(minY) && std::isfinite(maxY))) return;
    // An underlay is only drawn in area mode; otherwise the call draws nothing.
    if (underlay && !area) return;
    // The box grows to hold the underlay, whose rows are composed even where the glyph does not
    // reach.
    if (underlay) {
        minX = std::min(minX, double(underlay->left));
        minY = std::min(minY, double(underlay->top));
        maxX = std::max(maxX, double(underlay->left) + underlay->width);
        maxY = std::max(maxY, double(underlay->top) + underlay->height);
    }
    int bx0, by0, bx1, by1;
    if (!clipBox(minX, minY, maxX, maxY, dst, nullptr, &bx0, &by0, &bx1, &by1)) return;
    BlendSetup setup = CurrentBlend();
    if (setup.opacity == 0 && setup.mode != 0 && setup.mode != 4) return;
    DrawOp op;
    op.kind = DrawOpKind::Transformed;
    op.target = dst;
    op.source = source;
    op.opaqueSource = !(useAlpha && source.hasAlpha);
    op.masked = MaskActive();
    op.bilinear = State().filter != 0;
    op.area = area;
    // A tint only applies to area sampling.
    op.tint = area && tint;
    if (op.tint) op.colour = *tint;
    op.repeat = repeat;
    op.clipToPolygon = clipToPolygon;
    op.points = static_cast<uint8_t>(points);
    op.setup = setup;
    op.x0 = bx0;
    op.x1 = bx1;
    op.rowBegin = by0;
    op.rowEnd = by1;
    // record runs before the underlay and numbers are stored, because it may flush the list and
    // their offsets must index the new list.
    record(op, extra, transient);
    op.underlay = underlay != nullptr;
    if (underlay) op.underlayOffset = DrawListContext(underlay, sizeof *underlay);
    // The nine matrix entries are stored first and the polygon directly after them; runTransformed
    // reads the polygon at m + 9.
    op.first = DrawListNumbers(m, 9);
    DrawListNumbers(polygon, 2 * points);
    RecordDrawOp(op);
}

// Each row keeps only the span between its first and last nonzero bytes, less its longest run of
// 255. For 0,0,80,255,255,255,40,0 the result is begin 2, end 7, full [3,6), and only 80 and 40
// are stored.
void CompactCoverage::Assign(const uint8_t* coverage, int width, int height) {
    rows_.assign(static_cast<size_t>(std::max(height, 0)), Row{});
    bytes_.clear();
    for (int y = 0; y < height; ++y) {
        const uint8_t* line = coverage + static_cast<size_t>(y) * width;
        int begin = 0, end = width;
        while (begin < end && !line[begin])
            ++begin;
        while (end > begin && !line[end - 1])
            --end;
        // The longest run of full coverage.
        int fullBegin = end, fullEnd = end;
        for (int x = begin; x < end;) {
            if (line[x] != 255) {
                ++x;
                continue;
            }
            int run = x;
            while (run < end && line[run] == 255)
                ++run;
            // A strict comparison keeps the leftmost of several equally long runs.
            if (run - x > fullEnd - fullBegin) {
                fullBegin = x;
                fullEnd = run;
            }
            x = run;
        }
        Row& r = rows_[static_cast<size_t>(y)];
        r = {begin, end, fullBegin, fullEnd, static_cast<uint32_t>(bytes_.size())};
        bytes_.insert(bytes_.end(), line + begin, line + fullBegin);
        bytes_.insert(bytes_.end(), line + fullEnd, line + end);
    }
    bytes_.shrink_to_fit();
}

// Rebuilds the n coverage bytes of row y starting at column x. Rows and columns outside the stored
// spans read as zero.
void CompactCoverage::ReadRow(int y, int x, int n, uint8_t* out) const {
    std::memset(out, 0, static_cast<size_t>(std::max(n, 0)));
    if (y < 0 || y >= static_cast<int>(rows_.size())) return;
    const Row& r = rows_[static_cast<size_t>(y)];
    // Pixel p of the row is out[p - x]: the parts of [x, x + n) within each piece.
    const auto copy = [&](int from, int to, const uint8_t* bytes) {
        const int a = std::max(from, x), b = std::min(to, x + n);
        if (a < b) std::memcpy(out + (a - x), bytes + (a - from), static_cast<size_t>(b - a));
    };
    copy(r.begin, r.fullBegin, bytes_.data() + r.at);
    const int a = std::max(r.fullBegin, x), b = std::min(r.fullEnd, x + n);
    if (a < b) std::memset(out + (a - x), 255, static_cast<size_t>(b - a));
    // The bytes after the full run follow the fullBegin − begin bytes stored before it. For the
    // row in Assign with x = 0 and n = 8, this yields 0,0,80,255,255,255,40,0.
    copy(r.fullEnd, r.end, bytes_.data() + r.at + (r.fullBegin - r.begin));
}

namespace {

// The rows [by0, by1) of a glyph drawn by area over its outline: each pixel
// of the outline's box composed as a text's rendering composes it, then
// blended. The glyph's pixels lie within the polygon's rows alone.
void runOverUnderlay(const DrawList& list, const DrawOp& op, const PixelView& source, const double* m,
                     const PolygonRows& rows, int by0, int by1) {
    Underlay under;
    // The context store is an array of 64-bit words, so the Underlay is copied out byte by byte
    // rather than cast in place.
    std::memcpy(static_cast<void*>(&under), list.contexts.data() + op.underlayOffset, sizeof under);
    const void* context = op.coverage ? list.contexts.data() + op.contextOffset : nullptr;
    // Each thread of the drawing pool replays pieces at the same time, so each one needs its own
    // buffers. The buffers survive from row to row.
    thread_local std::vector<uint32_t> row, glyph;
    thread_local std::vector<uint8_t> edge;
    RowCoverage cov;
    // Limits the columns to those shared by the op and the underlay, computed in 64 bits.
    const int ul = static_cast<int>(std::max<int64_t>(op.x0, under.left));
    const int ur = static_cast<int>(std::min<int64_t>(op.x1, int64_t{under.left} + under.width));
    if (ul >= ur) return;
    AreaRows area(source, m, ul, ur);
    const int top = static_cast<int>(std::max<int64_t>(by0, under.top));
    const int bottom = static_cast<int>(std::min<int64_t>(by1, int64_t{under.top} + under.height));
    for (int y = top; y < bottom; ++y) {
        row.resize(static_cast<size_t>(ur - ul));
        edge.resize(static_cast<size_t>(ur - ul));
        under.coverage->ReadRow(y - under.top, ul - under.left, ur - ul, edge.data());
        for (int i = 0; i < ur - ul; ++i)
            row[i] = edge[i] ? CoveredColour(under.colour, edge[i]) : 0;
        int xl, xr;
        if (rows.SpanWithin(y, ul, ur, &xl, &xr)) {
            // A row magnified from the same pixels as the one above is left as it is.
            if (!area.Repeats(y, xl, xr - xl)) {
                glyph.resize(static_cast<size_t>(xr - xl));
                area.Row(y, xl, xr - xl, glyph.data());
            }
            for (int i = 0; i < xr - xl; ++i) {
                const uint32_t alpha = glyph[i] >> 24;
                if (!alpha) continue;
                uint32_t& p = row[static_cast<size_t>(xl - ul + i)];
                p = PaintedOver(p, op.tint ? CoveredColour(op.colour, alpha) : glyph[i]);
            }
        }
        const uint8_t* c = cov.Get(op.masked, op.coverage, context, ul, y, ur - ul);
        // The composed row carries its own alpha, so it is never passed as opaque.
        BlendRow(op.target.Row(y) + ul, row.data(), false, c, ur - ul, op.setup);
    }
}

// Draws rows [by0, by1) of a transformed op. Three routes are possible: the area sampler, the
// affine sampler (either straight onto the target with AVX2 or row by row), or pixman for
// projective matrices.
void runTransformed(const DrawList& list, const DrawOp& op, int by0, int by1) {
    const PixelView dst = op.target, source = sourceOf(list, op);
    const double* m = list.numbers.data() + op.first;
    const double* polygon = m + 9;
    const int points = op.points, bx0 = op.x0, bx1 = op.x1;
    const BlendSetup& setup = op.setup;
    const void* context = op.coverage ? list.contexts.data() + op.contextOffset : nullptr;
    const bool repeat = op.repeat, clipToPolygon = op.clipToPolygon;

    // A bottom row of 0, 0, 1 makes the map affine.
    if (m[6] == 0 && m[7] == 0 && m[8] == 1) {
        // Affine: our own sampler over the polygon's rows.
        thread_local std::vector<uint32_t> row;
        RowCoverage cov;
        PolygonRows rows(polygon, points);
        if (op.underlay) {
            runOverUnderlay(list, op, source, m, rows, by0, by1);
            return;
        }
        if (op.area) {
            AreaRows area(source, m, bx0, bx1);
            for (int y = by0; y < by1; ++y) {
                int xl, xr;
                if (!rows.SpanWithin(y, bx0, bx1, &xl, &xr)) continue;
                // A row magnified from the same pixels as the one above is
                // left as it is, tinted or not.
                if (!area.Repeats(y, xl, xr - xl)) {
                    row.resize(static_cast<size_t>(xr - xl));
                    area.Row(y, xl, xr - xl, row.data());
                    if (op.tint)
                        for (uint32_t& p : row)
                            p = p >> 24 ? CoveredColour(op.colour, p >> 24) : 0;
                }
                const uint8_t* c = cov.Get(op.masked, op.coverage, context, xl, y, xr - xl);
                BlendRow(dst.Row(y) + xl, row.data(), false, c, xr - xl, setup);
            }
            return;
        }
#if defined(__x86_64__)
        // Alpha blending with nothing else covering the pixels samples
        // straight onto the target.
        if (HasAvx2() && !op.coverage && !op.masked && !setup.overBright &&
            (setup.mode == 0 || setup.mode == 1)) {
            SampleOverRows(dst, source, op.opaqueSource ? 0xFF000000u : 0, m, rows, by0, by1, bx0, bx1,
                           op.bilinear, repeat, setup);
            return;
        }
#endif
        for (int y = by0; y < by1; ++y) {
            int xl, xr;
            if (!rows.SpanWithin(y, bx0, bx1, &xl, &xr)) continue;
            row.resize(static_cast<size_t>(xr - xl));
            SampleAffineRow(source, op.opaqueSource, m, y, xl, xr - xl, op.bilinear, repeat, row.data());
            const uint8_t* c = cov.Get(op.masked, op.coverage, context, xl, y, xr - xl);
            BlendRow(dst.Row(y) + xl, row.data(), false, c, xr - xl, setup);
        }
        return;
    }

    // Pixman keeps transforms in fixed point. If the matrix does not fit that format, the
    // conversion fails and the op draws nothing.
    pixman_f_transform ft;
    for (int r = 0; r < 3; ++r)
        for (int k = 0; k < 3; ++k)
            ft.m[r][k] = m[r * 3 + k];
    pixman_transform t;
    if (!pixman_transform_from_pixman_f_transform(&t, &ft)) return;
    Pixman src(wrap(source, !op.opaqueSource));
    pixman_image_set_transform(src.image, &t);
    pixman_image_set_filter(src.image, op.bilinear ? PIXMAN_FILTER_BILINEAR : PIXMAN_FILTER_NEAREST, nullptr,
                            0);
    pixman_image_set_repeat(src.image, repeat ? PIXMAN_REPEAT_NORMAL : PIXMAN_REPEAT_NONE);

    int bw = bx1 - bx0;
    PolygonRows rows(polygon, points);
    // Without clipToPolygon, every row covers the whole box.
    auto spanOf = [&](int y, int* xl, int* xr) {
        if (!clipToPolygon) {
            *xl = bx0;
            *xr = bx1;
            return;
        }
        rows.Span(y, xl, xr);
        *xl = std::max(*xl, bx0);
        *xr = std::min(*xr, bx1);
    };

    Pixman dimg(wrap(dst, true));
    if (!op.coverage && !op.masked && pixmanCanBlend(setup)) {
        Pixman mask(opacityMask(setup.opacity));
        if (!clipToPolygon) {
            // Pixman's transform maps target coordinates to source coordinates, so the source and
            // target origins are the same point.
            pixman_image_composite32(PIXMAN_OP_OVER, src.image, mask.image, dimg.image, bx0, by0, 0, 0, bx0,
                                     by0, bw, by1 - by0);
            return;
        }
        for (int y = by0; y < by1; ++y) {
            int xl, xr;
            spanOf(y, &xl, &xr);
            if (xl < xr)
                pixman_image_composite32(PIXMAN_OP_OVER, src.image, mask.image, dimg.image, xl, y, 0, 0, xl,
                                         y, xr - xl, 1);
        }
        return;
    }

    // Our own blending: pixman samples the source into a block of rows first.
    int rowsPerBlock = std::max(1, 16384 / bw);
    thread_local std::vector<uint32_t> block;
    RowCoverage cov;
    for (int top = by0; top < by1; top += rowsPerBlock) {
        int rows = std::min(rowsPerBlock, by1 - top);
        // Zeroing the block means pixels the source does not reach blend as transparent.
        block.assign(static_cast<size_t>(bw) * rows, 0);
        PixelView bv{block.data(), bw, rows, bw, true};
        Pixman bimg(wrap(bv, true));
        // SRC replaces the block's pixels with the sampled source, and the blend follows per row.
        pixman_image_composite32(PIXMAN_OP_SRC, src.image, nullptr, bimg.image, bx0, top, 0, 0, 0, 0, bw,
                                 rows);
        for (int r = 0; r < rows; ++r) {
            int y = top + r;
            int xl, xr;
            spanOf(y, &xl, &xr);
            if (xl >= xr) continue;
            const uint8_t* c = cov.Get(op.masked, op.coverage, context, xl, y, xr - xl);
            BlendRow(dst.Row(y) + xl, bv.Row(r) + (xl - bx0), false, c, xr - xl, setup);
        }
    }
}

// Each piece walks every span of the op and keeps only those in its rows [y0, y1).
void runSpans(const DrawList& list, const DrawOp& op, int y0, int y1) {
    const Span* spans = list.spans.data() + op.first;
    std::vector<uint8_t> scratch;
    for (uint32_t i = 0; i < op.count; ++i) {
        const Span& s = spans[i];
        if (s.y < y0 || s.y >= y1) continue;
        const uint8_t* cov = op.masked ? MaskCoverage(s.x0, s.y, s.x1 - s.x0, scratch) : nullptr;
        BlendSolidRow(op.target.Row(s.y) + s.x0, op.colour, cov, s.x1 - s.x0, op.setup);
    }
}

void runBox(const DrawOp& op, int y0, int y1) {
    const PixelView& t = op.target;
    const int w = op.x1 - op.x0;
    // When the box spans whole rows with no padding, the rows lie end to end. For a box 640 wide
    // and 10 rows tall, that is one call over 6400 pixels.
    if (!op.masked && w == t.width && t.stride == t.width) {
        // Whole rows lie end to end: one span over the box.
        BlendSolidRow(t.Row(y0), op.colour, nullptr, static_cast<int>(int64_t{w} * (y1 - y0)), op.setup);
        return;
    }
    std::vector<uint8_t> scratch;
    for (int y = y0; y < y1; ++y) {
        const uint8_t* cov = op.masked ? MaskCoverage(op.x0, y, w, scratch) : nullptr;
        BlendSolidRow(t.Row(y) + op.x0, op.colour, cov, w, op.setup);
    }
}

}  // namespace

// y0 and y1 are the rows this piece draws, within the op's rowBegin and rowEnd.
void RunDrawOp(const DrawList& list, const DrawOp& op, int y0, int y1) {
    switch (op.kind) {
        case DrawOpKind::Pixels:
            runPixels(list, op, y0, y1);
            return;
        case DrawOpKind::Transformed:
            runTransformed(list, op, y0, y1);
            return;
        case DrawOpKind::Spans:
            runSpans(list, op, y0, y1);
            return;
        case DrawOpKind::Box:
            runBox(op, y0, y1);
            return;
        case DrawOpKind::Fill:
            // A fill covers the whole width of its target and ignores the blend state.
            for (int y = y0; y < y1; ++y)
                Fill32(op.target.Row(y), op.colour, static_cast<size_t>(op.target.width));
            return;
    }
}

void Fill32(uint32_t* p, uint32_t value, size_t n) {
    // wchar_t is 32 bits here, and the C library's wmemset is vectorised.
    static_assert(sizeof(wchar_t) == sizeof(uint32_t));
    std::wmemset(reinterpret_cast<wchar_t*>(p), static_cast<wchar_t>(value), n);
}

// Records a fill over the whole view. It declares no reads, so it only splits a phase when
// something earlier in that phase reads this view.
void RecordFill(const PixelView& v, uint32_t value) {
    if (!v.pixels) return;
    DrawOp op;
    op.kind = DrawOpKind::Fill;
    op.target = v;
    op.colour = value;
    op.x0 = 0;
    op.x1 = v.width;
    op.rowBegin = 0;
    op.rowEnd = v.height;
    MakeRoomInDrawList(0, 0);
    PrepareDrawOp(v, nullptr, 0);
    RecordDrawOp(op);
}

namespace {

// A solid op on the draw target with the current state; false when it would
// change nothing.
bool solidOp(DrawOpKind kind, uint32_t colourRgb, DrawOp* op) {
    PixelView dst = TargetView();
    if (!dst.pixels) return false;
    BlendSetup setup = CurrentBlend();
    // The same zero-opacity rule as DrawPixels.
    if (setup.opacity == 0 && setup.mode != 0 && setup.mode != 4) return false;
    op->kind = kind;
    op->target = dst;
    op->setup = setup;
    op->masked = MaskActive();
    op->colour = colourRgb;
    return true;
}

}  // namespace

// The row and column bounds start inverted, then widen to the spans that survive clipping.
void FillSpans(const std::vector<Span>& spans, uint32_t colourRgb) {
    DrawOp op;
    if (!solidOp(DrawOpKind::Spans, colourRgb, &op)) return;
    const PixelView& dst = op.target;
    op.rowBegin = dst.height;
    op.rowEnd = 0;
    op.x0 = dst.width;
    op.x1 = 0;
    // Room is made before the span offset is taken, since a flush empties list.spans.
    MakeRoomInDrawList(0, spans.size());
    PrepareDrawOp(dst, nullptr, 0);
    DrawList& list = CurrentDrawList();
    op.first = static_cast<uint32_t>(list.spans.size());
    for (const Span& s : spans) {
        if (s.y < 0 || s.y >= dst.height) continue;
        int x0 = std::max(s.x0, 0), x1 = std::min(s.x1, dst.width);
        if (x0 >= x1) continue;
        list.spans.push_back({s.y, x0, x1});
        op.rowBegin = std::min(op.rowBegin, s.y);
        op.rowEnd = std::max(op.rowEnd, s.y + 1);
        op.x0 = std::min(op.x0, x0);
        op.x1 = std::max(op.x1, x1);
    }
    op.count = static_cast<uint32_t>(list.spans.size()) - op.first;
    // If every span was clipped away, nothing was appended and nothing is recorded.
    if (op.count > 0) RecordDrawOp(op);
}

// The box is passed on unclipped to the target; only empty boxes are rejected.
void FillBox(int x0, int y0, int x1, int y1, uint32_t colourRgb) {
    DrawOp op;
    if (x0 >= x1 || y0 >= y1 || !solidOp(DrawOpKind::Box, colourRgb, &op)) return;
    op.x0 = x0;
    op.x1 = x1;
    op.rowBegin = y0;
    op.rowEnd = y1;
    MakeRoomInDrawList(0, 0);
    PrepareDrawOp(op.target, nullptr, 0);
    RecordDrawOp(op);
}

// Every call returns the same vector, emptied. Anything a previous caller left in it is lost. The
// vector is never destroyed.
std::vector<Span>& SpanScratch() {
    static std::vector<Span>& spans = *new std::vector<Span>();
    spans.clear();
    return spans;
}

}  // namespace platform::gfx
