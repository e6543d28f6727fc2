// The sampler of affine draws: nearest or bilinear, in 16.16 fixed point
// where that holds the row and in 32.32 elsewhere, the taps clamped to the
// image, transparent outside it, or repeating it. One sample at a time, or
// eight at a time where the processor has AVX2 (sample_kernels.h), into a
// row or blended straight onto the target.
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "platform/graphics/sample_kernels.h"
#include "platform/graphics/sampling.h"

namespace platform::gfx {
namespace {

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

// The four taps weighted by tx and ty (0-256, from the top-left tap).
inline uint32_t blendBilinear(uint32_t a, uint32_t b, uint32_t c, uint32_t d, uint32_t tx, uint32_t ty) {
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

int wrapIndex(int64_t i, int n) {
    int64_t r = i % n;
    return static_cast<int>(r < 0 ? r + n : r);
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

}  // namespace

void InsideRow(int32_t u0, int32_t v0, int32_t du, int32_t dv, int w, int h, int n, int* first, int* last) {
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

namespace {

// Along one axis of an image magnified by 1 / step, the pixel that
// destination pixel d starts in and the share (of 256) of the next one it
// reaches into. A pixel far past the image's edges is told as -2 or 2^30,
// which read it as transparent as well.
inline void areaTaps(int64_t d, double step, int* first, uint32_t* share) {
    const double a = static_cast<double>(d) * step, b = static_cast<double>(d + 1) * step;
    const double start = std::floor(a);
    const double far = 1073741824.0;
    *first = start >= -2 && start <= far ? static_cast<int>(start) : (start > 0 ? static_cast<int>(far) : -2);
    const double past = b - (start + 1);
    *share = past > 0 ? static_cast<uint32_t>(std::lround(std::min(1.0, past / step) * 256)) : 0;
}

// p and q mixed, q weighted t of 256, each channel rounded down: as
// blendBilinear mixes two taps.
inline uint32_t mixTaps(uint32_t p, uint32_t q, uint32_t t) {
    const uint32_t s = 256 - t;
    const uint32_t rb = (((p & 0xFF00FFu) * s + (q & 0xFF00FFu) * t) >> 8) & 0xFF00FFu;
    const uint32_t ag = (((p >> 8) & 0xFF00FFu) * s + ((q >> 8) & 0xFF00FFu) * t) & 0xFF00FF00u;
    return rb | ag;
}

// Each pixel of the row worked out on its own: the four taps around where
// it starts, outside the image transparent.
void areaRowEachPixel(const PixelView& src, double stepX, double stepY, int64_t left, int64_t top, int y,
                      int x0, int n, uint32_t* out) {
    int row = 0;
    uint32_t ty = 0;
    areaTaps(y - top, stepY, &row, &ty);
    const auto tap = [&src](int x, int yy) {
        return x >= 0 && x < src.width && yy >= 0 && yy < src.height ? src.Row(yy)[x] : 0u;
    };
    for (int i = 0; i < n; ++i) {
        int column = 0;
        uint32_t tx = 0;
        areaTaps(int64_t{x0} + i - left, stepX, &column, &tx);
        out[i] = blendBilinear(tap(column, row), tap(column + 1, row), tap(column, row + 1),
                               tap(column + 1, row + 1), tx, ty);
    }
}

}  // namespace

// Along one axis, what a destination pixel reads: its first tap alone
// where weight is 0, else mixed with its second weighted weight of 256.
// Taps past the image's edges are told as -1 or its width, transparent.
// run: how many columns from this one on read the same tap alone (1 for
// one that mixes); outside: how many columns up to this one read a tap past
// the edges.
struct AreaColumn {
    int32_t first, second;
    uint32_t weight, run;
    uint32_t outside;
};

namespace {

// The columns of destination pixels d in [from, from + columns.size()) of
// images `width` wide drawn at `step`.
struct ColumnTable {
    double step = 0;
    int width = 0;
    int64_t from = 0;
    std::vector<AreaColumn> columns;
    uint64_t lastUse = 0;
    bool held = false;

    bool Holds(double s, int w, int64_t a, int64_t b) const {
        return !columns.empty() && s == step && w == width && a >= from &&
               b <= from + static_cast<int64_t>(columns.size());
    }

    void Make(double s, int w, int64_t a, int64_t b) {
        // A table of the same images grows to take in both ranges, within
        // a few thousand columns.
        if (s == step && w == width && !columns.empty()) {
            const int64_t lo = std::min(a, from),
                          hi = std::max(b, from + static_cast<int64_t>(columns.size()));
            if (hi - lo <= 4096) {
                a = lo;
                b = hi;
            }
        }
        step = s;
        width = w;
        from = a;
        const size_t n = static_cast<size_t>(b - a);
        if (columns.capacity() > 4096 && columns.capacity() > 4 * n) columns = std::vector<AreaColumn>();
        columns.resize(n);
        uint32_t outside = 0;
        for (size_t i = 0; i < n; ++i) {
            int column = 0;
            uint32_t share = 0;
            areaTaps(a + static_cast<int64_t>(i), s, &column, &share);
            // A tap of no weight is not read: the pixel is its other tap alone.
            int64_t first = column, second = column;
            if (share >= 256)
                first = second = int64_t{column} + 1;
            else if (share > 0)
                second = int64_t{column} + 1;
            first = std::clamp<int64_t>(first, -1, w);
            second = std::clamp<int64_t>(second, -1, w);
            outside += first < 0 || first >= w || second < 0 || second >= w;
            columns[i] = {static_cast<int32_t>(first), static_cast<int32_t>(second), share >= 256 ? 0 : share,
                          1, outside};
        }
        for (size_t i = n - 1; i-- > 0;) {
            AreaColumn& c = columns[i];
            const AreaColumn& next = columns[i + 1];
            if (c.weight == 0 && next.weight == 0 && next.first == c.first) c.run = next.run + 1;
        }
    }
};

// The tables of the last scales this thread drew.
constexpr int kColumnTables = 4;
thread_local ColumnTable columnTables[kColumnTables];
thread_local uint64_t columnTableUses = 0;

}  // namespace

AreaRows::AreaRows(const PixelView& src, const double* m, int x0, int x1) : src_(src), m_(m) {
    // A scale that is no positive number, or an image placed past any
    // target's reach, draws nothing: its places would not fit the integers.
    const double reach = 1e15;
    if (!(m[0] > 0 && m[0] < INFINITY && m[4] > 0 && m[4] < INFINITY && std::fabs(m[2] / m[0]) < reach &&
          std::fabs(m[5] / m[4]) < reach)) {
        blank_ = true;
        return;
    }
    left_ = std::llround(-m[2] / m[0]);
    top_ = std::llround(-m[5] / m[4]);
    // A table for a large target's row at most, of steps that are positive
    // numbers in reason, the image's top-left within reach of the target.
    const int64_t columns = int64_t{x1} - x0;
    const double most = 1 << 20;
    if (columns <= 0 || columns > (1 << 16) || !(m[0] > 0 && m[0] < most) || !(m[4] > 0 && m[4] < most) ||
        !(std::fabs(m[2] / m[0]) < 1e12 && std::fabs(m[5] / m[4]) < 1e12) || src.width <= 0 ||
        src.height <= 0)
        return;
    const int64_t a = x0 - left_, b = x1 - left_;
    int pick = -1;
    for (int i = 0; i < kColumnTables; ++i) {
        const ColumnTable& t = columnTables[i];
        if (t.held) continue;
        if (t.Holds(m[0], src.width, a, b)) {
            pick = i;
            break;
        }
        // Else the same scale's table, to grow, or the one used least lately.
        if (pick < 0 || (t.step == m[0] && t.width == src.width) ||
            (!(columnTables[pick].step == m[0] && columnTables[pick].width == src.width) &&
             t.lastUse < columnTables[pick].lastUse))
            pick = i;
    }
    if (pick < 0) return;
    ColumnTable& t = columnTables[pick];
    if (!t.Holds(m[0], src.width, a, b)) t.Make(m[0], src.width, a, b);
    t.lastUse = ++columnTableUses;
    t.held = true;
    slot_ = pick;
    columns_ = t.columns.data();
    from_ = t.from;
    size_ = static_cast<int64_t>(t.columns.size());
}

AreaRows::~AreaRows() {
    if (slot_ >= 0) columnTables[slot_].held = false;
}

const uint32_t* AreaRows::tapsOfRow(int row, bool inside, std::vector<uint32_t>& copy) {
    const bool within = row >= 0 && row < src_.height;
    if (within && inside) return src_.Row(row);
    // The row with a transparent pixel either side, from -1 on.
    copy.assign(static_cast<size_t>(src_.width) + 2, 0u);
    if (within) std::copy(src_.Row(row), src_.Row(row) + src_.width, copy.begin() + 1);
    return copy.data() + 1;
}

// The image's row a destination row reads and the weight of the next one
// (0-255), as areaTaps has them: one of all weight reads that one alone.
void AreaRows::rowTaps(int y, int* row, uint32_t* weight) const {
    areaTaps(y - top_, m_[4], row, weight);
    if (*weight >= 256) {
        ++*row;
        *weight = 0;
    }
}

bool AreaRows::Repeats(int y, int x, int n) const {
    if (!sampled_ || x != lastX_ || n != lastN_) return false;
    int row = 0;
    uint32_t ty = 0;
    rowTaps(y, &row, &ty);
    return row == lastRow_ && ty == lastWeight_;
}

namespace {

// Fills [i, end) of out, end at most n, with v: eight at a time where the
// row has room for them, the pixels written past end being written again
// by the columns after.
inline void fillRun(uint32_t* out, int i, int end, int n, uint32_t v) {
#if defined(__SSE2__)
    if (n - i >= 8) {
        const __m128i four = _mm_set1_epi32(static_cast<int>(v));
        for (;;) {
            _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), four);
            _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i + 4), four);
            i += 8;
            if (i >= end) return;
            if (n - i < 8) break;
        }
    }
#endif
    std::fill(out + i, out + end, v);
}

}  // namespace

