// The animation thresholds of the per-frame character update
// (Game_Character::Update, character_update.cpp).
#pragma once

#include <array>
#include <cstdint>

// Ticks between pattern changes, by animation speed 0 to 6.
constexpr std::array<int32_t, 7> kDefaultAnimThresholds = {0, 6, 10, 16, 24, 60, 84};
// The first character update of a run fits them to five walking patterns
// once; they stay so until the engine starts again.
extern std::array<int32_t, 7> AnimThresholds;
extern uint8_t AnimThresholdsAdjusted;
