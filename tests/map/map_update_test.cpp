// The camera, the scroll command's scroll, shake, zoom and the tile command's
// autotile linking.
#include <gtest/gtest.h>

#include "map/game_map.h"
#include "map/game_player.h"
#include "shell/engine_globals.h"
#include "state/system_state.h"
#include "support/map_game.h"

class MapUpdate : public MapGameTest {};

TEST_F(MapUpdate, ScrollLimitsAndLoops) {
    Start(OpenMap(10, 8), 0, 0);
    CurrentMap.ScrollRight(100);
    EXPECT_EQ(CurrentMap.ScrollX, 0) << "a map narrower than the screen keeps 0";
    CurrentMap.ScrollLeft(100);
    EXPECT_EQ(CurrentMap.ScrollX, 0);
}

TEST_F(MapUpdate, LoopingScrollWrapsOnlyLeftAndUp) {
    Start(OpenMap(10, 8, 3), 0, 0);
    const int32_t lap = 10 * 32 * 4;
    CurrentMap.ScrollX = 0;
    CurrentMap.ScrollLeft(4);
    EXPECT_EQ(CurrentMap.ScrollX, lap - 4);
    CurrentMap.ScrollRight(4);
    EXPECT_EQ(CurrentMap.ScrollX, lap);
    CurrentMap.ScrollY = 0;
    CurrentMap.ScrollUp(8);
    EXPECT_EQ(CurrentMap.ScrollY, 8 * 32 * 4 - 8);
}

TEST_F(MapUpdate, ScrollCommandMovesInAStraightLine) {
    Start(OpenMap(30, 30), 0, 0);
    ASSERT_EQ(CurrentMap.ScrollY, 0);
    CurrentMap.StartScroll(0, 400, 3);
    EXPECT_EQ(CurrentMap.scroll.stepY, 16);
    EXPECT_EQ(CurrentMap.scroll.stepX, 1);
    EXPECT_EQ(CurrentMap.scroll.distanceX, 0);
    RunFrames(24);
    EXPECT_EQ(CurrentMap.ScrollY, 24 * 16);
    RunFrames(1);
    EXPECT_EQ(CurrentMap.ScrollY, 400);
    EXPECT_EQ(CurrentMap.scroll.distanceY, 0);
    RunFrames(3);
    EXPECT_EQ(CurrentMap.ScrollY, 400);

    // Both axes share the speed by their part of the distance.
    CurrentMap.StartScroll(300, -400, 5);
    EXPECT_EQ(CurrentMap.scroll.stepX, 64 * 300 / 500);
    EXPECT_EQ(CurrentMap.scroll.stepY, 64 * 400 / 500);
    EXPECT_EQ(CurrentMap.scroll.directionX, 6);
    EXPECT_EQ(CurrentMap.scroll.directionY, 8);
    // Speed 8 moves the whole distance in one frame.
    CurrentMap.StartScroll(0, -400, 8);
    RunFrames(1);
    EXPECT_EQ(CurrentMap.ScrollY, 0);
}

TEST_F(MapUpdate, CameraCentresOnThePlayerWithinTheMap) {
    Start(OpenMap(40, 30), 20, 15);
    // Screen 640 x 480: the player's half tile (40, 30) lands in the middle.
    EXPECT_EQ(CurrentMap.ScrollX, (2 * 40 + 2) * 32 - 2 * 640);
    EXPECT_EQ(CurrentMap.ScrollY, (2 * 30 + 2) * 32 - 2 * 480);
    CenterCamera(0, 0);
    EXPECT_EQ(CurrentMap.ScrollX, 0);
    CenterCamera(78, 58);
    EXPECT_EQ(CurrentMap.ScrollX, 4 * (40 * 32 - 640));
    EXPECT_EQ(CurrentMap.ScrollY, 4 * (30 * 32 - 480));
}

TEST_F(MapUpdate, CameraFollowsThePlayerUnlessLocked) {
    Start(OpenMap(40, 30), 20, 15);
    const int32_t before = CurrentMap.ScrollX;
    ASSERT_TRUE(CurrentPlayer.MoveRight(true));
    RunFrames(16);
    EXPECT_EQ(CurrentMap.ScrollX, before + 64);
    SystemState.ScrollLock = 1;
    ASSERT_TRUE(CurrentPlayer.MoveRight(true));
    RunFrames(16);
    EXPECT_EQ(CurrentMap.ScrollX, before + 64);
    // A pixel move drags the camera as well.
    SystemState.ScrollLock = 0;
    CurrentPlayer.SlideByPixels(10, 0);
    EXPECT_EQ(CurrentMap.ScrollX, before + 64 + 40);
    EXPECT_EQ(CurrentPlayer.pixelX, 10);
}