void AreaRows::Row(int y, int x, int n, uint32_t* out) {
    if (n <= 0) return;
    if (blank_) {
        std::fill_n(out, n, 0u);
        return;
    }
    const int64_t at = columns_ ? int64_t{x} - left_ - from_ : -1;
    int row = 0;
    uint32_t ty = 0;
    rowTaps(y, &row, &ty);
    sampled_ = true;
    lastX_ = x;
    lastN_ = n;
    lastRow_ = row;
    lastWeight_ = ty;
    if (!columns_ || at < 0 || at + n > size_) {
        areaRowEachPixel(src_, m_[0], m_[4], left_, top_, y, x, n, out);
        return;
    }
    const AreaColumn* c = columns_ + at;
    const bool inside = c[n - 1].outside == (at > 0 ? c[-1].outside : 0u);
    const uint32_t* a = tapsOfRow(row, inside, rowA_);
    if (ty == 0) {
        for (int i = 0; i < n;) {
            const AreaColumn& k = c[i];
            if (k.weight) {
                out[i++] = mixTaps(a[k.first], a[k.second], k.weight);
                continue;
            }
            const int end = static_cast<int>(std::min<int64_t>(n, int64_t{i} + k.run));
            fillRun(out, i, end, n, a[k.first]);
            i = end;
        }
        return;
    }
    const uint32_t* b = tapsOfRow(row + 1, inside, rowB_);
    for (int i = 0; i < n;) {
        const AreaColumn& k = c[i];
        if (k.weight) {
            out[i++] = mixTaps(mixTaps(a[k.first], a[k.second], k.weight),
                               mixTaps(b[k.first], b[k.second], k.weight), ty);
            continue;
        }
        const int end = static_cast<int>(std::min<int64_t>(n, int64_t{i} + k.run));
        fillRun(out, i, end, n, mixTaps(a[k.first], b[k.first], ty));
        i = end;
    }
}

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
        InsideRow(su, sv, sdu, sdv, w, h, n, &first, &last);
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
            out[i] = blendBilinear(a, b, c, d, tx, ty);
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
        out[i] = blendBilinear(tap(iu, iv), tap(iu + 1, iv), tap(iu, iv + 1), tap(iu + 1, iv + 1), tx, ty);
    }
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

}  // namespace

void SampleOverRows(const PixelView& dst, const PixelView& source, uint32_t force, const double* m,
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
#endif

}  // namespace platform::gfx
