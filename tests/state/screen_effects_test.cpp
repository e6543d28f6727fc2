// Tone, flash, the screen-filter stages and the picture captures.
#include <gtest/gtest.h>

#include "platform/graphics/gfx.h"
#include "platform/images/img.h"
#include "state/screen_effects.h"
#include "state/system_state.h"
#include "support/screen_game.h"

namespace {

// The compositor's rounding of a * b / 255.
uint32_t mul(uint32_t a, uint32_t b) {
    // The + 128 rounds to nearest and adding t >> 8 stands in for dividing by 255, e.g. mul(100,
    // 205): t = 20628, (20628 + 80) >> 8 = 80, close to 80.39; mul(255, 255) gives 255.
    const uint32_t t = a * b + 128;
    return (t + (t >> 8)) >> 8;
}

// Packs three 8-bit parts as 0xRRGGBB with no alpha, matching pixels masked with 0xFFFFFF; a part
// above 255 would spill into the next.
uint32_t rgb(uint32_t r, uint32_t g, uint32_t b) {
    return r << 16 | g << 8 | b;
}

// The grey image is loaded straight from its file in SetUp, not through the graphic cache, so
// drawToned can draw it without a cache entry; a handle of 0 or less fails the setup.
class ScreenEffects : public ::testing::Test {
  protected:
    ScreenGame game;
    KitHandle grey = -1;
    void SetUp() override {
        game.AddImage("Pic/grey.tga", 8, 8, BlockPixels(1, 1, 8, 8, {rgb(100, 100, 100)}));
        game.AddImage("Pic/quad.tga", 64, 64, BlockPixels(2, 2, 32, 32, {kRed, kGreen, kBlue, kWhite}));
        ASSERT_TRUE(game.Start());
        grey = Img_LoadFile((game.Folder() / "Data/Pic/grey.tga").c_str());
        ASSERT_GT(grey, 0);
    }

    // The map stand-in drawn between the darkening and the additive tone.
    void drawToned() {
        ScreenGame::ClearScreen();
        DrawScreenTone(false, false);
        Gfx_DrawImage(0, 0, grey, 0);
        DrawScreenTone(true, false);
        // Puts back plain blending and full brightness, so the next draw or pixel read is not
        // tinted by whatever the two tone passes set.
        Gfx_SetBlendMode(0, 255);
        Gfx_SetBrightness(255, 255, 255);
    }
};

}  // namespace

// With 0 frames the change still takes two updates: the first shows the start tone (0), the second
// the target, and ToneFramesLeft ends at -1.
TEST_F(ScreenEffects, AToneChangeShowsTheStartThenTheTargetThenEnds) {
    StartToneChange(100, -50, 0, 0);
    EXPECT_EQ(SystemState.ToneFramesLeft, 1);
    UpdateScreenEffects();
    EXPECT_EQ(SystemState.ToneCurrent[0], 0);
    UpdateScreenEffects();
    EXPECT_EQ(SystemState.ToneCurrent[0], 100);
    EXPECT_EQ(SystemState.ToneCurrent[1], -50);
    EXPECT_EQ(SystemState.ToneFramesLeft, -1);

    // The loop stops once ToneFramesLeft is negative; the first update still shows 100, then 100
    // falls by 25 per step to 0.
    StartToneChange(0, 0, 0, 3);  // back over four steps from (100, -50, 0)
    std::vector<int16_t> reds;
    while (SystemState.ToneFramesLeft >= 0) {
        UpdateScreenEffects();
        reds.push_back(SystemState.ToneCurrent[0]);
    }
    EXPECT_EQ(reds, (std::vector<int16_t>{100, 75, 50, 25, 0}));
}

TEST_F(ScreenEffects, NegativePartsDarkenThePositiveOnesAdd) {
    StartToneChange(100, -50, 0, 0);
    UpdateScreenEffects();
    UpdateScreenEffects();
    drawToned();
    // Red +100 only adds: 100 + 100 = 200. Green -50 darkens the map to brightness 205: mul(100,
    // 205) = 80. Blue 0 leaves 100.
    EXPECT_EQ(ScreenGame::Pixel(2, 2), rgb(200, mul(100, 205), 100));
    EXPECT_EQ(ScreenGame::Pixel(20, 20), rgb(100, 0, 0));  // the additive box covers the whole screen
    ToneBrightness out;
    // Asked for its brightness, the darkening pass gives 255 for the positive red and 255 - 50 =
    // 205 for green.
    DrawScreenTone(false, false, &out);
    EXPECT_EQ(out.green, 205);
    EXPECT_EQ(out.red, 255);

    StartToneChange(10, 10, 10, 0);
    UpdateScreenEffects();
    UpdateScreenEffects();
    // Clears the brightness that the lone darkening pass just above set, which drawToned would not
    // reset before its first draw.
    Gfx_SetBrightness(255, 255, 255);
    drawToned();  // every part positive: no darkening before the map
    EXPECT_EQ(ScreenGame::Pixel(2, 2), rgb(110, 110, 110));
}

