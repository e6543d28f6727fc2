/*
 * Drives the Gfx_ and Img_ drawing calls on a headless platform with a small screen, then reads
 * the pixels back. Results are checked against channel formulas worked out here, or compared byte
 * for byte between two paths that should agree: wide and one-pixel loops, masked and unmasked
 * draws, quads and stretched draws. Test images are built as TGA data in memory and loaded through
 * Img_LoadFromMemory. Blend mode, brightness, filter, mask use and draw target persist between
 * calls, so each case resets what it depends on before drawing. The screen mode must be set before
 * the platform starts. The final test checks that CompactCoverage reads back rows exactly as they
 * were given.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "platform/graphics/gfx.h"
#include "platform/graphics/graphics_internal.h"
#include "platform/headless/headless.h"
#include "platform/images/img.h"
#include "platform/system/sys.h"
#include "platform/window/win.h"
#include "support/headless_platform.h"
#include "support/image_writer.h"
#include "support/temp_folder.h"

namespace {

// Rounds a * b / 255 to the nearest integer, the 8-bit product the expected values use; mul(200,
// 128) = round(100.39) = 100.
int mul(int a, int b) {
    return static_cast<int>(std::lround(a * b / 255.0));
}

// Packs a colour without alpha, to compare with Px, which masks alpha off.
uint32_t rgb(int r, int g, int b) {
    return (uint32_t(r) << 16) | (uint32_t(g) << 8) | uint32_t(b);
}

class Compositor : public ::testing::Test {
  protected:
    void SetUp() override {
        // The mode is set before the platform is built; the present test relies on the 32 x 24
        // size that results.
        Win_SetScreenMode(32, 24, 32, 60);
        platform_ = std::make_unique<HeadlessPlatform>();
        ASSERT_TRUE(platform_->Started());
    }
    void TearDown() override { platform_.reset(); }

    // The alpha flag is passed through to MakeTga; tests that need per-pixel alpha set it.
    static KitHandle Image(int w, int h, const std::vector<uint32_t>& argb, bool alpha = false) {
        auto tga = MakeTga(w, h, argb, alpha);
        return Img_LoadFromMemory(tga.data(), tga.size());
    }
    static KitHandle Solid(int w, int h, uint32_t argb, bool alpha = false) {
        return Image(w, h, SolidPixels(w, h, argb), alpha);
    }
    static uint32_t Px(int x, int y) { return Gfx_GetScreenPixel(x, y) & 0xFFFFFF; }
    // Resets mask use, brightness and blend mode so that the fill is an exact copy whatever the
    // last case left behind. Filter mode and draw target are not touched.
    static void Background(int r, int g, int b) {
        Gfx_UseMask(0);
        Gfx_SetBrightness(255, 255, 255);
        Gfx_SetBlendMode(0, 255);
        // Corners are exclusive and the last argument 1 fills, so this covers all 32 x 24 pixels.
        Gfx_DrawBox(0, 0, 32, 24, Gfx_GetColor(r, g, b), 1);
    }

    std::unique_ptr<HeadlessPlatform> platform_;
};

TEST_F(Compositor, EachBlendModeFollowsItsChannelFormula) {
    // With p 255, mode 2 saturates every channel (200 + 60, 100 + 180, 40 + 250). Mode 3 clamps
    // red at zero (60 − 200) while green (80) and blue (210) stay in range.
    const int s[3] = {200, 100, 40}, d[3] = {60, 180, 250};
    KitHandle src = Solid(2, 2, 0xFF000000u | rgb(s[0], s[1], s[2]));
    ASSERT_GT(src, 0);
    struct Case {
        int mode, p;
        int (*f)(int s, int d, int p);
    };
    // Modes 0 and 4 ignore p, which is set to an odd value to prove it. Mode 1 at p 100 gives red
    // mul(200, 100) + mul(60, 155) = 78 + 36 = 114. An unknown mode falls back to the alpha
    // formula.
    const Case cases[] = {
        {0, 77, [](int s, int, int) { return s; }},
        {1, 255, [](int s, int, int) { return s; }},
        {1, 100, [](int s, int d, int p) { return mul(s, p) + mul(d, 255 - p); }},
        {2, 255, [](int s, int d, int) { return std::min(255, s + d); }},
        {2, 128, [](int s, int d, int p) { return std::min(255, d + mul(s, p)); }},
        {3, 255, [](int s, int d, int) { return std::max(0, d - s); }},
        {3, 90, [](int s, int d, int p) { return std::max(0, d - mul(s, p)); }},
        {4, 10, [](int s, int d, int) { return mul(d, s); }},
        {10, 255, [](int s, int, int) { return 255 - s; }},
        {10, 150, [](int s, int d, int p) { return (p - mul(s, p)) + mul(d, 255 - p); }},
        {11, 255, [](int s, int d, int) { return mul(d, s); }},
        {11, 120, [](int s, int d, int p) { return mul(d, mul(s, p) + 255 - p); }},
        {99, 100, [](int s, int d, int p) { return mul(s, p) + mul(d, 255 - p); }},  // unknown: alpha
    };
    for (const Case& c : cases) {
        Background(d[0], d[1], d[2]);
        Gfx_SetBlendMode(c.mode, c.p);
        // The 2 x 2 image at (4, 4) covers (5, 5) while (3, 3) keeps the background, which shows
        // the draw stays inside its box.
        ASSERT_EQ(Gfx_DrawImage(4, 4, src, 1), 0);
        EXPECT_EQ(Px(5, 5), rgb(c.f(s[0], d[0], c.p), c.f(s[1], d[1], c.p), c.f(s[2], d[2], c.p)))
            << "mode " << c.mode << " p " << c.p;
        EXPECT_EQ(Px(3, 3), rgb(d[0], d[1], d[2])) << "mode " << c.mode;
    }
}

// Adding onto a layer with alpha leaves colours brighter than their alpha.
// Drawn multiplied, such a pixel multiplies by at most one; drawn inverted,
// its inverse is at least zero; neither spills into the next channel.
TEST_F(Compositor, SourcesBrighterThanTheirAlphaStayInTheirChannels) {
    // A target made with 1 keeps alpha and starts transparent, as the present test shows.
    KitHandle layer = Img_MakeScreen(4, 4, 1);
    ASSERT_GT(layer, 0);
    ASSERT_EQ(Gfx_SetDrawTarget(layer), 0);
    // The box drawn at opacity 64 over the clear layer leaves alpha near 64, and the additive box
    // then raises colour past that alpha.
    Gfx_SetBlendMode(1, 64);
    Gfx_DrawBox(0, 0, 4, 4, Gfx_GetColor(200, 100, 40), 1);
    Gfx_SetBlendMode(2, 255);
    Gfx_DrawBox(0, 0, 4, 4, Gfx_GetColor(200, 200, 200), 1);
    ASSERT_EQ(Gfx_SetDrawTarget(kGfxScreen), 0);
    const int d[3] = {60, 180, 250};
    struct Case {
        int mode;
        int (*f)(int d);
    };
    // Both multiply modes must leave the destination unchanged, so the factor clamps at one.
    // Inverted leaves only the destination's share 255 − 64, for example mul(60, 191) = 45.
    const Case cases[] = {
        {4, [](int d) { return d; }},
        {11, [](int d) { return d; }},
        {10, [](int d) { return mul(d, 255 - 64); }},
    };
    for (const Case& c : cases) {
        Background(d[0], d[1], d[2]);
        Gfx_SetBlendMode(c.mode, 255);
        ASSERT_EQ(Gfx_DrawImage(4, 4, layer, 1), 0);
        EXPECT_EQ(Px(5, 5), rgb(c.f(d[0]), c.f(d[1]), c.f(d[2]))) << "mode " << c.mode;
    }
}

TEST_F(Compositor, ImageAlphaWeighsTheBlend) {
    KitHandle src = Solid(2, 2, 0x80FF0000u, true);  // red at alpha 128
    Background(0, 0, 200);
    Gfx_SetBlendMode(1, 255);
    Gfx_DrawImage(0, 0, src, 1);
    // The red channel is 255 weighted by 128, and blue keeps 200 − mul(200, 128) = 100.
    EXPECT_EQ(Px(0, 0), rgb(128, 0, 200 - mul(200, 128)));
    // Without transparency the stored colour covers.
    Background(0, 0, 200);
    Gfx_DrawImage(0, 0, src, 0);
    // Red reads 128, not 255, so the image's stored colour is already weighted by its alpha.
    EXPECT_EQ(Px(0, 0), rgb(128, 0, 0));
    // Copy mode still lets the alpha decide where the image covers.
    KitHandle hole = Image(2, 1, {0xFF00FF00u, 0x00000000u}, true);
    Background(9, 9, 9);
    Gfx_SetBlendMode(0, 255);
    Gfx_DrawImage(0, 0, hole, 1);
    EXPECT_EQ(Px(0, 0), rgb(0, 255, 0));
    EXPECT_EQ(Px(1, 0), rgb(9, 9, 9));
}

TEST_F(Compositor, BrightnessScalesEachChannelInEveryMode) {
    KitHandle white = Solid(1, 1, 0xFFFFFFFFu);
    Background(0, 0, 0);
    // Brightness scales a white copy channel by channel to exactly the values given.
    Gfx_SetBrightness(100, 150, 200);
    Gfx_DrawImage(0, 0, white, 0);
    EXPECT_EQ(Px(0, 0), rgb(100, 150, 200));
    Background(10, 10, 10);
    Gfx_SetBlendMode(2, 255);
    Gfx_SetBrightness(50, 0, 255);
    Gfx_DrawBox(0, 0, 1, 1, Gfx_GetColor(200, 200, 200), 1);
    // Red adds mul(200, 50) = 39, giving 49; green, at brightness 0, adds nothing; blue adds the
    // full 200, giving 210.
    EXPECT_EQ(Px(0, 0), rgb(10 + mul(200, 50), 10, 210));
    Background(10, 10, 10);
    Gfx_SetBlendMode(3, 255);
    Gfx_SetBrightness(0, 128, 255);
    Gfx_DrawImage(0, 0, white, 1);
    // Subtracting white scaled by 0, 128 and 255 leaves red at 10 and clamps green and blue at
    // zero.
    EXPECT_EQ(Px(0, 0), rgb(10, 0, 0));
}

// A brightness above 255 strengthens the source, as a picture's additive
// pass asks of a full-strength flash; each channel then saturates at 255, and
// the plain, turned and solid draws give the same bytes with either loop.
TEST_F(Compositor, BrightnessAboveFullStrengthensTheSourceUntilItSaturates) {
    // The source is dark so that doubling does not saturate on its own: in mode 2 at p 255 and
    // brightness 510, red is min(255, 10 + mul(64, 510)) = 138.
    const int s[3] = {64, 32, 8}, d[3] = {10, 20, 30};
    KitHandle image = Solid(8, 8, 0xFF000000u | rgb(s[0], s[1], s[2]));
    ASSERT_GT(image, 0);
    struct Case {
        int mode, p, bright;
        int (*f)(int s, int d, int p, int b);
    };
    const Case cases[] = {
        {2, 255, 510, [](int s, int d, int, int b) { return std::min(255, d + mul(s, b)); }},
        {2, 128, 510, [](int s, int d, int p, int b) { return std::min(255, d + mul(mul(s, b), p)); }},
        {2, 255, 100000, [](int, int, int, int) { return 255; }},
        {1, 255, 510, [](int s, int, int, int b) { return std::min(255, mul(s, b)); }},
        {3, 255, 510, [](int s, int d, int, int b) { return std::max(0, d - mul(s, b)); }},
    };
    for (const Case& c : cases) {
        const uint32_t expected = rgb(c.f(s[0], d[0], c.p, c.bright), c.f(s[1], d[1], c.p, c.bright),
                                      c.f(s[2], d[2], c.p, c.bright));
        for (int wide = 0; wide < 2; ++wide) {
            // Each case runs once with the wide loops refused and once with them allowed; 581
            // restores the default for later tests.
            platform::gfx::AllowAvx2(wide == 1);
            for (int draw = 0; draw < 3; ++draw) {
                Background(d[0], d[1], d[2]);
                Gfx_SetBlendMode(c.mode, c.p);
                Gfx_SetBrightness(c.bright, c.bright, c.bright);
                if (draw == 0) Gfx_DrawImage(12, 8, image, 0);
                if (draw == 1) Gfx_DrawImageRotated(16.0, 12.0, 1.0, 0.3, image, 0);
                // The box covers the same exclusive corners as the 8 x 8 image at (12, 8), and
                // (16, 12) lies inside all three draws.
                if (draw == 2) Gfx_DrawBox(12, 8, 20, 16, Gfx_GetColor(s[0], s[1], s[2]), 1);
                EXPECT_EQ(Px(16, 12), expected) << "mode " << c.mode << " p " << c.p << " brightness "
                                                << c.bright << " draw " << draw << " wide " << wide;
                EXPECT_EQ(Px(2, 2), rgb(d[0], d[1], d[2]));
            }
        }
        platform::gfx::AllowAvx2(true);
    }
    // Brightness persists after the test, so it is put back to full.
    Gfx_SetBrightness(255, 255, 255);
}

TEST_F(Compositor, NearestAndBilinearStretching) {
    KitHandle ramp = Image(2, 1, {0xFF000000u, 0xFFFFFFFFu});
    Background(0, 0, 0);
    Gfx_SetFilterMode(0);
    // With nearest filtering, each of the two source pixels covers half of the 4-pixel row.
    Gfx_DrawImageStretched(0, 0, 4, 1, ramp, 0);
    EXPECT_EQ(Px(0, 0), 0u);
    EXPECT_EQ(Px(1, 0), 0u);
    EXPECT_EQ(Px(2, 0), 0xFFFFFFu);
    EXPECT_EQ(Px(3, 0), 0xFFFFFFu);
    Gfx_SetFilterMode(1);
    Gfx_DrawImageStretched(0, 1, 4, 2, ramp, 0);
    int a = Px(1, 1) & 255, b = Px(2, 1) & 255;
    EXPECT_GT(a, 0);
    EXPECT_LT(a, b);
    EXPECT_LT(b, 255);
    // Bilinear inner pixels lie strictly between black and white and mirror each other, so their
    // sum is 255 give or take rounding.
    EXPECT_NEAR(a + b, 255, 2);
}

TEST_F(Compositor, QuarterTurnMovesEachCornerClockwise) {
    const uint32_t r = 0xFFFF0000u, g = 0xFF00FF00u, b = 0xFF0000FFu, w = 0xFFFFFFFFu;
    KitHandle img = Image(2, 2, {r, g, b, w});
    Background(0, 0, 0);
    // The image is centred on (10, 10) and covers 9..10; a quarter turn moves bottom-left blue to
    // the top-left and top-left red to the top-right.
    ASSERT_EQ(Gfx_DrawImageRotated(10, 10, 1.0, M_PI / 2, img, 0), 0);
    EXPECT_EQ(Px(9, 9), b & 0xFFFFFF);
    EXPECT_EQ(Px(10, 9), r & 0xFFFFFF);
    EXPECT_EQ(Px(10, 10), g & 0xFFFFFF);
    EXPECT_EQ(Px(9, 10), w & 0xFFFFFF);
    EXPECT_EQ(Px(8, 8), 0u);
    EXPECT_EQ(Px(11, 11), 0u);
    // Rotated3 with the centre as origin, zoom 2 and a horizontal flip.
    Background(0, 0, 0);
    // The origin (1, 1) is the image's centre and zoom 2 spans 8..11; the horizontal flip makes
    // the rows g r and w b, hence green top-left and blue bottom-right.
    Gfx_DrawImageRotated3(10, 10, 1, 1, 2.0, 2.0, 0.0, img, 0, 1, 0);
    EXPECT_EQ(Px(8, 8), g & 0xFFFFFF);
    EXPECT_EQ(Px(11, 8), r & 0xFFFFFF);
    EXPECT_EQ(Px(11, 11), b & 0xFFFFFF);
}

// Turned draws with alpha blending are sampled straight onto the target;
// through an all-open mask they take the general row path. Both must give
// the same bytes, at the image's edges and the rows' last pixels included.
TEST_F(Compositor, TurnedDrawsGiveTheSameBytesThroughAnOpenMask) {
    std::vector<uint32_t> px;
    for (int i = 0; i < 13 * 11; ++i) {
        // Every seventh pixel is clear, the remaining multiples of five are opaque, and the rest
        // carry mixed alphas.
        const uint32_t a = i % 7 == 0 ? 0 : (i % 5 == 0 ? 255 : (i * 37) & 255);
        px.push_back(a << 24 | ((i * 91) & 255) << 16 | ((i * 53) & 255) << 8 | ((i * 29) & 255));
    }
    const KitHandle images[] = {Image(13, 11, px, true), Image(13, 11, px, false)};
    // The mask screen is created once; UseMask then switches it on or off for each pass.
    ASSERT_EQ(Gfx_CreateMaskScreen(), 0);
    for (int filter = 0; filter < 2; ++filter)
        for (int opacity : {255, 140})
            for (int bright : {255, 170})
                for (double angle : {0.3, 2.0, 4.4})
                    for (KitHandle image : images)
                        for (int transparent = 0; transparent < 2; ++transparent) {
                            std::vector<uint32_t> screens[2];
                            for (int masked = 0; masked < 2; ++masked) {
                                Background(40, 90, 160);
                                Gfx_UseMask(masked);
                                Gfx_SetFilterMode(filter);
                                Gfx_SetBlendMode(1, opacity);
                                Gfx_SetBrightness(255, bright, 90);
                                Gfx_DrawImageRotated(15.3, 11.6, 1.7, angle, image, transparent);
                                Gfx_SetBrightness(255, 255, 255);
                                // Null size pointers return the whole screen as one vector.
                                screens[masked] = Gfx_ReadScreenPixels(nullptr, nullptr);
                            }
                            EXPECT_EQ(screens[0], screens[1])
                                << filter << " " << opacity << " " << bright << " " << angle;
                        }
}

// The eight-pixel loops (chosen when the processor has them) must give the
// same bytes as the one-pixel loops, for both filters, images large enough
// for paired bilinear reads, zooms and turns, and every kind of source alpha.
TEST_F(Compositor, EightPixelLoopsGiveTheBytesOfTheOnePixelLoops) {
    // 41 x 29 is wide enough for full eight-pixel runs and for paired bilinear reads.
    std::vector<uint32_t> px;
    for (int i = 0; i < 41 * 29; ++i) {
        const uint32_t a = i % 11 == 0 ? 0 : (i % 3 == 0 ? 255 : (i * 37) & 255);
        px.push_back(a << 24 | ((i * 91) & 255) << 16 | ((i * 53) & 255) << 8 | ((i * 29) & 255));
    }
    std::vector<uint32_t> opaque = px;
    for (uint32_t& p : opaque)
        p |= 0xFF000000u;
    const KitHandle images[] = {Image(41, 29, px, true), Image(41, 29, opaque, false)};
    for (int filter = 0; filter < 2; ++filter)
        for (int blend : {0, 1})
            for (int opacity : {255, 140})
                for (double zoom : {0.6, 1.0, 2.3})
                    for (double angle : {0.0, 0.3, 2.0, 4.4})
                        for (KitHandle image : images) {
                            std::vector<uint32_t> screens[2];
                            for (int wide = 0; wide < 2; ++wide) {
                                platform::gfx::AllowAvx2(wide == 1);
                                Background(40, 90, 160);
                                Gfx_SetFilterMode(filter);
                                Gfx_SetBlendMode(blend, opacity);
                                Gfx_DrawImageRotated(37.3, 31.6, zoom, angle, image, 1);
                                // The second draw sits near the top-left corner, so the frame's
                                // edge clips it.
                                Gfx_DrawImageRotated(3.5, 2.25, zoom, angle + 1.0, image, 1);
                                screens[wide] = Gfx_ReadScreenPixels(nullptr, nullptr);
                            }
                            // Wide loops are allowed again before the comparison, so an early
                            // failure cannot leave them off.
                            platform::gfx::AllowAvx2(true);
                            EXPECT_EQ(screens[0], screens[1])
                                << filter << " " << blend << " " << opacity << " " << zoom << " " << angle;
                        }
}

// Random turns, zooms, flips, parts of images, positions across the frame's
// edges, opacities and brightness, drawn with the eight-pixel loops and with
// the one-pixel loops: the same bytes every time. Samples that land exactly
// on an image's edge come from quarter turns, whole zooms and positions on
// whole and half pixels.
class CompositorRandomDraws : public Compositor {
  protected:
    static constexpr int kW = 150, kH = 110;
    // This replaces Compositor::SetUp, because the larger mode has to be set before the platform
    // is built.
    void SetUp() override {
        Win_SetScreenMode(kW, kH, 32, 60);
        platform_ = std::make_unique<HeadlessPlatform>();
        ASSERT_TRUE(platform_->Started());
    }
};

TEST_F(CompositorRandomDraws, EightPixelLoopsGiveTheBytesOfTheOnePixelLoops) {
    // A fixed seed, so that a failing draw number can be replayed.
    std::mt19937 random(20261214);
    auto below = [&](int n) { return static_cast<int>(random() % static_cast<uint32_t>(n)); };
    auto between = [&](double lo, double hi) { return lo + (hi - lo) * (random() % 100000) / 100000.0; };
    struct Image {
        KitHandle handle;
        int w, h;
    };
    std::vector<Image> images;
    for (int i = 0; i < 8; ++i) {
        // The first two images are at most 4 x 4, to reach the cases where an image is smaller
        // than a run.
        const int w = 1 + below(i < 2 ? 4 : 90), h = 1 + below(i < 2 ? 4 : 70);
        std::vector<uint32_t> px(static_cast<size_t>(w) * h);
        const int kind = i % 4;  // open, opaque, holes and runs, random
        for (size_t k = 0; k < px.size(); ++k) {
            uint32_t a = kind == 1 ? 255 : static_cast<uint32_t>(random() & 255);
            if (kind == 0) a = 0;
            // In runs of 13 pixels every third run is clear; otherwise runs of 7 alternate between
            // opaque and random alpha.
            if (kind == 2) a = (k / 13) % 3 == 0 ? 0 : ((k / 7) % 2 ? 255 : a);
            px[k] = a << 24 | (random() & 0xFFFFFF);
        }
        // Qualified because the local struct Image hides the fixture's static Image.
        images.push_back({CompositorRandomDraws::Image(w, h, px, kind != 1), w, h});
    }
    std::vector<uint32_t> backdrop(static_cast<size_t>(kW) * kH);
    for (uint32_t& p : backdrop)
        p = 0xFF000000u | (random() & 0xFFFFFF);
    // The opaque backdrop is copied in before every pass, so both loops start from the same
    // screen.
    const KitHandle ground = CompositorRandomDraws::Image(kW, kH, backdrop);
    // An image target with alpha of its own, shown over the frame afterwards
    // so that its alpha counts in the bytes compared.
    constexpr int kCanvasW = 97, kCanvasH = 71;
    std::vector<uint32_t> seeThrough(static_cast<size_t>(kCanvasW) * kCanvasH);
    for (uint32_t& p : seeThrough)
        p = random();
    const KitHandle canvasGround = CompositorRandomDraws::Image(kCanvasW, kCanvasH, seeThrough, true);
    const KitHandle canvas = Img_MakeScreen(kCanvasW, kCanvasH, 1);
    ASSERT_GT(canvas, 0);
    const double quarter = M_PI / 2;
    auto position = [&](int side) {
        switch (below(3)) {
            case 0:
                // Whole-pixel, half-pixel or any position, from 40 pixels before the frame to 40
                // past it.
                return static_cast<double>(below(side + 80) - 40);
            case 1:
                return below(side + 80) - 40 + 0.5;
            default:
                return between(-40, side + 40);
        }
    };
    auto zoom = [&] {
        const double zooms[] = {1.0, 2.0, 0.5, 3.0, -1.0};
        // Half the zooms come from the whole values, one half and a negative one; the rest are
        // spread between 0.15 and 3.5.
        return below(2) ? zooms[below(5)] : between(0.15, 3.5);
    };
    for (int draw = 0; draw < 1500; ++draw) {
        const Image& image = images[below(static_cast<int>(images.size()))];
        // Alpha blend is three of the six choices, so it is drawn most often.
        const int modes[] = {0, 1, 1, 1, 2, 3};
        const int kind = below(4), filter = below(2), mode = modes[below(6)];
        const int opacity = below(2) ? 255 : 1 + below(254), transparent = below(5) != 0;
        const bool bright = below(4) == 0;
        const int red = below(256), green = below(256), blue = below(256);
        const double x = position(kW), y = position(kH), sx = zoom(), sy = below(2) ? sx : zoom();
        // Half the angles are whole quarter turns, from zero to seven quarters.
        const double angle = below(2) ? quarter * below(8) : between(-7, 7);
        const int ox = below(image.w + 1), oy = below(image.h + 1), flipX = below(2), flipY = below(2);
        // Parts may start up to two pixels outside the image and reach past its far edge.
        const int partX = below(image.w + 4) - 2, partY = below(image.h + 4) - 2;
        const int partW = 1 + below(image.w + 2), partH = 1 + below(image.h + 2);
        const bool onCanvas = below(3) == 0;
        std::vector<uint32_t> screens[2];
        for (int wide = 0; wide < 2; ++wide) {
            platform::gfx::AllowAvx2(wide == 1);
            // The previous pass left its own mode and brightness set, so both are reset first.
            Gfx_SetBrightness(255, 255, 255);
            Gfx_SetBlendMode(0, 255);
            if (onCanvas) {
                Gfx_SetDrawTarget(canvas);
                // The canvas is cleared and then given the alpha-bearing image, so the draw lands
                // on mixed alpha.
                Gfx_ClearDrawScreen();
                Gfx_DrawImage(0, 0, canvasGround, 1);
            } else {
                Gfx_DrawImage(0, 0, ground, 0);
            }
            Gfx_SetFilterMode(filter);
            Gfx_SetBlendMode(mode, opacity);
            if (bright) Gfx_SetBrightness(red, green, blue);
            switch (kind) {
                case 0:
                    Gfx_DrawImageRotated(x, y, sx, angle, image.handle, transparent, flipX, flipY);
                    break;
                case 1:
                    Gfx_DrawImageRotated3(x, y, ox, oy, sx, sy, angle, image.handle, transparent, flipX,
                                          flipY);
                    break;
                case 2:
                    Gfx_DrawImageRectRotated(static_cast<int>(x), static_cast<int>(y), partX, partY, partW,
                                             partH, ox, oy, sx, sy, angle, image.handle, transparent);
                    break;
                default:
                    Gfx_DrawImageRect(static_cast<int>(x), static_cast<int>(y), partX, partY, partW, partH,
                                      image.handle, transparent);
                    break;
            }
            if (onCanvas) {
                // The target returns to the screen before the canvas is composited and the frame
                // is read.
                Gfx_SetDrawTarget(kGfxScreen);
                Gfx_SetBrightness(255, 255, 255);
                Gfx_SetBlendMode(0, 255);
                Gfx_DrawImage(0, 0, ground, 0);
                Gfx_SetBlendMode(1, 255);
                Gfx_DrawImage(5, 3, canvas, 1);
            }
            screens[wide] = Gfx_ReadScreenPixels(nullptr, nullptr);
        }
        platform::gfx::AllowAvx2(true);
        ASSERT_EQ(screens[0], screens[1])
            << "draw " << draw << " on canvas " << onCanvas << " kind " << kind << " filter " << filter
            << " mode " << mode << " opacity " << opacity << " bright " << bright << " at " << x << "," << y
            << " zoom " << sx << "," << sy << " angle " << angle << " image " << image.w << "x" << image.h;
    }
    Gfx_SetBrightness(255, 255, 255);
}

TEST_F(Compositor, RectangleRotatedAboutItsOrigin) {
    const uint32_t r = 0xFFFF0000u, g = 0xFF00FF00u, b = 0xFF0000FFu, w = 0xFFFFFFFFu;
    KitHandle img = Image(3, 2, {r, g, b, w, r, g});
    Background(0, 0, 0);
    // The right 2 x 2 part, zoomed twice, its top-left at (4, 4), not turned.
    ASSERT_EQ(Gfx_DrawImageRectRotated(4, 4, 1, 0, 2, 2, 0, 0, 2.0, 2.0, 0.0, img, 0), 0);
    EXPECT_EQ(Px(4, 4), g & 0xFFFFFF);
    EXPECT_EQ(Px(7, 4), b & 0xFFFFFF);
    EXPECT_EQ(Px(5, 7), r & 0xFFFFFF);
    EXPECT_EQ(Px(6, 6), g & 0xFFFFFF);
    EXPECT_EQ(Px(8, 4), 0u);
    // A quarter turn about the top-left puts the part left of x, below y.
    Background(0, 0, 0);
    // Turning about the top-left at (10, 10) puts the part in columns 8..9 and rows 10..11.
    Gfx_DrawImageRectRotated(10, 10, 1, 0, 2, 2, 0, 0, 1.0, 1.0, M_PI / 2, img, 0);
    EXPECT_EQ(Px(9, 10), g & 0xFFFFFF);
    EXPECT_EQ(Px(8, 10), r & 0xFFFFFF);
    EXPECT_EQ(Px(9, 11), b & 0xFFFFFF);
    EXPECT_EQ(Px(10, 10), 0u);
}

TEST_F(Compositor, QuadThatIsARectangleEqualsTheStretchedDraw) {
    std::vector<uint32_t> px;
    for (int i = 0; i < 6; ++i)
        px.push_back(0xFF000000u | rgb(40 * i, 255 - 30 * i, 7 * i));
    KitHandle img = Image(3, 2, px);
    for (int filter : {0, 1}) {
        Gfx_SetFilterMode(filter);
        Background(0, 0, 0);
        Gfx_DrawImageStretched(2, 3, 11, 9, img, 0);
        std::vector<uint32_t> stretched = Gfx_ReadScreenPixels(nullptr, nullptr);
        Background(0, 0, 0);
        // Corners in the order top-left, top-right, bottom-left, bottom-right give the same
        // rectangle as the stretched box (2, 3) to (11, 9).
        Gfx_DrawImageQuadF(2, 3, 11, 3, 2, 9, 11, 9, img, 0);
        EXPECT_EQ(Gfx_ReadScreenPixels(nullptr, nullptr), stretched) << "filter " << filter;
    }
}

TEST_F(Compositor, ProjectiveQuadStaysInsideItsCorners) {
    KitHandle img = Solid(4, 4, 0xFFFFFFFFu);
    Background(0, 0, 0);
    // The top edge runs from 4 to 12 at y 2 and the bottom edge from 0 to 20 at y 20, so (2, 3)
    // and (14, 3) fall outside the narrow top.
    Gfx_DrawImageQuadF(4, 2, 12, 2, 0, 20, 20, 20, img, 0);  // a trapezoid
    EXPECT_EQ(Px(8, 3), 0xFFFFFFu);
    EXPECT_EQ(Px(10, 19), 0xFFFFFFu);
    EXPECT_EQ(Px(2, 3), 0u);
    EXPECT_EQ(Px(14, 3), 0u);
    EXPECT_EQ(Px(8, 21), 0u);
    // A crossed quad is drawn as two triangles and does not fail.
    EXPECT_EQ(Gfx_DrawImageQuadF(0, 0, 10, 10, 10, 0, 0, 10, img, 0), 0);
}

TEST_F(Compositor, TilingRepeatsFromTheOffset) {
    const uint32_t a = 0xFF0000AAu, b = 0xFF0000BBu, c = 0xFF0000CCu, d = 0xFF0000DDu;
    KitHandle img = Image(2, 2, {a, b, c, d});
    Background(0, 0, 0);
    // The area (3, 4) to (8, 7) is 5 x 3, and offset (1, 0) starts each row at the tile's second
    // column, giving b a b a b.
    ASSERT_EQ(Gfx_DrawImageTiled(3, 4, 8, 7, 1, 0, 1.0, 0.0, img, 0), 0);
    const uint32_t expected[3][5] = {{b, a, b, a, b}, {d, c, d, c, d}, {b, a, b, a, b}};
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 5; ++x)
            EXPECT_EQ(Px(3 + x, 4 + y), expected[y][x] & 0xFFFFFF) << x << "," << y;
    EXPECT_EQ(Px(2, 4), 0u);
    EXPECT_EQ(Px(8, 4), 0u);
    EXPECT_EQ(Px(3, 7), 0u);
    // Zoom 2 doubles each tile.
    Background(0, 0, 0);
    // At zoom 2 each tile spans 4 pixels, so (6, 1) is b again and (5, 3) is tile row 1, column 0:
    // c.
    Gfx_DrawImageTiled(0, 0, 8, 4, 0, 0, 2.0, 0.0, img, 0);
    EXPECT_EQ(Px(1, 1), a & 0xFFFFFF);
    EXPECT_EQ(Px(2, 1), b & 0xFFFFFF);
    EXPECT_EQ(Px(6, 1), b & 0xFFFFFF);
    EXPECT_EQ(Px(5, 3), c & 0xFFFFFF);
}

TEST_F(Compositor, PrimitivesCoverTheirPixels) {
    uint32_t white = Gfx_GetColor(255, 255, 255);
    auto count = [] {
        int n = 0;
        for (uint32_t p : Gfx_ReadScreenPixels(nullptr, nullptr))
            n += (p & 0xFFFFFF) != 0;
        return n;
    };
    Background(0, 0, 0);
    Gfx_DrawBox(2, 3, 6, 8, white, 1);
    // Corners are exclusive: a 4 x 5 fill is 20 pixels, and its outline is 14.
    EXPECT_EQ(count(), 4 * 5);
    Background(0, 0, 0);
    Gfx_DrawBox(2, 3, 6, 8, white, 0);
    EXPECT_EQ(count(), 2 * 4 + 2 * 3);
    EXPECT_EQ(Px(3, 4), 0u);
    Background(0, 0, 0);
    Gfx_DrawLine(1, 1, 9, 1, white);  // end point left out
    EXPECT_EQ(count(), 8);
    EXPECT_EQ(Px(9, 1), 0u);
    Background(0, 0, 0);
    Gfx_DrawLine(1, 1, 7, 4, white);
    // One pixel per step along x from 1 to 6, with the end point left out: six pixels.
    EXPECT_EQ(count(), 6);
    Background(0, 0, 0);
    // Thickness 3 covers rows 9..11 around y 10.
    Gfx_DrawLine(2, 10, 12, 10, white, 3);
    EXPECT_EQ(Px(5, 9), 0xFFFFFFu);
    EXPECT_EQ(Px(5, 11), 0xFFFFFFu);
    EXPECT_EQ(Px(5, 12), 0u);
    Background(0, 0, 0);
    // Radii 4 and 3 reach (6, 10), (14, 10) and (10, 13), but not the box corner (6, 13).
    Gfx_DrawOval(10, 10, 4, 3, white, 1);
    EXPECT_EQ(Px(10, 10), 0xFFFFFFu);
    EXPECT_EQ(Px(6, 10), 0xFFFFFFu);
    EXPECT_EQ(Px(14, 10), 0xFFFFFFu);
    EXPECT_EQ(Px(10, 13), 0xFFFFFFu);
    EXPECT_EQ(Px(15, 10), 0u);
    EXPECT_EQ(Px(6, 13), 0u);
    Background(0, 0, 0);
    Gfx_DrawOval(10, 10, 4, 3, white, 0);
    EXPECT_EQ(Px(10, 10), 0u);
    EXPECT_EQ(Px(14, 10), 0xFFFFFFu);
    EXPECT_EQ(Px(10, 7), 0xFFFFFFu);
    Background(0, 0, 0);
    Gfx_DrawTriangle(0, 0, 8, 0, 0, 8, white, 1);
    EXPECT_EQ(count(), 7 + 6 + 5 + 4 + 3 + 2 + 1);  // centres strictly inside
    EXPECT_EQ(Px(0, 6), 0xFFFFFFu);
    EXPECT_EQ(Px(0, 7), 0u);
}

TEST_F(Compositor, FarCoordinatesAndEmptySizesAreClipped) {
    KitHandle img = Solid(4, 4, 0xFFFFFFFFu);
    Background(0, 0, 0);
    uint32_t white = Gfx_GetColor(255, 255, 255);
    // Nothing here is checked except that these extreme sizes neither crash nor hang; the
    // background is redrawn afterwards.
    Gfx_DrawBox(-2000000000, -2000000000, 2000000000, 2000000000, white, 0);
    Gfx_DrawLine(-2000000000, 5, 2000000000, 5, white);
    Gfx_DrawOval(0, 0, 1000000000, 1000000000, white, 0);
    Gfx_DrawImage(2000000000, 2000000000, img, 1);
    Gfx_DrawImageStretched(-2000000000, 0, 2000000000, 10, img, 1);
    Gfx_DrawImageRotated(1e12, 1e12, 1e9, 1.0, img, 1);
    Gfx_DrawImageRotated(5, 5, 1e-9, 0.0, img, 1);
    Gfx_DrawImageRotated(5, 5, std::nan(""), 0.0, img, 1);
    Gfx_DrawImageTiled(0, 0, 2000000000, 2000000000, 7, 7, 0.001, 0.3, img, 1);
    Background(0, 0, 0);
    // Zero-width stretched, box, part and derived-image draws must each draw nothing, leaving
    // every pixel opaque black.
    Gfx_DrawImageStretched(5, 5, 5, 9, img, 1);
    Gfx_DrawBox(5, 5, 5, 9, white, 1);
    Gfx_DrawImageRect(0, 0, 0, 0, 0, 4, img, 1);
    KitHandle empty = Img_DeriveImage(1, 1, 0, 2, img);
    ASSERT_GT(empty, 0);
    Gfx_DrawImage(0, 0, empty, 1);
    for (uint32_t p : Gfx_ReadScreenPixels(nullptr, nullptr))
        ASSERT_EQ(p, 0xFF000000u);
}

TEST_F(Compositor, DrawImageRectTakesThePartAndClipsAtTheImage) {
    KitHandle img = Image(3, 1, {0xFF000011u, 0xFF000022u, 0xFF000033u});
    Background(0, 0, 0);
    Gfx_DrawImageRect(5, 5, 1, 0, 2, 1, img, 0);
    EXPECT_EQ(Px(5, 5), 0x22u);
    EXPECT_EQ(Px(6, 5), 0x33u);
    EXPECT_EQ(Px(7, 5), 0u);
    // The part's column at −1 lies outside the image, so (10, 5) is untouched and image column 0
    // lands at 11.
    Gfx_DrawImageRect(10, 5, -1, 0, 3, 1, img, 0);
    EXPECT_EQ(Px(10, 5), 0u);
    EXPECT_EQ(Px(11, 5), 0x11u);
}

TEST_F(Compositor, MaskLetsDrawsThroughOpenPixelsOnly) {
    auto half = MakeTga(4, 1, {0xFF000000u, 0xFF000000u, 0xFFFFFFFFu, 0xFFFFFFFFu}, false);
    TempFolder folder;
    std::string path = folder.Write("mask.tga", std::string(half.begin(), half.end()));
    KitHandle mask = Gfx_LoadMask(path.c_str());
    ASSERT_GT(mask, 0);
    int w = 0, h = 0;
    EXPECT_EQ(Gfx_GetMaskSize(mask, &w, &h), 0);
    EXPECT_EQ(w, 4);
    EXPECT_EQ(h, 1);
    uint32_t white = Gfx_GetColor(255, 255, 255);
    auto row = [] {
        std::string s;
        for (int x = 0; x < 8; ++x)
            s += Px(x, 0) ? '#' : '.';
        return s;
    };
    Background(0, 0, 0);
    EXPECT_EQ(Gfx_UseMask(1), 0);  // without a mask screen nothing is masked
    Gfx_DrawBox(0, 0, 8, 1, white, 1);
    EXPECT_EQ(row(), "########");
    ASSERT_EQ(Gfx_CreateMaskScreen(), 0);
    // The fill closes every pixel, then the mask opens its black pixels at 2 and 3.
    Gfx_FillMask(1);
    Gfx_DrawMask(2, 0, mask, 0);  // black pixels open
    Background(0, 0, 0);
    Gfx_UseMask(1);
    Gfx_DrawBox(0, 0, 8, 1, white, 1);
    EXPECT_EQ(row(), "..##....");
    // The fill opens everything, and the mask at −2 closes its white pixels, which land at 0 and
    // 1.
    Gfx_FillMask(0);
    Gfx_DrawMask(-2, 0, mask, 1);  // white pixels close
    Background(0, 0, 0);
    Gfx_UseMask(1);
    KitHandle img = Solid(8, 1, 0xFFFFFFFFu);
    Gfx_DrawImage(0, 0, img, 0);
    EXPECT_EQ(row(), "..######");
    Gfx_UseMask(0);
    Gfx_DrawImage(0, 0, img, 0);
    EXPECT_EQ(row(), "########");
    EXPECT_EQ(Gfx_LoadMask("missing.png"), -1);
    EXPECT_EQ(Gfx_DeleteAllMasks(), 0);
    // Deleting all masks invalidates the handle, so the size query fails.
    EXPECT_EQ(Gfx_GetMaskSize(mask, &w, &h), -1);
}

TEST_F(Compositor, TransitionDrawsWhereTheRuleIsBrightAgainstTheThreshold) {
    std::vector<uint32_t> gradient;
    for (int x = 0; x < 32; ++x)
        gradient.push_back(0xFF000000u | (uint32_t(x * 8) * 0x010101u));
    auto rule = MakeTga(32, 1, gradient, false);
    TempFolder folder;
    KitHandle transition =
        Img_LoadTransitionImage(folder.Write("rule.tga", std::string(rule.begin(), rule.end())).c_str());
    ASSERT_GT(transition, 0);
    KitHandle old = Solid(32, 1, 0xFFFFFFFFu);
    for (int threshold : {0, 64, 128, 200, 255}) {
        Background(0, 0, 0);
        Gfx_SetBlendMode(1, 255);
        ASSERT_EQ(Gfx_DrawImageTransition(0, 0, old, transition, threshold), 0);
        for (int x = 0; x < 32; ++x) {
            int b = x * 8;
            // White over black shows the blend weight directly. At threshold 128 and x 16 (b =
            // 128): (32640 + 16320 − 40832) / 64 = 127.
            int expected = std::clamp((255 * b + 255 * 64 - threshold * (255 + 64)) / 64, 0, 255);
            EXPECT_EQ(Px(x, 0) & 255, uint32_t(expected)) << "threshold " << threshold << " x " << x;
        }
    }
    EXPECT_EQ(Gfx_DrawImageTransition(0, 0, old, -1, 10), -1);
}

TEST_F(Compositor, OffScreenTargetsAndPresent) {
    KitHandle layer = Img_MakeScreen(4, 4, 1);
    ASSERT_GT(layer, 0);
    // A plain image is not a drawable target.
    EXPECT_EQ(Gfx_SetDrawTarget(Img_MakeImage(2, 2)), -1);  // not drawable
    ASSERT_EQ(Gfx_SetDrawTarget(layer), 0);
    EXPECT_EQ(Gfx_GetDrawTarget(), layer);
    Gfx_SetBlendMode(0, 255);
    Gfx_DrawBox(1, 1, 3, 3, Gfx_GetColor(0, 255, 0), 1);
    ASSERT_EQ(Gfx_SetDrawTarget(kGfxScreen), 0);
    Background(10, 20, 30);
    Gfx_DrawImage(5, 5, layer, 1);
    EXPECT_EQ(Px(5, 5), rgb(10, 20, 30));  // transparent where nothing was drawn
    EXPECT_EQ(Px(6, 6), rgb(0, 255, 0));
    // Deleting the target leaves drawing on the screen.
    Gfx_SetDrawTarget(layer);
    // Deleting the current target returns drawing to the screen.
    Sys_DeleteHandle(layer);
    EXPECT_EQ(Gfx_GetDrawTarget(), kGfxScreen);
    ASSERT_EQ(Gfx_Present(), 0);
    int w = 0, h = 0;
    const auto& frame = platform::Headless_PresentedFrame(&w, &h);
    EXPECT_EQ(w, 32);
    EXPECT_EQ(h, 24);
    // The headless frame holds what Present copied from the screen.
    EXPECT_EQ(frame, Gfx_ReadScreenPixels(nullptr, nullptr));
    Gfx_ClearDrawScreen();
    EXPECT_EQ(Gfx_GetScreenPixel(6, 6), 0xFF000000u);
}

TEST_F(Compositor, CaptureAndSoftCopies) {
    Background(1, 2, 3);
    Gfx_DrawBox(0, 0, 2, 2, Gfx_GetColor(200, 0, 0), 1);
    // Made with 0, this target has no alpha of its own.
    KitHandle shot = Img_MakeScreen(32, 24, 0);
    ASSERT_EQ(Img_CaptureScreen(32, 24, shot), 0);
    KitHandle soft = Img_MakeSoftScreenSized();
    ASSERT_GT(soft, 0);
    ASSERT_EQ(Img_CaptureScreenSoft(soft), 0);
    Background(0, 0, 0);
    KitHandle fromSoft = Img_CreateFromSoft(soft);
    ASSERT_GT(fromSoft, 0);
    Gfx_DrawImage(0, 0, fromSoft, 0);
    EXPECT_EQ(Px(1, 1), rgb(200, 0, 0));
    EXPECT_EQ(Px(5, 5), rgb(1, 2, 3));
    Background(0, 0, 0);
    Gfx_DrawImage(0, 0, shot, 0);
    EXPECT_EQ(Px(1, 1), rgb(200, 0, 0));
    EXPECT_EQ(Img_DeleteSoft(soft), 0);
    // A screen handle is not a soft copy, so deleting it as one fails.
    EXPECT_EQ(Img_DeleteSoft(shot), -1);
}

TEST_F(Compositor, RestoreCallbackRunsOnRequest) {
    // Static so that a lambda with no capture can be passed as the callback; it is reset because
    // statics outlive the test.
    static int calls = 0;
    calls = 0;
    Gfx_SetRestoreCallback([] { ++calls; });
    Gfx_RunRestoreCallback();
    EXPECT_EQ(calls, 1);
    Gfx_SetRestoreCallback(nullptr);
    Gfx_RunRestoreCallback();
    EXPECT_EQ(calls, 1);
}

// With no fixture no platform is running, so every call reports failure or returns empty.
TEST(CompositorLifetime, CallsOutsideTheRunningPlatformDoNothing) {
    EXPECT_EQ(Gfx_SetBlendMode(1, 255), -1);
    EXPECT_EQ(Gfx_DrawBox(0, 0, 5, 5, 0, 1), -1);
    EXPECT_EQ(Gfx_CreateMaskScreen(), -1);
    EXPECT_EQ(Gfx_DeleteMaskScreen(), -1);
    EXPECT_EQ(Gfx_DeleteAllMasks(), -1);
    EXPECT_EQ(Gfx_Present(), -1);
    EXPECT_EQ(Img_MakeImage(4, 4), -1);
    EXPECT_EQ(Img_CountHandles(), 0);
    EXPECT_EQ(Img_DeleteAll(), -1);
    EXPECT_EQ(Img_DeleteAllSoft(), -1);
    EXPECT_EQ(Img_DeleteSoft(5), -1);
    EXPECT_TRUE(Gfx_ReadScreenPixels(nullptr, nullptr).empty());
}

}  // namespace

namespace {

// Coverage kept compact reads back as it was given, any window of any row,
// past its sides 0: rows empty, full, of one run of full coverage between
// partial pixels, of several runs (the longest kept as a run), with gaps,
// and random ones.
TEST(CompactCoverage, ReadsBackWhatItWasGiven) {
    // The width is odd and not a multiple of common word sizes.
    constexpr int kWidth = 37;
    std::vector<std::vector<uint8_t>> rows = {
        std::vector<uint8_t>(kWidth, 0),
        std::vector<uint8_t>(kWidth, 255),
    };
    std::vector<uint8_t> row(kWidth, 0);
    // One run from 5 to 29, with partial pixels on both ends.
    for (int x = 5; x < 30; ++x) row[x] = 255;
    row[4] = 90;
    row[30] = 12;
    rows.push_back(row);
    row.assign(kWidth, 0);
    // Runs 1–3, 10–14 (the longest), 20–21 and the last pixel 36; pixel 15 is partial.
    for (int x : {1, 2, 3, 10, 11, 12, 13, 14, 20, 21, 36}) row[x] = 255;
    row[15] = 7;
    rows.push_back(row);
    std::mt19937 random(7);
    for (int i = 0; i < 40; ++i) {
        for (uint8_t& v : row) {
            const int pick = static_cast<int>(random() % 4);
            v = pick == 0 ? 0 : pick == 1 ? 255 : static_cast<uint8_t>(random() % 256);
        }
        rows.push_back(row);
    }
    std::vector<uint8_t> all;
    for (const auto& r : rows) all.insert(all.end(), r.begin(), r.end());
    platform::gfx::CompactCoverage compact;
    const int height = static_cast<int>(rows.size());
    compact.Assign(all.data(), kWidth, height);
    for (int y = 0; y < height; ++y)
        for (int x = -3; x < kWidth + 3; ++x)
            for (int n : {1, 2, 5, kWidth + 6 - (x + 3)}) {
                SCOPED_TRACE(testing::Message() << "row " << y << " from " << x << ", " << n);
                // Filled with 77 so that any byte ReadRow leaves unwritten shows up.
                std::vector<uint8_t> read(static_cast<size_t>(n), 77);
                compact.ReadRow(y, x, n, read.data());
                for (int i = 0; i < n; ++i) {
                    const int at = x + i;
                    ASSERT_EQ(read[i], at >= 0 && at < kWidth ? rows[y][at] : 0) << "pixel " << at;
                }
            }
    // The full rows keep no bytes of their own.
    platform::gfx::CompactCoverage full;
    const std::vector<uint8_t> square(static_cast<size_t>(kWidth) * kWidth, 255);
    full.Assign(square.data(), kWidth, kWidth);
    // 37 full rows must fit in 37 × 32 bytes, fewer than the 1369 a byte per pixel would take.
    EXPECT_LE(full.Bytes(), static_cast<size_t>(kWidth) * 32);
}

}  // namespace
