// The screen mask: fills and stamps, their operation log, and the replay
// after a graphics reset giving the same pixels.
#include <gtest/gtest.h>

#include <csignal>

#include "platform/graphics/gfx.h"
#include "platform/headless/headless.h"
#include "state/screen_mask.h"
#include "support/screen_game.h"

namespace {

// A mask image with a black (opening) square in a white frame.
std::vector<uint32_t> framedSquare(int size, int border) {
    std::vector<uint32_t> px(static_cast<size_t>(size * size), 0xFFFFFFFFu);
    for (int y = border; y < size - border; ++y)
        for (int x = border; x < size - border; ++x)
            px[static_cast<size_t>(y * size + x)] = 0xFF000000u;
    return px;
}

std::vector<uint32_t> drawThroughMask() {
    ScreenGame::ClearScreen();
    SetMaskUse(1);
    Gfx_DrawBox(0, 0, 640, 480, Gfx_GetColor(255, 255, 255), 1);
    SetMaskUse(0);
    int w = 0, h = 0;
    return Gfx_ReadScreenPixels(&w, &h);
}

class ScreenMask : public ::testing::Test {
  protected:
    ScreenGame game;
    void start(int16_t width = 640, int16_t height = 480, uint8_t tile = 32) {
        game.options.screenWidth = width;
        game.options.screenHeight = height;
        game.options.tileSize = tile;
        game.AddImage("Mask/square.tga", 40, 40, framedSquare(40, 10));
        game.AddImage("Mask/odd.tga", 101, 51, std::vector<uint32_t>(101 * 51, 0xFF000000u));
        ASSERT_TRUE(game.Start());
    }
};

}  // namespace

TEST_F(ScreenMask, AFillReplacesEverythingRecordedBeforeIt) {
    start();
    SetMaskUse(1);  // before the mask exists: nothing
    ScreenGame::ClearScreen();
    Gfx_DrawBox(0, 0, 10, 10, Gfx_GetColor(255, 0, 0), 1);
    EXPECT_EQ(ScreenGame::Pixel(5, 5), kRed);
    EXPECT_EQ(Game_ScreenMask.MaskScreenCreated, 0);

    FillScreenMask(1);
    for (int i = 0; i < 10; ++i)
        DrawMaskImage(i * 5, 0, 0, 0, "Mask/square.tga");
    EXPECT_EQ(Game_ScreenMask.Operations.size(), 11u);  // the fill with 1 and ten stamps
    FillScreenMask(0);
    ASSERT_EQ(Game_ScreenMask.Operations.size(), 1u);
    EXPECT_EQ(Game_ScreenMask.Operations[0].x, -9999);
    EXPECT_EQ(Game_ScreenMask.Operations[0].value, 0);
    EXPECT_EQ(Game_ScreenMask.OperationNames[0], "");
}

TEST_F(ScreenMask, StampPositionsAreLimitedAndCentred) {
    start();
    DrawMaskImage(-20000, 7, 1, 0, "Mask/square.tga");
    DrawMaskImage(50, 30, 0, 1, "Mask/odd.tga");
    DrawMaskImage(1, 1, 2, 0, "Mask/square.tga");  // no such mode: nothing drawn or recorded
    const auto& ops = Game_ScreenMask.Operations;
    ASSERT_EQ(ops.size(), 3u);
    EXPECT_EQ(ops[1].x, -9998);
    EXPECT_EQ(ops[1].y, 7);
    EXPECT_EQ(ops[2].x, 0);
    EXPECT_EQ(ops[2].y, 5);
    EXPECT_EQ(Game_ScreenMask.OperationNames[2], "Mask/odd.tga");
}

TEST_F(ScreenMask, AMissingMaskImageIsReportedOnce) {
    start();
    DrawMaskImage(0, 0, 0, 0, "Mask/none.tga");
    DrawMaskImage(0, 0, 0, 0, "Mask/none.tga");
    DrawMaskImage(0, 0, 0, 0, "../../escape.tga");
    const std::string log = game.Reports();
    EXPECT_EQ(log.find("Mask/none.tga"), log.rfind("Mask/none.tga"));
    EXPECT_NE(log.find("escape.tga"), std::string::npos);
    EXPECT_EQ(Game_ScreenMask.LoadedMasks.at("Mask/none.tga"), -1);
}

TEST_F(ScreenMask, TheReplayAfterARestoreGivesTheSamePixels) {
    start();
    FillScreenMask(1);
    DrawMaskImage(100, 60, 0, 0, "Mask/square.tga");
    DrawMaskImage(300, 200, 0, 1, "Mask/square.tga");
    const auto before = drawThroughMask();
    EXPECT_EQ(ScreenGame::Pixel(125, 85), kWhite);  // inside the first square's opening
    EXPECT_EQ(ScreenGame::Pixel(105, 65), kBlack);  // its white frame leaves the mask closed
    EXPECT_EQ(ScreenGame::Pixel(300, 200), kWhite);
    EXPECT_EQ(ScreenGame::Pixel(500, 400), kBlack);
    const auto operations = Game_ScreenMask.Operations;
    Gfx_DeleteMaskScreen();
    Gfx_DeleteAllMasks();
    Gfx_RunRestoreCallback();  // as the platform does after a device reset
    EXPECT_EQ(drawThroughMask(), before);
    EXPECT_EQ(Game_ScreenMask.Operations.size(), operations.size());
    EXPECT_EQ(Game_ScreenMask.Recording, 1);
    ClearScreenMask();
    EXPECT_TRUE(Game_ScreenMask.LoadedMasks.empty());
    EXPECT_EQ(drawThroughMask()[0] & 0xFFFFFF, kWhite);
}

TEST_F(ScreenMask, StampsLandInTheSamePlaceAfterARestoreAtPixelScaleTwo) {
    start(320, 240, 16);
    FillScreenMask(1);
    DrawMaskImage(40, 30, 0, 1, "Mask/square.tga");
    EXPECT_EQ(Game_ScreenMask.Operations.back().x, 60);
    const auto before = drawThroughMask();
    EXPECT_EQ(ScreenGame::Pixel(80, 60), kWhite);
    RebuildScreenMask();
    EXPECT_EQ(drawThroughMask(), before);
}

// A mask image of more than 4 MiB whose read stops because the game is to end
// (SIGTERM came and the frame's grace has run out) is not reported: the file
// is there, and the report would tell the player it is missing in the error
// log the game leaves behind. Before the signal the same mask loads.
TEST_F(ScreenMask, AMaskWhoseReadStopsForTheEndIsNotReportedMissing) {
    std::vector<uint32_t> noise(1200 * 1000);
    uint32_t seed = 1;
    for (uint32_t& p : noise) {
        seed = seed * 1103515245 + 12345;
        p = 0xFF000000u | (seed >> 8);
    }
    game.AddImage("Mask/large.tga", 1200, 1000, noise);
    game.AddImage("Mask/large2.tga", 1200, 1000, noise);
    start();
    DrawMaskImage(0, 0, 0, 0, "Mask/large.tga");
    EXPECT_NE(Game_ScreenMask.LoadedMasks.at("Mask/large.tga"), -1);
    std::raise(SIGTERM);
    platform::Headless_AdvanceClock(3'000'000);
    DrawMaskImage(0, 0, 0, 0, "Mask/large2.tga");
    EXPECT_EQ(game.Reports().find("large2.tga"), std::string::npos) << game.Reports();
}
