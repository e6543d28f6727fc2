// Timed effects of pictures from the effect command: flashes, tones, slides,
// shakes, zooms, colour cycles, pattern animations, movie control, filters,
// draw priority, and copying or moving a picture to other numbers. Every
// timed value runs from its start to its target: current = target -
// (target - start) × left / max(total, 1).
#pragma once

#include <cstdint>

#include "screen/pictures/game_picture.h"

// Code 15 copies picture a to first..last, 16 moves it there; 1001 and 1002
// switch drawing through the screen mask on and off; any other code is
// applied to each picture of the range.
void ApplyPictureEffectRange(int32_t first, int32_t last, int32_t code, int32_t a, int32_t b, int32_t c,
                             int32_t frames);
void ApplyPictureEffect(Game_Picture& picture, int32_t code, int32_t a, int32_t b, int32_t c, int32_t frames);
// Writes copies of picture `source` to the numbers first..last; with move the
// source goes.
void CopyPictureNumbers(int32_t first, int32_t last, int32_t source, bool move);
// One frame of the effect counters, after the delayed commands.
void StepPictureEffects(Game_Picture& picture);

int32_t CurrentValue(const PictureSingleMove& move);
int32_t CurrentX(const PicturePairMove& move);
int32_t CurrentY(const PicturePairMove& move);
int32_t CurrentPointZoom(const PicturePointZoom& zoom);
