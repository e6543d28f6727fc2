// Picture commands (150) and picture effects (290) for test games, built
// field by field as the editor sets them.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "data/event_command.h"
#include "screen/pictures/picture_show.h"

// One show or move line.
struct PictureLine {
    int32_t op = 0;      // 0 show, 1 move
    int32_t source = 0;  // 0 file, 2 text, 3 shape or window skin
    int32_t blend = 0;
    int32_t anchor = 0;
    bool relative = false;
    int32_t zoomMode = 0;
    bool range = false;
    bool scroll = false;
    bool fourCorner = false;
    bool tiling = false;
    int32_t number = 1;
    int32_t frames = 0;
    int32_t splitX = 1;
    int32_t splitY = 1;
    int32_t pattern = 1;
    int32_t opacity = 255;
    int32_t x = 0;
    int32_t y = 0;
    int32_t zoom = 100;
    int32_t angle = 0;
    int32_t stringVariable = 0;
    int32_t tone = 0x646464;
    int32_t delay = 0;
    int32_t end = 0;
    std::array<int32_t, 3> toneVariables{};
    int32_t zoomY = 100;
    std::array<int32_t, 6> corners{};  // top right, bottom left, bottom right as x, y
    std::string text;

    EventCommand Build() const;
};

// A show of an image file at (x, y), at once and at full opacity.
PictureLine ShowImage(int32_t number, const std::string& name, int32_t x, int32_t y);
// A move to (x, y) over the ticks that keeps pattern, opacity, zoom, angle and tone.
PictureLine MoveTo(int32_t number, int32_t x, int32_t y, int32_t frames, int32_t delay = 0);
// An erase of pictures first..last, faded over the ticks.
EventCommand EraseLine(int32_t first, int32_t last, int32_t frames, int32_t delay = 0);
// Drops the delayed commands of pictures first..last.
EventCommand ClearQueueLine(int32_t first, int32_t last);
// The effect command on pictures first..last.
EventCommand PictureEffect(int32_t code, int32_t first, int32_t last, int32_t a = 0, int32_t b = 0,
                           int32_t c = 0, int32_t frames = 0);

// The arguments of the engine's own show call for a picture at (x, y) that
// takes frames to appear, the rest as a show line leaves them.
PictureShowArgs PictureAt(int32_t x, int32_t y, int32_t frames = 0);
