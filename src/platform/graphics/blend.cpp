// Per-pixel blending of premultiplied sources for every blend mode. Each
// product of two 8-bit values is rounded the way pixman rounds, so our loops
// and pixman's OVER give the same bytes.
#include <algorithm>

#include "platform/graphics/blend_avx2.h"
#include "platform/graphics/graphics_internal.h"

#if defined(__x86_64__)
#include <immintrin.h>
#elif defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace platform::gfx {
namespace {

// Rounds a*b/255 to nearest without dividing; for example mul(128, 255) gives t = 32768, then
// (32768 + 128) >> 8 = 128, and mul(0, x) gives (128 + 0) >> 8 = 0, so a zero factor always yields
// zero.
inline uint32_t mul(uint32_t a, uint32_t b) {
    uint32_t t = a * b + 128;
    return (t + (t >> 8)) >> 8;
}

// Each channel gets 32 bits, so a brightened channel can go past 255 until prepare clamps it.
struct Pixel {
    uint32_t a, r, g, b;
};

// Packed layout is alpha in the top byte, then red, green and blue, with blue in the lowest byte.
inline Pixel unpack(uint32_t p) {
    return {p >> 24, (p >> 16) & 255, (p >> 8) & 255, p & 255};
}
inline uint32_t pack(uint32_t a, uint32_t r, uint32_t g, uint32_t b) {
    return (a << 24) | (r << 16) | (g << 8) | b;
}

// The source pixel after brightness, opacity and coverage.
inline Pixel prepare(uint32_t p, bool srcOpaque, uint32_t m, const BlendSetup& s) {
    // When srcOpaque is set, the stored alpha byte is ignored and treated as 255.
    Pixel q = unpack(p);
    if (srcOpaque) q.a = 255;
    // Brightness scales only the colour channels; alpha keeps its value.
    if (s.brightened) {
        q.r = mul(q.r, s.bright[0]);
        q.g = mul(q.g, s.bright[1]);
        q.b = mul(q.b, s.bright[2]);
    }
    // Coverage scales alpha and colour together, keeping the pixel premultiplied; for example m =
    // 128 turns (255, 200, 100, 0) into (128, 100, 50, 0).
    if (m != 255) {
        q.a = mul(q.a, m);
        q.r = mul(q.r, m);
        q.g = mul(q.g, m);
        q.b = mul(q.b, m);
    }
    if (s.overBright) {
        // Every blend mode gives the same bytes for a channel of 255 as for
        // a larger one, and the packed forms hold eight bits.
        q.r = std::min(q.r, 255u);
        q.g = std::min(q.g, 255u);
        q.b = std::min(q.b, 255u);
    }
    return q;
}

// Mode is fixed at compile time; a mode without a case returns the destination unchanged.
template <int Mode>
inline uint32_t combine(uint32_t d, const Pixel& s) {
    Pixel t = unpack(d);
    switch (Mode) {
        // Source over: each channel, alpha included, is s + d(255 - sa)/255; for example sa = 128,
        // sr = 100, dr = 200 gives k = 127 and 100 + mul(200, 127) = 100 + 100 = 200.
        case 1: {
            // A source brighter than its alpha (added onto a target with
            // alpha, say) saturates like the eight-pixel loops.
            uint32_t k = 255 - s.a;
            auto over = [k](uint32_t sc, uint32_t dc) { return std::min(255u, sc + mul(dc, k)); };
            return pack(over(s.a, t.a), over(s.r, t.r), over(s.g, t.g), over(s.b, t.b));
        }
        // Saturating add of the colour channels; the source alpha is ignored and the destination
        // alpha kept.
        case 2:
            return pack(t.a, std::min(255u, t.r + s.r), std::min(255u, t.g + s.g), std::min(255u, t.b + s.b));
        // Subtraction floors each colour channel at zero and keeps the destination alpha.
        case 3:
            return pack(t.a, t.r > s.r ? t.r - s.r : 0, t.g > s.g ? t.g - s.g : 0, t.b > s.b ? t.b - s.b : 0);
        // Each colour channel becomes d(s + 255 - sa)/255, so an opaque source gives d*s/255 and
        // an all-zero source leaves d as it is.
        case 4: {
            // A source brighter than its alpha multiplies by at most one
            // instead of carrying into the next channel.
            uint32_t k = 255 - s.a;
            auto times = [k](uint32_t sc, uint32_t dc) { return mul(dc, std::min(255u, sc + k)); };
            return pack(t.a, times(s.r, t.r), times(s.g, t.g), times(s.b, t.b));
        }
        // Colour is (sa - sc) + d(255 - sa), so an opaque black source writes 255 and an opaque
        // white one writes 0; alpha blends as in source over.
        case 10: {
            // Likewise its inverse is at least zero.
            uint32_t k = 255 - s.a;
            auto inverse = [&s, k](uint32_t sc, uint32_t dc) {
                return std::min(255u, (s.a > sc ? s.a - sc : 0) + mul(dc, k));
            };
            return pack(s.a + mul(t.a, k), inverse(s.r, t.r), inverse(s.g, t.g), inverse(s.b, t.b));
        }
    }
    return d;
}

// With Constant set, src[0] is used for every pixel and src is never indexed past it.
template <int Mode, bool Constant>
void loop(uint32_t* dst, const uint32_t* src, bool srcOpaque, const uint8_t* cov, int n,
          const BlendSetup& s) {
    uint32_t opacity = static_cast<uint32_t>(s.opacity);
    Pixel fixed{};
    // Without coverage, the constant pixel is prepared once here; with coverage it is prepared
    // again per pixel, because m changes.
    if (Constant) fixed = prepare(src[0], srcOpaque, opacity, s);
    for (int i = 0; i < n; ++i) {
        Pixel p;
        if (Constant && !cov) {
            p = fixed;
        } else {
            // Combined coverage is opacity*cov/255; zero means the pixel would not change, so it
            // is skipped.
            uint32_t m = cov ? mul(opacity, cov[i]) : opacity;
            if (m == 0) continue;
            p = prepare(Constant ? src[0] : src[i], srcOpaque, m, s);
        }
        // An all-zero prepared pixel leaves the destination unchanged in every case of combine, so
        // the write is skipped.
        if ((p.a | p.r | p.g | p.b) == 0) continue;
        dst[i] = combine<Mode>(dst[i], p);
    }
}

template <bool Constant>
void dispatch(uint32_t* dst, const uint32_t* src, bool srcOpaque, const uint8_t* cov, int n,
              const BlendSetup& s) {
    // Mode 11 shares the loop of mode 4; mode 0 and any unlisted mode use source over.
    switch (s.mode) {
        case 2:
            loop<2, Constant>(dst, src, srcOpaque, cov, n, s);
            break;
        case 3:
            loop<3, Constant>(dst, src, srcOpaque, cov, n, s);
            break;
        case 4:
        case 11:
            loop<4, Constant>(dst, src, srcOpaque, cov, n, s);
            break;
        case 10:
            loop<10, Constant>(dst, src, srcOpaque, cov, n, s);
            break;
        default:
            loop<1, Constant>(dst, src, srcOpaque, cov, n, s);
            break;
    }
}

#if defined(__SSE2__)
// Full-screen tone boxes add or subtract one colour from every pixel.
bool saturatingSolid(uint32_t* dst, uint32_t colour, int n, const BlendSetup& s) {
    // Returns false for other modes so that the caller falls back to the general loop.
    if (s.mode != 2 && s.mode != 3) return false;
    // Opacity is the only scale here; callers reach this only without coverage.
    Pixel p = prepare(0xFF000000u | colour, true, static_cast<uint32_t>(s.opacity), s);
    // Alpha byte zero, so the byte-wise saturating add or subtract leaves destination alpha alone,
    // giving the bytes of combine<2> and combine<3>; prepare has clamped every channel to fit a
    // byte.
    uint32_t add = pack(0, p.r, p.g, p.b);
    __m128i v = _mm_set1_epi32(static_cast<int>(add));
    int i = 0;
    // Four pixels per unaligned 128-bit load and store; the one to three pixels left over go
    // through combine.
    for (; i + 4 <= n; i += 4) {
        __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(dst + i));
        d = s.mode == 2 ? _mm_adds_epu8(d, v) : _mm_subs_epu8(d, v);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + i), d);
    }
    for (; i < n; ++i)
        dst[i] = s.mode == 2 ? combine<2>(dst[i], p) : combine<3>(dst[i], p);
    return true;
}
#endif

