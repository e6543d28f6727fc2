// Parallax and fog: drift by speed and ticks, camera follow, the by-file
// text, and the four-rectangle wrap against a reference roll of the image.
#include <gtest/gtest.h>

#include "map/game_map.h"
#include "map/parallax_fog.h"
#include "platform/graphics/gfx.h"
#include "shell/scene_object.h"
#include "state/game_runtime_state.h"
#include "state/system_state.h"
#include "support/database_writer.h"
#include "support/screen_game.h"

namespace {

// Every pixel of the image its own colour.
uint32_t codedColour(int u, int v) {
    // The low 8 bits of u go into red and those of v into green. The bits of u and v above 255 are
    // packed into blue, times 16, so every pixel of an image up to 1024 square has its own colour.
    // For example, (300, 5) gives red 44, green 5 and blue 16.
    return static_cast<uint32_t>((u & 255) << 16 | (v & 255) << 8 | ((u >> 8) | (v >> 8) << 2) * 16);
}

std::vector<uint32_t> codedImage(int w, int h) {
    std::vector<uint32_t> px(static_cast<size_t>(w * h));
    for (int v = 0; v < h; ++v)
        for (int u = 0; u < w; ++u)
            px[static_cast<size_t>(v * w + u)] = 0xFF000000u | codedColour(u, v);
    return px;
}

// The map is 40 × 30. System database type 13 gets two entries: entry 0 is the coded image with
// numbers 8, -16 and 3, and entry 1 names a file that is never added.
class Layers : public ::testing::Test {
  protected:
    ScreenGame game;
    void start(uint8_t frameRate = 60, int16_t width = 640, int16_t height = 480, uint8_t tile = 32) {
        game.options.frameRate = frameRate;
        game.options.screenWidth = width;
        game.options.screenHeight = height;
        game.options.tileSize = tile;
        game.options.mapWidth = 40;
        game.options.mapHeight = 30;
        game.AddImage("Back/coded.tga", width, height, codedImage(width, height));
        game.AddImage("Back/narrow.tga", 100, 100, codedImage(100, 100));
        game.options.editDatabases = [](SmallGameDatabases& dbs) {
            DbTypeSpec& images = dbs.system.types[13];
            images.entries[0].texts[0] = "Back/coded.tga";
            images.entries[0].numbers = {8, -16, 3};
            images.entries[1].texts[0] = "Back/missing.tga";
        };
        ASSERT_TRUE(game.Start());
        ASSERT_EQ(game.RunFrames(1), 1);
    }
    ParallaxLayer& parallax() { return game.Harness().Run().scene->parallax; }
    FogLayer& fog() { return game.Harness().Run().scene->fog; }

    // The text is the file name followed by lines of speed X, speed Y and follow. Setting the
    // by-file flag makes the next Draw read the text.
    void showByFile(const std::string& text) {
        SystemState.ParallaxFileName = text;
        Game_RuntimeState.ParallaxByFileName = 1;
    }
};

}  // namespace

TEST_F(Layers, TheParallaxIsTheImageRolledByItsDrawnOffset) {
    start();
    // The "\r" is dropped from the name, and the number becomes -2 for an image given by file.
    showByFile("Back/coded.tga\r\n8\n16\n0");
    ScreenGame::ClearScreen();
    parallax().Draw();
    EXPECT_EQ(SystemState.ParallaxNumber, -2);
    EXPECT_EQ(SystemState.ParallaxFileName, "Back/coded.tga");
    EXPECT_EQ(SystemState.ParallaxSpeedY, 16);
    for (int i = 0; i < 250; ++i)
        parallax().Update();
    // Drawn offsets are in eighths of a pixel and wrap at the image size. 250 updates at speed 8
    // give 250 pixels; at speed 16 they give 500, which wraps to 20.
    const int dx = 250 % 640, dy = 500 % 480;
    EXPECT_EQ(parallax().image.drawnX / 8, dx);
    EXPECT_EQ(parallax().image.drawnY / 8, dy);
    ScreenGame::ClearScreen();
    parallax().Draw();
    int w = 0, h = 0;
    const std::vector<uint32_t> frame = Gfx_ReadScreenPixels(&w, &h);
    ASSERT_EQ(w, 640);
    int wrong = 0;
    // Screen pixel (u + dx, v + dy), wrapped, must hold image pixel (u, v) for the whole screen,
    // which checks all four wrapped rectangles at once.
    for (int v = 0; v < 480; ++v)
        for (int u = 0; u < 640; ++u)
            if ((frame[static_cast<size_t>((v + dy) % 480 * 640 + (u + dx) % 640)] & 0xFFFFFF) !=
                codedColour(u, v))
                ++wrong;
    EXPECT_EQ(wrong, 0);
}

