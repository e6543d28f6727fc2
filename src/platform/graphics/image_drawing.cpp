// The drawing of images: placed as they stand, stretched, turned and
// zoomed, onto any four corners, tiled, or through a transition's rule
// image. Each becomes an op of the draw list.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <initializer_list>

#include "platform/graphics/gfx.h"
#include "platform/graphics/graphics_internal.h"

using namespace platform::gfx;

namespace {

// The drawable part of an image for a draw with the given transparency.
bool sourceOf(KitHandle handle, PixelView* view) {
    // Before the platform starts or after it ends there is no image to read, so every draw
    // function in this file that calls this returns -1 then.
    if (!CompositorRunning()) return false;
    ImageRecord* image = GetImage(handle);
    if (!image) return false;
    *view = ViewOf(*image);
    // ViewOf clips a derived image to its buffer, so one whose buffer was reloaded smaller can
    // come back with no pixels; that counts as a failure (-1), not as an empty draw.
    return view->pixels && view->width > 0 && view->height > 0;
}

// Clips the rectangle to the view in 64-bit arithmetic so that x + w cannot overflow. For a 100 x
// 50 view, x = -10 and w = 30 give columns [0, 20). An empty result is a default view with null
// pixels, which callers test.
PixelView subView(const PixelView& v, int x, int y, int w, int h) {
    int64_t x0 = std::max<int64_t>(x, 0), y0 = std::max<int64_t>(y, 0);
    int64_t x1 = std::min<int64_t>(int64_t{x} + w, v.width), y1 = std::min<int64_t>(int64_t{y} + h, v.height);
    // A zero or negative width or height, or a rectangle wholly outside the view, gives the empty
    // view.
    if (w <= 0 || h <= 0 || x0 >= x1 || y0 >= y1) return {};
    return {v.Row(static_cast<int>(y0)) + x0, static_cast<int>(x1 - x0), static_cast<int>(y1 - y0), v.stride,
            v.hasAlpha};
}

// A forward affine map from source pixel coordinates to the destination.
struct Forward {
    // The two rows of a 2 x 3 matrix. The third row is implied as (0, 0, 1).
    double a, b, c, d, e, f;  // X = a u + b v + c, Y = d u + e v + f
};

// Composes the two maps with q applied first and p after. The nested calls in placement therefore
// read right to left.
Forward multiply(const Forward& p, const Forward& q) {
    return {p.a * q.a + p.b * q.d, p.a * q.b + p.b * q.e, p.a * q.c + p.b * q.f + p.c,
            p.d * q.a + p.e * q.d, p.d * q.b + p.e * q.e, p.d * q.c + p.e * q.f + p.f};
}

// A determinant of zero, such as a scale of 0, collapses the image to a line. That draws nothing
// but still returns 0. The four corners are the image rectangle (0,0), (w,0), (w,h), (0,h) mapped
// forward, in outline order. Example: scale 2 with offset (10, 20) gives det 4 and an inverse of
// {0.5, 0, -5, 0, 0.5, -10}, taking (10, 20) back to (0, 0).
int drawForward(const PixelView& v, bool transparent, const Forward& fw) {
    double det = fw.a * fw.e - fw.b * fw.d;
    if (!std::isfinite(det) || std::fabs(det) < 1e-12) return 0;
    double w = v.width, h = v.height;
    double corners[8] = {fw.c,
                         fw.f,
                         fw.a * w + fw.c,
                         fw.d * w + fw.f,
                         fw.a * w + fw.b * h + fw.c,
                         fw.d * w + fw.e * h + fw.f,
                         fw.b * h + fw.c,
                         fw.e * h + fw.f};
    // The inverse maps destination points back into the image.
    double m[9] = {fw.e / det,  -fw.b / det, (fw.b * fw.f - fw.e * fw.c) / det,
                   -fw.d / det, fw.a / det,  (fw.d * fw.c - fw.a * fw.f) / det,
                   0,           0,           1};
    DrawPixelsTransformed(v, transparent, m, corners, 4, false, false, {});
    return 0;
}

// Translate (x, y) · rotate · scale · translate (-ox, -oy) · flips.
Forward placement(const PixelView& v, double x, double y, double ox, double oy, double sx, double sy,
                  double angle, bool flipX, bool flipY) {
    // A flip maps u to w - u, and v to h - v, so the image mirrors inside its own rectangle before
    // anything else moves it.
    Forward flip{flipX ? -1.0 : 1.0,          0, flipX ? double(v.width) : 0, 0, flipY ? -1.0 : 1.0,
                 flipY ? double(v.height) : 0};
    Forward shift{1, 0, -ox, 0, 1, -oy};
    Forward scale{sx, 0, 0, 0, sy, 0};
    double cs = std::cos(angle), sn = std::sin(angle);
    Forward rot{cs, -sn, x, sn, cs, y};
    // The origin (ox, oy) goes to (0, 0) after the shift, stays there under the scale, and the
    // rotation's translation puts it at (x, y). With y pointing down, the matrix (cs, -sn; sn, cs)
    // turns a positive angle clockwise on screen.
    return multiply(rot, multiply(scale, multiply(shift, flip)));
}

// NaN or an infinity would otherwise reach the matrix and the polygon, so callers reject them with
// -1.
bool finite(std::initializer_list<double> values) {
    for (double v : values)
        if (!std::isfinite(v)) return false;
    return true;
}

int drawStretched(KitHandle image, double x1, double y1, double x2, double y2, int transparent) {
    PixelView v;
    if (!sourceOf(image, &v)) return -1;
    if (!finite({x1, y1, x2, y2})) return -1;
    // A zero width or height draws nothing but succeeds.
    if (x1 == x2 || y1 == y2) return 0;
    // An unscaled draw at a whole-pixel position skips the transform and its filtering. The 1e9
    // bound keeps the casts to int in range.
    if (x2 - x1 == v.width && y2 - y1 == v.height && x1 == std::floor(x1) && y1 == std::floor(y1) &&
        std::fabs(x1) < 1e9 && std::fabs(y1) < 1e9) {
        DrawPixels(v, transparent != 0, static_cast<int>(x1), static_cast<int>(y1), {});
        return 0;
    }
    // A negative span mirrors the image. For a 50-pixel-wide image with x1 = 100 and x2 = 0, a =
    // -2, so u = 0 lands at 100 and u = 50 lands at 0.
    Forward fw{(x2 - x1) / v.width, 0, x1, 0, (y2 - y1) / v.height, y1};
    return drawForward(v, transparent != 0, fw);
}

}  // namespace

