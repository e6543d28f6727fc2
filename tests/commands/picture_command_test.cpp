// Pictures run from scripts and stepped frame by frame: the picture command's
// show, move, erase and queue clearing over number ranges, delayed commands
// at both frame rates, the lookup by number, copies to other numbers, effect
// stepping and mouse-over of turned and four-cornered pictures.
#include "platform/backend/backend.h"
#include "platform/images/img.h"
#include "screen/pictures/picture_effects.h"
#include "screen/pictures/picture_geometry.h"
#include "screen/pictures/picture_info.h"
#include "screen/pictures/picture_list.h"
#include "screen/pictures/picture_move.h"
#include "screen/pictures/picture_render.h"
#include "screen/pictures/picture_show.h"
#include "support/picture_fixture.h"

namespace {

class PictureCommand : public PictureTest {};

}  // namespace

TEST_F(PictureCommand, ShowMoveAndEraseFromAScript) {
    AddSolid("red.tga", kRed);
    PictureLine range = ShowImage(1, "red.tga", 10, 20);
    range.range = true;
    range.end = 3;
    // Shows pictures 1 to 3, moves 1 to x 110 over 10 frames and erases 2 and 3 over 10, all in
    // one script frame.
    Start({range.Build(), MoveTo(1, 110, 20, 10).Build(), EraseLine(2, 3, 10)});
    RunFrames(1);
    ASSERT_EQ(Var(kDone), 1);
    for (int32_t n : {1, 2, 3})
        EXPECT_EQ(Picture(n).fileName, "red.tga");
    int32_t last = PictureInformation(1, 0);
    EXPECT_LT(last, 110);
    // The x coordinate grows every frame and reaches exactly 110 after the tenth.
    for (int i = 0; i < 9; ++i) {
        RunFrames(1);
        const int32_t x = PictureInformation(1, 0);
        EXPECT_GT(x, last) << "frame " << i;
        last = x;
    }
    EXPECT_EQ(last, 110);
    EXPECT_EQ(PictureInformation(1, 1), 20);
    EXPECT_EQ(PictureInformation(2, 9), 0);
    RunFrames(1);
    EXPECT_TRUE(Exists(1));
    EXPECT_FALSE(Exists(2));
    EXPECT_FALSE(Exists(3));
    EXPECT_EQ(PictureInformation(3, 9), 0);
    // A missing picture reads -1 for item 0 but 0 for item 9.
    EXPECT_EQ(PictureInformation(3, 0), -1);
}

TEST_F(PictureCommand, AnEraseFadesTheOpacityOut) {
    AddSolid("red.tga", kRed);
    Start({ShowImage(1, "red.tga", 0, 0).Build(), EraseLine(1, 1, 10)});
    RunFrames(1);
    ASSERT_TRUE(Exists(1));
    EXPECT_TRUE(Picture(1).erasing);
    RunFrames(5);
    EXPECT_TRUE(Exists(1));
    EXPECT_EQ(PictureInformation(1, 9), 1);
    // The 10-frame erase is still visible after 6 frames and gone after 12.
    RunFrames(6);
    EXPECT_FALSE(Exists(1));
}

TEST_F(PictureCommand, DelayedCommandsWaitTheirTicksAtBothFrameRates) {
    struct Case {
        uint8_t frameRate;
        int frames;  // frames after the script's until the show acts
    } const cases[] = {{60, 20}, {30, 10}};
    for (const Case& c : cases) {
        Restart();
        AddSolid("red.tga", kRed);
        game->options.frameRate = c.frameRate;
        PictureLine delayed = ShowImage(1, "red.tga", 5, 5);
        // Delays count from the script's frame. At 60 fps the show acts at frame 20 and the move,
        // delayed 40, at frame 40. At 30 fps each takes half as many frames.
        delayed.delay = 20;
        Start({delayed.Build(), MoveTo(1, 50, 5, 0, 40).Build()});
        RunFrames(1);
        ASSERT_TRUE(Exists(1)) << int{c.frameRate};
        EXPECT_EQ(Picture(1).sourceImage, 0) << int{c.frameRate};
        // The picture exists at once with no image; its queue holds the delayed show and the move.
        EXPECT_EQ(Picture(1).queue.size(), 2u);
        RunFrames(c.frames - 1);
        EXPECT_EQ(Picture(1).sourceImage, 0) << int{c.frameRate};
        RunFrames(1);
        EXPECT_NE(Picture(1).sourceImage, 0) << int{c.frameRate};
        EXPECT_EQ(PictureInformation(1, 0), 5);
        RunFrames(c.frames);
        EXPECT_EQ(PictureInformation(1, 0), 50) << int{c.frameRate};
    }
}

