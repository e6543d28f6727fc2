// Boxes, lines, ovals and triangles as rows of pixels, blended like images.
// Corners are pixel edges: a pixel belongs to a shape when its centre does.
#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "platform/graphics/gfx.h"
#include "platform/graphics/graphics_internal.h"

using namespace platform::gfx;

namespace {

bool ready(PixelView* target) {
    *target = TargetView();
    return target->pixels != nullptr;
}

// Any 64-bit value fits an int this way while staying off the target, one past an edge:
// -5000000000 becomes -1.
int clampCoord(int64_t v, int limit) {
    return static_cast<int>(std::clamp<int64_t>(v, -1, int64_t{limit} + 1));
}

// Covers the half-open box [x0, x1) x [y0, y1). Rows are clipped to the target, while columns are
// only clamped to one past each edge.
void addRect(std::vector<Span>& spans, const PixelView& t, int64_t x0, int64_t y0, int64_t x1, int64_t y1) {
    int cx0 = clampCoord(x0, t.width), cx1 = clampCoord(x1, t.width);
    int cy0 = clampCoord(y0, t.height), cy1 = clampCoord(y1, t.height);
    if (cx0 >= cx1) return;
    for (int y = std::max(cy0, 0); y < std::min(cy1, t.height); ++y)
        spans.push_back({y, cx0, cx1});
}

// A convex polygon in edge coordinates, row by row.
void addPolygon(std::vector<Span>& spans, const PixelView& t, const double* pts, int n) {
    double minY = pts[1], maxY = pts[1];
    for (int i = 1; i < n; ++i) {
        minY = std::min(minY, pts[2 * i + 1]);
        maxY = std::max(maxY, pts[2 * i + 1]);
    }
    // A coordinate that is not finite draws nothing.
    if (!std::isfinite(minY) || !std::isfinite(maxY)) return;
    int y0 = static_cast<int>(std::max(0.0, std::floor(minY)));
    int y1 = static_cast<int>(std::min(double(t.height), std::ceil(maxY)));
    for (int y = y0; y < y1; ++y) {
        // Rows are crossed at their pixel centres. lo and hi start reversed, so a row no edge
        // crosses is skipped.
        double yc = y + 0.5, lo = 1e30, hi = -1e30;
        for (int i = 0; i < n; ++i) {
            double ax = pts[2 * i], ay = pts[2 * i + 1];
            double bx = pts[2 * ((i + 1) % n)], by = pts[2 * ((i + 1) % n) + 1];
            // Half-open on y, so a shared vertex counts once and a horizontal edge never counts.
            // The two ends then differ in y, so the division is safe.
            if ((ay <= yc && by > yc) || (by <= yc && ay > yc)) {
                double x = ax + (yc - ay) * (bx - ax) / (by - ay);
                lo = std::min(lo, x);
                hi = std::max(hi, x);
            }
        }
        if (lo > hi) continue;
        // A pixel is covered when its centre lies in [lo, hi): lo 2.3 and hi 5.5 give ceil(1.8) =
        // 2 and ceil(5.0) = 5, pixels 2 to 4.
        int xl = static_cast<int>(std::ceil(std::clamp(lo, -2.0, t.width + 2.0) - 0.5));
        int xr = static_cast<int>(std::ceil(std::clamp(hi, -2.0, t.width + 2.0) - 0.5));
        if (xl < xr) spans.push_back({y, xl, xr});
    }
}

// One-pixel line from (x1, y1) towards (x2, y2), the end point left out;
// only the part inside the target is walked.
void addThinLine(std::vector<Span>& spans, const PixelView& t, int64_t x1, int64_t y1, int64_t x2,
                 int64_t y2) {
    int64_t dx = x2 - x1, dy = y2 - y1;
    if (dx == 0 && dy == 0) return;
    // The longer axis is stepped one pixel at a time, with x winning ties.
    bool xMajor = std::llabs(dx) >= std::llabs(dy);
    int64_t major = xMajor ? dx : dy, minor = xMajor ? dy : dx;
    int64_t start = xMajor ? x1 : y1, other = xMajor ? y1 : x1;
    int64_t limit = xMajor ? t.width : t.height;
    int64_t step = major > 0 ? 1 : -1;
    int64_t len = std::llabs(major);
    // Steps i in [0, len) with start + i * step inside [0, limit).
    int64_t lo = 0, hi = len;
    if (step > 0) {
        lo = std::max<int64_t>(lo, -start);
        hi = std::min<int64_t>(hi, limit - start);
    } else {
        lo = std::max<int64_t>(lo, start - limit + 1);
        hi = std::min<int64_t>(hi, start + 1);
    }
    for (int64_t i = lo; i < hi; ++i) {
        int64_t a = start + i * step;
        // Rounded position on the minor axis (halves away from the start).
        __int128 num = static_cast<__int128>(i) * minor * 2;
        __int128 off = num >= 0 ? (num + len) / (2 * len) : -((-num + len) / (2 * len));
        int64_t b = other + static_cast<int64_t>(off);
        int64_t x = xMajor ? a : b, y = xMajor ? b : a;
        if (x < 0 || y < 0 || x >= t.width || y >= t.height) continue;
        int xi = static_cast<int>(x), yi = static_cast<int>(y);
        spans.push_back({yi, xi, xi + 1});
    }
}

}  // namespace

