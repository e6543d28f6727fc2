// Shows of pictures: the fade-in of a first show, a re-show during a move,
// anchor changes, the keep values, the tone word, the piece and handle
// limits, the shape names and the cut form.
#include "screen/pictures/picture_show.h"

#include <sys/resource.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "base/engine_state.h"
#include "base/size_limits.h"
#include "map/game_map.h"
#include "platform/images/img.h"
#include "platform/system/sys.h"
#include "screen/pictures/picture_info.h"
#include "screen/pictures/picture_move.h"
#include "screen/pictures/picture_render.h"
#include "screen/pictures/picture_restore.h"
#include "screen/pictures/picture_sources.h"
#include "support/picture_fixture.h"

namespace {

// Fixture whose helpers each show one picture number as a range of one: show passes false as the
// last argument of ShowPictureRange, shape passes true.
class PictureShow : public PictureTest {
  protected:
    void show(int32_t number, const std::string& name, const PictureShowArgs& a) {
        ShowPictureRange(number, number, name, a, false);
    }
    // Width and height go into the split fields; for a shape they are its size in pieces, and for
    // a window image (see the skin test) they stay as its size.
    void shape(int32_t number, const std::string& name, int32_t w = 10, int32_t h = 10) {
        PictureShowArgs a = PictureAt(0, 0);
        a.splitX = w;
        a.splitY = h;
        ShowPictureRange(number, number, name, a, true);
    }
};

}  // namespace

// The 30-frame show starts at opacity 0. Halfway through, 15 of 30 frames, info 5 reads 128, half
// of 255 rounded up; after all 30 it reads 255. A show over 0 frames is full at once.
TEST_F(PictureShow, AFirstShowFadesInOverItsFrames) {
    AddSolid("red.tga", kRed);
    StartEmpty();
    show(1, "red.tga", PictureAt(0, 0, 30));
    EXPECT_EQ(Picture(1).opacityStart, 0);
    RunFrames(15);
    EXPECT_EQ(GetPictureInfo(Picture(1), 5), 128);
    RunFrames(15);
    EXPECT_EQ(GetPictureInfo(Picture(1), 5), 255);

    show(2, "red.tga", PictureAt(0, 0, 0));
    RunFrames(1);
    EXPECT_EQ(GetPictureInfo(Picture(2), 5), 255);
}

// The move runs from x 0 to 100 over 60 frames. The loop stops at 31 frames left, and the re-show
// starts one tick later at 30 left: 0 + 100 × 30 / 60 = 50. The counter then restarts at the
// re-show's 60 frames.
TEST_F(PictureShow, AReShowDuringAMoveStartsWhereTheMoveStandsOneTickLater) {
    AddSolid("red.tga", kRed);
    StartEmpty();
    show(1, "red.tga", PictureAt(0, 0));
    RunFrames(1);
    PictureMoveArgs move;
    move.x = 100;
    move.frames = 60;
    MovePicture(Picture(1), move);
    while (Picture(1).moveCounter > 31)
        RunFrames(1);
    show(1, "red.tga", PictureAt(100, 0, 60));
    EXPECT_EQ(Picture(1).xStart, 50.0);
    EXPECT_EQ(Picture(1).moveCounter, 60);
}

