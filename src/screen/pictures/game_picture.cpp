/*
 * Converts between the commands' packed colours and per-channel values, and interpolates moves
 * from start toward target as the counter left runs down to 0.
 */
#include "screen/pictures/game_picture.h"

#include <algorithm>
#include <limits>

std::array<int32_t, 3> ToneFromWord(int32_t word) {
    // Example: 200 × 65536 + 100 × 256 + 0 splits to 200, 100, 0, giving the tone 255, 0, −255.
    const int32_t v[3] = {word / 65536, (word % 65536) / 256, word % 256};
    std::array<int32_t, 3> tone{};
    for (int i = 0; i < 3; ++i)
        tone[static_cast<size_t>(i)] = static_cast<int32_t>((v[i] - 100) * 2.55);
    return tone;
}

int32_t PackEffectColour(int32_t red, int32_t green, int32_t blue) {
    // Each value is halved and shifted into 0–200: −200 gives 0, 0 gives 100, 200 gives 200.
    auto channel = [](int32_t v) { return std::clamp(v / 2 + 100, 0, 200); };
    return channel(red) * 65536 + channel(green) * 256 + channel(blue);
}

int32_t PackedChannel(int32_t packed, int32_t channel) {
    switch (channel) {
        case 0:
            return packed / 65536;
        case 1:
            return (packed % 65536) / 256;
        default:
            return packed % 256;
    }
}

// With left equal to total the result is start, and with left 0 it is target; a total of 0 or less
// divides by 1.
int32_t InterpolateInt(int64_t target, int64_t start, int64_t left, int64_t total) {
    // Formed in 128 bits: a distance of 2^32 times a counter of 2^31 passes 64.
    const __int128 value =
        target + static_cast<__int128>(start - target) * left / std::max<int64_t>(total, 1);
    // The result is clamped into the 32-bit range.
    return static_cast<int32_t>(std::clamp<__int128>(value, std::numeric_limits<int32_t>::min(),
                                                     std::numeric_limits<int32_t>::max()));
}

double InterpolateDouble(double target, double start, double left, double total) {
    return target + (start - target) * left / std::max(total, 1.0);
}
