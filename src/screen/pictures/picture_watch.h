// The watch log of test play: operations on the picture numbers that a
// debug text named are written to the debug window's log.
#pragma once

#include <cstdint>
#include <string>

#include "screen/pictures/game_picture.h"

// Kind 0 new, 1 move, 2 delete. Empty unless the debug window is open and
// the picture's number is watched.
std::string LogPictureWatch(const Game_Picture& picture, int32_t kind);