// The bar is 40 × 20 at 100,100. Right after the anchor change it still draws at 100,100. After 30
// frames anchor 1 centres it: 100 - 40 / 2 = 80, 100 - 20 / 2 = 90. Anchor 4 at once puts the
// point at its bottom-right: 100 - 40 = 60, 100 - 20 = 80.
TEST_F(PictureShow, AnAnchorChangeDoesNotMoveThePicture) {
    game->AddImage("bar.tga", 40, 20, BlockPixels(1, 1, 40, 20, {kRed}));
    StartEmpty();
    show(1, "bar.tga", PictureAt(100, 100));
    RunFrames(1);
    PictureShowArgs centred = PictureAt(100, 100, 30);
    centred.anchor = 1;
    show(1, "bar.tga", centred);
    DrawPicture(Picture(1), 0);
    EXPECT_EQ(Picture(1).screenLeft, 100.0);
    EXPECT_EQ(Picture(1).screenTop, 100.0);
    RunFrames(30);
    EXPECT_EQ(Picture(1).screenLeft, 80.0);
    EXPECT_EQ(Picture(1).screenTop, 90.0);

    centred.frames = 0;
    centred.anchor = 4;
    show(1, "bar.tga", centred);
    DrawPicture(Picture(1), 0);
    EXPECT_EQ(Picture(1).screenLeft, 60.0);
    EXPECT_EQ(Picture(1).screenTop, 80.0);
}

// The tone word packs red, green and blue as 200, 100 and 0. Here 100 gives 0, 200 gives 254 and 0
// gives -254.
TEST_F(PictureShow, KeepValuesAndTheToneWord) {
    game->AddImage("two.tga", 8, 4, BlockPixels(2, 1, 4, 4, {kRed, kBlue}));
    StartEmpty();
    PictureShowArgs a = PictureAt(0, 0);
    a.splitX = 2;
    a.pattern = 2;
    a.opacity = 200;
    a.zoomX = 150;
    a.zoomY = 50;
    a.angle = 300;
    a.blendWord = 1;
    a.toneWord = 200 * 65536 + 100 * 256 + 0;
    show(1, "two.tga", a);
    Game_Picture& p = Picture(1);
    EXPECT_EQ(p.toneTarget, (std::array<int32_t, 3>{254, 0, -254}));

    // Each keep marker, together with blend 15 and kPictureToneKeep, leaves the earlier target as
    // it was.
    PictureShowArgs keep = PictureAt(0, 0);
    keep.splitX = 2;
    keep.pattern = keep.opacity = keep.zoomX = keep.zoomY = keep.angle = kPictureKeep;
    keep.blendWord = 15;
    keep.toneWord = kPictureToneKeep;
    show(1, "two.tga", keep);
    EXPECT_EQ(p.patternTarget, 2);
    EXPECT_EQ(p.opacityTarget, 200);
    EXPECT_EQ(p.zoomXTarget, 150.0);
    EXPECT_EQ(p.zoomYTarget, 50.0);
    EXPECT_EQ(p.angleTarget, 300);
    EXPECT_EQ(p.blendTarget, 1);
    EXPECT_EQ(p.toneTarget, (std::array<int32_t, 3>{254, 0, -254}));
}

// A zero split is raised to 1 with no report; with TestPlay set, the same show reports "Picture 2
// has" and still shows. 100 × 100 = 10,000 pieces is refused and erased, while 99 × 101 = 9,999
// shows.
TEST_F(PictureShow, PieceLimits) {
    AddSolid("red.tga", kRed, 200);
    StartEmpty();
    PictureShowArgs a = PictureAt(0, 0);
    a.splitX = 0;
    a.splitY = 5;
    show(1, "red.tga", a);
    EXPECT_EQ(Picture(1).splitX, 1);
    EXPECT_EQ(Picture(1).splitY, 5);
    EXPECT_EQ(NewReports(), "");
    TestPlay = 1;
    show(2, "red.tga", a);
    EXPECT_NE(NewReports().find("Picture 2 has"), std::string::npos);
    EXPECT_EQ(Picture(2).splitX, 1);
    EXPECT_FALSE(Picture(2).erased);

    a.splitX = a.splitY = 100;
    show(3, "red.tga", a);
    EXPECT_TRUE(Picture(3).erased);
    EXPECT_NE(NewReports().find("10,000"), std::string::npos);
    a.splitX = 99;
    a.splitY = 101;
    show(4, "red.tga", a);
    EXPECT_FALSE(Picture(4).erased);
}