#if defined(__SSE2__)
// The rounding of mul in each 16-bit lane; a product of two bytes plus 128 is at most 65153, so
// mullo's low 16 bits lose nothing.
inline __m128i mul16(__m128i x, __m128i f) {
    __m128i t = _mm_add_epi16(_mm_mullo_epi16(x, f), _mm_set1_epi16(128));
    return _mm_srli_epi16(_mm_add_epi16(t, _mm_srli_epi16(t, 8)), 8);
}

// Two pixels widened to 16-bit lanes: brightness, then opacity or coverage,
// then the blend with the destination; the same arithmetic as the scalar code.
template <int Mode>
inline __m128i blendPair(__m128i s16, __m128i d16, __m128i bright, bool brightened, bool scaled, __m128i m) {
    // The bright vector holds 255 in each alpha lane, so alpha passes through unchanged.
    if (brightened) s16 = mul16(s16, bright);
    if (scaled) s16 = mul16(s16, m);
    // Copies lane 3 of each four-lane pixel (its alpha) to all four lanes, giving each pixel its
    // own 255 - a.
    if (Mode == 1) {
        __m128i a =
            _mm_shufflehi_epi16(_mm_shufflelo_epi16(s16, _MM_SHUFFLE(3, 3, 3, 3)), _MM_SHUFFLE(3, 3, 3, 3));
        // Sums above 255 are saturated later by the unsigned pack.
        return _mm_add_epi16(s16, mul16(d16, _mm_sub_epi16(_mm_set1_epi16(255), a)));
    }
    // Add and subtract leave the destination's alpha alone.
    s16 = _mm_and_si128(s16, _mm_setr_epi16(-1, -1, -1, 0, -1, -1, -1, 0));
    // The add may exceed 255 and is clamped by the pack; subs_epu16 floors at zero.
    return Mode == 2 ? _mm_add_epi16(d16, s16) : _mm_subs_epu16(d16, s16);
}