int Gfx_DrawImage(int x, int y, KitHandle image, int transparent) {
    PixelView v;
    if (!sourceOf(image, &v)) return -1;
    // The transparent flag becomes useAlpha: 0 draws the image as if opaque.
    DrawPixels(v, transparent != 0, x, y, {});
    return 0;
}

int Gfx_DrawImageRect(int x, int y, int srcX, int srcY, int width, int height, KitHandle image,
                      int transparent) {
    PixelView v;
    if (!sourceOf(image, &v)) return -1;
    PixelView part = subView(v, srcX, srcY, width, height);
    if (!part.pixels) return 0;
    // Cutting the rectangle at the image's edges moves what is left.
    int64_t dx = int64_t{x} + std::max(0, -srcX), dy = int64_t{y} + std::max(0, -srcY);
    // An offset past 2^30 draws nothing, which keeps the cast to int in range.
    if (std::llabs(dx) > (int64_t{1} << 30) || std::llabs(dy) > (int64_t{1} << 30)) return 0;
    DrawPixels(part, transparent != 0, static_cast<int>(dx), static_cast<int>(dy), {});
    return 0;
}

int Gfx_DrawImageStretched(int x1, int y1, int x2, int y2, KitHandle image, int transparent) {
    return drawStretched(image, x1, y1, x2, y2, transparent);
}

int Gfx_DrawImageStretchedF(float x1, float y1, float x2, float y2, KitHandle image, int transparent) {
    return drawStretched(image, x1, y1, x2, y2, transparent);
}