TEST_F(MapUpdate, ShakeSwingsAndStopsAtItsNextZero) {
    Start(OpenMap(10, 8), 0, 0);
    // Strength 2^2, speed 2^3: a swing of (8 x 4 x 64) / 10 = 204 per frame.
    CurrentMap.StartShake(2, 3, 1, 10);
    EXPECT_EQ(CurrentMap.shake.framesLeftX, 11);
    RunFrames(1);
    EXPECT_EQ(CurrentMap.shake.valueX, 204);
    EXPECT_EQ(CurrentMap.ShakeOffsetX, 32 * 204 / 2048);
    RunFrames(2);
    EXPECT_EQ(CurrentMap.shake.valueX, 612);
    EXPECT_EQ(CurrentMap.shake.directionX, -1) << "past 128 x strength it turns";
    RunFrames(1);
    EXPECT_EQ(CurrentMap.shake.valueX, 408);
    RunFrames(40);
    EXPECT_EQ(CurrentMap.shake.valueX, 0);
    EXPECT_EQ(CurrentMap.shake.framesLeftX, 0);
    EXPECT_EQ(CurrentMap.ShakeOffsetX, 0);
    EXPECT_EQ(CurrentMap.shake.valueY, 0) << "the other channel stays still";

    // A shake of duration 0 at rest stops at once.
    CurrentMap.StartShake(2, 3, 0, 0);
    RunFrames(1);
    EXPECT_EQ(CurrentMap.shake.valueY, 0);
    EXPECT_EQ(CurrentMap.shake.framesLeftY, 0);
    // Channels other than 0 and 1 do nothing.
    CurrentMap.StartShake(2, 3, 2, 10);
    EXPECT_EQ(CurrentMap.shake.framesLeftX, 0);
    EXPECT_EQ(CurrentMap.shake.framesLeftY, 0);
}

TEST_F(MapUpdate, ZoomInterpolatesAndContinuesFromWhereItIs) {
    Start(OpenMap(10, 8), 0, 0);
    CurrentMap.StartZoom(100, 50, 200, 10);
    EXPECT_EQ(CurrentMap.zoom.startX, 100) << "a zoom from none starts at the new centre";
    RunFrames(5);
    EXPECT_EQ(CurrentMap.ZoomPercent, 150);
    EXPECT_EQ(CurrentMap.ZoomX, 100);
    CurrentMap.StartZoom(0, 0, 100, 4);
    EXPECT_EQ(CurrentMap.zoom.startPercent, 150);
    EXPECT_EQ(CurrentMap.zoom.startX, 100);
    RunFrames(2);
    EXPECT_EQ(CurrentMap.ZoomPercent, 125);
    EXPECT_EQ(CurrentMap.ZoomX, 50);
    RunFrames(2);
    EXPECT_EQ(CurrentMap.ZoomPercent, 100);
    EXPECT_EQ(CurrentMap.ZoomX, 0);
}

TEST_F(MapUpdate, SetTilesLinksAutotiles) {
    Start(OpenMap(7, 7), 0, 0);
    auto cell = [](int x, int y) {
        return CurrentMap.Map.layers[0][static_cast<size_t>(x)][static_cast<size_t>(y)];
    };
    CurrentMap.SetTiles(0, 2, 2, 3, 3, 5);
    EXPECT_EQ(cell(3, 3), 604444);
    EXPECT_EQ(cell(2, 2), 600214);
    EXPECT_EQ(cell(4, 4), 604120);
    EXPECT_EQ(cell(1, 1), 0) << "other tiles are left alone";
    EXPECT_EQ(CurrentMap.TileAt(6, 6, 0), 5);

    // At the map's edge the outside counts as the same autotile.
    CurrentMap.SetTiles(0, 0, 0, 1, 1, 7);
    EXPECT_EQ(cell(0, 0), 804120);
    // Past the right and bottom edges only the part inside is filled.
    CurrentMap.SetTiles(1, 5, 5, 10, 10, 40);
    EXPECT_EQ(CurrentMap.Map.layers[1][6][6], 8);
    // A start outside the map, a bad layer or tile: nothing.
    CurrentMap.SetTiles(1, -1, 0, 2, 2, 40);
    CurrentMap.SetTiles(3, 0, 0, 2, 2, 40);
    CurrentMap.SetTiles(1, 0, 0, 2, 2, 100000);
    EXPECT_EQ(CurrentMap.Map.layers[1][0][0], kEmptyTile);
}
