// Where pictures stand: the anchors at two zooms, turned pictures about
// their centre, four corners, the pieces of a split image, and the wrap of
// pictures that scroll with a looping map.
#include "screen/pictures/picture_geometry.h"
#include "base/engine_state.h"
#include "map/game_map.h"
#include "screen/pictures/picture_show.h"
#include "support/picture_fixture.h"

namespace {

class PictureGeometryTest : public PictureTest {
  protected:
    PictureFrame frameOf(int32_t number) {
        PictureFrame f;
        EXPECT_TRUE(PictureGeometry(Picture(number), &f));
        return f;
    }
    // A red 40 x 20 bar as picture 1 at (100, 100), turned a quarter.
    void showTurnedBar() {
        game->AddImage("bar.tga", 40, 20, BlockPixels(1, 1, 40, 20, {kRed}));
        StartEmpty();
        PictureShowArgs a;
        a.x = 100;
        a.y = 100;
        a.angle = 900;
        ShowPictureRange(1, 1, "bar.tga", a, false);
    }
};

}  // namespace

TEST_F(PictureGeometryTest, AnchorsAtTwoZooms) {
    game->AddImage("bar.tga", 40, 20, BlockPixels(1, 1, 40, 20, {kRed}));
    StartEmpty();
    struct Case {
        int32_t anchor, zoom;
        double left, top, right, bottom;
    } const cases[] = {
        {0, 100, 100, 100, 140, 120}, {1, 100, 80, 90, 120, 110},   {2, 100, 100, 80, 140, 100},
        {3, 100, 60, 100, 100, 120},  {4, 100, 60, 80, 100, 100},   {5, 100, 80, 100, 120, 120},
        {6, 100, 80, 80, 120, 100},   {0, 200, 100, 100, 180, 140}, {1, 200, 60, 80, 140, 120},
        {4, 50, 80, 90, 100, 100},
    };
    for (const Case& c : cases) {
        PictureShowArgs a;
        a.x = a.y = 100;
        a.anchor = c.anchor;
        a.zoomX = a.zoomY = c.zoom;
        ShowPictureRange(1, 1, "bar.tga", a, false);
        const PictureFrame f = frameOf(1);
        EXPECT_EQ(f.form, PictureForm::Plain);
        EXPECT_EQ((std::array<double, 4>{f.left, f.top, f.right, f.bottom}),
                  (std::array<double, 4>{c.left, c.top, c.right, c.bottom}))
            << "anchor " << c.anchor << " zoom " << c.zoom;
        ShowPictureRange(1, 1, "<SQUARE>", PictureShowArgs{}, true);
    }
}

TEST_F(PictureGeometryTest, TurnedPicturesTurnAboutTheirCentre) {
    showTurnedBar();
    PictureFrame f = frameOf(1);
    EXPECT_EQ(f.form, PictureForm::Rotated);
    EXPECT_EQ(f.pointX, 120.0);
    EXPECT_EQ(f.pointY, 110.0);
    RunFrames(1);
    // A quarter turn stands the bar on end about its centre.
    EXPECT_EQ(ScreenGame::Pixel(120, 95), kRed);
    EXPECT_NE(ScreenGame::Pixel(102, 110), kRed);
}

// A turned picture whose move changes its anchor runs its centre straight
// from the start's centre to the target's.
TEST_F(PictureGeometryTest, ATurnedPictureMovingBetweenAnchorsRunsBetweenTheirCentres) {
    showTurnedBar();
    Game_Picture& p = Picture(1);
    p.anchorStart = 4;   // bottom right: the centre at (80, 90)
    p.anchorTarget = 0;  // top left: the centre at (120, 110)
    p.moveTotal = 10;
    struct Case {
        int32_t counter;
        double x, y;
    } const cases[] = {{10, 80, 90}, {5, 100, 100}, {2, 112, 106}, {0, 120, 110}};
    for (const Case& c : cases) {
        p.moveCounter = c.counter;
        const PictureFrame f = frameOf(1);
        EXPECT_EQ(f.form, PictureForm::Rotated);
        EXPECT_EQ(f.pointX, c.x) << c.counter;
        EXPECT_EQ(f.pointY, c.y) << c.counter;
    }
}

