// The frame image, the draw state and target, and the drawing of images
// through pixman's transforms with our own blending where pixman has no
// matching operation.
#include <pixman.h>

#if defined(__x86_64__)
#include <immintrin.h>
#elif defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <algorithm>
#include <cmath>
#include <cstring>
#include <cwchar>

#include "platform/backend/backend.h"
#include "platform/graphics/blend_avx2.h"
#include "platform/graphics/gfx.h"
#include "platform/graphics/graphics_internal.h"

namespace platform::gfx {
namespace {

struct Compositor {
    bool running = false;
    PixelBuffer screen;
    KitHandle target = kGfxScreen;
    DrawState state;
    void (*restore)() = nullptr;
    int useHardware = 1;
};

Compositor& C() {
    // Never destroyed: globals that die at exit still call in here.
    static Compositor& c = *new Compositor();
    return c;
}

constexpr uint32_t kOpaqueBlack = 0xFF000000u;

void ensureScreen() {
    Compositor& c = C();
    int w = std::clamp(Window().screenWidth, 1, kMaxImageSide);
    int h = std::clamp(Window().screenHeight, 1, kMaxImageSide);
    if (c.screen.width == w && c.screen.height == h) return;
    FlushDrawList();
    c.screen.width = w;
    c.screen.height = h;
    c.screen.pixels.assign(static_cast<size_t>(w) * h, kOpaqueBlack);
}

struct Pixman {
    pixman_image_t* image = nullptr;
    explicit Pixman(pixman_image_t* i) : image(i) {}
    ~Pixman() {
        if (image) pixman_image_unref(image);
    }
    Pixman(const Pixman&) = delete;
    Pixman& operator=(const Pixman&) = delete;
};

pixman_image_t* wrap(const PixelView& v, bool alpha) {
    return pixman_image_create_bits(alpha ? PIXMAN_a8r8g8b8 : PIXMAN_x8r8g8b8, v.width, v.height, v.pixels,
                                    v.stride * 4);
}

// Copy and alpha blending at full brightness without a mask are pixman's own
// OVER (or SRC), with the opacity as a solid mask.
bool pixmanCanBlend(const BlendSetup& s) {
    return (s.mode == 0 || s.mode == 1) && !s.brightened;
}

pixman_image_t* opacityMask(int opacity) {
    if (opacity >= 255) return nullptr;
    pixman_color_t colour = {0, 0, 0, static_cast<uint16_t>(opacity * 257)};
    return pixman_image_create_solid_fill(&colour);
}

// Coverage of one destination row segment from the mask and an extra source.
struct RowCoverage {
    std::vector<uint8_t> mask, extra, both;
    const uint8_t* Get(bool masked, CoverageFn fn, const void* context, int x, int y, int n) {
        const uint8_t* m = masked ? MaskCoverage(x, y, n, mask) : nullptr;
        if (!fn) return m;
        extra.resize(n);
        fn(context, x, y, n, extra.data());
        if (!m) return extra.data();
        both.resize(n);
        for (int i = 0; i < n; ++i) {
            uint32_t t = uint32_t{m[i]} * extra[i] + 128;
            both[i] = static_cast<uint8_t>((t + (t >> 8)) >> 8);
        }
        return both.data();
    }
};

// Clips a double box to the target; false when nothing is left.
bool clipBox(double minX, double minY, double maxX, double maxY, const PixelView& dst, const int* clip,
             int* x0, int* y0, int* x1, int* y1) {
    double lx = 0, ly = 0, hx = dst.width, hy = dst.height;
    if (clip) {
        lx = std::max(lx, double(clip[0]));
        ly = std::max(ly, double(clip[1]));
        hx = std::min(hx, double(clip[2]));
        hy = std::min(hy, double(clip[3]));
    }
    if (!(minX < hx && minY < hy && maxX > lx && maxY > ly)) return false;
    *x0 = static_cast<int>(std::floor(std::max(minX, lx)));
    *y0 = static_cast<int>(std::floor(std::max(minY, ly)));
    *x1 = static_cast<int>(std::ceil(std::min(maxX, hx)));
    *y1 = static_cast<int>(std::ceil(std::min(maxY, hy)));
    return *x0 < *x1 && *y0 < *y1;
}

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

// The four taps weighted by tx and ty (0-255, from the top-left tap).
inline uint32_t Bilinear(uint32_t a, uint32_t b, uint32_t c, uint32_t d, uint32_t tx, uint32_t ty) {
#if defined(__SSE2__)
    const __m128i zero = _mm_setzero_si128();
    __m128i wx = _mm_unpacklo_epi64(_mm_set1_epi16(static_cast<int16_t>(256 - tx)),
                                    _mm_set1_epi16(static_cast<int16_t>(tx)));
    __m128i ab = _mm_mullo_epi16(
        _mm_unpacklo_epi8(_mm_set_epi32(0, 0, static_cast<int>(b), static_cast<int>(a)), zero), wx);
    __m128i cd = _mm_mullo_epi16(
        _mm_unpacklo_epi8(_mm_set_epi32(0, 0, static_cast<int>(d), static_cast<int>(c)), zero), wx);
    __m128i top = _mm_srli_epi16(_mm_add_epi16(ab, _mm_srli_si128(ab, 8)), 8);
    __m128i bottom = _mm_srli_epi16(_mm_add_epi16(cd, _mm_srli_si128(cd, 8)), 8);
    __m128i wy = _mm_unpacklo_epi64(_mm_set1_epi16(static_cast<int16_t>(256 - ty)),
                                    _mm_set1_epi16(static_cast<int16_t>(ty)));
    __m128i v = _mm_mullo_epi16(_mm_unpacklo_epi64(top, bottom), wy);
    v = _mm_srli_epi16(_mm_add_epi16(v, _mm_srli_si128(v, 8)), 8);
    return static_cast<uint32_t>(_mm_cvtsi128_si32(_mm_packus_epi16(v, zero)));
#else
    auto lerp = [](uint32_t p, uint32_t q, uint32_t t) {
        uint32_t s = 256 - t;
        uint32_t rb = (((p & 0xFF00FFu) * s + (q & 0xFF00FFu) * t) >> 8) & 0xFF00FFu;
        uint32_t ag = (((p >> 8) & 0xFF00FFu) * s + ((q >> 8) & 0xFF00FFu) * t) & 0xFF00FF00u;
        return rb | ag;
    };
    return lerp(lerp(a, b, tx), lerp(c, d, tx), ty);
#endif
}

// Narrows [*first, *last) to the steps i whose coordinate start + step i
// lies in [0, size).
void insideSteps(int64_t start, int64_t step, int64_t size, int64_t* first, int64_t* last) {
    if (step == 0) {
        if (start < 0 || start >= size) *first = *last = 0;
        return;
    }
    auto ceilDiv = [](int64_t a, int64_t b) { return a / b + ((a % b != 0) && ((a > 0) == (b > 0))); };
    const int64_t lo = step > 0 ? ceilDiv(-start, step) : ceilDiv(size - 1 - start, step);
    const int64_t hi = step > 0 ? ceilDiv(size - start, step) : ceilDiv(-1 - start, step);
    *first = std::max(*first, lo);
    *last = std::min(*last, hi);
}

// The steps of a 16.16 row whose coordinates lie inside a w x h image, as
// [first, last) within [0, n).
void insideRow(int32_t u0, int32_t v0, int32_t du, int32_t dv, int w, int h, int n, int* first, int* last) {
    // Most rows of a turned image sample inside from end to end, and the
    // coordinates move in a straight line: the two ends decide, without
    // the divisions.
    const int64_t uw = int64_t{w} << 16, vh = int64_t{h} << 16;
    const int64_t ue = u0 + int64_t{du} * (n - 1), ve = v0 + int64_t{dv} * (n - 1);
    if (n > 0 && u0 >= 0 && u0 < uw && ue >= 0 && ue < uw && v0 >= 0 && v0 < vh && ve >= 0 && ve < vh) {
        *first = 0;
        *last = n;
        return;
    }
    int64_t lo = 0, hi = n;
    insideSteps(u0, du, uw, &lo, &hi);
    insideSteps(v0, dv, vh, &lo, &hi);
    *first = static_cast<int>(std::clamp<int64_t>(lo, 0, n));
    *last = static_cast<int>(std::clamp<int64_t>(hi, *first, n));
}

#if defined(__x86_64__)
// Kept inside the row loops, where the constants stay in registers.
#define SAMPLES_INLINE inline __attribute__((always_inline))

// A row of 16.16 coordinates read eight samples at a time, nearest (each tap
// clamped to the image) or bilinear (taps outside it transparent and never
// read), with the same taps, weights and rounding as the one-at-a-time code.
struct EightSamples {
    __m256i u, v, stepU, stepV;
    const uint32_t* base;
    __m256i rowStep, forced, lastX, lastY;