// Derived one-pixel images raise the handle count to 31990. Ten more pieces would bring it to
// 32000 and the picture is erased, while nine are let through. The filler is deleted afterwards.
TEST_F(PictureShow, TheHandleLimitRefusesPiecesThatWouldReach32000) {
    AddSolid("red.tga", kRed, 10);
    StartEmpty();
    const KitHandle base = Img_MakeImage(4, 4);
    std::vector<KitHandle> filler;
    while (Img_CountHandles() < 31990)
        filler.push_back(Img_DeriveImage(0, 0, 1, 1, base));
    PictureShowArgs a = PictureAt(0, 0);
    a.splitX = 10;
    show(1, "red.tga", a);
    EXPECT_TRUE(Picture(1).erased);
    a.splitX = 9;
    show(2, "red.tga", a);
    EXPECT_FALSE(Picture(2).erased);
    for (KitHandle h : filler)
        Sys_DeleteHandle(h);
}

// 1 to 10000 is 10,000 numbers and gives no report. 0 to 10000 adds number 0, warns with the range
// in its text and still shows all 10,001, the list ending at 10000. A reversed range adds nothing.
TEST_F(PictureShow, ARangeOfTenThousandOrMoreNumbersWarnsAndGoesOn) {
    StartEmpty();
    PictureShowArgs a = PictureAt(0, 0);
    ShowPictureRange(1, 10000, "<SQUARE>", a, true);
    EXPECT_EQ(NewReports(), "");
    ShowPictureRange(0, 10000, "<SQUARE>", a, true);
    EXPECT_NE(NewReports().find("0 - 10000"), std::string::npos);
    EXPECT_EQ(Game_PictureList.pictures.size(), 10001u);
    EXPECT_EQ(Game_PictureList.pictures.back().number, 10000);
    ShowPictureRange(5, 4, "<SQUARE>", a, true);
    EXPECT_EQ(Game_PictureList.pictures.size(), 10001u);
}

TEST_F(PictureShow, ARangeTooLargeToHoldIsCut) {
    StartEmpty();
    // About four billion numbers; the list holds only kMaxPicturesPerShow of them.
    ShowPictureRange(-2000000000, 2000000000, "<SQUARE>", PictureAt(0, 0), true);
    EXPECT_EQ(Game_PictureList.pictures.size(), static_cast<size_t>(kMaxPicturesPerShow));
}

TEST_F(PictureShow, ShapeNames) {
    StartEmpty();
    struct Case {
        const char* name;
        int32_t kind;
        int32_t parameter;
        int32_t fill;
        int32_t thickness;
    };
    const Case cases[] = {
        {"<SQUARE>", 0, -1, 1, 1},       {"<SQUARE>FRAME", 0, -1, 0, 1}, {"<LINE>", 1, -1, 1, 1},
        {"<LINE-5>", 1, -1, 1, 5},       {"<LINE-0>", 1, -1, 1, 1},      {"<LINE>FRAME", 1, -1, 1, 1},
        {"<CIRCLE>", 2, -1, 1, 1},       {"<TRI-UP>", 3, 4, 1, 1},       {"<TRI-DOWN>FRAME", 3, 1, 0, 1},
        {"<TRI-LEFT>", 3, 2, 1, 1},      {"<TRI-RIGHT>", 3, 3, 1, 1},    {"<GRADX-999-000>", 4, 999000, 1, 1},
        {"<GRADY-000-009>", 5, 9, 1, 1},
    };
    int32_t number = 1;
    for (const Case& c : cases) {
        shape(number, c.name);
        const Game_Picture& p = Picture(number);
        EXPECT_EQ(p.shapeKind, c.kind) << c.name;
        EXPECT_EQ(p.shapeParameter, c.parameter) << c.name;
        EXPECT_EQ(p.shapeFill, c.fill) << c.name;
        EXPECT_EQ(p.lineThickness, c.thickness) << c.name;
        EXPECT_FALSE(p.erased) << c.name;
        ++number;
    }
    EXPECT_EQ(NewReports(), "");

    // An unknown direction keeps the picture and its earlier parameter 4 and reports the valid
    // directions. A two-digit gradient or an unknown shape erases the picture.
    shape(50, "<TRI-UP>");
    shape(50, "<TRI-SIDEWAYS>");
    EXPECT_EQ(Picture(50).shapeParameter, 4);
    EXPECT_FALSE(Picture(50).erased);
    EXPECT_NE(NewReports().find("DOWN, LEFT, RIGHT, UP"), std::string::npos);

    for (const char* bad : {"<GRADX-99-00>", "<STAR>"}) {
        shape(60, bad);
        EXPECT_TRUE(Picture(60).erased) << bad;
    }
    EXPECT_NE(NewReports().find("no corresponding mode shapes"), std::string::npos);
}