int Gfx_DrawImageRotated(double x, double y, double scale, double angle, KitHandle image, int transparent,
                         int flipX, int flipY) {
    PixelView v;
    if (!sourceOf(image, &v)) return -1;
    if (!finite({x, y, scale, angle})) return -1;
    // The image's centre is the origin, so that point lands on (x, y).
    Forward fw =
        placement(v, x, y, v.width / 2.0, v.height / 2.0, scale, scale, angle, flipX != 0, flipY != 0);
    return drawForward(v, transparent != 0, fw);
}

int Gfx_DrawImageRotated3(double x, double y, int originX, int originY, double scaleX, double scaleY,
                          double angle, KitHandle image, int transparent, int flipX, int flipY) {
    PixelView v;
    if (!sourceOf(image, &v)) return -1;
    if (!finite({x, y, scaleX, scaleY, angle})) return -1;
    Forward fw = placement(v, x, y, originX, originY, scaleX, scaleY, angle, flipX != 0, flipY != 0);
    return drawForward(v, transparent != 0, fw);
}

int Gfx_DrawImageRectRotated(int x, int y, int srcX, int srcY, int width, int height, int originX,
                             int originY, double scaleX, double scaleY, double angle, KitHandle image,
                             int transparent) {
    PixelView v;
    if (!sourceOf(image, &v)) return -1;
    // x and y are ints and need no check.
    if (!finite({scaleX, scaleY, angle})) return -1;
    PixelView part = subView(v, srcX, srcY, width, height);
    if (!part.pixels) return 0;
    // The origin is measured from the requested rectangle. When srcX is negative the part begins
    // -srcX columns later, so the origin moves left by that much. Example: srcX = -4 and originX =
    // 10 give ox = 6 within the part.
    double ox = originX - std::max(0, -srcX), oy = originY - std::max(0, -srcY);
    Forward fw = placement(part, x, y, ox, oy, scaleX, scaleY, angle, false, false);
    return drawForward(part, transparent != 0, fw);
}

namespace {

// The z component of (b - a) x (c - a). Its sign tells which way the path a, b, c turns.
double cross(double ax, double ay, double bx, double by, double cx, double cy) {
    return (bx - ax) * (cy - ay) - (by - ay) * (cx - ax);
}

void drawTriangle(const PixelView& v, bool transparent, const double src[6], const double dst[6]) {
    // Solve the affine map that takes the three source points to the three
    // destination points, then invert it.
    double u0 = src[0], v0 = src[1], u1 = src[2], v1 = src[3], u2 = src[4], v2 = src[5];
    // Cramer's rule. den is zero when the three source points are collinear, and then nothing is
    // drawn.
    double den = (u1 - u0) * (v2 - v0) - (u2 - u0) * (v1 - v0);
    if (std::fabs(den) < 1e-12) return;
    auto solve = [&](double p0, double p1, double p2, double* a, double* b, double* c) {
        *a = ((p1 - p0) * (v2 - v0) - (p2 - p0) * (v1 - v0)) / den;
        *b = ((p2 - p0) * (u1 - u0) - (p1 - p0) * (u2 - u0)) / den;
        *c = p0 - *a * u0 - *b * v0;
    };
    Forward fw;
    solve(dst[0], dst[2], dst[4], &fw.a, &fw.b, &fw.c);
    solve(dst[1], dst[3], dst[5], &fw.d, &fw.e, &fw.f);
    double det = fw.a * fw.e - fw.b * fw.d;
    if (!std::isfinite(det) || std::fabs(det) < 1e-12) return;
    double m[9] = {fw.e / det,  -fw.b / det, (fw.b * fw.f - fw.e * fw.c) / det,
                   -fw.d / det, fw.a / det,  (fw.d * fw.c - fw.a * fw.f) / det,
                   0,           0,           1};
    // The triangle's destination points are the polygon, clipped to, so that the two halves of a
    // split quad do not overdraw each other.
    DrawPixelsTransformed(v, transparent, m, dst, 3, true, false, {});
}

}  // namespace

