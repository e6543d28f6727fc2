// The rows of a transformed draw and how they read their source: the pixels
// of the polygon on each target row, and the sampler (sampling.cpp) that
// reads the source for them, alone or blending onto the target as it goes.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "platform/graphics/graphics_internal.h"

namespace platform::gfx {

// The pixels of a convex polygon whose centres lie inside it, row by row.
struct PolygonRows {
    struct Edge {
        double top, bottom, x, slope;  // x at y = top
    };
    Edge edges[8];
    int count = 0;

    PolygonRows(const double* pts, int n) {
        for (int i = 0; i < n && count < 8; ++i) {
            double ax = pts[2 * i], ay = pts[2 * i + 1];
            double bx = pts[2 * ((i + 1) % n)], by = pts[2 * ((i + 1) % n) + 1];
            if (ay == by) continue;
            if (ay > by) {
                std::swap(ax, bx);
                std::swap(ay, by);
            }
            edges[count++] = {ay, by, ax, (bx - ax) / (by - ay)};
        }
    }

    void Span(int y, int* xl, int* xr) const {
        double yc = y + 0.5, lo = 1e30, hi = -1e30;
        for (int i = 0; i < count; ++i) {
            const Edge& e = edges[i];
            if (yc < e.top || yc >= e.bottom) continue;
            double x = e.x + (yc - e.top) * e.slope;
            lo = std::min(lo, x);
            hi = std::max(hi, x);
        }
        if (lo > hi) {
            *xl = *xr = 0;
            return;
        }
        *xl = static_cast<int>(std::ceil(std::clamp(lo, -1e9, 1e9) - 0.5));
        *xr = static_cast<int>(std::ceil(std::clamp(hi, -1e9, 1e9) - 0.5));
    }

    // The row's pixels within [lo, hi); false when there are none.
    bool SpanWithin(int y, int lo, int hi, int* xl, int* xr) const {
        Span(y, xl, xr);
        *xl = std::max(*xl, lo);
        *xr = std::min(*xr, hi);
        return *xl < *xr;
    }
};

// Samples one destination row through the affine part of m (pixel centres),
// nearest or bilinear; outside taps are transparent unless the image repeats.
void SampleAffineRow(const PixelView& src, bool opaque, const double* m, int y, int x0, int n, bool bilinear,
                     bool repeat, uint32_t* out);

// The destination rows of an image drawn larger through m, which only
// scales it (m[0], m[4] at most 1) from a whole-pixel offset: each pixel the
// mean of the image's area it covers, so that a pixel that falls within one
// of the image's keeps its colour and one across an edge mixes the two.
// Which of the image's columns each destination column reads, and their
// weights, are the same on every row and for every image drawn at that
// scale: they are worked out once and kept by the thread (a few tables of
// the last scales drawn), so that a row only reads and mixes, and a run of
// columns that read one pixel alone is filled with it.
struct AreaColumn;
class AreaRows {
  public:
    // For the destination columns [x0, x1).
    AreaRows(const PixelView& src, const double* m, int x0, int x1);
    ~AreaRows();
    AreaRows(const AreaRows&) = delete;
    AreaRows& operator=(const AreaRows&) = delete;
    // Samples the pixels [x, x + n) of destination row y.
    void Row(int y, int x, int n, uint32_t* out);
    // Whether row y's pixels [x, x + n) are those the last call of Row
    // sampled: a row magnified from the same pixels of the image as the
    // row above reads as it does.
    bool Repeats(int y, int x, int n) const;

  private:
    PixelView src_;
    const double* m_;
    int64_t left_ = 0, top_ = 0;
    bool blank_ = false;  // a map that places the image nowhere: every pixel transparent
    // The columns of destination columns from left_ + from_ on, size_ of
    // them; none where a scale is not a positive number (or too many are
    // asked), and there each pixel is worked out alone.
    const AreaColumn* columns_ = nullptr;
    int64_t from_ = 0, size_ = 0;
    int slot_ = -1;
    // The last row sampled: its pixels and the image's rows it read.
    bool sampled_ = false;
    int lastX_ = 0, lastN_ = 0, lastRow_ = 0;
    uint32_t lastWeight_ = 0;
    void rowTaps(int y, int* row, uint32_t* weight) const;
    std::vector<uint32_t> rowA_, rowB_;
    const uint32_t* tapsOfRow(int row, bool inside, std::vector<uint32_t>& copy);
};

#if defined(__x86_64__)
// The rows [by0, by1) of an affine draw with alpha blending and no coverage,
// each sampled and blended onto the target in one pass; for processors with
// AVX2 (HasAvx2).
void SampleOverRows(const PixelView& dst, const PixelView& source, uint32_t force, const double* m,
                    const PolygonRows& rows, int by0, int by1, int bx0, int bx1, bool bilinear, bool repeat,
                    const BlendSetup& setup);
#endif

}  // namespace platform::gfx
