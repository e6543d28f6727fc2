/*
 * Builds picture commands and runs small scripted games for the picture tests. Build packs a
 * PictureLine's mode fields and flags into one leading word, follows it with the numeric fields
 * and corners, and carries the image name as the command's string. Start runs a script as an
 * auto-run common event. StartEmpty instead records the reports of the first frame, so that
 * NewReports can return only what came after.
 */
#include "screen/picture_fixture.h"

EventCommand PictureLine::Build() const {
    // Each field takes four bits from bit 0 up, e.g. op 1 with anchor 4 gives 1 | 4 << 12 =
    // 0x4001; the four flags take bits 24 to 27.
    int32_t word = op | source << 4 | blend << 8 | anchor << 12 | (relative ? 1 : 0) << 16 | zoomMode << 20;
    if (range) word |= 1 << 24;
    if (scroll) word |= 1 << 25;
    if (fourCorner) word |= 1 << 26;
    if (tiling) word |= 1 << 27;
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
    // The six corner values go after zoomY, so the command's length is fixed at 25 ints.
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

EventCommand PictureEffect(int32_t code, int32_t first, int32_t last, int32_t a, int32_t b, int32_t c,
                           int32_t frames) {
    // The effect code sits above the low four bits of the first int, like op in Build.
    return Line(290, {code << 4, frames, first, last, a, b, c});
}

void PictureTest::Start(std::vector<EventCommand> lines) {
    // Appending this step last sets variable kDone to 1 once the rest of the script has run.
    lines.push_back(SetVar(::Var(kDone), 1));
    game->options.commonEvents = {AutoRunCommonEvent(lines, kDone)};
    ASSERT_TRUE(game->Start());
}

void PictureTest::StartEmpty() {
    ASSERT_TRUE(game->Start());
    game->RunFrames(1);
    baseline_ = game->Reports();
}

std::string PictureTest::NewReports() const {
    const std::string all = game->Reports();
    // If the reports no longer begin with the baseline, all of them are returned.
    return all.compare(0, baseline_.size(), baseline_) == 0 ? all.substr(baseline_.size()) : all;
}

int32_t PictureTest::Var(int32_t n) const {
    return Variables.GetVariable(::Var(n));
}

Game_Picture& PictureTest::Picture(int32_t number) {
    Game_Picture* p = FindPicture(number);
    EXPECT_NE(p, nullptr) << "no picture " << number;
    // After the failed expectation, a shared placeholder is returned so that callers still get a
    // reference.
    static Game_Picture none;
    return p ? *p : none;
}

bool PictureTest::Exists(int32_t number) const {
    return FindPicture(number) != nullptr;
}

void PictureTest::AddSolid(const std::string& name, uint32_t colour, int size) {
    game->AddImage(name, size, size, BlockPixels(1, 1, size, size, {colour}));
}

void PictureTest::AddGrid() {
    game->AddImage("grid.tga", 16, 16, BlockPixels(2, 2, 8, 8, {kRed, kGreen, kBlue, kWhite}));
}