TEST_F(PictureCommand, ClearingTheQueueDropsDelayedCommandsOnly) {
    AddSolid("red.tga", kRed);
    PictureLine second = ShowImage(2, "red.tga", 0, 0);
    second.delay = 10;
    // Clearing the queue for 1 to 2 drops picture 1's delayed move and picture 2's delayed show.
    // The immediate show of picture 1 at x 7 stays.
    Start({ShowImage(1, "red.tga", 7, 0).Build(), MoveTo(1, 70, 0, 0, 10).Build(), second.Build(),
           ClearQueueLine(1, 2)});
    RunFrames(20);
    EXPECT_EQ(PictureInformation(1, 0), 7);
    EXPECT_FALSE(Exists(2) && Picture(2).sourceImage != 0);
}

TEST_F(PictureCommand, FindPictureIndex) {
    StartEmpty();
    for (int32_t n : {100000, -5, 3, 0, 100})
        ShowPictureRange(n, n, "<SQUARE>", PictureShowArgs{}, true);
    // Pictures are numbered -5, 0, 3, 100 and 100000 in order. The index is the first with a
    // number at or above the one asked for: -4 finds 0 at index 1, 101 finds 100000 at index 4,
    // and past the end gives 5.
    const std::pair<int32_t, int32_t> cases[] = {
        {INT32_MIN, 0}, {-6, 0},  {-5, 0},  {-4, 1},     {0, 1},      {1, 2},         {3, 2},
        {4, 3},         {100, 3}, {101, 4}, {100000, 4}, {100001, 5}, {INT32_MAX, 5},
    };
    for (const auto& [number, index] : cases)
        EXPECT_EQ(FindPictureIndex(number), index) << number;

    // Many pictures: the sampled index must still find every number.
    ShowPictureRange(1000, 3000, "<SQUARE>", PictureShowArgs{}, true);
    UpdatePictures();
    for (int32_t n : {999, 1000, 1500, 2999, 3000, 3001})
        EXPECT_EQ(Game_PictureList.pictures[static_cast<size_t>(FindPictureIndex(n))].number,
                  n <= 3000 ? std::max(n, 1000) : 100000)
            << n;
}

TEST_F(PictureCommand, CopiesAndMovesToOtherNumbers) {
    AddGrid();
    StartEmpty();
    PictureShowArgs a;
    a.x = 8;
    ShowPictureRange(1, 1, "grid.tga", a, false);
    // One filter, effect code 24, is applied to picture 1 and then copied to 5 to 7.
    ApplyPictureEffectRange(1, 1, 24, 0, 0, 0, 0);
    CopyPictureNumbers(5, 7, 1, false);
    for (int32_t n : {1, 5, 6, 7}) {
        ASSERT_TRUE(Exists(n)) << n;
        EXPECT_EQ(Picture(n).fileName, "grid.tga");
        EXPECT_EQ(Picture(n).filters.size(), 1u);
    }
    // Each copy has its own baked image rather than sharing the original's.
    EXPECT_NE(Picture(5).bakedImage, Picture(1).bakedImage);
    // With true the picture moves: number 1 is gone and 10 exists.
    CopyPictureNumbers(10, 10, 1, true);
    EXPECT_FALSE(Exists(1));
    EXPECT_TRUE(Exists(10));
    // The copies draw their own filtered image once the original is gone.
    ErasePictureNow(Picture(10));
    RunFrames(1);
    EXPECT_EQ(ScreenGame::Pixel(9, 1), 0x00FFFFu);

    // A copy onto itself, or from a missing number, changes nothing.
    CopyPictureNumbers(5, 5, 5, false);
    CopyPictureNumbers(20, 22, 99, false);
    // Copying 5 onto 5 and copying from missing 99 add nothing; 5, 6 and 7 remain.
    EXPECT_EQ(Game_PictureList.pictures.size(), 3u);
}