// A 24 × 24 image in 3 × 3 blocks gives nine pieces while the split fields, and info 2, keep the
// size 100. A missing file erases the picture.
TEST_F(PictureShow, AWindowPictureKeepsItsSizeInTheSplitFields) {
    game->AddImage("skin.tga", 24, 24,
                   BlockPixels(3, 3, 8, 8, {kRed, kGreen, kBlue, kWhite, kRed, kGreen, kBlue, kWhite, kRed}));
    StartEmpty();
    shape(1, "skin.tga", 100, 60);
    EXPECT_EQ(Picture(1).splitX, 100);
    EXPECT_EQ(Picture(1).splitY, 60);
    EXPECT_EQ(Picture(1).pieces.size(), 9u);
    EXPECT_EQ(GetPictureInfo(Picture(1), 2), 100);
    shape(2, "missing.tga", 100, 60);
    EXPECT_TRUE(Picture(2).erased);
}

// The cut prefix is stripped from the file name. X0-8 gives a piece width of 8, so the ground at x
// 9 stays.
TEST_F(PictureShow, TheCutFormDrawsARectangleOfEachPiece) {
    AddGrid();
    StartEmpty();
    show(1, "<CUT/X0-8/Y0-8>grid.tga", PictureAt(0, 0));
    const Game_Picture& p = Picture(1);
    EXPECT_EQ(p.fileName, "grid.tga");
    EXPECT_EQ(p.cutFlag, 1);
    EXPECT_EQ(p.pieceWidthTarget, 8);
    const uint32_t ground = ScreenGame::Pixel(9, 1);
    RunFrames(1);
    EXPECT_EQ(ScreenGame::Pixel(1, 1), kRed);
    EXPECT_EQ(ScreenGame::Pixel(9, 1), ground);

    // X4-900 is clamped to the 16-pixel image, giving 16 - 4 = 12. Y-50 is raised to 0 and its end
    // clamped, giving 16.
    show(2, "<CUT/X4-900/Y-50-900>grid.tga", PictureAt(100, 0));
    EXPECT_EQ(Picture(2).cutX, 4);
    EXPECT_EQ(Picture(2).cutY, 0);
    EXPECT_EQ(Picture(2).cutWidth, 12);
    EXPECT_EQ(Picture(2).cutHeight, 16);
    RunFrames(1);
    EXPECT_EQ(ScreenGame::Pixel(101, 1), kRed);
    EXPECT_EQ(ScreenGame::Pixel(105, 1), kGreen);
}