int Gfx_DrawImageQuadF(float x1, float y1, float x2, float y2, float x3, float y3, float x4, float y4,
                       KitHandle image, int transparent) {
    PixelView v;
    if (!sourceOf(image, &v)) return -1;
    if (!finite({x1, y1, x2, y2, x3, y3, x4, y4})) return -1;
    double w = v.width, h = v.height;
    bool tr = transparent != 0;
    // A parallelogram (a plain rectangle included) is an affine map.
    if (std::fabs((x1 + x4) - (x2 + x3)) < 1e-6 && std::fabs((y1 + y4) - (y2 + y3)) < 1e-6) {
        Forward fw{(x2 - x1) / w, (x3 - x1) / h, double(x1), (y2 - y1) / w, (y3 - y1) / h, double(y1)};
        return drawForward(v, tr, fw);
    }
    // Outline in drawing order: top-left, top-right, bottom-right, bottom-left.
    double poly[8] = {x1, y1, x2, y2, x4, y4, x3, y3};
    double c0 = cross(poly[0], poly[1], poly[2], poly[3], poly[4], poly[5]);
    double c1 = cross(poly[2], poly[3], poly[4], poly[5], poly[6], poly[7]);
    double c2 = cross(poly[4], poly[5], poly[6], poly[7], poly[0], poly[1]);
    double c3 = cross(poly[6], poly[7], poly[0], poly[1], poly[2], poly[3]);
    // All four turns must share a sign. A zero turn, where three corners are collinear, counts as
    // not convex and falls through to the triangles.
    bool convex = (c0 > 0 && c1 > 0 && c2 > 0 && c3 > 0) || (c0 < 0 && c1 < 0 && c2 < 0 && c3 < 0);
    if (convex) {
        // The map from the unit square onto the quad, then from the image.
        double sx = x1 - x2 + x4 - x3, sy = y1 - y2 + y4 - y3;
        double dx1 = x2 - x4, dx2 = x3 - x4, dy1 = y2 - y4, dy2 = y3 - y4;
        double den = dx1 * dy2 - dx2 * dy1;
        double g = (sx * dy2 - dx2 * sy) / den, hh = (dx1 * sy - sx * dy1) / den;
        double a = x2 - x1 + g * x2, b = x3 - x1 + hh * x3, c = x1;
        double d = y2 - y1 + g * y2, e = y3 - y1 + hh * y3, f = y1;
        // Forward (square): X = (a s + b t + c) / (g s + hh t + 1); s = u / w, t = v / h.
        double fm[9] = {a / w, b / h, c, d / w, e / h, f, g / w, hh / h, 1};
        // Inverse by the adjugate.
        double inv[9] = {
            fm[4] * fm[8] - fm[5] * fm[7], fm[2] * fm[7] - fm[1] * fm[8], fm[1] * fm[5] - fm[2] * fm[4],
            fm[5] * fm[6] - fm[3] * fm[8], fm[0] * fm[8] - fm[2] * fm[6], fm[2] * fm[3] - fm[0] * fm[5],
            fm[3] * fm[7] - fm[4] * fm[6], fm[1] * fm[6] - fm[0] * fm[7], fm[0] * fm[4] - fm[1] * fm[3]};
        // The adjugate differs from the inverse by the determinant, which a projective map
        // ignores. Dividing by inv[8] makes the last entry 1 unless it is near zero.
        double scale = std::fabs(inv[8]) > 1e-12 ? inv[8] : 1.0;
        for (double& k : inv)
            k /= scale;
        // A zero den or determinant leaves infinities or NaN. The quad is then drawn as the two
        // triangles instead.
        bool ok = true;
        for (double k : inv)
            ok = ok && std::isfinite(k);
        if (ok) {
            DrawPixelsTransformed(v, tr, inv, poly, 4, true, false, {});
            return 0;
        }
    }
    // The first triangle is top-left, top-right and bottom-left. The second is bottom-right,
    // bottom-left and top-right. They share the diagonal from top-right to bottom-left, and each
    // is affine.
    double s1[6] = {0, 0, w, 0, 0, h}, d1[6] = {x1, y1, x2, y2, x3, y3};
    double s2[6] = {w, h, 0, h, w, 0}, d2[6] = {x4, y4, x3, y3, x2, y2};
    drawTriangle(v, tr, s1, d1);
    drawTriangle(v, tr, s2, d2);
    return 0;
}