// Each copy of a filtered picture bakes its own image: copies over a range
// of forty thousand numbers stop at the handle limit with its report.
TEST_F(PictureCommand, CopiesOfAFilteredPictureStopAtTheHandleLimit) {
    AddGrid();
    StartEmpty();
    ShowPictureRange(1, 1, "grid.tga", PictureShowArgs{}, false);
    ApplyPictureEffectRange(1, 1, 24, 0, 0, 0, 0);
    // Forty thousand copies would each need an image handle. The count stops below the limit, and
    // a report with "32000" is made.
    CopyPictureNumbers(2, 40001, 1, false);
    EXPECT_LT(Img_CountHandles(), kMaxImageHandles);
    EXPECT_GT(Game_PictureList.pictures.size(), 1000u);
    EXPECT_LT(Game_PictureList.pictures.size(), 40001u);
    EXPECT_NE(NewReports().find("32000"), std::string::npos);
    // Drawing still works.
    EXPECT_EQ(RunFrames(1), 1);
}

TEST_F(PictureCommand, EffectStepping) {
    AddSolid("red.tga", kRed);
    StartEmpty();
    ShowPictureRange(1, 1, "red.tga", PictureShowArgs{}, false);
    Game_Picture& p = Picture(1);
    struct Case {
        int32_t code, a, b, frames;
        int32_t (*read)(const Game_Picture&);
        std::vector<int32_t> values;  // after each frame
    } const cases[] = {
        {2, 40, 0, 4, [](const Game_Picture& q) { return CurrentX(q.slide); }, {10, 20, 30, 40, 40}},
        {11, 0, -8, 2, [](const Game_Picture& q) { return CurrentY(q.localShift); }, {-4, -8, -8}},
        {13, 900, 0, 3, [](const Game_Picture& q) { return CurrentValue(q.extraAngle); }, {300, 600, 900}},
        {14,
         -255,
         0,
         5,
         [](const Game_Picture& q) { return CurrentValue(q.extraOpacity); },
         {-51, -102, -153, -204, -255}},
        {10,
         2,
         4,
         2,
         [](const Game_Picture& q) { return q.patternAnimation.current; },
         {2, 3, 3, 4, 4, 3, 3, 2}},
    };
    for (const Case& c : cases) {
        ApplyPictureEffect(p, c.code, c.a, c.b, 0, c.frames);
        std::vector<int32_t> seen;
        for (size_t i = 0; i < c.values.size(); ++i) {
            StepPictureEffects(p);
            seen.push_back(c.read(p));
        }
        EXPECT_EQ(seen, c.values) << "code " << c.code;
        ApplyPictureEffect(p, 25, 0, 0, 0, 0);
    }

    // A pulse of one frame and flashes of no length divide by nothing.
    ApplyPictureEffect(p, 17, 100, 0, 0, 1);
    ApplyPictureEffect(p, 0, 100, 0, 0, 0);
    RunFrames(2);
    EXPECT_EQ(ScreenGame::Pixel(1, 1), kRed);
}

