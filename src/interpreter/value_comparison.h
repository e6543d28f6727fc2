// The comparison codes of branches and start conditions.
#pragma once

#include <cstdint>

// 0 a > b, 1 a >= b, 2 a == b, 3 a <= b, 4 a < b, 5 a != b, 6 all bits of b
// set in a; 7 and above never hold.
inline bool CompareValues(int32_t comparison, int32_t a, int32_t b) {
    switch (comparison) {
        case 0:
            return a > b;
        case 1:
            return a >= b;
        case 2:
            return a == b;
        case 3:
            return a <= b;
        case 4:
            return a < b;
        case 5:
            return a != b;
        case 6:
            return (a & b) == b;
        default:
            return false;
    }
}
