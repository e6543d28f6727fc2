// Where a picture stands on the current frame: its move in progress, anchor,
// zoom, angle, four-corner form, the running effects and its scroll with the
// map, worked out without drawing. The screen rectangle, the drawn corners,
// the map-wrap shifts and a text's position are kept in the picture.
#pragma once

#include <array>
#include <cstdint>

#include "screen/pictures/game_picture.h"

enum class PictureForm : uint8_t { Plain, Rotated, FourCorner, Text, Primitive };

// What the drawing of one frame needs.
struct PictureFrame {
    PictureForm form = PictureForm::Plain;
    int32_t progress = 0;  // move counter, at least 0
    int32_t total = 1;
    double pointZoom = 100.0;   // the zoom about a point, percent
    int32_t opacityTarget = 0;  // with the extra opacity
    int32_t opacityStart = 0;
    double zoomXTarget = 100.0, zoomYTarget = 100.0;  // with the extra and breathing zooms
    double zoomX = 100.0, zoomY = 100.0;              // current
    int32_t angleTarget = 0;                          // tenths of a degree, with the extra angle
    int32_t angle = 0;                                // current
    double left = 0.0, top = 0.0, right = 0.0, bottom = 0.0;
    double pointX = 0.0, pointY = 0.0;  // a rotated image's centre
    std::array<double, 8> corners{};    // x, y of corners 0 to 3
};

// False for a picture that is erased or not yet shown (nothing is drawn).
bool PictureGeometry(Game_Picture& picture, PictureFrame* frame);
// Offsets of an anchor point from the top-left corner of a w x h picture.
double PictureAnchorOffsetX(int32_t anchor, double w);
double PictureAnchorOffsetY(int32_t anchor, double h);
