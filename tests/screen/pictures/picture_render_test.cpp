// Pictures drawn into whole frames: blend types over a known ground, the
// tone's brightness and its additive second pass, shapes and gradients, the
// bands and the draw priority, and a filtered picture after a restore.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/images/img.h"
#include "screen/pictures/picture_effects.h"
#include "screen/pictures/picture_list.h"
#include "screen/pictures/picture_restore.h"
#include "screen/pictures/picture_show.h"
#include "screen/pictures/picture_text.h"
#include "support/picture_fixture.h"

namespace {

constexpr uint32_t kGrey = 0x808080;

std::string Hex(uint32_t colour) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%06X", colour);
    return text;
}

uint32_t Channel(uint32_t colour, int shift) {
    return (colour >> shift) & 0xFF;
}

// Each channel within one step of the expected one.
::testing::AssertionResult Near(uint32_t actual, uint32_t expected) {
    for (int shift : {0, 8, 16}) {
        const int d = static_cast<int>(Channel(actual, shift)) - static_cast<int>(Channel(expected, shift));
        if (std::abs(d) > 2)
            return ::testing::AssertionFailure() << Hex(actual) << " is not near " << Hex(expected);
    }
    return ::testing::AssertionSuccess();
}

uint32_t PerChannel(uint32_t a, uint32_t b, int (*f)(int, int)) {
    uint32_t out = 0;
    for (int shift : {0, 8, 16})
        out |=
            static_cast<uint32_t>(f(static_cast<int>(Channel(a, shift)), static_cast<int>(Channel(b, shift))))
            << shift;
    return out;
}

class PictureRender : public PictureTest {
  protected:
    void show(int32_t number, const std::string& name, const PictureShowArgs& a, bool primitive = false) {
        ShowPictureRange(number, number, name, a, primitive);
    }
    // A ground of one colour over the top-left 64 x 64 pixels, as picture 1.
    void ground(uint32_t colour) {
        PictureShowArgs a = PictureAt(0, 0);
        a.zoomX = a.zoomY = 1600;
        AddSolid("ground.tga", colour);
        show(1, "ground.tga", a);
    }
};

}  // namespace

TEST_F(PictureRender, BlendTypesOverAKnownGround) {
    constexpr uint32_t kOver = 0x30A0F0;
    AddSolid("over.tga", kOver);
    StartEmpty();
    ground(kGrey);
    struct Case {
        int32_t blend;
        uint32_t expected;
    } const cases[] = {
        {0, kOver},
        {1, PerChannel(kGrey, kOver, [](int g, int o) { return std::min(255, g + o); })},
        {2, PerChannel(kGrey, kOver, [](int g, int o) { return std::max(0, g - o); })},
        {3, PerChannel(kGrey, kOver, [](int g, int o) { return g * o / 255; })},
        {4, PerChannel(kGrey, kOver, [](int, int o) { return 255 - o; })},
    };
    for (const Case& c : cases) {
        PictureShowArgs a = PictureAt(8, 8);
        a.blendWord = c.blend;
        show(2, "over.tga", a);
        RunFrames(1);
        EXPECT_TRUE(Near(ScreenGame::Pixel(9, 9), c.expected)) << "blend " << c.blend;
        EXPECT_EQ(ScreenGame::Pixel(20, 20), kGrey) << "blend " << c.blend;
    }

    PictureShowArgs half = PictureAt(8, 8);
    half.opacity = 128;
    show(2, "over.tga", half);
    RunFrames(1);
    EXPECT_TRUE(Near(ScreenGame::Pixel(9, 9),
                     PerChannel(kGrey, kOver, [](int g, int o) { return (o * 128 + g * 127) / 255; })));
}

TEST_F(PictureRender, ToneDarkensBelowNeutralAndAddsASecondPassAbove) {
    AddSolid("dim.tga", 0x404040);
    StartEmpty();
    ground(kBlack);
    PictureShowArgs a = PictureAt(8, 8);
    a.toneWord = 200 * 65536 + 100 * 256 + 50;
    show(2, "dim.tga", a);
    RunFrames(1);
    // Red: full brightness plus the additive pass; green: neutral; blue: half.
    EXPECT_TRUE(Near(ScreenGame::Pixel(9, 9), 0x7E4020));

    // A flash effect of red adds the same way, fading over its frames.
    a.toneWord = 0x646464;
    show(2, "dim.tga", a);
    ApplyPictureEffectRange(2, 2, 0, 100, 0, 0, 4);
    RunFrames(1);
    const uint32_t flashed = ScreenGame::Pixel(9, 9);
    EXPECT_GT(Channel(flashed, 16), 0x48u);
    EXPECT_EQ(Channel(flashed, 0), 0x40u);
    RunFrames(4);
    EXPECT_TRUE(Near(ScreenGame::Pixel(9, 9), 0x404040));
}

// A flash at full strength gives the additive pass a brightness of twice 255
// on its first frame, and the picture fades from there, frame by frame.
TEST_F(PictureRender, AFullStrengthFlashFadesFromItsFirstFrame) {
    AddSolid("dim.tga", 0x404040);
    StartEmpty();
    ground(kBlack);
    PictureShowArgs a = PictureAt(8, 8);
    a.toneWord = 0x646464;
    show(2, "dim.tga", a);
    ApplyPictureEffectRange(2, 2, 0, 200, 0, 0, 8);
    std::vector<uint32_t> reds;
    for (int frame = 0; frame < 4; ++frame) {
        RunFrames(1);
        reds.push_back(Channel(ScreenGame::Pixel(9, 9), 16));
        EXPECT_EQ(Channel(ScreenGame::Pixel(9, 9), 0), 0x40u) << "frame " << frame;
    }
    // Frames left 7 to 4 of 8: the red brightness falls from 446 to 255.
    EXPECT_TRUE(Near(reds[0] << 16, (0x40 + 0x40 * 446 / 255) << 16)) << reds[0];
    for (size_t i = 1; i < reds.size(); ++i)
        EXPECT_LT(reds[i], reds[i - 1]) << "frame " << i;
    EXPECT_TRUE(Near(reds[3] << 16, 0x80 << 16)) << reds[3];
}

