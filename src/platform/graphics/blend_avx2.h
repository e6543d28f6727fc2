// The blend of eight premultiplied pixels at once, shared by the row loops
// and the sampler's sample-and-blend loop (sample_kernels.cpp), so that
// both give the same bytes.
#pragma once

#if defined(__x86_64__)
#include <immintrin.h>

#include <cstdint>

namespace platform::gfx {

#define ENGINE_AVX2 __attribute__((target("avx2")))

// What a row loop knows before it starts: full opacity and brightness and no
// coverage (plain), an opacity alone, or anything (general). Each kind is
// its own loop, so that its constants stay in registers.
enum class RowKind { Plain, Opacity, General };

inline RowKind rowKind(bool covered, bool brightened, int opacity) {
    if (covered || brightened) return RowKind::General;
    return opacity == 255 ? RowKind::Plain : RowKind::Opacity;
}

// The first count lanes, all eight when count is eight or more.
ENGINE_AVX2 inline __m256i firstLanes(int count) {
    return _mm256_cmpgt_epi32(_mm256_set1_epi32(count), _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7));
}

// Loads and stores of the first count pixels (the last ones of a row); the
// other lanes are neither read nor written.
ENGINE_AVX2 inline __m256i loadFirst(const uint32_t* p, int count) {
    if (count >= 8) return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
    return _mm256_maskload_epi32(reinterpret_cast<const int*>(p), firstLanes(count));
}

ENGINE_AVX2 inline void storeFirst(uint32_t* p, __m256i v, int count) {
    if (count >= 8) {
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(p), v);
    } else {
        _mm256_maskstore_epi32(reinterpret_cast<int*>(p), firstLanes(count), v);
    }
}

// x f / 255 rounded, as (t + (t >> 8)) >> 8 with t = x f + 128; for every
// t below 65536 that equals (t 257) >> 16, one multiply instead of two
// shifts and an add.
ENGINE_AVX2 inline __m256i mul16x(__m256i x, __m256i f) {
    __m256i t = _mm256_add_epi16(_mm256_mullo_epi16(x, f), _mm256_set1_epi16(128));
    return _mm256_mulhi_epu16(t, _mm256_set1_epi16(257));
}

template <int Mode>
ENGINE_AVX2 inline __m256i blendPairX(__m256i s16, __m256i d16, __m256i bright, bool brightened, bool scaled,
                                      __m256i m) {
    if (brightened) s16 = mul16x(s16, bright);
    if (scaled) s16 = mul16x(s16, m);
    if (Mode == 1) {
        // Each pixel's alpha in its four lanes, 255 - a by flipping the low
        // byte (a is at most 255).
        const __m256i alpha = _mm256_setr_epi8(6, 7, 6, 7, 6, 7, 6, 7, 14, 15, 14, 15, 14, 15, 14, 15, 6, 7,
                                               6, 7, 6, 7, 6, 7, 14, 15, 14, 15, 14, 15, 14, 15);
        const __m256i k = _mm256_xor_si256(_mm256_shuffle_epi8(s16, alpha), _mm256_set1_epi16(255));
        return _mm256_add_epi16(s16, mul16x(d16, k));
    }
    s16 =
        _mm256_and_si256(s16, _mm256_setr_epi16(-1, -1, -1, 0, -1, -1, -1, 0, -1, -1, -1, 0, -1, -1, -1, 0));
    return Mode == 2 ? _mm256_add_epi16(d16, s16) : _mm256_subs_epu16(d16, s16);
}

// Source over destination for eight source pixels that need no brightness
// or opacity: the bytes of blendPairX<1>, with only the destination widened.
// s + d (255 - a) / 255 exceeds 255 only where the packed sum would
// saturate, so the sum is taken on bytes.
ENGINE_AVX2 inline __m256i overEight(__m256i s, __m256i d) {
    const __m256i zero = _mm256_setzero_si256(), byte = _mm256_set1_epi16(255);
    // The alpha of pixels 0, 1 (then 2, 3) of each half, widened to 16 bits.
    const __m256i first = _mm256_setr_epi8(3, -1, 3, -1, 3, -1, 3, -1, 7, -1, 7, -1, 7, -1, 7, -1, 3, -1, 3,
                                           -1, 3, -1, 3, -1, 7, -1, 7, -1, 7, -1, 7, -1);
    const __m256i second = _mm256_setr_epi8(11, -1, 11, -1, 11, -1, 11, -1, 15, -1, 15, -1, 15, -1, 15, -1,
                                            11, -1, 11, -1, 11, -1, 11, -1, 15, -1, 15, -1, 15, -1, 15, -1);
    const __m256i lo =
        mul16x(_mm256_unpacklo_epi8(d, zero), _mm256_xor_si256(_mm256_shuffle_epi8(s, first), byte));
    const __m256i hi =
        mul16x(_mm256_unpackhi_epi8(d, zero), _mm256_xor_si256(_mm256_shuffle_epi8(s, second), byte));
    return _mm256_adds_epu8(s, _mm256_packus_epi16(lo, hi));
}

}  // namespace platform::gfx

#endif