TEST_F(PictureGeometryTest, FourCornersAndSplitPieces) {
    AddGrid();
    StartEmpty();
    PictureShowArgs quad;
    quad.corners = {10, 10, 50, 10, 10, 30, 90, 60};
    ShowPictureRangeFourCorner(1, 1, "grid.tga", quad);
    const PictureFrame f = frameOf(1);
    EXPECT_EQ(f.form, PictureForm::FourCorner);
    EXPECT_EQ(f.corners, (std::array<double, 8>{10, 10, 50, 10, 10, 30, 90, 60}));

    PictureShowArgs split;
    split.x = 200;
    split.splitX = split.splitY = 2;
    split.pattern = 4;
    ShowPictureRange(2, 2, "grid.tga", split, false);
    const PictureFrame g = frameOf(2);
    EXPECT_EQ(g.right - g.left, 8.0);
    RunFrames(1);
    EXPECT_EQ(ScreenGame::Pixel(201, 1), kWhite);
    EXPECT_EQ(ScreenGame::Pixel(12, 12), kRed);
}

// A 320 x 240 game draws at twice the size: the wrap of a picture that scrolls
// with a looping map is bounded by the screen's own width and height, not by
// the game's.
TEST_F(PictureGeometryTest, MapScrollingPicturesWrapAgainstTheScreenSize) {
    game->options.screenWidth = 320;
    game->options.screenHeight = 240;
    game->options.tileSize = 16;
    game->AddImage("bar.tga", 40, 20, BlockPixels(1, 1, 40, 20, {kRed}));
    StartEmpty();
    ASSERT_EQ(PixelScale, 2);
    ASSERT_EQ(ScreenWidth, 640);
    struct Case {
        int32_t mapWidth, mapHeight;  // tiles
        double x, y;                  // centre after the scroll
        int32_t shiftX, shiftY;
    } const cases[] = {
        {50, 40, 1300, 100, -800, 0},  // one lap on, within the screen's width
        {50, 40, -300, 100, 800, 0},   // one lap back
        {50, 40, 100, 1040, 0, -640},  // one lap down, within the screen's height
        {50, 40, 700, 100, 0, 0},      // out of range either way: put back
        {12, 40, -100, 100, 0, 0},     // a map narrower than the screen is centred
        {12, 40, 400, 100, 0, 0},
    };
    for (const Case& c : cases) {
        CurrentMap.Map.header.width = c.mapWidth;
        CurrentMap.Map.header.height = c.mapHeight;
        CurrentMap.LoopX = CurrentMap.LoopY = 1;
        CurrentMap.ScrollX = 40 * 4;
        CurrentMap.ScrollY = 20 * 4;
        PictureShowArgs a;
        a.x = c.x + 40;
        a.y = c.y + 20;
        a.anchor = 1;
        ShowPictureRange(1, 1, "bar.tga", a, false);
        Game_Picture& p = Picture(1);
        p.scrollWithMap = 1;
        const PictureFrame f = frameOf(1);
        EXPECT_EQ(p.wrapShiftX, c.shiftX) << c.mapWidth << " at " << c.x;
        EXPECT_EQ(p.wrapShiftY, c.shiftY) << c.mapHeight << " at " << c.y;
        EXPECT_EQ(f.left, c.x - 20 + c.shiftX) << c.x;
        EXPECT_EQ(f.top, c.y - 10 + c.shiftY) << c.y;
    }
}

// A far position and a long move: the distance times the move's counter
// passes 64 bits, and the picture still stands between start and target.
TEST_F(PictureGeometryTest, FarPositionsOverLongMovesStayBetweenStartAndTarget) {
    game->AddImage("bar.tga", 40, 20, BlockPixels(1, 1, 40, 20, {kRed}));
    StartEmpty();
    ShowPictureRange(1, 1, "bar.tga", PictureShowArgs{}, false);
    Game_Picture& p = Picture(1);
    p.xStart = -1.0e15;
    p.xTarget = 1.0e15;
    p.yStart = p.yTarget = 0.0;
    p.moveTotal = INT32_MAX;
    p.moveCounter = INT32_MAX - 1;
    const PictureFrame f = frameOf(1);
    const long double expected = 1.0e15L + (-2.0e15L * (INT32_MAX - 1)) / INT32_MAX;
    EXPECT_GE(f.left, -1.0e15);
    EXPECT_LE(f.left, 1.0e15);
    EXPECT_NEAR(f.left, static_cast<double>(expected), 2.0);
}