    ENGINE_AVX2 inline EightSamples(const PixelView& src, int32_t u0, int32_t v0, int32_t du, int32_t dv,
                                    uint32_t force) {
        const __m256i lanes = _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7);
        u = _mm256_add_epi32(_mm256_set1_epi32(u0), _mm256_mullo_epi32(lanes, _mm256_set1_epi32(du)));
        v = _mm256_add_epi32(_mm256_set1_epi32(v0), _mm256_mullo_epi32(lanes, _mm256_set1_epi32(dv)));
        // The lanes wrap the way the one-at-a-time sums would.
        stepU = _mm256_set1_epi32(static_cast<int32_t>(static_cast<uint32_t>(du) * 8u));
        stepV = _mm256_set1_epi32(static_cast<int32_t>(static_cast<uint32_t>(dv) * 8u));
        base = src.pixels;
        rowStep = _mm256_set1_epi32(src.stride);
        forced = _mm256_set1_epi32(static_cast<int32_t>(force));
        lastX = _mm256_set1_epi32(src.width - 1);
        lastY = _mm256_set1_epi32(src.height - 1);
    }

    // Nearest samples all inside the image, read without clamping: x and y
    // side by side in 16-bit halves, one multiply-add gives y stride + x
    // (strides and sides stay below 32768).
    ENGINE_AVX2 SAMPLES_INLINE __m256i NearestInside(__m256i rowPair) const {
        const __m256i at = _mm256_madd_epi16(_mm256_blend_epi16(_mm256_srli_epi32(u, 16), v, 0xAA), rowPair);
        return _mm256_or_si256(Fetch(at), forced);
    }

    // The eight pixels at the indices, read one by one: no slower than a
    // gather, much faster where a microcode fix slows gathers down, and
    // without a merge register that chains each group to the previous
    // group's blend.
    ENGINE_AVX2 SAMPLES_INLINE __m256i Fetch(__m256i at) const {
        const __m128i first = _mm256_castsi256_si128(at), second = _mm256_extracti128_si256(at, 1);
        auto four = [this](__m128i at4) ENGINE_AVX2 {
            const uint64_t p = static_cast<uint64_t>(_mm_cvtsi128_si64(at4));
            const uint64_t q = static_cast<uint64_t>(_mm_extract_epi64(at4, 1));
            auto pixel = [this](uint64_t k) { return static_cast<int>(base[static_cast<uint32_t>(k)]); };
            __m128i r = _mm_cvtsi32_si128(pixel(p));
            r = _mm_insert_epi32(r, pixel(p >> 32), 1);
            r = _mm_insert_epi32(r, pixel(q), 2);
            return _mm_insert_epi32(r, pixel(q >> 32), 3);
        };
        return _mm256_inserti128_si256(_mm256_castsi128_si256(four(first)), four(second), 1);
    }

    ENGINE_AVX2 SAMPLES_INLINE void Advance() {
        u = _mm256_add_epi32(u, stepU);
        v = _mm256_add_epi32(v, stepV);
    }

    ENGINE_AVX2 SAMPLES_INLINE __m256i Nearest() const {
        const __m256i zero = _mm256_setzero_si256();
        const __m256i x = _mm256_min_epi32(_mm256_max_epi32(_mm256_srai_epi32(u, 16), zero), lastX);
        const __m256i y = _mm256_min_epi32(_mm256_max_epi32(_mm256_srai_epi32(v, 16), zero), lastY);
        const __m256i at = _mm256_add_epi32(_mm256_mullo_epi32(y, rowStep), x);
        return _mm256_or_si256(Fetch(at), forced);
    }

    // (p (256 - t) + q t) >> 8 per 16-bit lane. p 256 + (q - p) t wraps in
    // the lane, but the true sum fits in 16 bits, so the result is exact.
    ENGINE_AVX2 SAMPLES_INLINE static __m256i Lerp(__m256i p, __m256i q, __m256i t) {
        return _mm256_srli_epi16(
            _mm256_add_epi16(_mm256_slli_epi16(p, 8), _mm256_mullo_epi16(_mm256_sub_epi16(q, p), t)), 8);
    }

    ENGINE_AVX2 SAMPLES_INLINE __m256i Taps(__m256i at, __m256i valid) const {
        __m256i p = _mm256_mask_i32gather_epi32(_mm256_setzero_si256(), reinterpret_cast<const int*>(base),
                                                at, valid, 4);
        return _mm256_or_si256(p, _mm256_and_si256(valid, forced));
    }

