// The C run time's rand of the system the games were made on: the linear
// congruential generator (214013, 2531011) with 15-bit results. Some file
// scrambles are defined by its exact sequence.
#pragma once

#include <cstdint>

struct MsvcRand {
    uint32_t state = 1;
    explicit MsvcRand(uint32_t seed = 1) : state(seed) {}
    void Seed(uint32_t seed) { state = seed; }
    int Next() {
        state = state * 214013u + 2531011u;
        return static_cast<int>((state >> 16) & 0x7FFF);
    }
};
