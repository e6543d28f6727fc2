// Transitions: a plain fade of the captured screen and a wipe through a
// transition image, frame by frame.
#include <gtest/gtest.h>

#include <algorithm>

#include "platform/graphics/gfx.h"
#include "platform/images/img.h"
#include "screen/screen_transition.h"
#include "state/game_runtime_state.h"
#include "state/system_state.h"
#include "support/database_writer.h"
#include "support/screen_game.h"

namespace {

// Multiplies two 0..255 channels and divides by 255 with rounding, to predict a blended channel;
// for example, mul(255, 255) is t = 65153, then (65153 + 254) >> 8 = 255, and mul(255, 0) gives
// 128 >> 8 = 0.
uint32_t mul(uint32_t a, uint32_t b) {
    const uint32_t t = a * b + 128;
    return (t + (t >> 8)) >> 8;
}

// Sets the screen as target, blend mode 0 at 255 and full brightness before drawing, so the box's
// channels are exactly those of the 0xRRGGBB value and no earlier draw state tints it.
void fill(uint32_t colour) {
    Gfx_SetDrawTarget(kGfxScreen);
    Gfx_SetBlendMode(0, 255);
    Gfx_SetBrightness(255, 255, 255);
    Gfx_DrawBox(0, 0, 640, 480, Gfx_GetColor(colour >> 16, (colour >> 8) & 255, colour & 255), 1);
}

class Transitions : public ::testing::Test {
  protected:
    ScreenGame game;
    // Sets up a 256 x 1 grey ramp, pixel x of value x with opaque alpha, and names it as entry 1
    // of system type 11 before the start so that SetTransitionImage(1, ...) loads it.
    void SetUp() override {
        std::vector<uint32_t> gradient(256);
        for (uint32_t x = 0; x < 256; ++x)
            gradient[x] = 0xFF000000u | x << 16 | x << 8 | x;
        game.AddImage("Trans/gradient.tga", 256, 1, gradient);
        game.options.editDatabases = [](SmallGameDatabases& dbs) {
            dbs.system.types[11].entries[1].texts[0] = "Trans/gradient.tga";
        };
        ASSERT_TRUE(game.Start());
    }
};

}  // namespace

TEST_F(Transitions, APlainFadeDrawsTheOldScreenOverTheNew) {
    SetTransitionImage(-1, 30, 0);
    fill(kRed);
    ASSERT_TRUE(PrepareTransition());
    EXPECT_EQ(Game_RuntimeState.TransitionPrepared, 1);
    StartTransitionRun();
    EXPECT_FALSE(PrepareTransition());  // not while one runs
    StepTransition();
    // After one step of a 30-frame run the counter reads 29, and the counter used for drawing runs
    // one behind at 28.
    EXPECT_EQ(Game_RuntimeState.TransitionCounter, 29);
    EXPECT_EQ(Game_RuntimeState.TransitionDrawCounter, 28);
    fill(kBlue);
    DrawTransition();
    // With 28 drawing frames left, the opacity is 28 * 255 / 30 = 238, so the old red stays at
    // mul(255, 238) = 238 over the new blue at mul(255, 17) = 17.
    const uint32_t opacity = 28 * 255 / 30;
    EXPECT_EQ(ScreenGame::Pixel(10, 10), mul(255, opacity) << 16 | mul(255, 255 - opacity));
    for (int i = 0; i < 28; ++i)
        StepTransition();
    // Once the drawing counter reaches 0 the drawn frame is all new screen, but the run stays
    // active until the next step.
    EXPECT_EQ(Game_RuntimeState.TransitionDrawCounter, 0);
    fill(kBlue);
    DrawTransition();
    EXPECT_EQ(ScreenGame::Pixel(10, 10), kBlue);
    EXPECT_EQ(Game_RuntimeState.TransitionActive, 1);
    StepTransition();
    DrawTransition();
    EXPECT_EQ(Game_RuntimeState.TransitionActive, 0);
    EXPECT_EQ(Game_RuntimeState.TransitionMode, -1);
    for (int i = 0; i < 20; ++i)
        StepTransition();
    EXPECT_EQ(Game_RuntimeState.TransitionCounter, -10);
}

TEST_F(Transitions, ARunOfZeroFramesEndsAtTheNextDrawnFrame) {
    // With 0 frames, the first drawn frame after a step already shows only the new screen and ends
    // the run.
    SetTransitionImage(-1, 0, 0);
    fill(kRed);
    ASSERT_TRUE(PrepareTransition());
    StartTransitionRun();
    StepTransition();
    fill(kBlue);
    DrawTransition();
    EXPECT_EQ(ScreenGame::Pixel(3, 3), kBlue);
    EXPECT_EQ(Game_RuntimeState.TransitionActive, 0);
}