    // The taps at and at + 1 of the pixels whose row is valid, in pixel
    // order; the others 0. Pixels 0, 1, 4, 5 are gathered first and 2, 3,
    // 6, 7 second, so that one shuffle per 128-bit half puts them in place.
    ENGINE_AVX2 SAMPLES_INLINE void Pairs(__m256i at, __m256i valid, __m256i* left, __m256i* right) const {
        const __m256i order = _mm256_setr_epi32(0, 1, 4, 5, 2, 3, 6, 7);
        const __m256i idx = _mm256_permutevar8x32_epi32(at, order);
        const __m256i ok = _mm256_permutevar8x32_epi32(valid, order);
        const long long* p = reinterpret_cast<const long long*>(base);
        const __m256i first =
            _mm256_mask_i32gather_epi64(_mm256_setzero_si256(), p, _mm256_castsi256_si128(idx),
                                        _mm256_cvtepi32_epi64(_mm256_castsi256_si128(ok)), 4);
        const __m256i second =
            _mm256_mask_i32gather_epi64(_mm256_setzero_si256(), p, _mm256_extracti128_si256(idx, 1),
                                        _mm256_cvtepi32_epi64(_mm256_extracti128_si256(ok, 1)), 4);
        const __m256 f = _mm256_castsi256_ps(first), g = _mm256_castsi256_ps(second);
        const __m256i force = _mm256_and_si256(valid, forced);
        *left = _mm256_or_si256(_mm256_castps_si256(_mm256_shuffle_ps(f, g, _MM_SHUFFLE(2, 0, 2, 0))), force);
        *right =
            _mm256_or_si256(_mm256_castps_si256(_mm256_shuffle_ps(f, g, _MM_SHUFFLE(3, 1, 3, 1))), force);
    }

    ENGINE_AVX2 SAMPLES_INLINE __m256i Bilinear() const {
        const __m256i one = _mm256_set1_epi32(1);
        const __m256i x = _mm256_srai_epi32(u, 16), y = _mm256_srai_epi32(v, 16);
        // A coordinate c lies in [0, last] when the unsigned minimum of c and
        // last is c itself (a negative c reads as huge): two limits per draw
        // stay in registers instead of four, and no constants for -1 and -2.
        auto inside = [](__m256i c, __m256i last)
                          ENGINE_AVX2 { return _mm256_cmpeq_epi32(c, _mm256_min_epu32(c, last)); };
        const __m256i xn = _mm256_add_epi32(x, one), yn = _mm256_add_epi32(y, one);
        const __m256i x0 = inside(x, lastX), x1 = inside(xn, lastX);
        const __m256i y0 = inside(y, lastY), y1 = inside(yn, lastY);
        const __m256i at = _mm256_add_epi32(_mm256_mullo_epi32(y, rowStep), x);
        const __m256i below = _mm256_add_epi32(at, rowStep);
        __m256i a, b, c, d;
        if (_mm256_movemask_epi8(_mm256_and_si256(x0, x1)) == -1) {
            // Both columns inside for every pixel: each row's two taps are
            // neighbours in memory, read as one 64-bit pair.
            Pairs(at, y0, &a, &b);
            Pairs(below, y1, &c, &d);
        } else {
            a = Taps(at, _mm256_and_si256(x0, y0));
            b = Taps(_mm256_add_epi32(at, one), _mm256_and_si256(x1, y0));
            c = Taps(below, _mm256_and_si256(x0, y1));
            d = Taps(_mm256_add_epi32(below, one), _mm256_and_si256(x1, y1));
        }
        return Weigh(a, b, c, d);
    }

    // Bilinear samples whose four taps all lie inside the image: each row's
    // two taps read as one 64-bit pair, without masks.
    ENGINE_AVX2 SAMPLES_INLINE __m256i BilinearInside(__m256i rowPair, int stride) const {
        const __m256i at = _mm256_madd_epi16(_mm256_blend_epi16(_mm256_srli_epi32(u, 16), v, 0xAA), rowPair);
        const __m128i first = _mm256_castsi256_si128(at), second = _mm256_extracti128_si256(at, 1);
        const uint64_t p01 = static_cast<uint64_t>(_mm_cvtsi128_si64(first));
        const uint64_t p23 = static_cast<uint64_t>(_mm_extract_epi64(first, 1));
        const uint64_t p45 = static_cast<uint64_t>(_mm_cvtsi128_si64(second));
        const uint64_t p67 = static_cast<uint64_t>(_mm_extract_epi64(second, 1));
        auto pair = [this](uint64_t k, int below) {
            long long q;
            std::memcpy(&q, base + static_cast<uint32_t>(k) + below, sizeof q);
            return q;
        };
        // Pixels 0, 1, 4, 5 in one vector and 2, 3, 6, 7 in the other, so
        // that one shuffle per 128-bit half puts the taps in pixel order.
        auto taps = [&](int below, __m256i* left, __m256i* right) ENGINE_AVX2 {
            const __m256 f = _mm256_castsi256_ps(_mm256_set_epi64x(pair(p45 >> 32, below), pair(p45, below),
                                                                   pair(p01 >> 32, below), pair(p01, below)));
            const __m256 g = _mm256_castsi256_ps(_mm256_set_epi64x(pair(p67 >> 32, below), pair(p67, below),
                                                                   pair(p23 >> 32, below), pair(p23, below)));
            *left = _mm256_or_si256(_mm256_castps_si256(_mm256_shuffle_ps(f, g, _MM_SHUFFLE(2, 0, 2, 0))),
                                    forced);
            *right = _mm256_or_si256(_mm256_castps_si256(_mm256_shuffle_ps(f, g, _MM_SHUFFLE(3, 1, 3, 1))),
                                     forced);
        };
        __m256i a, b, c, d;
        taps(0, &a, &b);
        taps(stride, &c, &d);
        return Weigh(a, b, c, d);
    }

