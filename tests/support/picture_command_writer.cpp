/*
 * Turns picture settings into picture command lines (code 150) and picture effect lines (code 290)
 * through the script writer's Line, which puts the code before the integers. PictureLine::Build
 * packs the mode fields into one word and lists the numeric fields after it in a fixed order, with
 * the corners and the one text last. ShowImage and MoveTo return a PictureLine that a test may
 * still change before it calls Build. EraseLine, ClearQueueLine and PictureEffect write their
 * integers directly.
 */
#include "support/picture_command_writer.h"

#include <vector>

#include "support/script_writer.h"

namespace {

constexpr int32_t kKeep = -1000000;
constexpr int32_t kToneKeep = 0x1000000;

}  // namespace

EventCommand PictureLine::Build() const {
    // Op, source, blend, anchor, relative and zoomMode sit four bits apart, at bits 0, 4, 8, 12,
    // 16 and 20, so each must fit in four bits or it spills into the next. Example: a move (op 1)
    // with anchor 1 and range set gives 1 | 1 << 12 | 1 << 24 = 0x1001001.
    int32_t word = op | source << 4 | blend << 8 | anchor << 12 | (relative ? 1 : 0) << 16 | zoomMode << 20;
    if (range) word |= 1 << 24;
    if (scroll) word |= 1 << 25;
    if (fourCorner) word |= 1 << 26;
    if (tiling) word |= 1 << 27;
    // This order fixes each field's position after the code. The six corner values follow zoomY.
    std::vector<int32_t> ints = {word,
                                 number,
                                 frames,
                                 splitX,
                                 splitY,
                                 pattern,
                                 opacity,
                                 x,
                                 y,
                                 zoom,
                                 angle,
                                 stringVariable,
                                 tone,
                                 delay,
                                 end,
                                 toneVariables[0],
                                 toneVariables[1],
                                 toneVariables[2],
                                 zoomY};
    ints.insert(ints.end(), corners.begin(), corners.end());
    return Line(150, ints, {text});
}

PictureLine ShowImage(int32_t number, const std::string& name, int32_t x, int32_t y) {
    PictureLine line;
    line.number = number;
    line.text = name;
    line.x = x;
    line.y = y;
    return line;
}

PictureLine MoveTo(int32_t number, int32_t x, int32_t y, int32_t frames, int32_t delay) {
    PictureLine line;
    line.op = 1;
    line.number = number;
    line.x = x;
    line.y = y;
    line.frames = frames;
    line.delay = delay;
    // A move leaves these fields as they were, so MoveTo gives them kKeep and gives tone
    // kToneKeep. ShowImage keeps the struct defaults instead.
    line.pattern = line.opacity = line.zoom = line.angle = kKeep;
    line.tone = kToneKeep;
    return line;
}

EventCommand EraseLine(int32_t first, int32_t last, int32_t frames, int32_t delay) {
    // Op 2 with the range bit that Build also uses (1 << 24). The integers after the word have
    // their own layout, not PictureLine's: first, frames, delay, 0, last.
    return Line(150, {2 | 1 << 24, first, frames, delay, 0, last});
}

EventCommand ClearQueueLine(int32_t first, int32_t last) {
    // Op 3 with the range bit, followed only by the first and last picture numbers.
    return Line(150, {3 | 1 << 24, first, last});
}

EventCommand PictureEffect(int32_t code, int32_t first, int32_t last, int32_t a, int32_t b, int32_t c,
                           int32_t frames) {
    // The effect code sits above the low four bits of the first integer, so code 5 gives 0x50. The
    // frames come before the picture range and the three effect values.
    return Line(290, {code << 4, frames, first, last, a, b, c});
}

PictureShowArgs PictureAt(int32_t x, int32_t y, int32_t frames) {
    PictureShowArgs args;
    args.x = x;
    args.y = y;
    args.frames = frames;
    return args;
}
