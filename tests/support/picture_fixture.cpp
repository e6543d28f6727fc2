/*
 * Runs the PictureTest fixture. Each script runs in an auto-run common event that stops itself
 * through kDone. New reports are measured against a baseline taken after an empty start.
 */
#include "support/picture_fixture.h"

void PictureTest::Start(std::vector<EventCommand> lines) {
    // Setting kDone to 1 ends the auto-run, whose condition holds only while that variable is 0,
    // so the script runs once.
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
    // When the log no longer starts with the baseline, the whole log is returned rather than a
    // wrong tail.
    return all.compare(0, baseline_.size(), baseline_) == 0 ? all.substr(baseline_.size()) : all;
}

int32_t PictureTest::Var(int32_t n) const {
    return Variables.GetVariable(::Var(n));
}

Game_Picture& PictureTest::Picture(int32_t number) {
    Game_Picture* p = FindPicture(number);
    EXPECT_NE(p, nullptr) << "no picture " << number;
    // Returns a spare default picture when the number is missing, so a failing test can go on
    // without a null reference.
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