// Instantiated only for modes 1, 2 and 3, the modes blendPair handles.
template <int Mode>
void loopSse2(uint32_t* dst, const uint32_t* src, bool srcOpaque, const uint8_t* cov, int n,
              const BlendSetup& s) {
    const __m128i zero = _mm_setzero_si128();
    // ORing in 0xFF000000 gives every source pixel alpha 255 when srcOpaque is set.
    const __m128i force = srcOpaque ? _mm_set1_epi32(static_cast<int>(0xFF000000u)) : zero;
    // Lanes run blue, green, red, alpha, matching the byte order of a packed pixel once it is
    // widened.
    const __m128i bright =
        _mm_setr_epi16(static_cast<int16_t>(s.bright[2]), static_cast<int16_t>(s.bright[1]),
                       static_cast<int16_t>(s.bright[0]), 255, static_cast<int16_t>(s.bright[2]),
                       static_cast<int16_t>(s.bright[1]), static_cast<int16_t>(s.bright[0]), 255);
    const uint32_t opacity = static_cast<uint32_t>(s.opacity);
    const __m128i fixed = _mm_set1_epi16(static_cast<int16_t>(opacity));
    const __m128i opaque = _mm_set1_epi32(static_cast<int>(0xFF000000u));
    const bool scaled = cov || opacity != 255;
    // Opaque source pixels at full opacity and brightness replace the destination.
    const bool plain = !scaled && !s.brightened;
    int i = 0;
    for (; i + 4 <= n; i += 4) {
        __m128i sp = _mm_or_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(src + i)), force);
        // Four zero source pixels change nothing, just as the scalar loop skips them.
        if (_mm_movemask_epi8(_mm_cmpeq_epi32(sp, zero)) == 0xFFFF) continue;
        // Over with k = 0 reduces to the source itself, so four opaque, unscaled pixels are copied
        // straight to the destination.
        if (Mode == 1 && plain &&
            _mm_movemask_epi8(_mm_cmpeq_epi32(_mm_and_si128(sp, opaque), opaque)) == 0xFFFF) {
            _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + i), sp);
            continue;
        }
        // Without coverage every lane scales by opacity alone.
        __m128i mlo = fixed, mhi = fixed;
        if (cov) {
            // Each pixel's combined coverage fills its four lanes: pixels 0 and 1 go in the low
            // half, 2 and 3 in the high half.
            uint32_t c0 = mul(opacity, cov[i]), c1 = mul(opacity, cov[i + 1]);
            uint32_t c2 = mul(opacity, cov[i + 2]), c3 = mul(opacity, cov[i + 3]);
            // All four coverages zero means nothing changes, so the destination is neither read
            // nor written.
            if ((c0 | c1 | c2 | c3) == 0) continue;
            mlo = _mm_setr_epi16(c0, c0, c0, c0, c1, c1, c1, c1);
            mhi = _mm_setr_epi16(c2, c2, c2, c2, c3, c3, c3, c3);
        }
        __m128i dp = _mm_loadu_si128(reinterpret_cast<const __m128i*>(dst + i));
        __m128i lo = blendPair<Mode>(_mm_unpacklo_epi8(sp, zero), _mm_unpacklo_epi8(dp, zero), bright,
                                     s.brightened, scaled, mlo);
        __m128i hi = blendPair<Mode>(_mm_unpackhi_epi8(sp, zero), _mm_unpackhi_epi8(dp, zero), bright,
                                     s.brightened, scaled, mhi);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + i), _mm_packus_epi16(lo, hi));
    }
    // One to three trailing pixels go through the scalar loop, with coverage moved along by the
    // same offset.
    if (i < n) loop<Mode, false>(dst + i, src + i, srcOpaque, cov ? cov + i : nullptr, n - i, s);
}
#endif

