// The blend of eight premultiplied pixels at once, shared by the row loops
// and the compositor's sample-and-blend loop so that both give the same bytes.
#pragma once

#if defined(__x86_64__)
#include <immintrin.h>

#include <cstdint>

namespace platform::gfx {

#define ENGINE_AVX2 __attribute__((target("avx2")))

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
        __m256i a = _mm256_shufflehi_epi16(_mm256_shufflelo_epi16(s16, _MM_SHUFFLE(3, 3, 3, 3)),
                                           _MM_SHUFFLE(3, 3, 3, 3));
        return _mm256_add_epi16(s16, mul16x(d16, _mm256_sub_epi16(_mm256_set1_epi16(255), a)));
    }
    s16 =
        _mm256_and_si256(s16, _mm256_setr_epi16(-1, -1, -1, 0, -1, -1, -1, 0, -1, -1, -1, 0, -1, -1, -1, 0));
    return Mode == 2 ? _mm256_add_epi16(d16, s16) : _mm256_subs_epu16(d16, s16);
}

}  // namespace platform::gfx

#endif