TEST_F(Layers, AtPixelScaleTwoThePiecesAreDrawnScaled) {
    start(60, 320, 240, 16);
    showByFile("Back/coded.tga\n8\n0");
    parallax().Draw();
    for (int i = 0; i < 10; ++i)
        parallax().Update();
    ScreenGame::ClearScreen();
    parallax().Draw();
    for (auto [u, v] : {std::pair{0, 0}, std::pair{100, 50}, std::pair{315, 200}})
        EXPECT_EQ(ScreenGame::Pixel(2 * ((u + 10) % 320), 2 * v + 1), codedColour(u, v)) << u;
}

TEST_F(Layers, AtThirtyFramesTheParallaxMovesTwiceAsFarAndTheFogHalfAsFar) {
    start(30);
    showByFile("Back/coded.tga\n1\n0");
    parallax().Draw();
    SystemState.FogFileName = "Back/coded.tga\n1\n0";
    Game_RuntimeState.FogByFileName = 1;
    fog().Draw();
    for (int i = 0; i < 4; ++i) {
        parallax().Update();
        fog().Update();
    }
    // Four updates at speed 1 give the parallax 8, two per update at 30 frames, while the fog has
    // still not moved.
    EXPECT_EQ(parallax().image.drawnX, 8);
    EXPECT_EQ(fog().image.drawnX, 0);
}

TEST_F(Layers, FollowOneKeepsTheImageOnTheMapAndZeroOnTheScreen) {
    start();
    showByFile("Back/coded.tga\n0\n0\n1");
    parallax().Draw();
    // Scroll is counted in quarter pixels.
    CurrentMap.ScrollX = 400;  // 100 pixels
    parallax().Update();
    // With follow 1 the image moves against the camera: 100 pixels right of the camera shows the
    // image 100 pixels to the left, which wraps to 540.
    EXPECT_EQ(parallax().image.drawnX / 8, 640 - 100);
    showByFile("Back/coded.tga\n0\n0\n0");
    parallax().Draw();
    parallax().Update();
    EXPECT_EQ(parallax().image.drawnX, 0);
    showByFile("Back/coded.tga\nx\n\n5000");
    parallax().Draw();
    // A speed that is not a number reads as 0, and a follow of 5000 is capped at 999.
    EXPECT_EQ(SystemState.ParallaxFollow, 999);
    EXPECT_EQ(SystemState.ParallaxSpeedX, 0);
}

TEST_F(Layers, ANumberTakesItsSpeedsAndAMissingImageIsReportedOnce) {
    start();
    SystemState.ParallaxNumber = 0;
    parallax().Draw();
    EXPECT_EQ(SystemState.ParallaxSpeedX, 8);
    EXPECT_EQ(SystemState.ParallaxSpeedY, -16);
    EXPECT_EQ(SystemState.ParallaxFollow, 3);
    EXPECT_EQ(parallax().image.loadedNumber, 0);
    // Entry 0's numbers become the speeds and the follow.
    EXPECT_EQ(parallax().image.drawnX, 8);  // one step follows the load

    SystemState.FogNumber = 1;
    fog().Draw();
    const std::string log = game.Reports();
    EXPECT_NE(log.find("Back/missing.tga"), std::string::npos);
    for (int i = 0; i < 3; ++i)
        fog().Draw();
    // The missing file is reported on the first Draw only. Later draws add nothing to the log, and
    // they leave the fog with no entry and an empty file name.
    EXPECT_EQ(fog().image.entry, -1);
    EXPECT_EQ(SystemState.FogFileName, "");
    EXPECT_EQ(game.Reports(), log);
}

TEST_F(Layers, ANarrowImageByFileIsReportedAndStillShown) {
    start();
    showByFile("Back/narrow.tga");
    ScreenGame::ClearScreen();
    parallax().Draw();
    EXPECT_NE(game.Reports().find("Back/narrow.tga"), std::string::npos);
    EXPECT_EQ(ScreenGame::Pixel(50, 60), codedColour(50, 60));
    // Only the 100 × 100 area is drawn; the screen beyond it stays black.
    EXPECT_EQ(ScreenGame::Pixel(150, 60), kBlack);
    showByFile("");
    parallax().Draw();
    // An empty text clears the parallax to number -1.
    EXPECT_EQ(SystemState.ParallaxNumber, -1);
}

TEST_F(Layers, TheFogBlendsOverWhatIsDrawn) {
    start();
    SystemState.FogFileName = "Back/coded.tga";
    SystemState.FogBlendMode = 1;  // additive
    SystemState.FogOpacity = 255;
    Game_RuntimeState.FogByFileName = 1;
    ScreenGame::ClearScreen();
    Gfx_DrawBox(0, 0, 640, 480, Gfx_GetColor(0, 0, 200), 1);
    fog().Draw();
    // The coded colour at (30, 40) has blue 0, so adding the box's blue of 200 gives exactly the
    // coded colour plus 200.
    EXPECT_EQ(ScreenGame::Pixel(30, 40), codedColour(30, 40) + 200);
}