#if defined(__x86_64__)
// The same loop eight pixels at a time where the processor has AVX2.
template <int Mode, RowKind Kind>
ENGINE_AVX2 inline __attribute__((always_inline)) void loopAvx2(uint32_t* dst, const uint32_t* src,
                                                                bool srcOpaque, const uint8_t* cov, int n,
                                                                const BlendSetup& s) {
    const __m256i zero = _mm256_setzero_si256();
    const __m256i opaque = _mm256_set1_epi32(static_cast<int>(0xFF000000u));
    const __m256i force = srcOpaque ? opaque : zero;
    const int16_t br = static_cast<int16_t>(s.bright[0]), bg = static_cast<int16_t>(s.bright[1]),
                  bb = static_cast<int16_t>(s.bright[2]);
    const __m256i bright =
        _mm256_setr_epi16(bb, bg, br, 255, bb, bg, br, 255, bb, bg, br, 255, bb, bg, br, 255);
    const uint32_t opacity = static_cast<uint32_t>(s.opacity);
    const __m256i fixed = _mm256_set1_epi16(static_cast<int16_t>(opacity));
    // Plain and Opacity rows never carry coverage, so the per-pixel coverage branch below is
    // skipped for them.
    if (Kind != RowKind::General) cov = nullptr;
    const bool brightened = Kind == RowKind::General && s.brightened;
    // An Opacity row always scales; a General row scales only when it has coverage or opacity
    // below 255.
    const bool scaled = Kind == RowKind::Opacity || (Kind == RowKind::General && (cov || opacity != 255));
    const bool plain = !scaled && !brightened;
    for (int i = 0; i < n; i += 8) {
        // The last pixels of a row go through the same arithmetic, masked.
        const int count = std::min(8, n - i);
        // The AND clears the alpha that force would set in lanes past the row's end, so those
        // lanes stay zero.
        __m256i sp = _mm256_and_si256(_mm256_or_si256(loadFirst(src + i, count), force), firstLanes(count));
        // Eight zero lanes, real or past the end, leave the destination unchanged.
        if (_mm256_testz_si256(sp, sp)) continue;
        // Lanes past the row's end are 0, never opaque.
        if (Mode == 1 && plain && _mm256_testc_si256(sp, opaque)) {
            storeFirst(dst + i, sp, count);
            continue;
        }
        __m256i mlo = fixed, mhi = fixed;
        if (cov) {
            // Lanes past count keep zero coverage.
            int16_t c[8] = {};
            uint32_t any = 0;
            for (int k = 0; k < count; ++k) {
                c[k] = static_cast<int16_t>(mul(opacity, cov[i + k]));
                any |= static_cast<uint32_t>(c[k]);
            }
            // When every covered pixel has zero coverage, the destination is left untouched.
            if (!any) continue;
            // Unpacking works per 128-bit half: pixels 0, 1, 4, 5 go low, 2, 3, 6, 7 high.
            mlo = _mm256_setr_epi16(c[0], c[0], c[0], c[0], c[1], c[1], c[1], c[1], c[4], c[4], c[4], c[4],
                                    c[5], c[5], c[5], c[5]);
            mhi = _mm256_setr_epi16(c[2], c[2], c[2], c[2], c[3], c[3], c[3], c[3], c[6], c[6], c[6], c[6],
                                    c[7], c[7], c[7], c[7]);
        }
        __m256i dp = loadFirst(dst + i, count);
        // Reached only without coverage, so mlo and mhi are not needed on this path.
        if (plain) {
            // Adding and subtracting leave the target's alpha alone and
            // saturate like the packing of the wide sums.
            const __m256i colour = _mm256_andnot_si256(opaque, sp);
            storeFirst(dst + i,
                       Mode == 1   ? overEight(sp, dp)
                       : Mode == 2 ? _mm256_adds_epu8(dp, colour)
                                   : _mm256_subs_epu8(dp, colour),
                       count);
            continue;
        }
        __m256i lo = blendPairX<Mode>(_mm256_unpacklo_epi8(sp, zero), _mm256_unpacklo_epi8(dp, zero), bright,
                                      brightened, scaled, mlo);
        __m256i hi = blendPairX<Mode>(_mm256_unpackhi_epi8(sp, zero), _mm256_unpackhi_epi8(dp, zero), bright,
                                      brightened, scaled, mhi);
        // The masked store writes only the count real pixels.
        storeFirst(dst + i, _mm256_packus_epi16(lo, hi), count);
    }
}

