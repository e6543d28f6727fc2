// The recorded draw list gives the same frame for every band count: every
// kind of compositor op, off-screen images drawn into and read in one frame,
// an image drawn onto itself, the mask and texts.
#include <gtest/gtest.h>

#include <cmath>

#include "platform/graphics/fnt.h"
#include "platform/graphics/gfx.h"
#include "platform/graphics/graphics_internal.h"
#include "platform/images/img.h"
#include "platform/system/sys.h"
#include "platform/window/win.h"
#include "support/headless_platform.h"
#include "support/image_writer.h"
#include "support/temp_folder.h"

namespace {

// 157 rows is a prime, so no band count from 2 to 8 splits the screen's height into equal bands.
constexpr int kW = 203, kH = 157;

std::vector<uint32_t> pattern(int w, int h, uint32_t seed) {
    std::vector<uint32_t> px(static_cast<size_t>(w) * h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // Alpha is 0 wherever (x*7 + y*3 + seed) is a multiple of 5, otherwise 40 to 255; for
            // example seed 5 at (0,0) gives 5 % 5 == 0, a clear pixel.
            uint32_t a = (x * 7 + y * 3 + seed) % 5 == 0 ? 0 : 40 + (x * 11 + y * 13 + seed) % 216;
            // Packs ARGB: red from x*9+seed, green from y*5+seed, blue from x^y, each cut to 8
            // bits.
            px[static_cast<size_t>(y) * w + x] =
                (a << 24) | ((x * 9 + seed) & 255) << 16 | ((y * 5 + seed) & 255) << 8 | ((x ^ y) & 255);
        }
    return px;
}

KitHandle load(int w, int h, uint32_t seed, bool alpha) {
    // Builds TGA bytes of the pattern in memory and loads them, so each image differs only by its
    // size, seed and alpha flag.
    auto tga = MakeTga(w, h, pattern(w, h, seed), alpha);
    return Img_LoadFromMemory(tga.data(), tga.size());
}

struct Images {
    // mask stays 0 here; Frame loads the mask itself from the file SetUp writes.
    KitHandle sprite, opaque, big, rule, layer, mask;
};

// One frame with every op kind; nothing in it reads the screen, so the
// whole frame is one recorded list.
void drawScene(const Images& im, int frame, bool ontoItself) {
    Gfx_SetFilterMode(0);
    // The layer is cleared and drawn into before the screen draws read it, so its content comes
    // from this frame alone.
    Gfx_SetDrawTarget(im.layer);
    Gfx_SetBlendMode(0, 255);
    Gfx_ClearDrawScreen();
    Gfx_DrawImage(3, 2, im.sprite, 1);
    Gfx_SetDrawTarget(kGfxScreen);
    Gfx_SetBrightness(255, 255, 255);
    Gfx_SetBlendMode(0, 255);
    Gfx_ClearDrawScreen();
    Gfx_DrawImageTiled(0, 0, kW, kH, 5, 7, 1.3, 0.2, im.opaque, 0);
    // The 7 modes run against the 6 op kinds; their cycle repeats only after 42 draws, so each of
    // the 40 draws gets its own pairing of mode and op.
    const int modes[] = {1, 2, 3, 4, 10, 11, 0};
    for (int i = 0; i < 40; ++i) {
        Gfx_SetBlendMode(modes[i % 7], 90 + i * 4);
        Gfx_SetBrightness(255, 255 - i * 3, 200 + i);
        Gfx_SetFilterMode(i % 2);
        // Positions move by 5 and 3 pixels a frame; for i = 10 in frame 2, x = (370 + 10) % 203 =
        // 177 and y = (230 + 6) % 157 = 79.
        double x = (i * 37 + frame * 5) % kW, y = (i * 23 + frame * 3) % kH;
        switch (i % 6) {
            case 0:
                Gfx_DrawImage(static_cast<int>(x) - 10, static_cast<int>(y) - 10, im.sprite, 1);
                break;
            case 1:
                Gfx_DrawImageRotated(x, y, 1.7, 0.3 * i, im.big, 1);
                break;
            case 2:
                Gfx_DrawImageStretched(static_cast<int>(x), static_cast<int>(y), static_cast<int>(x) + 45,
                                       static_cast<int>(y) + 70, im.sprite, 1);
                break;
            case 3:
                Gfx_DrawImageQuadF(x, y, x + 50, y + 8, x - 5, y + 40, x + 60, y + 55, im.big, 1);
                break;
            case 4:
                Gfx_DrawOval(static_cast<int>(x), static_cast<int>(y), 20, 33, Gfx_GetColor(i * 6, 80, 200),
                             i % 3);
                Gfx_DrawLine(0, static_cast<int>(y), kW, kH - static_cast<int>(y), Gfx_GetColor(250, i, 9),
                             1 + i % 4);
                Gfx_DrawTriangle(5, 5, static_cast<int>(x), static_cast<int>(y), 150, 140,
                                 Gfx_GetColor(1, 200, 50), i % 2);
                break;
            case 5:
                // Reads the layer drawn into at the start of this same frame.
                Gfx_DrawImageRotated3(x, y, 4, 9, 2.2, 0.7, -0.4 * i, im.layer, 1, i % 2, 0);
                break;
        }
    }
    // The layer is read above, then drawn into and read again.
    Gfx_SetDrawTarget(im.layer);
    Gfx_SetBlendMode(2, 255);
    Gfx_DrawBox(0, 0, 20, 20, Gfx_GetColor(60, 0, 90), 1);
    // Onto itself: rows are read that other bands would be writing. The
    // bytes depend on the order the pixels are written in.
    Gfx_SetBlendMode(1, 128);
    // Callers pass false where frames from different drawing code are compared, since this draw's
    // bytes hang on write order.
    if (ontoItself) Gfx_DrawImageRotated(20, 20, 1.0, 1.0, im.layer, 1);
    Gfx_SetDrawTarget(kGfxScreen);
    Gfx_SetBrightness(255, 255, 255);
    Gfx_SetBlendMode(1, 255);
    Gfx_DrawImageStretched(10, 40, 190, 150, im.layer, 1);
    // The transition's threshold moves by 30 a frame, so each of the three frames cuts the rule
    // image at a different level.
    Gfx_DrawImageTransition(30, 10, im.big, im.rule, 40 + frame * 30, 50);
    Fnt_DrawString(12, 100 + frame, "Bands 1234 abc", Gfx_GetColor(255, 255, 0), Gfx_GetColor(0, 0, 80));
    // From here to Gfx_UseMask(0) the box and the turned sprite are clipped by the mask that Frame
    // drew.
    Gfx_UseMask(1);
    Gfx_SetBlendMode(2, 200);
    Gfx_DrawBox(0, 0, kW, kH, Gfx_GetColor(30, 20, 10), 1);
    Gfx_DrawImageRotated(100, 80, 3.0, 0.5, im.sprite, 1);
    Gfx_UseMask(0);
    Gfx_SetBlendMode(3, 255);
    Gfx_DrawBox(-5, 30, kW + 9, 90, Gfx_GetColor(10, 10, 40), 1);
    Gfx_SetBlendMode(0, 255);
}

// SetUp sets the screen mode before the platform starts; TearDown puts the band setting back
// before the platform goes.
class DrawBands : public ::testing::Test {
  protected:
    void SetUp() override {
        Win_SetScreenMode(kW, kH, 32, 60);
        platform_ = std::make_unique<HeadlessPlatform>();
        ASSERT_TRUE(platform_->Started());
        // The returned value is what TearDown hands back, so each test's band counts do not leak
        // into the next.
        setting_ = Gfx_SetDrawBands(0);
        // sprite 17x13 and big 41x29 keep alpha, opaque 23x19 and rule 31x23 do not; the layer is
        // a 48x40 drawable image.
        images_ = {load(17, 13, 1, true),  load(23, 19, 2, false),    load(41, 29, 3, true),
                   load(31, 23, 4, false), Img_MakeScreen(48, 40, 1), 0};
        std::vector<uint32_t> maskPixels;
        for (int y = 0; y < 40; ++y)
            for (int x = 0; x < 60; ++x)
                maskPixels.push_back((x / 5 + y / 3) % 2 ? 0xFFFFFFFFu : 0xFF000000u);
        auto tga = MakeTga(60, 40, maskPixels, false);
        // Gfx_LoadMask reads from a path, so the mask goes to a temporary file once and is
        // reloaded for each frame.
        maskPath_ = folder_.Write("mask.tga", std::string(tga.begin(), tga.end()));
    }
    void TearDown() override {
        Gfx_SetDrawBands(setting_);
        platform_.reset();
    }