int Gfx_DrawBox(int x1, int y1, int x2, int y2, uint32_t colour, int fill) {
    PixelView t;
    if (!ready(&t)) return -1;
    // Corner coordinates are edges, so the box covers [l, r) x [top, bottom), and zero width or
    // height draws nothing.
    int64_t l = std::min(x1, x2), r = std::max(x1, x2), top = std::min(y1, y2), bottom = std::max(y1, y2);
    if (l == r || top == bottom) return 0;
    // A box 2 or fewer pixels across is all outline, so it is filled.
    if (fill || r - l <= 2 || bottom - top <= 2) {
        FillBox(static_cast<int>(std::max<int64_t>(l, 0)), static_cast<int>(std::max<int64_t>(top, 0)),
                static_cast<int>(std::min<int64_t>(r, t.width)),
                static_cast<int>(std::min<int64_t>(bottom, t.height)), colour);
        return 0;
    }
    std::vector<Span>& spans = SpanScratch();
    // The sides run from top + 1 to bottom - 1, so no pixel is blended twice and the corners come
    // out no darker.
    addRect(spans, t, l, top, r, top + 1);
    addRect(spans, t, l, top + 1, l + 1, bottom - 1);
    addRect(spans, t, r - 1, top + 1, r, bottom - 1);
    addRect(spans, t, l, bottom - 1, r, bottom);
    FillSpans(spans, colour);
    return 0;
}

int Gfx_DrawLine(int x1, int y1, int x2, int y2, uint32_t colour, int thickness) {
    PixelView t;
    if (!ready(&t)) return -1;
    std::vector<Span>& spans = SpanScratch();
    if (thickness <= 1) {
        addThinLine(spans, t, x1, y1, x2, y2);
    } else {
        // A thick line is a rectangle between the two pixel centres, reaching half the thickness
        // to each side with flat ends. Horizontal at y 0 with thickness 4, it covers rows -2 to 1.
        double ax = x1 + 0.5, ay = y1 + 0.5, bx = x2 + 0.5, by = y2 + 0.5;
        double len = std::hypot(bx - ax, by - ay);
        // Equal ends give no direction, so nothing is drawn, as with thin lines.
        if (len == 0) return 0;
        double nx = -(by - ay) / len * thickness / 2, ny = (bx - ax) / len * thickness / 2;
        double pts[8] = {ax + nx, ay + ny, bx + nx, by + ny, bx - nx, by - ny, ax - nx, ay - ny};
        addPolygon(spans, t, pts, 4);
    }
    FillSpans(spans, colour);
    return 0;
}

int Gfx_DrawOval(int x, int y, int rx, int ry, uint32_t colour, int fill) {
    PixelView t;
    if (!ready(&t)) return -1;
    if (rx < 0 || ry < 0) return 0;
    // Row k from the centre spans x - b to x + b, with b = round(rx * sqrt(1 - (k / ry)^2)): for
    // rx = ry = 4 and k 2, 3.46 rounds to 3. A ry of 0 makes one row 2 rx + 1 wide. Rows past ry
    // give -1.
    auto halfWidth = [&](int64_t k) -> int64_t {
        if (k > ry) return -1;
        if (ry == 0) return rx;
        double q = double(k) / ry;
        return static_cast<int64_t>(std::floor(rx * std::sqrt(std::max(0.0, 1.0 - q * q)) + 0.5));
    };
    std::vector<Span>& spans = SpanScratch();
    int64_t from = std::max<int64_t>(int64_t{y} - ry, 0),
            to = std::min<int64_t>(int64_t{y} + ry, t.height - 1);
    for (int64_t row = from; row <= to; ++row) {
        int64_t k = std::llabs(row - y);
        int64_t b = halfWidth(k);
        if (fill) {
            addRect(spans, t, x - b, row, int64_t{x} + b + 1, row + 1);
            continue;
        }
        // The outline keeps b - a + 1 pixels at each end, so it reaches next row's width and
        // leaves no gaps. For radius 4 at k 2, halfWidth(3) is 3, so only x - 3 and x + 3 are
        // drawn. The last row, where halfWidth gives -1 and a is 0, is drawn whole.
        int64_t a = std::min(halfWidth(k + 1) + 1, b);
        if (a <= 0) {
            addRect(spans, t, x - b, row, int64_t{x} + b + 1, row + 1);
        } else {
            addRect(spans, t, x - b, row, int64_t{x} - a + 1, row + 1);
            addRect(spans, t, int64_t{x} + a, row, int64_t{x} + b + 1, row + 1);
        }
    }
    FillSpans(spans, colour);
    return 0;
}

// The filled shape treats corners as edges. Each outline line leaves its end point out, and the
// next line starts there, so each corner is drawn once.
int Gfx_DrawTriangle(int x1, int y1, int x2, int y2, int x3, int y3, uint32_t colour, int fill) {
    PixelView t;
    if (!ready(&t)) return -1;
    std::vector<Span>& spans = SpanScratch();
    if (fill) {
        double pts[6] = {double(x1), double(y1), double(x2), double(y2), double(x3), double(y3)};
        addPolygon(spans, t, pts, 3);
    } else {
        addThinLine(spans, t, x1, y1, x2, y2);
        addThinLine(spans, t, x2, y2, x3, y3);
        addThinLine(spans, t, x3, y3, x1, y1);
    }
    FillSpans(spans, colour);
    return 0;
}
