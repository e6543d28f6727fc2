/*
 * Steps the Park-Miller generator over the shared GameRandomState, or sets or reads that state,
 * depending on mode.
 */
#include "base/game_random.h"

#include "platform/system/sys.h"

uint32_t GameRandomSeedTicks() {
    return Sys_GetMillisecondsSinceBoot();
}

uint32_t GameRandom(int mode, uint32_t value) {
    uint32_t& s = GameRandomState;
    uint32_t x;
    if (mode == 0) {
        uint64_t v = (uint64_t{s} * 16807u) % 2147483647u;
        while (v > 2000000000u)
            v = (v * 16807u) % 2147483647u;
        x = static_cast<uint32_t>(v);
        s = x;
    } else if (mode == 2) {
        x = value;
        s = x;
    } else {
        x = s;
    }
    // This also covers mode 2 with value 0: both the state and the result become the tick count.
    if (x == 0) {
        s = GameRandomSeedTicks();
        return s;
    }
    return x;
}
