// The show commands of pictures: an image file or a capture, a shape or a
// window skin (primitive pictures), a text, or an image on four free corners.
// A show with a delay is queued on the picture; without one it acts at once:
// it loads the source, checks the piece limits, settles a move that is still
// running where it stands, and writes the new targets and move counters.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "screen/pictures/game_picture.h"

// Queue kinds, which are also the kinds of delayed commands.
constexpr int32_t kQueueShowImage = 0;
constexpr int32_t kQueueShowText = 1;
constexpr int32_t kQueueMove = 2;
constexpr int32_t kQueueErase = 3;
constexpr int32_t kQueueShowPrimitive = 4;
constexpr int32_t kQueueShowFourCorner = 5;
constexpr int32_t kQueueMoveFull = 6;

// Image handles in use at which no picture takes further pieces or baked copies.
constexpr int64_t kMaxImageHandles = 32000;
// The report of that limit; the picture that met it is not made.
void ReportImageHandleLimit();

// The arguments that every show form shares; a text show has no split, a
// four-corner show uses corners in place of x and y.
struct PictureShowArgs {
    int32_t splitX = 1;  // pieces across; a primitive picture's width
    int32_t splitY = 1;  // pieces down; a primitive picture's height
    int32_t x = 0;
    int32_t y = 0;
    // Corner 0 x, y, corner 1 x, y, corner 2 x, y, corner 3 x, y: top left,
    // top right, bottom left, bottom right.
    std::array<int32_t, 8> corners{};
    int32_t pattern = 1;
    int32_t opacity = 255;
    int32_t blendWord = 0;  // bits 0-3 blend type (15 keeps), 0x100 scroll with the map, 0x200 tiled window
    int32_t frames = 0;     // ticks
    int32_t zoomX = 100;
    int32_t zoomY = 100;
    int32_t angle = 0;  // tenths of a degree
    int32_t anchor = 0;
    int32_t toneWord = 0x646464;
    int32_t delay = 0;  // ticks; below 1 acts at once
    bool relative = false;
};

void ShowPictureRange(int32_t first, int32_t last, std::string name, const PictureShowArgs& args,
                      bool primitive);
void ShowPictureRangeFourCorner(int32_t first, int32_t last, std::string name, const PictureShowArgs& args);
void ShowTextPictureRange(int32_t first, int32_t last, const std::string& text, const PictureShowArgs& args);

// queueKind: kQueueShowImage or kQueueShowPrimitive.
void ShowPicture(Game_Picture& picture, const PictureShowArgs& args, int32_t queueKind, std::string name);
void ShowPictureFourCorner(Game_Picture& picture, const PictureShowArgs& args, std::string name);
void ShowTextPicture(Game_Picture& picture, const PictureShowArgs& args, const std::string& text);

// Steps the move counter and settles the running move where it stands, so a
// new move starts from the present look: the corners or the position, zoom,
// angle and tone (and with settleOpacity the opacity). A move that has ended
// gives every start its target.
void SettlePictureMove(Game_Picture& picture, bool corners, bool settleOpacity);
// The pattern is above the piece count of an image: reported, true.
bool PictureReportsPattern(const Game_Picture& picture);
// The picture's show origin: the current map and the running command.
void NotePictureShowOrigin(Game_Picture& picture);
