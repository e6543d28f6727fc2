// Text pictures: the prepared text that a picture lays out and reveals like a
// message, through its embedded MessageText.
#pragma once

#include <cstdint>
#include <string>

#include "screen/pictures/game_picture.h"

// A new text: laid out anew at the next drawing, revealed from the start at
// the reveal speed of the moment, noting the running command for reports.
void PrepareTextPicture(Game_Picture& picture, const std::string& text);
const std::string& TextPictureSource(const Game_Picture& picture);
// The size of the laid-out text in pixels.
void MeasureTextPicture(Game_Picture& picture, int32_t* width, int32_t* height);
// Once per frame.
void AdvanceTextPicture(Game_Picture& picture);
// Where the text's top-left corner stands, in screen pixels.
void PlaceTextPicture(Game_Picture& picture, float x, float y);
// Draws the text turned by angle (radians) and scaled.
void DrawTextPicture(Game_Picture& picture, double angle, double scaleX, double scaleY);
// 1 when the text counts as fully revealed: one frame's reveal before its end.
int32_t TextPictureRevealed(const Game_Picture& picture);