    // The four taps weighted by each pixel's fractions.
    ENGINE_AVX2 SAMPLES_INLINE __m256i Weigh(__m256i a, __m256i b, __m256i c, __m256i d) const {
        const __m256i zero = _mm256_setzero_si256(), byte = _mm256_set1_epi32(255);
        // Each pixel's weight in the four channels it unpacks to.
        __m256i tx = _mm256_and_si256(_mm256_srli_epi32(u, 8), byte);
        __m256i ty = _mm256_and_si256(_mm256_srli_epi32(v, 8), byte);
        tx = _mm256_or_si256(tx, _mm256_slli_epi32(tx, 16));
        ty = _mm256_or_si256(ty, _mm256_slli_epi32(ty, 16));
        const __m256i txLo = _mm256_unpacklo_epi32(tx, tx), txHi = _mm256_unpackhi_epi32(tx, tx);
        const __m256i tyLo = _mm256_unpacklo_epi32(ty, ty), tyHi = _mm256_unpackhi_epi32(ty, ty);
        const __m256i topLo = Lerp(_mm256_unpacklo_epi8(a, zero), _mm256_unpacklo_epi8(b, zero), txLo);
        const __m256i topHi = Lerp(_mm256_unpackhi_epi8(a, zero), _mm256_unpackhi_epi8(b, zero), txHi);
        const __m256i bottomLo = Lerp(_mm256_unpacklo_epi8(c, zero), _mm256_unpacklo_epi8(d, zero), txLo);
        const __m256i bottomHi = Lerp(_mm256_unpackhi_epi8(c, zero), _mm256_unpackhi_epi8(d, zero), txHi);
        return _mm256_packus_epi16(Lerp(topLo, bottomLo, tyLo), Lerp(topHi, bottomHi, tyHi));
    }
};

// The row's samples eight at a time, handed to each(samples, i, left) with
// the lanes past the row's end 0. The groups whose samples all lie inside the
// image skip the clamps and masks.
template <bool Bilinear, class Each>
ENGINE_AVX2 inline __attribute__((always_inline)) void eachGroup(const PixelView& src, int32_t u0, int32_t v0,
                                                                 int32_t du, int32_t dv, uint32_t force,
                                                                 int count, Each each) {
    EightSamples samples(src, u0, v0, du, dv, force);
    int i = 0;
    auto clampedUpTo = [&](int end) __attribute__((target("avx2"), always_inline)) {
        for (; i < end; i += 8, samples.Advance()) {
            const int left = count - i;
            __m256i sp = Bilinear ? samples.Bilinear() : samples.Nearest();
            if (left < 8) sp = _mm256_and_si256(sp, firstLanes(left));
            each(sp, i, left);
        }
    };
    // Bilinear samples read the next column and row too.
    const int reach = Bilinear ? 1 : 0;
    if (src.stride < 32768 && src.width > reach && src.height > reach) {
        // The groups starting in [from, to).
        int first, last;
        insideRow(u0, v0, du, dv, src.width - reach, src.height - reach, count, &first, &last);
        const int from = (first + 7) & ~7, to = last - 7;
        if (from < to) {
            clampedUpTo(from);
            const __m256i rowPair = _mm256_set1_epi32(src.stride << 16 | 1);
            for (; i < to; i += 8, samples.Advance())
                each(Bilinear ? samples.BilinearInside(rowPair, src.stride) : samples.NearestInside(rowPair),
                     i, 8);
        }
    }
    clampedUpTo(count);
}

template <bool Bilinear>
ENGINE_AVX2 void sampleRow(const PixelView& src, int32_t u0, int32_t v0, int32_t du, int32_t dv,
                           uint32_t force, int count, uint32_t* out) {
    eachGroup<Bilinear>(
        src, u0, v0, du, dv, force,
        count, [out](__m256i sp, int i, int left) __attribute__((target("avx2"), always_inline)) {
            storeFirst(out + i, sp, left);
        });
}

// Samples a row and blends it straight onto the target with alpha blending:
// the bytes of sampleRow then BlendRow, without the row in between.
template <bool Bilinear, RowKind Kind>
ENGINE_AVX2 void sampleOverRow(const PixelView& src, int32_t u0, int32_t v0, int32_t du, int32_t dv,
                               uint32_t force, const BlendSetup& s, int count, uint32_t* dst) {
    const __m256i opaque = _mm256_set1_epi32(static_cast<int>(0xFF000000u));
    // Read before the loop: stores to the target could alias the setup.
    const bool brightened = Kind == RowKind::General && s.brightened;
    const bool scaled = Kind == RowKind::Opacity || (Kind == RowKind::General && s.opacity != 255);
    const __m256i zero = _mm256_setzero_si256();
    const int16_t br = static_cast<int16_t>(s.bright[0]), bg = static_cast<int16_t>(s.bright[1]),
                  bb = static_cast<int16_t>(s.bright[2]);
    const __m256i bright =
        _mm256_setr_epi16(bb, bg, br, 255, bb, bg, br, 255, bb, bg, br, 255, bb, bg, br, 255);
    const __m256i fixed = _mm256_set1_epi16(static_cast<int16_t>(s.opacity));
    const __m256i remaining = _mm256_set1_epi16(static_cast<int16_t>(255 - s.opacity));
    auto over = [&](__m256i sp, int i, int left) __attribute__((target("avx2"), always_inline)) {
        if (_mm256_testz_si256(sp, sp)) return;
        // Lanes past the row's end are 0, never opaque.
        const bool allOpaque = _mm256_testc_si256(sp, opaque);
        if (Kind == RowKind::Plain) {
            if (allOpaque) {
                _mm256_storeu_si256(reinterpret_cast<__m256i*>(dst + i), sp);
            } else {
                storeFirst(dst + i, overEight(sp, loadFirst(dst + i, left)), left);
            }
            return;
        }
        const __m256i dp = loadFirst(dst + i, left);
        if (allOpaque) {
            // Every source alpha is 255, scaled to the opacity itself: the
            // target keeps one constant share, as blendPairX would give.
            auto constant = [&](__m256i s16, __m256i d16) ENGINE_AVX2 {
                if (brightened) s16 = mul16x(s16, bright);
                if (scaled) s16 = mul16x(s16, fixed);
                return _mm256_add_epi16(s16, mul16x(d16, remaining));
            };
            const __m256i lo = constant(_mm256_unpacklo_epi8(sp, zero), _mm256_unpacklo_epi8(dp, zero));
            const __m256i hi = constant(_mm256_unpackhi_epi8(sp, zero), _mm256_unpackhi_epi8(dp, zero));
            storeFirst(dst + i, _mm256_packus_epi16(lo, hi), left);
            return;
        }
        const __m256i lo = blendPairX<1>(_mm256_unpacklo_epi8(sp, zero), _mm256_unpacklo_epi8(dp, zero),
                                         bright, brightened, scaled, fixed);
        const __m256i hi = blendPairX<1>(_mm256_unpackhi_epi8(sp, zero), _mm256_unpackhi_epi8(dp, zero),
                                         bright, brightened, scaled, fixed);
        storeFirst(dst + i, _mm256_packus_epi16(lo, hi), left);
    };
    eachGroup<Bilinear>(src, u0, v0, du, dv, force, count, over);
}
#endif

// std::llround without the library call where the result fits.
inline int64_t roundHalfAway(double x) {
    if (!(std::fabs(x) < 9.0e18)) return std::llround(x);
    const int64_t t = static_cast<int64_t>(x);
    const double rest = x - static_cast<double>(t);
    // Without branches: the halves fall either way at random.
    return t + static_cast<int64_t>(rest >= 0.5) - static_cast<int64_t>(rest <= -0.5);
}

// Where a destination row's samples start in the image and how they step,
// in 32.32 fixed point; small when 16.16 holds the whole row.
struct RowStart {
    bool inRange = false;  // false: every sample is transparent
    bool small = false;
    int64_t fu = 0, fv = 0, du = 0, dv = 0;
    int32_t U16() const { return static_cast<int32_t>(fu >> 16); }
    int32_t V16() const { return static_cast<int32_t>(fv >> 16); }
    int32_t DU16() const { return static_cast<int32_t>(du >> 16); }
    int32_t DV16() const { return static_cast<int32_t>(dv >> 16); }
};
// The rows of one draw: the steps along a row are the same for all of them.
struct RowStarts {
    const double* m;
    bool bilinear, repeat;
    int64_t du, dv;