// With blend flag 0x100 the target is a map position. ScrollX of 160 is 40 pixels, so x 100
// becomes 140. Info 0 reads it back as 140 - 40 = 100, and after scrolling to 50 as 140 - 50 = 90.
TEST_F(PictureShow, ScrollingPicturesHoldTheirPlaceOnTheMap) {
    AddSolid("red.tga", kRed);
    game->options.mapWidth = 60;
    StartEmpty();
    CurrentMap.ScrollX = 40 * 4;
    PictureShowArgs a = PictureAt(100, 10);
    a.blendWord = 0x100;
    show(1, "red.tga", a);
    EXPECT_EQ(Picture(1).xTarget, 140.0);
    EXPECT_EQ(GetPictureInfo(Picture(1), 0), 100);
    CurrentMap.ScrollX = 50 * 4;
    EXPECT_EQ(GetPictureInfo(Picture(1), 0), 90);

    // A relative move of 5 adds to the map position: 145. Dropping the flag turns it into a screen
    // position at the current scroll: 145 - 50 = 95.
    a.x = 5;
    a.relative = true;
    show(1, "red.tga", a);
    EXPECT_EQ(Picture(1).xTarget, 145.0);
    a.blendWord = 0;
    a.x = 0;
    show(1, "red.tga", a);
    EXPECT_EQ(Picture(1).scrollWithMap, 0);
    EXPECT_EQ(Picture(1).xTarget, 95.0);
}

// A missing file and a PNG cut short after its signature are both named in the reports, and
// neither picture remains after the frames.
TEST_F(PictureShow, AMissingOrDamagedImageIsReportedOnceAndShowsNothing) {
    game->AddFile("broken.png", {0x89, 'P', 'N', 'G', 1, 2, 3});
    StartEmpty();
    show(1, "missing.tga", PictureAt(0, 0));
    EXPECT_FALSE(Exists(1) && !Picture(1).erased);
    show(2, "broken.png", PictureAt(0, 0));
    const std::string reports = NewReports();
    EXPECT_NE(reports.find("missing.tga"), std::string::npos);
    EXPECT_NE(reports.find("broken.png"), std::string::npos);
    RunFrames(5);
    EXPECT_EQ(NewReports(), reports);
    EXPECT_FALSE(Exists(1));
    EXPECT_FALSE(Exists(2));
}

TEST_F(PictureShow, MoviesOfOtherKindsAreReportedAsUnsupported) {
    // Sixty-four zero bytes under an mp4 name.
    game->AddFile("intro.mp4", std::vector<uint8_t>(64, 0));
    StartEmpty();
    show(1, "intro.mp4", PictureAt(0, 0));
    EXPECT_NE(NewReports().find("intro.mp4"), std::string::npos);
    EXPECT_NE(NewReports().find("only OGV"), std::string::npos);
}

// A path climbing out of the game folder and an absolute path both leave no picture.
TEST_F(PictureShow, PathsOutsideTheGameFolderAreNotRead) {
    StartEmpty();
    show(1, "../../etc/passwd", PictureAt(0, 0));
    show(2, "/etc/passwd", PictureAt(0, 0));
    RunFrames(1);
    EXPECT_FALSE(Exists(1));
    EXPECT_FALSE(Exists(2));
}

