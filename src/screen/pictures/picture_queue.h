// Delayed picture commands and the per-picture step of every frame. A show,
// move or erase with a delay waits in its picture's queue and is replayed,
// with no delay, in the step that finds its delay run out; the step then
// advances the text reveal and the effects and counts the move down,
// finishing an erase with a fade.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "screen/pictures/game_picture.h"

// Appends a delayed command: the integers (delay, kind, arguments) and the
// name or text; in test play with the debug window open also the watch line
// of the picture for watch kind 0 new, 1 move or 2 delete.
void QueuePictureCommand(Game_Picture& picture, std::vector<int32_t> ints, std::string text,
                         int32_t watchKind);
// One frame of one picture.
void StepPictureQueue(Game_Picture& picture);