TEST_F(PictureRender, ShapesAndGradients) {
    StartEmpty();
    ground(kBlack);
    auto shape = [&](int32_t number, const std::string& name, int32_t x, int32_t y, int32_t tone) {
        PictureShowArgs a = PictureAt(x, y);
        a.splitX = a.splitY = 10;
        a.toneWord = tone;
        show(number, name, a, true);
    };
    shape(2, "<SQUARE>", 2, 2, 0x006464);
    shape(3, "<SQUARE>FRAME", 20, 2, 0x646464);
    shape(4, "<TRI-UP>", 40, 2, 0x646464);
    shape(5, "<GRADX-900-009>", 2, 20, 0x646464);
    shape(6, "<GRADY-090-000>", 20, 20, 0x646464);
    RunFrames(1);
    // A shape is white made the tone's colour.
    EXPECT_TRUE(Near(ScreenGame::Pixel(6, 6), 0x00FFFF));
    EXPECT_EQ(ScreenGame::Pixel(20, 2), kWhite);
    EXPECT_EQ(ScreenGame::Pixel(25, 6), kBlack);
    EXPECT_EQ(ScreenGame::Pixel(45, 10), kWhite);
    EXPECT_EQ(ScreenGame::Pixel(40, 3), kBlack);
    EXPECT_TRUE(Near(ScreenGame::Pixel(2, 25), 0xFF0000));
    // The last of ten steps: nine tenths of the way.
    EXPECT_TRUE(Near(ScreenGame::Pixel(11, 25), 0x1A00E5));
    const uint32_t middle = ScreenGame::Pixel(6, 25);
    EXPECT_GT(Channel(middle, 16), 0x40u);
    EXPECT_GT(Channel(middle, 0), 0x40u);
    EXPECT_TRUE(Near(ScreenGame::Pixel(25, 20), 0x00FF00));
    EXPECT_TRUE(Near(ScreenGame::Pixel(25, 29), 0x001A00));
}

TEST_F(PictureRender, BandsAndDrawPriority) {
    AddSolid("red.tga", kRed);
    AddSolid("blue.tga", kBlue);
    StartEmpty();
    ground(kBlack);
    show(5, "red.tga", PictureAt(8, 8));
    show(3, "blue.tga", PictureAt(8, 8));
    RunFrames(1);
    EXPECT_EQ(ScreenGame::Pixel(9, 9), kRed);
    ApplyPictureEffectRange(3, 3, 28, 1, 0, 0, 0);
    RunFrames(1);
    EXPECT_EQ(ScreenGame::Pixel(9, 9), kBlue);
    // The order holds positions: a picture shown before both moves them.
    show(2, "red.tga", PictureAt(40, 40));
    RunFrames(1);
    EXPECT_EQ(ScreenGame::Pixel(9, 9), kBlue);
    EXPECT_EQ(ScreenGame::Pixel(41, 41), kRed);
    Game_PictureList.Clear(false);
    RunFrames(1);
    EXPECT_NE(ScreenGame::Pixel(41, 41), kRed);

    // The top band draws over the lower ones.
    ground(kBlack);
    show(100000, "blue.tga", PictureAt(8, 8));
    show(99999, "red.tga", PictureAt(8, 8));
    RunFrames(1);
    EXPECT_EQ(ScreenGame::Pixel(9, 9), kBlue);
}

TEST_F(PictureRender, AFilteredPictureLooksTheSameAfterARestore) {
    AddGrid();
    StartEmpty();
    ground(kBlack);
    show(2, "grid.tga", PictureAt(8, 8));
    show(3, "grid.tga", PictureAt(30, 8));
    ApplyPictureEffectRange(2, 2, 24, 0, 0, 0, 0);
    ApplyPictureEffectRange(2, 2, 21, 90, 0, 0, 0);
    RunFrames(1);
    // The filter works on an own copy: the other picture of the file is untouched.
    EXPECT_EQ(ScreenGame::Pixel(31, 9), kRed);
    EXPECT_NE(ScreenGame::Pixel(9, 9), kRed);
    std::vector<uint32_t> before;
    for (int y = 8; y < 24; ++y)
        for (int x = 8; x < 24; ++x)
            before.push_back(ScreenGame::Pixel(x, y));

    RestorePictureGraphics(1);
    RunFrames(1);
    std::vector<uint32_t> after;
    for (int y = 8; y < 24; ++y)
        for (int x = 8; x < 24; ++x)
            after.push_back(ScreenGame::Pixel(x, y));
    EXPECT_EQ(after, before);
    EXPECT_EQ(ScreenGame::Pixel(31, 9), kRed);

    // Releasing the filters brings back the shared image.
    ApplyPictureEffectRange(2, 2, 27, 0, 0, 0, 0);
    RunFrames(1);
    EXPECT_EQ(ScreenGame::Pixel(9, 9), kRed);
}

TEST_F(PictureRender, TextPicturesKeepTheirOwnTexts) {
    StartEmpty();
    ShowTextPictureRange(2, 2, "ABC", PictureAt(4, 4));
    ShowTextPictureRange(3, 3, "xyz", PictureAt(4, 30));
    RunFrames(1);
    EXPECT_EQ(TextPictureSource(Picture(2)), "ABC");
    EXPECT_EQ(TextPictureSource(Picture(3)), "xyz");
}