    std::vector<uint32_t> Frame(int frame, bool ontoItself = true) {
        // The mask screen is remade and the mask redrawn each call, so every band count starts
        // from the same mask.
        Gfx_CreateMaskScreen();
        KitHandle mask = Gfx_LoadMask(maskPath_.c_str());
        Gfx_DrawMask(20, 30, mask, 1);
        drawScene(images_, frame, ontoItself);
        // Still pending means no call in the scene forced the list out; the read below then draws
        // it all at once.
        EXPECT_TRUE(platform::gfx::DrawListPending());
        return Gfx_ReadScreenPixels(nullptr, nullptr);
    }

    TempFolder folder_;
    std::string maskPath_;
    Images images_{};
    int setting_ = 0;
    std::unique_ptr<HeadlessPlatform> platform_;
};

TEST_F(DrawBands, EveryBandCountDrawsTheSameFrame) {
    for (int frame = 0; frame < 3; ++frame) {
        // One band is the reference each other count (0 last) must match byte for byte.
        Gfx_SetDrawBands(1);
        const std::vector<uint32_t> one = Frame(frame);
        ASSERT_EQ(one.size(), size_t{kW} * kH);
        for (int bands : {2, 3, 4, 5, 7, 8, 0}) {
            Gfx_SetDrawBands(bands);
            EXPECT_EQ(Frame(frame), one) << "frame " << frame << ", " << bands << " bands";
        }
    }
}

TEST_F(DrawBands, WithoutAvx2TheFrameIsTheSameForEveryBandCount) {
    Gfx_SetDrawBands(1);
    // ontoItself is false for this pair, as the self-draw's bytes rest on write order, which may
    // differ between the two paths.
    const std::vector<uint32_t> eightAtATime = Frame(1, false);
    platform::gfx::AllowAvx2(false);
    EXPECT_EQ(Frame(1, false), eightAtATime);
    const std::vector<uint32_t> one = Frame(1);
    for (int bands : {2, 4, 8}) {
        Gfx_SetDrawBands(bands);
        EXPECT_EQ(Frame(1), one) << bands << " bands";
    }
    // Only EXPECTs come before this, so the wider path is turned back on even when a comparison
    // fails.
    platform::gfx::AllowAvx2(true);
}

// A tall target, its height no multiple of the pieces' rows: every row is
// drawn, the last piece's too.
TEST_F(DrawBands, EveryRowOfATallImageIsDrawn) {
    // 4099 rows leave 3 over any power-of-two row count up to 4096, so a last short piece is
    // drawn.
    constexpr int kTallW = 3, kTallH = 4099;
    for (int bands : {1, 4}) {
        Gfx_SetDrawBands(bands);
        KitHandle tall = Img_MakeScreen(kTallW, kTallH, 0);
        ASSERT_GT(tall, 0);
        ASSERT_EQ(Gfx_SetDrawTarget(tall), 0);
        Gfx_SetBlendMode(0, 255);
        Gfx_ClearDrawScreen();
        Gfx_SetBlendMode(2, 255);
        // Mode 2 adds: red 3 over the whole cleared image, then green 5 on column 1 for rows 1 to
        // 4097, as the box's right and bottom edges are not drawn.
        Gfx_DrawBox(0, 0, kTallW, kTallH, Gfx_GetColor(3, 0, 0), 1);
        Gfx_DrawBox(1, 1, 2, kTallH - 1, Gfx_GetColor(0, 5, 0), 1);
        Gfx_SetDrawTarget(kGfxScreen);
        Gfx_SetBlendMode(0, 255);
        std::vector<uint32_t> argb;
        ASSERT_EQ(Img_ReadPixels(tall, &argb, nullptr, nullptr), 0);
        ASSERT_EQ(argb.size(), size_t{kTallW} * kTallH);
        int wrong = 0, firstWrong = -1;
        for (int y = 0; y < kTallH; ++y) {
            const bool inner = y > 0 && y < kTallH - 1;
            const uint32_t expected[kTallW] = {0xFF030000u, inner ? 0xFF030500u : 0xFF030000u, 0xFF030000u};
            for (int x = 0; x < kTallW; ++x)
                if (argb[static_cast<size_t>(y) * kTallW + x] != expected[x] && wrong++ == 0) firstWrong = y;
        }
        EXPECT_EQ(wrong, 0) << bands << " bands, first wrong row " << firstWrong;
        Sys_DeleteHandle(tall);
    }
}

TEST_F(DrawBands, ReadsOfTheFrameAndChangesOfImagesSeeEveryRecordedDraw) {
    Gfx_SetDrawBands(4);
    KitHandle image = load(8, 8, 5, false);
    Gfx_SetBlendMode(0, 255);
    Gfx_DrawImage(0, 0, image, 0);
    EXPECT_TRUE(platform::gfx::DrawListPending());
    // Reading a pixel draws out the pending list, as the next line checks.
    const uint32_t before = Gfx_GetScreenPixel(3, 3);
    EXPECT_FALSE(platform::gfx::DrawListPending());
    // The image changes after a draw of it was recorded: the draw keeps the old pixels.
    Gfx_DrawImage(20, 0, image, 0);
    auto tga = MakeTga(8, 8, SolidPixels(8, 8, 0xFF102030u), false);
    ASSERT_EQ(Img_ReloadFromMemory(tga.data(), tga.size(), image), 0);
    // The draw at x 20 was recorded before the reload, so its pixel matches the one at (3,3) from
    // the old pixels.
    EXPECT_EQ(Gfx_GetScreenPixel(23, 3), before);
    // A deleted image is drawn before its pixels go.
    Gfx_DrawImage(40, 0, image, 0);
    Img_DeleteAll();
    // This draw was recorded after the reload, so it shows the solid colour even though all images
    // are then deleted.
    EXPECT_EQ(Gfx_GetScreenPixel(43, 3), 0xFF102030u);
    // A capture holds what was drawn before it.
    KitHandle shot = Img_MakeScreen(kW, kH, 0);
    Gfx_SetBlendMode(0, 255);
    Gfx_DrawBox(60, 0, 70, 10, Gfx_GetColor(1, 2, 3), 1);
    ASSERT_EQ(Img_CaptureScreen(kW, kH, shot), 0);
    std::vector<uint32_t> argb;
    ASSERT_EQ(Img_ReadPixels(shot, &argb, nullptr, nullptr), 0);
    // Index 65 is row 0, column 65, inside the box's columns 60 to 69.
    EXPECT_EQ(argb[65], 0xFF010203u);
}

TEST_F(DrawBands, AFrameOfMoreOpsThanTheListHoldsIsDrawnInParts) {
    Gfx_SetDrawBands(3);
    Gfx_SetBlendMode(0, 255);
    Gfx_ClearDrawScreen();
    Gfx_SetBlendMode(2, 255);
    // The screen holds 203 * 157 = 31871 pixels; 70000 boxes cover it twice with 6258 left, so
    // pixels 0 to 6257 get 3 adds of blue 1 and the rest get 2.
    const int ops = 70000;
    for (int i = 0; i < ops; ++i) {
        const int at = i % (kW * kH);
        Gfx_DrawBox(at % kW, at / kW, at % kW + 1, at / kW + 1, Gfx_GetColor(0, 0, 1), 1);
    }
    Gfx_SetBlendMode(0, 255);
    const std::vector<uint32_t> frame = Gfx_ReadScreenPixels(nullptr, nullptr);
    // 6257 and 6258 sit on either side of the boundary where the third pass stops.
    for (int at : {0, 1, kW * kH / 2, ops % (kW * kH) - 1, ops % (kW * kH), kW * kH - 1}) {
        const uint32_t times = ops / (kW * kH) + (at < ops % (kW * kH) ? 1 : 0);
        EXPECT_EQ(frame[static_cast<size_t>(at)], 0xFF000000u | times) << at;
    }
}

}  // namespace
