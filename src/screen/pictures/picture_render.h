// Drawing pictures: the per-frame step of every picture, the bands of
// numbers that the frame and the map scene draw, and one picture's drawing
// with its colour effects, blend type, brightness and additive second pass.
#pragma once

#include <cstdint>

#include "screen/pictures/game_picture.h"

// Mode 0 works out the geometry only; mode 1 also draws the picture.
void DrawPicture(Game_Picture& picture, int32_t mode);
// Once per frame: steps every picture, drops the erased ones whose queues
// are empty, lets unused files go and rebuilds the draw order when needed.
void UpdatePictures();
// Band 0 numbers 0 to 99,999, band 1 from 100,000, band -1 -99,999 to -1,
// band -2 up to -100,000.
void DrawPictureLayer(int32_t band);