    RowStarts(const double* map, bool isBilinear, bool repeats)
        : m(map),
          bilinear(isBilinear),
          repeat(repeats),
          du(roundHalfAway(map[0] * 4294967296.0)),
          dv(roundHalfAway(map[3] * 4294967296.0)) {}

    // Inlined into the row loops: a call per row shows in the profiles.
    inline __attribute__((always_inline)) RowStart At(int y, int x0, int n) const {
        const double one = 4294967296.0;  // 32.32 fixed point
        RowStart r;
        double cx = x0 + 0.5, cy = y + 0.5;
        double u = m[0] * cx + m[1] * cy + m[2], v = m[3] * cx + m[4] * cy + m[5];
        double ue = u + m[0] * n, ve = v + m[3] * n;
        const double limit = 1e9;
        // Every row asks these: no branch for each.
        if (!((std::fabs(u) < limit) & (std::fabs(v) < limit) & (std::fabs(ue) < limit) &
              (std::fabs(ve) < limit)))
            return r;
        r.inRange = true;
        if (bilinear) {
            u -= 0.5;
            v -= 0.5;
        }
        r.fu = roundHalfAway(u * one);
        r.fv = roundHalfAway(v * one);
        r.du = du;
        r.dv = dv;
        const double small = 32000;
        r.small = !repeat & (std::fabs(u) < small) & (std::fabs(v) < small) & (std::fabs(ue) < small) &
                  (std::fabs(ve) < small);
        return r;
    }
};

int wrapIndex(int64_t i, int n) {
    int64_t r = i % n;
    return static_cast<int>(r < 0 ? r + n : r);
}

}  // namespace

void SampleAffineRow(const PixelView& src, bool opaque, const double* m, int y, int x0, int n, bool bilinear,
                     bool repeat, uint32_t* out) {
    const RowStart r = RowStarts(m, bilinear, repeat).At(y, x0, n);
    if (!r.inRange) {
        std::fill_n(out, n, 0u);
        return;
    }
    int64_t fu = r.fu, fv = r.fv, du = r.du, dv = r.dv;
    const int w = src.width, h = src.height;
    const uint32_t force = opaque ? 0xFF000000u : 0;
#if defined(__x86_64__)
    if (r.small && HasAvx2()) {
        (bilinear ? sampleRow<true> : sampleRow<false>)(src, r.U16(), r.V16(), r.DU16(), r.DV16(), force, n,
                                                        out);
        return;
    }
#endif
    if (!bilinear && r.small) {
        // 16.16 fixed point: the common case of an image inside the frame.
        int32_t su = static_cast<int32_t>(fu >> 16), sv = static_cast<int32_t>(fv >> 16);
        int32_t sdu = static_cast<int32_t>(du >> 16), sdv = static_cast<int32_t>(dv >> 16);
        const uint32_t* base = src.pixels;
        const int stride = src.stride;
        // The steps whose samples lie inside need no clamping: [first, last).
        int first, last;
        insideRow(su, sv, sdu, sdv, w, h, n, &first, &last);
        auto clamped = [&](int i) {
            int x = (su + sdu * i) >> 16, yy = (sv + sdv * i) >> 16;
            x = x < 0 ? 0 : (x >= w ? w - 1 : x);
            yy = yy < 0 ? 0 : (yy >= h ? h - 1 : yy);
            out[i] = base[yy * stride + x] | force;
        };
        for (int i = 0; i < first; ++i)
            clamped(i);
        int32_t cu = su + sdu * first, cv = sv + sdv * first;
        if (force) {
            for (int i = first; i < last; ++i, cu += sdu, cv += sdv)
                out[i] = base[(cv >> 16) * stride + (cu >> 16)] | force;
        } else {
            for (int i = first; i < last; ++i, cu += sdu, cv += sdv)
                out[i] = base[(cv >> 16) * stride + (cu >> 16)];
        }
        for (int i = last; i < n; ++i)
            clamped(i);
        return;
    }
    if (!bilinear) {
        for (int i = 0; i < n; ++i, fu += du, fv += dv) {
            int64_t iu = fu >> 32, iv = fv >> 32;
            int x = repeat ? wrapIndex(iu, w) : static_cast<int>(std::clamp<int64_t>(iu, 0, w - 1));
            int yy = repeat ? wrapIndex(iv, h) : static_cast<int>(std::clamp<int64_t>(iv, 0, h - 1));
            out[i] = src.Row(yy)[x] | force;
        }
        return;
    }
    if (r.small) {
        int32_t su = static_cast<int32_t>(fu >> 16), sv = static_cast<int32_t>(fv >> 16);
        int32_t sdu = static_cast<int32_t>(du >> 16), sdv = static_cast<int32_t>(dv >> 16);
        const uint32_t* base = src.pixels;
        const int stride = src.stride;
        for (int i = 0; i < n; ++i, su += sdu, sv += sdv) {
            int x = su >> 16, yy = sv >> 16;
            uint32_t a, b, c, d;
            if (static_cast<unsigned>(x) < static_cast<unsigned>(w - 1) &&
                static_cast<unsigned>(yy) < static_cast<unsigned>(h - 1)) {
                const uint32_t* p = base + yy * stride + x;
                a = p[0] | force;
                b = p[1] | force;
                c = p[stride] | force;
                d = p[stride + 1] | force;
            } else {
                auto at = [&](int tx, int ty) -> uint32_t {
                    if (tx < 0 || ty < 0 || tx >= w || ty >= h) return 0;
                    return base[ty * stride + tx] | force;
                };
                a = at(x, yy);
                b = at(x + 1, yy);
                c = at(x, yy + 1);
                d = at(x + 1, yy + 1);
            }
            uint32_t tx = static_cast<uint32_t>(su >> 8) & 255, ty = static_cast<uint32_t>(sv >> 8) & 255;
            out[i] = Bilinear(a, b, c, d, tx, ty);
        }
        return;
    }
    auto tap = [&](int64_t x, int64_t yy) -> uint32_t {
        if (repeat) return src.Row(wrapIndex(yy, h))[wrapIndex(x, w)] | force;
        if (x < 0 || yy < 0 || x >= w || yy >= h) return 0;
        return src.Row(static_cast<int>(yy))[x] | force;
    };
    for (int i = 0; i < n; ++i, fu += du, fv += dv) {
        int64_t iu = fu >> 32, iv = fv >> 32;
        uint32_t tx = static_cast<uint32_t>((fu >> 24) & 255), ty = static_cast<uint32_t>((fv >> 24) & 255);
        out[i] = Bilinear(tap(iu, iv), tap(iu + 1, iv), tap(iu, iv + 1), tap(iu + 1, iv + 1), tx, ty);
    }
}