TEST_F(Transitions, AnImageWipesTheOldScreenInTheOrderOfItsBrightness) {
    SetTransitionImage(1, 10, 1);
    EXPECT_GT(Game_RuntimeState.PreparedTransitionImage, 0);
    EXPECT_EQ(Game_RuntimeState.TransitionPlainFade, 0);
    EXPECT_EQ(Game_RuntimeState.TransitionOption, 1);
    fill(kRed);
    ASSERT_TRUE(PrepareTransition());
    StartTransitionRun();
    for (int step = 0; step < 6; ++step)
        StepTransition();
    const int32_t k = Game_RuntimeState.TransitionDrawCounter;
    // Six steps of a 10-frame run leave 3 drawing frames.
    ASSERT_EQ(k, 3);
    fill(kBlue);
    DrawTransition();
    // With k = 3 the threshold is 255 - 76 = 179.
    const int threshold = 255 - k * 255 / 10;
    // The coverage of the old screen for a brightness b of the transition image (edge 64 wide).
    auto coverage = [&](int b) {
        // For threshold 179 this is (255b - 40781) / 64, clamped: b = 0 gives 0, so only new blue,
        // and b = 255 gives 378, clamped to 255, so only old red.
        return std::clamp((255 * b + 255 * 64 - threshold * (255 + 64)) / 64, 0, 255);
    };
    for (int x : {0, 200, 300, 320, 340, 400, 639}) {
        // The 256-wide ramp spans the 640-pixel row, so x = 639 reads b = 639 * 256 / 640 = 255.
        const int b = x * 256 / 640;
        const uint32_t a = static_cast<uint32_t>(coverage(b));
        EXPECT_EQ(ScreenGame::Pixel(x, 100), mul(255, a) << 16 | mul(255, 255 - a)) << x;
    }
    EXPECT_EQ(ScreenGame::Pixel(0, 100), kBlue);
    EXPECT_EQ(ScreenGame::Pixel(639, 100), kRed);
}

TEST_F(Transitions, ChoosingAPlainFadeKeepsTheRunningImageUntilItsRunEnds) {
    SetTransitionImage(1, 2, 0);
    const KitHandle image = Game_RuntimeState.PreparedTransitionImage;
    ASSERT_TRUE(PrepareTransition());
    StartTransitionRun();
    SetTransitionImage(-1, 5, 0);
    EXPECT_EQ(Game_RuntimeState.PreparedTransitionImage, 0);
    EXPECT_EQ(Game_RuntimeState.RunningTransitionImage, image);
    int w = 0, h = 0;
    // A result of 0 shows the running image is still loaded after the plain fade was chosen; it is
    // freed only when the run ends.
    EXPECT_EQ(Img_GetSize(image, &w, &h), 0);
    for (int i = 0; i < 4; ++i) {
        StepTransition();
        DrawTransition();
    }
    EXPECT_EQ(Game_RuntimeState.TransitionActive, 0);
    EXPECT_EQ(Game_RuntimeState.RunningTransitionImage, -1);
    EXPECT_NE(Img_GetSize(image, &w, &h), 0);

    // Index -2 with no image path loads nothing and keeps the rest.
    SetTransitionImage(-2, 99, 1);
    // Index -2 left the frame count at 5, not 99.
    EXPECT_EQ(Game_RuntimeState.PreparedTransitionFrames, 5);
    EXPECT_EQ(Game_RuntimeState.PreparedTransitionImage, 0);
    EXPECT_EQ(Game_RuntimeState.TransitionPlainFade, 1);
    SetTransitionImage(1, 7, 0);
    SetTransitionImage(-2, 0, 0);
    // Index -2 after an image keeps that image and its 7 frames.
    EXPECT_GT(Game_RuntimeState.PreparedTransitionImage, 0);
    EXPECT_EQ(Game_RuntimeState.PreparedTransitionFrames, 7);
}

TEST_F(Transitions, ACaptureRequestRunsTheTransitionAgainOverTheNewScene) {
    SetTransitionImage(-1, 4, 0);
    fill(kRed);
    ASSERT_TRUE(PrepareTransition());
    StartTransitionRun();
    Game_RuntimeState.TransitionCaptureRequest = 1;
    for (int i = 0; i < 3; ++i) {
        StepTransition();
        fill(kBlue);
        DrawTransition();
    }
    // The first run has ended: the finished frame (green) is captured and faded again.
    StepTransition();
    fill(kGreen);
    DrawTransition();
    EXPECT_EQ(Game_RuntimeState.TransitionCaptureRequest, 0);
    EXPECT_EQ(Game_RuntimeState.TransitionActive, 1);
    EXPECT_EQ(Game_RuntimeState.TransitionPrepared, 0);
    StepTransition();
    fill(kBlue);
    DrawTransition();
    // One step into the second 4-frame run, the captured green is at opacity 2 * 255 / 4 = 127
    // over blue at 128.
    EXPECT_EQ(ScreenGame::Pixel(5, 5), mul(255, 127) << 8 | mul(255, 128));
}