int Gfx_DrawImageTiled(int x1, int y1, int x2, int y2, int offsetX, int offsetY, double scale, double angle,
                       KitHandle image, int transparent) {
    PixelView v;
    if (!sourceOf(image, &v)) return -1;
    // A scale of zero or below is rejected with -1. An empty rectangle draws nothing and returns
    // 0.
    if (!finite({scale, angle}) || scale <= 0) return -1;
    if (x1 == x2 || y1 == y2) return 0;
    // Reversed corners fill the same area, but the pattern stays anchored at (x1, y1), not at the
    // lower corner.
    double lx = std::min(x1, x2), hx = std::max(x1, x2), ly = std::min(y1, y2), hy = std::max(y1, y2);
    double cs = std::cos(angle), sn = std::sin(angle);
    // Destination to pattern: undo the turn about (x1, y1), then the zoom.
    double m[9] = {cs / scale,  sn / scale, (-cs * x1 - sn * y1) / scale + offsetX,
                   -sn / scale, cs / scale, (sn * x1 - cs * y1) / scale + offsetY,
                   0,           0,          1};
    // Keep the numbers small for pixman's fixed point: the pattern repeats anyway.
    m[2] = std::fmod(m[2], double(v.width));
    m[5] = std::fmod(m[5], double(v.height));
    double rect[8] = {lx, ly, hx, ly, hx, hy, lx, hy};
    DrawPixelsTransformed(v, transparent != 0, m, rect, 4, false, true, {});
    return 0;
}

namespace {

// Copied into the draw list byte for byte, so it holds the rule view itself and no pointers into
// this stack frame.
struct TransitionContext {
    PixelView rule;
    int x, y, width, height;
    int threshold, range;
};

void transitionCoverage(const void* context, int x, int y, int n, uint8_t* out) {
    const auto& t = *static_cast<const TransitionContext*>(context);
    // Stretches the rule to the image size by truncating scale. Example: with an image 100 high
    // and a rule 50 high, image row 37 reads rule row 18.
    int v = static_cast<int>(int64_t{y - t.y} * t.rule.height / t.height);
    const uint32_t* row = t.rule.Row(std::clamp(v, 0, t.rule.height - 1));
    for (int i = 0; i < n; ++i) {
        int u = static_cast<int>(int64_t{x + i - t.x} * t.rule.width / t.width);
        uint32_t p = row[std::clamp(u, 0, t.rule.width - 1)];
        // A weighted brightness from 0 to 255, read from the premultiplied pixels as they are
        // stored.
        int b = static_cast<int>((((p >> 16) & 255) * 299 + ((p >> 8) & 255) * 587 + (p & 255) * 114) / 1000);
        // The edge runs from threshold - range at threshold 0 to 255 at 255.
        int a = (255 * b + 255 * t.range - t.threshold * (255 + t.range)) / t.range;
        out[i] = static_cast<uint8_t>(std::clamp(a, 0, 255));
    }
}

}  // namespace

int Gfx_DrawImageTransition(int x, int y, KitHandle image, KitHandle transitionImage, int threshold,
                            int borderRange) {
    PixelView v, rule;
    if (!sourceOf(image, &v) || !sourceOf(transitionImage, &rule)) return -1;
    TransitionContext context{
        rule, x, y, v.width, v.height, std::clamp(threshold, 0, 255), std::clamp(borderRange, 1, 255)};
    // The image's alpha is always used here. Naming rule as the view read keeps later writes to
    // the rule image ordered after this draw.
    DrawPixels(v, true, x, y, {transitionCoverage, &context, sizeof context, rule});
    return 0;
}