void Fill32(uint32_t* p, uint32_t value, size_t n) {
    // wchar_t is 32 bits here, and the C library's wmemset is vectorised.
    static_assert(sizeof(wchar_t) == sizeof(uint32_t));
    std::wmemset(reinterpret_cast<wchar_t*>(p), static_cast<wchar_t>(value), n);
}

DrawState& State() {
    return C().state;
}

PixelView ScreenView() {
    if (!C().running) return {};
    ensureScreen();
    PixelBuffer& s = C().screen;
    return {s.pixels.data(), s.width, s.height, s.width, false};
}

PixelView TargetView() {
    Compositor& c = C();
    if (!c.running) return {};
    if (c.target != kGfxScreen) {
        ImageRecord* image = GetImage(c.target);
        if (image && image->drawable) return ViewOf(*image);
        c.target = kGfxScreen;
    }
    return ScreenView();
}

BlendSetup CurrentBlend() {
    const DrawState& st = C().state;
    BlendSetup s;
    switch (st.blendMode) {
        case 0:
        case 2:
        case 3:
        case 4:
        case 10:
        case 11:
            s.mode = st.blendMode;
            break;
        default:
            s.mode = 1;
            break;
    }
    s.opacity = (s.mode == 0 || s.mode == 4) ? 255 : std::clamp(st.blendParam, 0, 255);
    for (int i = 0; i < 3; ++i)
        s.bright[i] = st.bright[i];
    s.brightened = s.bright[0] != 255 || s.bright[1] != 255 || s.bright[2] != 255;
    s.overBright = s.bright[0] > 255 || s.bright[1] > 255 || s.bright[2] > 255;
    return s;
}