// Rows of a rectangle, one loop around the row loop so that its constants
// are set up once.
template <int Mode, RowKind Kind>
ENGINE_AVX2 void rowsAvx2(uint32_t* dst, int dstStride, const uint32_t* src, int srcStride, bool srcOpaque,
                          const uint8_t* cov, int n, int rows, const BlendSetup& s) {
    // Strides are counted in pixels; BlendRow passes 0 with one row.
    for (int r = 0; r < rows; ++r, dst += dstStride, src += srcStride) {
        // Tiles and sprites are narrow: the next rows of the target lie a
        // whole frame row apart, beyond what the processor fetches ahead.
        if (r + 4 < rows) {
            // Prefetches the destination four rows ahead, one request per 16 pixels, which is 64
            // bytes.
            const uint32_t* ahead = dst + 4 * dstStride;
            for (int x = 0; x < n; x += 16)
                _mm_prefetch(reinterpret_cast<const char*>(ahead + x), _MM_HINT_T0);
        }
        loopAvx2<Mode, Kind>(dst, src, srcOpaque, cov, n, s);
    }
}

using RowsAvx2 = void (*)(uint32_t*, int, const uint32_t*, int, bool, const uint8_t*, int, int,
                          const BlendSetup&);

// The eight-pixel loop for the blend, or none for the modes it lacks.
RowsAvx2 rowsAvx2For(const uint8_t* coverage, const BlendSetup& setup) {
    // Over-bright setups return null, and the caller falls back to the SSE2 or scalar loops.
    if (setup.overBright) return nullptr;
    // Modes 0 and 1 both get source over; modes 4, 10 and 11 get no eight-pixel loop.
    switch (setup.mode) {
        case 0:
        case 1:
            switch (rowKind(coverage != nullptr, setup.brightened, setup.opacity)) {
                case RowKind::Plain:
                    return rowsAvx2<1, RowKind::Plain>;
                case RowKind::Opacity:
                    return rowsAvx2<1, RowKind::Opacity>;
                case RowKind::General:
                    return rowsAvx2<1, RowKind::General>;
            }
            return nullptr;
        case 2:
        case 3:
            switch (rowKind(coverage != nullptr, setup.brightened, setup.opacity)) {
                case RowKind::Plain:
                    return setup.mode == 2 ? rowsAvx2<2, RowKind::Plain> : rowsAvx2<3, RowKind::Plain>;
                case RowKind::Opacity:
                    return setup.mode == 2 ? rowsAvx2<2, RowKind::Opacity> : rowsAvx2<3, RowKind::Opacity>;
                case RowKind::General:
                    return setup.mode == 2 ? rowsAvx2<2, RowKind::General> : rowsAvx2<3, RowKind::General>;
            }
            return nullptr;
    }
    return nullptr;
}

