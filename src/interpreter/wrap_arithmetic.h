// Script arithmetic in 32-bit two's complement, as the compiled forms and
// the database codes compute it: sums and products wrap around, and the
// quotient and remainder never trap (INT_MIN / -1 wraps to INT_MIN).
#pragma once

#include <cstdint>

inline int32_t WrapAdd(int32_t a, int32_t b) {
    return static_cast<int32_t>(static_cast<uint32_t>(a) + static_cast<uint32_t>(b));
}

inline int32_t WrapSub(int32_t a, int32_t b) {
    return static_cast<int32_t>(static_cast<uint32_t>(a) - static_cast<uint32_t>(b));
}

inline int32_t WrapMul(int32_t a, int32_t b) {
    return static_cast<int32_t>(static_cast<uint32_t>(a) * static_cast<uint32_t>(b));
}

// b must not be 0.
inline int32_t WrapDiv(int32_t a, int32_t b) {
    return b == -1 ? static_cast<int32_t>(0u - static_cast<uint32_t>(a)) : a / b;
}

// b must not be 0.
inline int32_t WrapRem(int32_t a, int32_t b) {
    return b == -1 ? 0 : a % b;
}

inline int32_t WrapAbs(int32_t a) {
    return a < 0 ? static_cast<int32_t>(0u - static_cast<uint32_t>(a)) : a;
}