// One file shown under three splits: each split has its entry and its
// pieces, all cut from one image loaded once, which stays while any of them
// is shown (a graphics restore keeps it shared) and goes with the last.
// Each split once loaded the file again and held it on its own.
TEST_F(PictureShow, OneFileUnderManySplitsIsLoadedOnce) {
    AddGrid();
    StartEmpty();
    // Eight handles are added: the whole image once, then 1, 4 and 2 pieces for the 1 × 1, 2 × 2
    // and 2 × 1 splits. The pattern picks which piece shows: 4 of 2 × 2 is white, 2 of 2 × 1 is
    // green.
    const int handlesBefore = Img_CountHandles();
    const auto shown = [&](int32_t number, int32_t splitX, int32_t splitY, int32_t pattern) {
        PictureShowArgs a = PictureAt(20 * number, 0);
        a.splitX = splitX;
        a.splitY = splitY;
        a.pattern = pattern;
        show(number, "grid.tga", a);
    };
    shown(1, 1, 1, 1);
    shown(2, 2, 2, 4);
    shown(3, 2, 1, 2);
    const auto& entries = PictureImageCache.entries;
    ASSERT_EQ(entries.size(), 3u);
    const KitHandle whole = entries[0].whole;
    EXPECT_EQ(entries[1].whole, whole);
    EXPECT_EQ(entries[2].whole, whole);
    EXPECT_EQ(Img_CountHandles(), handlesBefore + 1 + 1 + 4 + 2);
    RunFrames(1);
    EXPECT_EQ(ScreenGame::Pixel(21, 1), kRed);
    EXPECT_EQ(ScreenGame::Pixel(41, 1), kWhite);
    EXPECT_EQ(ScreenGame::Pixel(61, 1), kGreen);

    RestorePictureGraphics(1);
    ASSERT_EQ(entries.size(), 3u);
    EXPECT_EQ(entries[1].whole, entries[0].whole);
    EXPECT_EQ(entries[2].whole, entries[0].whole);
    RunFrames(1);
    EXPECT_EQ(ScreenGame::Pixel(41, 1), kWhite);

    // The file stays cached while a picture shows it.
    ErasePicture(Picture(1), 0, 0, 0);
    // With pictures 1 and 3 erased, the entries stay. After their two entries are removed, the
    // shared image is still valid (size 0 with null outputs) because picture 2 still uses it.
    // Erasing picture 2 empties the cache, frees the image (-1) and returns the handle count to
    // where it began.
    ErasePicture(Picture(3), 0, 0, 0);
    RunFrames(2);
    ASSERT_EQ(entries.size(), 3u);
    const KitHandle last = entries[0].whole;
    RemovePictureCacheEntry(0);
    RemovePictureCacheEntry(1);
    EXPECT_EQ(Img_GetSize(last, nullptr, nullptr), 0);
    RunFrames(1);
    EXPECT_EQ(ScreenGame::Pixel(41, 1), kWhite);
    ErasePicture(Picture(2), 0, 0, 0);
    RunFrames(2);
    EXPECT_TRUE(entries.empty());
    EXPECT_EQ(Img_GetSize(last, nullptr, nullptr), -1);
    EXPECT_EQ(Img_CountHandles(), handlesBefore);
}

namespace {

// The address space in use now, from the kernel.
uint64_t addressSpaceInUse() {
    // VmSize is given in kilobytes, hence the factor of 1024. If the line is absent the result is
    // 0.
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmSize:", 0) == 0) return std::stoull(line.substr(7)) * 1024;
    return 0;
}

}  // namespace

// A picture of the screen captures the screen into images of the screen's
// size. Where memory cannot hold them (here the address space ends half a
// megabyte past what the game holds), the capture fails as one past the
// budget of images held does, the picture shows nothing and the frames go on.
// The failed allocation once ended the process within the frame.
TEST(PictureShowDeathTest, AScreenCaptureThatMemoryCannotHoldFailsAndTheFramesGoOn) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the sanitizer reserves far more address space than it uses";
#endif
    // The threadsafe style runs the lambda in a fresh child process, so the address-space limit
    // stays in that child.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const auto play = [] {
        ScreenGame game;
        // Exit code 2 marks a failed start, apart from the 0 that the test expects.
        if (!game.Start()) std::_Exit(2);
        game.RunFrames(2);
        rlimit limit{};
        // The address-space limit sits half a megabyte above what the game already holds, so the
        // screen-sized capture images cannot fit.
        limit.rlim_cur = addressSpaceInUse() + (512 << 10);
        limit.rlim_max = RLIM_INFINITY;
        setrlimit(RLIMIT_AS, &limit);
        ShowPictureRange(1, 1, "<SCREENSHOT>", PictureAt(0, 0), false);
        game.RunFrames(5);
        // The line is printed only if five frames ran after the failed capture. _Exit then ends
        // the child without running destructors under the lowered limit.
        std::fprintf(stderr, "frames ran\n");
        std::_Exit(0);
    };
    EXPECT_EXIT(play(), testing::ExitedWithCode(0), "frames ran");
}