// One prepared colour over a run of pixels (a whole box when its rows lie
// end to end), eight at a time, with the arithmetic of combine().
template <int Mode>
ENGINE_AVX2 void solidAvx2(uint32_t* dst, const Pixel& p, int n) {
    const __m256i zero = _mm256_setzero_si256();
    // The prepared pixel widened to four 16-bit lanes, blue lowest and alpha highest, the order
    // unpacking gives each destination pixel.
    const __m256i s16 = _mm256_set1_epi64x(static_cast<int64_t>(uint64_t{p.a} << 48 | uint64_t{p.r} << 32 |
                                                                uint64_t{p.g} << 16 | uint64_t{p.b}));
    const __m256i k = _mm256_set1_epi16(static_cast<int16_t>(255 - p.a));
    // Alpha byte zero, so the saturating byte add and subtract keep destination alpha, as in
    // saturatingSolid.
    const __m256i add = _mm256_set1_epi32(static_cast<int>(pack(0, p.r, p.g, p.b)));
    auto eight = [&](__m256i d) ENGINE_AVX2 {
        if (Mode == 2) return _mm256_adds_epu8(d, add);
        if (Mode == 3) return _mm256_subs_epu8(d, add);
        // Source over as s + d(255 - a)/255, with sums above 255 saturated by the pack.
        const __m256i lo = _mm256_add_epi16(s16, mul16x(_mm256_unpacklo_epi8(d, zero), k));
        const __m256i hi = _mm256_add_epi16(s16, mul16x(_mm256_unpackhi_epi8(d, zero), k));
        return _mm256_packus_epi16(lo, hi);
    };
    int i = 0;
    // Sixteen pixels, two full vectors, per step; the remainder is done eight at a time with
    // masked loads and stores.
    for (; i + 16 <= n; i += 16) {
        __m256i* at = reinterpret_cast<__m256i*>(dst + i);
        const __m256i a = _mm256_loadu_si256(at), b = _mm256_loadu_si256(at + 1);
        _mm256_storeu_si256(at, eight(a));
        _mm256_storeu_si256(at + 1, eight(b));
    }
    for (; i < n; i += 8) {
        const int count = std::min(8, n - i);
        storeFirst(dst + i, eight(loadFirst(dst + i, count)), count);
    }
}

#endif

}  // namespace

namespace {
// Cleared by AllowAvx2(false) to keep the eight-pixel loops off even where the processor supports
// them.
bool g_avx2Allowed = true;
}

