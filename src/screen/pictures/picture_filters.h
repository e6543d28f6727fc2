// Image filters of pictures. A picture's source and pieces are shared with
// every picture that shows the same file, so the first filter gives the
// picture its own copy (its baked copy), cut again into pieces; filters add
// up on that copy until it is released.
#pragma once

#include <cstdint>
#include <vector>

#include "screen/pictures/game_picture.h"

// Makes the baked copy when there is none.
void BakePicture(Game_Picture& picture);
// Bakes when needed and applies one entry (kind, p1, p2, p3, p4).
void ApplyPictureFilter(Game_Picture& picture, const std::vector<int32_t>& entry);
// Drops the baked copy and forgets the filters.
void ReleaseBakedPicture(Game_Picture& picture);
// Bakes anew and applies every kept filter again, in order.
void ReplayPictureFilters(Game_Picture& picture);