TEST_F(PictureCommand, BreathingZoomRestsThroughItsPause) {
    AddSolid("red.tga", kRed);
    StartEmpty();
    ShowPictureRange(1, 1, "red.tga", PictureShowArgs{}, false);
    Game_Picture& p = Picture(1);
    auto zoomsAfterSteps = [&](size_t steps) {
        std::vector<int32_t> seen;
        for (size_t i = 0; i < steps; ++i) {
            StepPictureEffects(p);
            PictureFrame frame;
            EXPECT_TRUE(PictureGeometry(p, &frame));
            seen.push_back(static_cast<int32_t>(frame.zoomX));
        }
        return seen;
    };
    // Amplitude 40, pause 3, four frames each way: the zoom swells and falls
    // back over eight frames, then rests for the pause before the next breath.
    ApplyPictureEffect(p, 7, 40, 0, 3, 4);
    EXPECT_EQ(zoomsAfterSteps(13),
              (std::vector<int32_t>{110, 120, 130, 140, 130, 120, 110, 100, 100, 100, 100, 110, 120}));

    // Any pause a script gives keeps the counter inside its range.
    for (int32_t pause : {INT32_MIN, -1, INT32_MAX}) {
        ApplyPictureEffect(p, 7, 40, 0, pause, 2);
        for (int i = 0; i < 6; ++i)
            StepPictureEffects(p);
        EXPECT_LE(p.breathing.counter, 4) << "pause " << pause;
    }
    p.breathing.counter = INT32_MIN;
    StepPictureEffects(p);
    // 4 is twice the last frame count of 2.
    EXPECT_EQ(p.breathing.counter, 4) << "a counter at its lowest starts a new breath";
    ApplyPictureEffect(p, 25, 0, 0, 0, 0);
}

TEST_F(PictureCommand, MouseOverATurnedRectangleAndAQuad) {
    game->AddImage("bar.tga", 40, 20, BlockPixels(1, 1, 40, 20, {kRed}));
    StartEmpty();
    PictureShowArgs turned;
    turned.x = 100;
    turned.y = 100;
    turned.anchor = 1;
    turned.angle = 900;
    ShowPictureRange(1, 1, "bar.tga", turned, false);
    PictureShowArgs quad;
    // Four corners make an uneven quad, so the cases test points inside and just outside its
    // slanted edges.
    quad.corners = {200, 100, 260, 100, 200, 130, 300, 160};
    ShowPictureRangeFourCorner(2, 2, "bar.tga", quad);
    RunFrames(1);
    struct Case {
        int32_t number, x, y, over;
    } const cases[] = {
        {1, 100, 100, 1}, {1, 100, 117, 1}, {1, 117, 100, 0}, {1, 85, 100, 0},
        {2, 210, 110, 1}, {2, 290, 150, 1}, {2, 290, 105, 0}, {2, 195, 120, 0},
    };
    for (const Case& c : cases) {
        platform::Input().mouseX = c.x;
        platform::Input().mouseY = c.y;
        RunFrames(1);
        EXPECT_EQ(PictureInformation(c.number, 8), c.over) << c.number << " at " << c.x << ", " << c.y;
    }
}

TEST_F(PictureCommand, ScriptsReadPictureInformation) {
    AddSolid("red.tga", kRed, 8);
    auto info = [](int32_t variable, int32_t number, int32_t item) {
        return Line(124, {::Var(variable), 4 << 12, number, item});
    };
    PictureLine shown = ShowImage(5, "red.tga", 33, 44);
    shown.zoom = 200;
    // Kind 4 reads picture items: x, y, item 2 (8 here, set through AddSolid), zoom 200 and item
    // 9. Picture 6 does not exist and gives 0 for item 9 and -1 for item 0; item 99 gives -1.
    Start({shown.Build(), info(1, 5, 0), info(2, 5, 1), info(3, 5, 2), info(4, 5, 7), info(5, 5, 9),
           info(6, 6, 9), info(7, 6, 0), info(8, 5, 99)});
    RunFrames(1);
    ASSERT_EQ(Var(kDone), 1);
    const int32_t expected[] = {33, 44, 8, 200, 1, 0, -1, -1};
    for (int32_t i = 0; i < 8; ++i)
        EXPECT_EQ(Var(i + 1), expected[i]) << "variable " << i + 1;
}