bool HasAvx2() {
#if defined(__x86_64__)
    // The CPU check runs once; the allowed flag is read on each call, so AllowAvx2 takes effect at
    // the next blend.
    static const bool yes = __builtin_cpu_supports("avx2");
    return yes && g_avx2Allowed;
#else
    return false;
#endif
}

void AllowAvx2(bool allowed) {
    g_avx2Allowed = allowed;
}

void BlendRow(uint32_t* dst, const uint32_t* src, bool srcOpaque, const uint8_t* coverage, int n,
              const BlendSetup& setup) {
    // Empty or negative-length rows return without touching dst.
    if (n <= 0) return;
#if defined(__x86_64__)
    if (HasAvx2()) {
        if (RowsAvx2 rows = rowsAvx2For(coverage, setup)) {
            // A single row with zero strides.
            rows(dst, 0, src, 0, srcOpaque, coverage, n, 1, setup);
            return;
        }
    }
#endif
#if defined(__SSE2__)
    // Over-bright setups become -1, as do modes 4, 10 and 11, so they fall out of the switch to
    // the scalar loops.
    switch (setup.overBright ? -1 : setup.mode) {
        case 0:
        case 1:
            loopSse2<1>(dst, src, srcOpaque, coverage, n, setup);
            return;
        case 2:
            loopSse2<2>(dst, src, srcOpaque, coverage, n, setup);
            return;
        case 3:
            loopSse2<3>(dst, src, srcOpaque, coverage, n, setup);
            return;
    }
#endif
    // The scalar path handles every mode and over-bright channels.
    dispatch<false>(dst, src, srcOpaque, coverage, n, setup);
}

void BlendRows(uint32_t* dst, int dstStride, const uint32_t* src, int srcStride, bool srcOpaque, int n,
               int rows, const BlendSetup& setup) {
    if (n <= 0) return;
#if defined(__x86_64__)
    if (HasAvx2()) {
        // Rows of whole images carry no coverage.
        if (RowsAvx2 run = rowsAvx2For(nullptr, setup)) {
            run(dst, dstStride, src, srcStride, srcOpaque, nullptr, n, rows, setup);
            return;
        }
    }
#endif
    // Each row goes through BlendRow, which picks its own SSE2 or scalar loop.
    for (int r = 0; r < rows; ++r, dst += dstStride, src += srcStride)
        BlendRow(dst, src, srcOpaque, nullptr, n, setup);
}

void BlendSolidRow(uint32_t* dst, uint32_t colour, const uint8_t* coverage, int n, const BlendSetup& setup) {
    if (n <= 0) return;
#if defined(__x86_64__)
    // Modes 0 to 3 without coverage; other modes and covered runs take the paths below.
    if (!coverage && HasAvx2() && setup.mode <= 3) {
        // The colour is treated as opaque, so p.a equals the opacity.
        const Pixel p = prepare(0xFF000000u | colour, true, static_cast<uint32_t>(setup.opacity), setup);
        // Zero happens only when opacity is zero, and then no mode changes the target.
        if ((p.a | p.r | p.g | p.b) == 0) return;
        // Modes 0 and 1 fall through to source over.
        switch (setup.mode) {
            case 2:
                solidAvx2<2>(dst, p, n);
                return;
            case 3:
                solidAvx2<3>(dst, p, n);
                return;
        }
        // With alpha 255, source over gives the colour itself, so a plain fill writes the same
        // bytes.
        if (p.a == 255) {
            Fill32(dst, pack(p.a, p.r, p.g, p.b), static_cast<size_t>(n));
        } else {
            solidAvx2<1>(dst, p, n);
        }
        return;
    }
#endif
#if defined(__SSE2__)
    // Covers modes 2 and 3 only; otherwise it returns false and the general loop follows.
    if (!coverage && saturatingSolid(dst, colour, n, setup)) return;
#endif
    // The colour's top byte is replaced with 255, and dispatch<true> reads this one pixel for
    // every position.
    uint32_t src = 0xFF000000u | (colour & 0xFFFFFFu);
    dispatch<true>(dst, &src, true, coverage, n, setup);
}

}  // namespace platform::gfx
