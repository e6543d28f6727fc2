// The rows of a transformed draw and how they read their source: the pixels
// of the polygon on each target row, and the sampler (sampling.cpp) that
// reads the source for them, alone or blending onto the target as it goes.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>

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

// Samples one destination row of an image drawn larger through m, which
// only scales it (m[0], m[4] at most 1) from a whole-pixel offset: each pixel
// the mean of the image's area it covers, so that a pixel that falls within
// one of the image's keeps its colour and one across an edge mixes the two.
void SampleAreaRow(const PixelView& src, const double* m, int y, int x0, int n, uint32_t* out);

#if defined(__x86_64__)
// The rows [by0, by1) of an affine draw with alpha blending and no coverage,
// each sampled and blended onto the target in one pass; for processors with
// AVX2 (HasAvx2).
void SampleOverRows(const PixelView& dst, const PixelView& source, uint32_t force, const double* m,
                    const PolygonRows& rows, int by0, int by1, int bx0, int bx1, bool bilinear, bool repeat,
                    const BlendSetup& setup);
#endif

}  // namespace platform::gfx
