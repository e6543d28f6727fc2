// The watch log of test play: operations on the picture numbers that a
// debug text named are written to the debug window's log.
#pragma once

#include <cstdint>
#include <set>
#include <string>

#include "screen/pictures/game_picture.h"

// Kind 0 new, 1 move, 2 delete. Empty unless the debug window is open and
// the picture's number is watched.
std::string LogPictureWatch(const Game_Picture& picture, int32_t kind);

// The picture numbers whose operations the debug log follows.
extern std::set<int32_t> PictureWatchSet;

// The watch lines of an operation on pictures first..last (either order):
// one line for each watched number in the range while the debug window is
// open. A delay of 1 or more is named after the operation.
void LogPictureOperation(int32_t first, int32_t last, const std::string& operation, int32_t delay);
// One watch line for picture `number`, with the place of the running command.
std::string PictureWatchLine(int32_t number, const std::string& operation);