namespace {

// The list's copy of a transient source, or the source itself.
PixelView sourceOf(const DrawList& list, const DrawOp& op) {
    PixelView v = op.source;
    if (op.transient) {
        v.pixels = const_cast<uint32_t*>(list.pixels.data()) + op.sourceOffset;
        v.stride = v.width;
    }
    return v;
}

// Puts the op's source and coverage into the list and records it.
void record(DrawOp& op, const ExtraCoverage& extra, bool transient) {
    PixelView reads[2] = {transient ? PixelView{} : op.source, extra.reads};
    MakeRoomInDrawList(transient ? static_cast<size_t>(op.source.width) * op.source.height : 0, 0);
    PrepareDrawOp(op.target, reads, 2);
    op.transient = transient;
    if (transient) op.sourceOffset = DrawListPixels(op.source);
    op.coverage = extra.fn;
    if (extra.fn) op.contextOffset = DrawListContext(extra.context, extra.contextSize);
}

void runPixels(const DrawList& list, const DrawOp& op, int y0, int y1) {
    const PixelView src = sourceOf(list, op);
    const void* context = op.coverage ? list.contexts.data() + op.contextOffset : nullptr;
    RowCoverage cov;
    const int w = src.width;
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

void DrawPixels(const PixelView& source, bool useAlpha, int x, int y, const ExtraCoverage& extra,
                bool transient) {
    PixelView dst = TargetView();
    if (!dst.pixels || !source.pixels || source.width <= 0 || source.height <= 0) return;
    int64_t x0 = std::max<int64_t>(x, 0), y0 = std::max<int64_t>(y, 0);
    int64_t x1 = std::min<int64_t>(int64_t{x} + source.width, dst.width);
    int64_t y1 = std::min<int64_t>(int64_t{y} + source.height, dst.height);
    if (x0 >= x1 || y0 >= y1) return;
    BlendSetup setup = CurrentBlend();
    if (setup.opacity == 0 && setup.mode != 0 && setup.mode != 4) return;
    int w = static_cast<int>(x1 - x0), h = static_cast<int>(y1 - y0);
    int sx = static_cast<int>(x0 - x), sy = static_cast<int>(y0 - y);
    DrawOp op;
    op.kind = DrawOpKind::Pixels;
    op.target = dst;
    op.source = {source.Row(sy) + sx, w, h, source.stride, source.hasAlpha};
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

#if defined(__x86_64__)
namespace {

// A row the 16.16 loops cannot hold, through the general sampler.
void overRowFar(uint32_t* dst, const PixelView& source, bool opaque, const double* m, int y, int x0, int n,
                bool bilinear, bool repeat, const BlendSetup& setup) {
    thread_local std::vector<uint32_t> row;
    row.resize(static_cast<size_t>(n));
    SampleAffineRow(source, opaque, m, y, x0, n, bilinear, repeat, row.data());
    BlendRow(dst, row.data(), false, nullptr, n, setup);
}

// The rows of an affine draw with alpha blending and no coverage, each
// sampled and blended onto the target in one pass.
template <bool Bilinear, RowKind Kind>
ENGINE_AVX2 void sampleOverRows(const PixelView& dst, const PixelView& source, uint32_t force,
                                const double* m, const PolygonRows& rows, int by0, int by1, int bx0, int bx1,
                                bool repeat, const BlendSetup& setup) {
    const RowStarts starts(m, Bilinear, repeat);
    for (int y = by0; y < by1; ++y) {
        int xl, xr;
        if (!rows.SpanWithin(y, bx0, bx1, &xl, &xr)) continue;
        // The target is far bigger than the caches, and the next rows'
        // pixels lie a whole target row apart.
        if (y + 4 < by1) {
            const uint32_t* ahead = dst.Row(y + 4);
            for (int x = xl & ~15; x < xr; x += 16)
                _mm_prefetch(reinterpret_cast<const char*>(ahead + x), _MM_HINT_T0);
        }
        const RowStart r = starts.At(y, xl, xr - xl);
        if (!r.inRange) continue;
        if (r.small) {
            sampleOverRow<Bilinear, Kind>(source, r.U16(), r.V16(), r.DU16(), r.DV16(), force, setup, xr - xl,
                                          dst.Row(y) + xl);
        } else {
            overRowFar(dst.Row(y) + xl, source, force != 0, m, y, xl, xr - xl, Bilinear, repeat, setup);
        }
    }
}

void sampleOverRows(const PixelView& dst, const PixelView& source, uint32_t force, const double* m,
                    const PolygonRows& rows, int by0, int by1, int bx0, int bx1, bool bilinear, bool repeat,
                    const BlendSetup& setup) {
    using Rows = void (*)(const PixelView&, const PixelView&, uint32_t, const double*, const PolygonRows&,
                          int, int, int, int, bool, const BlendSetup&);
    Rows run = nullptr;
    switch (rowKind(false, setup.brightened, setup.opacity)) {
        case RowKind::Plain:
            run = bilinear ? sampleOverRows<true, RowKind::Plain> : sampleOverRows<false, RowKind::Plain>;
            break;
        case RowKind::Opacity:
            run = bilinear ? sampleOverRows<true, RowKind::Opacity> : sampleOverRows<false, RowKind::Opacity>;
            break;
        case RowKind::General:
            run = bilinear ? sampleOverRows<true, RowKind::General> : sampleOverRows<false, RowKind::General>;
            break;
    }
    run(dst, source, force, m, rows, by0, by1, bx0, bx1, repeat, setup);
}

}  // namespace
#endif

void DrawPixelsTransformed(const PixelView& source, bool useAlpha, const double m[9], const double* polygon,
                           int points, bool clipToPolygon, bool repeat, const ExtraCoverage& extra,
                           bool transient) {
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
    if (!(std::isfinite(minX) && std::isfinite(maxX) && std::isfinite(minY) && std::isfinite(maxY))) return;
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
    op.bilinear = C().state.filter != 0;
    op.repeat = repeat;
    op.clipToPolygon = clipToPolygon;
    op.points = static_cast<uint8_t>(points);
    op.setup = setup;
    op.x0 = bx0;
    op.x1 = bx1;
    op.rowBegin = by0;
    op.rowEnd = by1;
    record(op, extra, transient);
    op.first = DrawListNumbers(m, 9);
    DrawListNumbers(polygon, 2 * points);
    RecordDrawOp(op);
}

namespace {

void runTransformed(const DrawList& list, const DrawOp& op, int by0, int by1) {
    const PixelView dst = op.target, source = sourceOf(list, op);
    const double* m = list.numbers.data() + op.first;
    const double* polygon = m + 9;
    const int points = op.points, bx0 = op.x0, bx1 = op.x1;
    const BlendSetup& setup = op.setup;
    const void* context = op.coverage ? list.contexts.data() + op.contextOffset : nullptr;
    const bool repeat = op.repeat, clipToPolygon = op.clipToPolygon;

    if (m[6] == 0 && m[7] == 0 && m[8] == 1) {
        // Affine: our own sampler over the polygon's rows.
        thread_local std::vector<uint32_t> row;
        RowCoverage cov;
        PolygonRows rows(polygon, points);
#if defined(__x86_64__)
        // Alpha blending with nothing else covering the pixels samples
        // straight onto the target.
        if (HasAvx2() && !op.coverage && !op.masked && !setup.overBright &&
            (setup.mode == 0 || setup.mode == 1)) {
            sampleOverRows(dst, source, op.opaqueSource ? 0xFF000000u : 0, m, rows, by0, by1, bx0, bx1,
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
        block.assign(static_cast<size_t>(bw) * rows, 0);
        PixelView bv{block.data(), bw, rows, bw, true};
        Pixman bimg(wrap(bv, true));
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
            for (int y = y0; y < y1; ++y)
                Fill32(op.target.Row(y), op.colour, static_cast<size_t>(op.target.width));
            return;
    }
}

namespace {

// Records a fill of the whole view with one pixel value.
void recordFill(const PixelView& v, uint32_t value) {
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

}  // namespace

namespace {

// A solid op on the draw target with the current state; false when it would
// change nothing.
bool solidOp(DrawOpKind kind, uint32_t colourRgb, DrawOp* op) {
    PixelView dst = TargetView();
    if (!dst.pixels) return false;
    BlendSetup setup = CurrentBlend();
    if (setup.opacity == 0 && setup.mode != 0 && setup.mode != 4) return false;
    op->kind = kind;
    op->target = dst;
    op->setup = setup;
    op->masked = MaskActive();
    op->colour = colourRgb;
    return true;
}

}  // namespace

void FillSpans(const std::vector<Span>& spans, uint32_t colourRgb) {
    DrawOp op;
    if (!solidOp(DrawOpKind::Spans, colourRgb, &op)) return;
    const PixelView& dst = op.target;
    op.rowBegin = dst.height;
    op.rowEnd = 0;
    op.x0 = dst.width;
    op.x1 = 0;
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
    if (op.count > 0) RecordDrawOp(op);
}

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

std::vector<Span>& SpanScratch() {
    static std::vector<Span>& spans = *new std::vector<Span>();
    spans.clear();
    return spans;
}

}  // namespace platform::gfx

using namespace platform::gfx;

namespace {

bool running() {
    return C().running;
}

// The drawable part of an image for a draw with the given transparency.
bool sourceOf(KitHandle handle, PixelView* view) {
    if (!running()) return false;
    ImageRecord* image = GetImage(handle);
    if (!image) return false;
    *view = ViewOf(*image);
    return view->pixels && view->width > 0 && view->height > 0;
}

PixelView subView(const PixelView& v, int x, int y, int w, int h) {
    int64_t x0 = std::max<int64_t>(x, 0), y0 = std::max<int64_t>(y, 0);
    int64_t x1 = std::min<int64_t>(int64_t{x} + w, v.width), y1 = std::min<int64_t>(int64_t{y} + h, v.height);
    if (w <= 0 || h <= 0 || x0 >= x1 || y0 >= y1) return {};
    return {v.Row(static_cast<int>(y0)) + x0, static_cast<int>(x1 - x0), static_cast<int>(y1 - y0), v.stride,
            v.hasAlpha};
}

// A forward affine map from source pixel coordinates to the destination.
struct Forward {
    double a, b, c, d, e, f;  // X = a u + b v + c, Y = d u + e v + f
};

Forward multiply(const Forward& p, const Forward& q) {
    return {p.a * q.a + p.b * q.d, p.a * q.b + p.b * q.e, p.a * q.c + p.b * q.f + p.c,
            p.d * q.a + p.e * q.d, p.d * q.b + p.e * q.e, p.d * q.c + p.e * q.f + p.f};
}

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
    Forward flip{flipX ? -1.0 : 1.0,          0, flipX ? double(v.width) : 0, 0, flipY ? -1.0 : 1.0,
                 flipY ? double(v.height) : 0};
    Forward shift{1, 0, -ox, 0, 1, -oy};
    Forward scale{sx, 0, 0, 0, sy, 0};
    double cs = std::cos(angle), sn = std::sin(angle);
    Forward rot{cs, -sn, x, sn, cs, y};
    return multiply(rot, multiply(scale, multiply(shift, flip)));
}

bool finite(std::initializer_list<double> values) {
    for (double v : values)
        if (!std::isfinite(v)) return false;
    return true;
}

int drawStretched(KitHandle image, double x1, double y1, double x2, double y2, int transparent) {
    PixelView v;
    if (!sourceOf(image, &v)) return -1;
    if (!finite({x1, y1, x2, y2})) return -1;
    if (x1 == x2 || y1 == y2) return 0;
    if (x2 - x1 == v.width && y2 - y1 == v.height && x1 == std::floor(x1) && y1 == std::floor(y1) &&
        std::fabs(x1) < 1e9 && std::fabs(y1) < 1e9) {
        DrawPixels(v, transparent != 0, static_cast<int>(x1), static_cast<int>(y1), {});
        return 0;
    }
    Forward fw{(x2 - x1) / v.width, 0, x1, 0, (y2 - y1) / v.height, y1};
    return drawForward(v, transparent != 0, fw);
}

}  // namespace

namespace platform {

void Graphics_Start() {
    Compositor& c = C();
    c.running = true;
    c.screen = {};
    c.target = kGfxScreen;
    c.state = {};
    ensureScreen();
    Fonts_Start();
}

void Graphics_Stop() {
    Compositor& c = C();
    FlushDrawList();
    Fonts_Stop();
    Masks_Stop();
    c.running = false;
    c.screen = {};
    c.target = kGfxScreen;
}

}  // namespace platform

int Gfx_SetBlendMode(int mode, int param) {
    if (!running()) return -1;
    C().state.blendMode = mode;
    C().state.blendParam = std::clamp(param, 0, 255);
    return 0;
}

int Gfx_SetBrightness(int red, int green, int blue) {
    if (!running()) return -1;
    int* b = C().state.bright;
    b[0] = std::clamp(red, 0, kMaxDrawBrightness);
    b[1] = std::clamp(green, 0, kMaxDrawBrightness);
    b[2] = std::clamp(blue, 0, kMaxDrawBrightness);
    return 0;
}

int Gfx_SetFilterMode(int mode) {
    if (!running()) return -1;
    C().state.filter = mode == 0 ? 0 : 1;
    return 0;
}

uint32_t Gfx_GetColor(int red, int green, int blue) {
    return (uint32_t(std::clamp(red, 0, 255)) << 16) | (uint32_t(std::clamp(green, 0, 255)) << 8) |
           uint32_t(std::clamp(blue, 0, 255));
}

int Gfx_SetDrawTarget(KitHandle target) {
    if (!running()) return -1;
    if (target == kGfxScreen) {
        C().target = kGfxScreen;
        return 0;
    }
    ImageRecord* image = GetImage(target);
    if (!image || !image->drawable) return -1;
    C().target = target;
    return 0;
}

KitHandle Gfx_GetDrawTarget() {
    if (!running()) return kGfxScreen;
    TargetView();  // a deleted target falls back to the screen
    return C().target;
}

int Gfx_ClearDrawScreen() {
    PixelView v = TargetView();
    if (!v.pixels) return -1;
    recordFill(v, v.hasAlpha ? 0 : kOpaqueBlack);
    return 0;
}

int Gfx_ClearDrawScreenB() {
    if (!running()) return -1;
    recordFill(ScreenView(), kOpaqueBlack);
    return 0;
}

int Gfx_Present() {
    if (!running()) return -1;
    FlushDrawList();
    PixelView v = ScreenView();
    platform::Backend_Present(v.pixels, v.width, v.height, v.stride * 4);
    return 0;
}

void Gfx_SetScreenScaleFilter(int bilinear) {
    platform::Window().scaleFilterBilinear = bilinear != 0;
    platform::Backend_ApplyWindowSettings();
}

void Gfx_SetRestoreCallback(void (*callback)()) {
    C().restore = callback;
}

void Gfx_RunRestoreCallback() {
    if (C().restore) C().restore();
}

void Gfx_SetUseHardware(int use) {
    C().useHardware = use ? 1 : 0;
}
int Gfx_IsHardware() {
    return C().useHardware;
}
void Gfx_AllowDirect3D11(int) {}
void Gfx_ForceDirect3D9Plain() {}
void Gfx_SetCreateOptionA() {}
void Gfx_SetCreateOptionB() {}
void Gfx_SetCreateOptionC() {}

int Gfx_DrawImage(int x, int y, KitHandle image, int transparent) {
    PixelView v;
    if (!sourceOf(image, &v)) return -1;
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
    if (!finite({scaleX, scaleY, angle})) return -1;
    PixelView part = subView(v, srcX, srcY, width, height);
    if (!part.pixels) return 0;
    double ox = originX - std::max(0, -srcX), oy = originY - std::max(0, -srcY);
    Forward fw = placement(part, x, y, ox, oy, scaleX, scaleY, angle, false, false);
    return drawForward(part, transparent != 0, fw);
}

namespace {

double cross(double ax, double ay, double bx, double by, double cx, double cy) {
    return (bx - ax) * (cy - ay) - (by - ay) * (cx - ax);
}

void drawTriangle(const PixelView& v, bool transparent, const double src[6], const double dst[6]) {
    // Solve the affine map that takes the three source points to the three
    // destination points, then invert it.
    double u0 = src[0], v0 = src[1], u1 = src[2], v1 = src[3], u2 = src[4], v2 = src[5];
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
        double scale = std::fabs(inv[8]) > 1e-12 ? inv[8] : 1.0;
        for (double& k : inv)
            k /= scale;
        bool ok = true;
        for (double k : inv)
            ok = ok && std::isfinite(k);
        if (ok) {
            DrawPixelsTransformed(v, tr, inv, poly, 4, true, false, {});
            return 0;
        }
    }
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
    if (!finite({scale, angle}) || scale <= 0) return -1;
    if (x1 == x2 || y1 == y2) return 0;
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

struct TransitionContext {
    PixelView rule;
    int x, y, width, height;
    int threshold, range;
};

void transitionCoverage(const void* context, int x, int y, int n, uint8_t* out) {
    const auto& t = *static_cast<const TransitionContext*>(context);
    int v = static_cast<int>(int64_t{y - t.y} * t.rule.height / t.height);
    const uint32_t* row = t.rule.Row(std::clamp(v, 0, t.rule.height - 1));
    for (int i = 0; i < n; ++i) {
        int u = static_cast<int>(int64_t{x + i - t.x} * t.rule.width / t.width);
        uint32_t p = row[std::clamp(u, 0, t.rule.width - 1)];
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
    DrawPixels(v, true, x, y, {transitionCoverage, &context, sizeof context, rule});
    return 0;
}

std::vector<uint32_t> Gfx_ReadScreenPixels(int* width, int* height) {
    FlushDrawList();
    PixelView v = ScreenView();
    if (width) *width = v.width;
    if (height) *height = v.height;
    if (!v.pixels) return {};
    return std::vector<uint32_t>(v.pixels, v.pixels + static_cast<size_t>(v.width) * v.height);
}

uint32_t Gfx_GetScreenPixel(int x, int y) {
    FlushDrawList();
    PixelView v = ScreenView();
    if (!v.pixels || x < 0 || y < 0 || x >= v.width || y >= v.height) return 0;
    return v.Row(y)[x];
}
