// The sampler's loops for processors with AVX2: a row's samples read eight
// at a time, with the same taps, weights and rounding as the one-at-a-time
// code, handed to a function of each group (stored, or blended onto the
// target). Only sampling.cpp includes it: the loops are compiled there,
// with the functions they call, so that the compiler sees which vector
// registers those calls keep.
#pragma once

#if defined(__x86_64__)
#include <immintrin.h>

#include <cstdint>
#include <cstring>

#include "platform/graphics/blend_avx2.h"
#include "platform/graphics/graphics_internal.h"

namespace platform::gfx {

// The steps of a 16.16 row whose coordinates lie inside a w x h image, as
// [first, last) within [0, n).
void InsideRow(int32_t u0, int32_t v0, int32_t du, int32_t dv, int w, int h, int n, int* first, int* last);

namespace {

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

    // A coordinate c lies in [0, last] when the unsigned minimum of c and last
    // is c itself (a negative c reads as huge): two limits per draw stay in
    // registers instead of four, and no constants for -1 and -2. A member
    // rather than a lambda: a lambda without captures also converts to a
    // function pointer, whose function GCC compiles without AVX and warns
    // about (-Wpsabi) although nothing ever calls it.
    ENGINE_AVX2 SAMPLES_INLINE static __m256i Inside(__m256i c, __m256i last) {
        return _mm256_cmpeq_epi32(c, _mm256_min_epu32(c, last));
    }

    ENGINE_AVX2 SAMPLES_INLINE __m256i Bilinear() const {
        const __m256i one = _mm256_set1_epi32(1);
        const __m256i x = _mm256_srai_epi32(u, 16), y = _mm256_srai_epi32(v, 16);
        const __m256i xn = _mm256_add_epi32(x, one), yn = _mm256_add_epi32(y, one);
        const __m256i x0 = Inside(x, lastX), x1 = Inside(xn, lastX);
        const __m256i y0 = Inside(y, lastY), y1 = Inside(yn, lastY);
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
        InsideRow(u0, v0, du, dv, src.width - reach, src.height - reach, count, &first, &last);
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

}  // namespace
}  // namespace platform::gfx
#endif
