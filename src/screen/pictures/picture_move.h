// Moves and erases of one picture. A move works like a show that keeps the
// source: the running move is settled where it stands, the new targets are
// written and the move counter starts again. With a delay each is queued on
// the picture instead.
#pragma once

#include <array>
#include <cstdint>

#include "screen/pictures/game_picture.h"

struct PictureMoveArgs {
    int32_t x = 0;  // corner 0 of a full move
    int32_t y = 0;
    std::array<int32_t, 8> corners{};  // full moves: the four corners as x, y pairs
    int32_t pattern = kPictureKeep;
    int32_t opacity = kPictureKeep;
    int32_t blend = 15;  // a plain blend type; 15 keeps
    int32_t frames = 0;
    int32_t zoomX = kPictureKeep;
    int32_t zoomY = kPictureKeep;
    int32_t angle = kPictureKeep;
    int32_t toneWord = kPictureToneKeep;
    int32_t delay = 0;
    bool relative = false;
};

void MovePicture(Game_Picture& picture, const PictureMoveArgs& args);
// Moves the four corners; text and primitive pictures move by corner 0 instead.
void MovePictureFull(Game_Picture& picture, const PictureMoveArgs& args);
// Fades the picture out over the frames, or erases it at once; an erase
// during a fade is ignored.
void ErasePicture(Game_Picture& picture, int32_t frames, int32_t delay, int32_t toneWord);
// Erases at once, letting its file go: for a loaded picture that has nothing to show.
void ErasePictureNow(Game_Picture& picture);