// From 2 the flash counter takes two updates to reach 0; a third update leaves it at 0.
TEST_F(ScreenEffects, FlashAndFilterCountersStepOncePerFrame) {
    SystemState.FlashFramesLeft = 2;
    UpdateScreenEffects();
    EXPECT_EQ(SystemState.FlashFramesLeft, 1);
    UpdateScreenEffects();
    UpdateScreenEffects();
    EXPECT_EQ(SystemState.FlashFramesLeft, 0);

    ScreenFilterStage& stage = SystemState.ScreenFilterStages[0];
    stage.hsbCounter = 2;
    stage.blurCounter = 1;
    SystemState.ScreenFilterOn = 0;
    // While ScreenFilterOn is 0 the stage counters do not step; once it is 1, two updates take hsb
    // from 2 to 0 and blur from 1 to 0.
    UpdateScreenEffects();
    EXPECT_EQ(stage.hsbCounter, 2);
    SystemState.ScreenFilterOn = 1;
    UpdateScreenEffects();
    UpdateScreenEffects();
    EXPECT_EQ(stage.hsbCounter, 0);
    EXPECT_EQ(stage.blurCounter, 0);
}

TEST_F(ScreenEffects, TheScreenStageFiltersAndReplacesTheScreen) {
    const KitHandle quad = Img_LoadFile((game.Folder() / "Data/Pic/quad.tga").c_str());
    SystemState.ScreenFilterOn = 1;
    EnsureScreenFilterImage();
    const KitHandle filter = SystemState.ScreenFilterImage;
    ASSERT_GT(filter, 0);

    // Draws the quad through the filter with the given screen stage and returns the frame.
    auto frameWith = [&](const ScreenFilterStage& values, int32_t hueMode) {
        SystemState.ScreenFilterStages[1] = values;
        SystemState.ScreenFilterValue2 = hueMode;
        ApplyScreenFilter(0);
        EXPECT_EQ(Gfx_GetDrawTarget(), filter);
        Gfx_SetBlendMode(0, 255);
        Gfx_ClearDrawScreen();
        Gfx_DrawImage(0, 0, quad, 0);
        Gfx_SetBlendMode(1, 40);  // left behind by a flash: the stage must still copy
        ApplyScreenFilter(2);
        EXPECT_EQ(Gfx_GetDrawTarget(), kGfxScreen);
        int w = 0, h = 0;
        return Gfx_ReadScreenPixels(&w, &h);
    };
    auto hue = [](int32_t h) {
        ScreenFilterStage s;
        s.hsbTarget = {h, 0, 0};
        return s;
    };
    const auto plain = frameWith(ScreenFilterStage{}, 0);
    EXPECT_EQ(plain[0] & 0xFFFFFF, kRed);
    // Hue wraps by 360: 190 - 360 = -170, and with hue mode 1, -10 + 360 = 350.
    EXPECT_EQ(frameWith(hue(190), 0), frameWith(hue(-170), 0));
    EXPECT_NE(frameWith(hue(190), 0), plain);
    EXPECT_EQ(frameWith(hue(-10), 1), frameWith(hue(350), 1));

    ScreenFilterStage blur;
    blur.blurTarget = 9;
    const auto blurred = frameWith(blur, 0);
    // Builds the same frame by hand: quad into the filter image, Img_Filter on it, then drawn to
    // the screen; the blur stage must give these pixels exactly.
    ApplyScreenFilter(0);
    Gfx_SetBlendMode(0, 255);
    Gfx_ClearDrawScreen();
    Gfx_DrawImage(0, 0, quad, 0);
    Img_Filter(filter, 1, 16, 900);
    Gfx_SetDrawTarget(kGfxScreen);
    Gfx_DrawImage(0, 0, filter, 0);
    int w = 0, h = 0;
    EXPECT_EQ(blurred, Gfx_ReadScreenPixels(&w, &h));
    EXPECT_NE(blurred, plain);
}

TEST_F(ScreenEffects, TwoScreenshotShowsInOneFrameCaptureOnce) {
    ScreenCapture& capture = SystemState.ScreenCaptureForPictures;
    // Returns 1 when it takes a new capture and 0 when the frame already has one; setting request
    // does not force a second capture until UpdateScreenEffects begins the next frame.
    EXPECT_EQ(CaptureScreenForPicture(2), 1);
    const KitHandle first = capture.image;
    capture.request = 1;
    EXPECT_EQ(CaptureScreenForPicture(2), 0);
    EXPECT_EQ(capture.image, first);
    UpdateScreenEffects();
    EXPECT_EQ(CaptureScreenForPicture(2), 1);
    EXPECT_NE(capture.image, first);
    EXPECT_EQ(CaptureScreenForPicture(1), 1);
    EXPECT_EQ(CaptureScreenForPicture(1), 0);  // nothing asks the map capture again
    const KitHandle map = SystemState.MapCapture.image;
    // Mode 99 returns 0, yet the map capture still gets a new image with a valid handle.
    EXPECT_EQ(CaptureScreenForPicture(99), 0);
    EXPECT_NE(SystemState.MapCapture.image, map);
    EXPECT_GT(SystemState.MapCapture.image, 0);
}
