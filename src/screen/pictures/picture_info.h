// What event scripts may ask about one picture, as it stands at this moment
// of its move: place, size, pattern, opacity, angle, zoom, mouse-over, shown,
// text revealed, corners, movie time, draw priority and anchor.
#pragma once

#include <cstdint>

#include "screen/pictures/game_picture.h"

// Items 0 to 24; -1 for any other item.
int32_t GetPictureInfo(Game_Picture& picture, int32_t item);
// The picture of that number's item; for a number without a picture 0 for
// item 9 and -1 for the others.
int32_t PictureInformation(int32_t number, int32_t item);
