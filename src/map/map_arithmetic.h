// Integer helpers of the map: positions and counters that scripts can push
// to any 32-bit value are computed in 64 bits and stored back with 32-bit
// wrap-around, so no value a script gives makes the arithmetic overflow.
#pragma once

#include <cstdint>

// a / b rounded toward plus infinity, for b > 0.
constexpr int64_t CeilDiv(int64_t a, int64_t b) {
    return a >= 0 ? (a + b - 1) / b : -((-a) / b);
}

// The low 32 bits of v as a signed value.
constexpr int32_t Wrap32(int64_t v) {
    return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(v)));
}

constexpr int32_t AddWrapped(int32_t a, int64_t b) {
    return Wrap32(int64_t{a} + b);
}

// The remainder of a by m with the sign of a (m > 0), or a when m is 0.
constexpr int64_t RemainderOrSelf(int64_t a, int64_t m) {
    return m > 0 ? a % m : a;
}

// a + b held inside the 32-bit range, for counters that only grow.
constexpr int32_t AddSaturated(int32_t a, int64_t b) {
    const int64_t sum = int64_t{a} + b;
    return sum > INT32_MAX ? INT32_MAX : (sum < INT32_MIN ? INT32_MIN : static_cast<int32_t>(sum));
}
