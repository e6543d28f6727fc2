// Text pictures drawn into whole frames over a black ground: where the ink
// falls, its colour and opacity, the reveal, turned and zoomed texts, and a
// text shown again.
#include <algorithm>
#include <string>
#include <vector>

#include "platform/graphics/gfx.h"
#include "screen/pictures/picture_move.h"
#include "screen/pictures/picture_show.h"
#include "support/picture_command_writer.h"
#include "support/picture_fixture.h"
#include "variables/game_variables.h"

namespace {

// The pixels that are not black, and the largest channel among them.
struct Ink {
    int count = 0;
    int minX = 1 << 30, minY = 1 << 30, maxX = -1, maxY = -1;
    int brightest = 0;
    int width() const { return count ? maxX - minX + 1 : 0; }
    int height() const { return count ? maxY - minY + 1 : 0; }
};

// One channel of every inked pixel, or all of them.
enum class Channel { Any, Red, Green, Blue };

Ink InkOnScreen(Channel channel = Channel::Any) {
    int w = 0, h = 0;
    const std::vector<uint32_t> pixels = Gfx_ReadScreenPixels(&w, &h);
    Ink ink;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const uint32_t c = pixels[static_cast<size_t>(y) * w + x];
            const int r = (c >> 16) & 255, g = (c >> 8) & 255, b = c & 255;
            int value = std::max({r, g, b});
            if (channel == Channel::Red) value = r;
            if (channel == Channel::Green) value = g;
            if (channel == Channel::Blue) value = b;
            if (value == 0) continue;
            ++ink.count;
            ink.minX = std::min(ink.minX, x);
            ink.maxX = std::max(ink.maxX, x);
            ink.minY = std::min(ink.minY, y);
            ink.maxY = std::max(ink.maxY, y);
            ink.brightest = std::max(ink.brightest, value);
        }
    return ink;
}

class TextPicturePixels : public PictureTest {
  protected:
    // Writes the ground's image; the game is started after.
    void AddGround() { AddSolid("ground.tga", kBlack); }
    // A black ground over the whole 640 x 480 screen, as picture 1.
    void ShowGround() {
        PictureShowArgs a = PictureAt(0, 0);
        a.zoomX = 16000;
        a.zoomY = 12000;
        ShowPictureRange(1, 1, "ground.tga", a, false);
    }
    void StartOnGround() {
        AddGround();
        StartEmpty();
        ShowGround();
    }
    Ink ShowAndDraw(const std::string& text, const PictureShowArgs& a, int frames = 1) {
        ShowTextPictureRange(2, 2, text, a);
        RunFrames(frames);
        return InkOnScreen();
    }
};

}  // namespace

TEST_F(TextPicturePixels, InkFallsInsideTheMeasuredBoxOnly) {
    StartOnGround();
    const Ink ink = ShowAndDraw("ABC", PictureAt(4, 4), 60);
    const Game_Picture& p = Picture(2);
    ASSERT_GT(p.pieceWidthTarget, 0);
    ASSERT_GT(p.pieceHeightTarget, 0);
    ASSERT_GT(ink.count, 30);
    EXPECT_GE(ink.minX, 4);
    EXPECT_GE(ink.minY, 4);
    EXPECT_LT(ink.maxX, 4 + p.pieceWidthTarget);
    EXPECT_LT(ink.maxY, 4 + p.pieceHeightTarget);
    // Three glyphs spread across the box.
    EXPECT_GT(ink.width(), p.pieceWidthTarget * 2 / 3);
    EXPECT_EQ(ink.brightest, 255);

    // Anchored at its centre, the text's box is centred on the point.
    PictureShowArgs centred = PictureAt(320, 240);
    centred.anchor = 1;
    const Ink middle = ShowAndDraw("ABC", centred);
    const int32_t w = p.pieceWidthTarget, h = p.pieceHeightTarget;
    EXPECT_EQ(middle.count, ink.count);
    EXPECT_GE(middle.minX, 320 - w / 2 - 1);
    EXPECT_LE(middle.maxX, 320 + w / 2 + 1);
    EXPECT_GE(middle.minY, 240 - h / 2 - 1);
    EXPECT_LE(middle.maxY, 240 + h / 2 + 1);
    EXPECT_EQ(NewReports(), "");
}

TEST_F(TextPicturePixels, AMovedTextIsRedrawnOnItsWayAndAnErasedOneIsGone) {
    StartOnGround();
    const Ink start = ShowAndDraw("ABC", PictureAt(10, 10));
    PictureMoveArgs m;
    m.x = 210;
    m.y = 110;
    m.frames = 10;
    MovePicture(Picture(2), m);
    RunFrames(5);
    const Ink halfway = InkOnScreen();
    RunFrames(5);
    const Ink end = InkOnScreen();
    EXPECT_EQ(halfway.count, start.count);
    EXPECT_NEAR(halfway.minX - start.minX, 100, 1);
    EXPECT_NEAR(halfway.minY - start.minY, 50, 1);
    EXPECT_EQ(end.count, start.count);
    EXPECT_EQ(end.minX - start.minX, 200);
    EXPECT_EQ(end.minY - start.minY, 100);

    ErasePicture(Picture(2), 0, 0, kPictureToneKeep);
    RunFrames(1);
    EXPECT_EQ(InkOnScreen().count, 0);
}

TEST_F(TextPicturePixels, ThePictureCommandsTextFormDrawsItsExpandedText) {
    AddGround();
    PictureLine line;
    line.source = 2;
    line.number = 2;
    line.x = 40;
    line.y = 30;
    line.text = "A\\c[1]B";
    Start({line.Build()});
    ShowGround();
    RunFrames(2);
    ASSERT_TRUE(Exists(2));
    const Ink any = InkOnScreen();
    const Ink green = InkOnScreen(Channel::Green);
    ASSERT_GT(any.count, 0);
    ASSERT_GT(green.count, 0);
    EXPECT_GE(any.minX, 40);
    EXPECT_GE(any.minY, 30);
    // "A" in the first colour (white), "B" in the second (red): green ink only left of "B".
    EXPECT_LT(green.maxX, any.maxX - 2);
    EXPECT_EQ(any.brightest, 255);
}

TEST_F(TextPicturePixels, OpacityAndToneColourTheText) {
    StartOnGround();
    PictureShowArgs half = PictureAt(10, 10);
    half.opacity = 128;
    const Ink faded = ShowAndDraw("HHH", half);
    ASSERT_GT(faded.count, 0);
    EXPECT_NEAR(faded.brightest, 128, 2);

    // A picture tone of red only: the white text turns red.
    PictureShowArgs red = PictureAt(10, 10);
    red.toneWord = 100 * 65536;
    ShowAndDraw("HHH", red);
    EXPECT_EQ(InkOnScreen(Channel::Red).brightest, 255);
    // Tone 0 scales to -254, not -255: one step of green and blue is left.
    EXPECT_LE(InkOnScreen(Channel::Green).brightest, 1);
    EXPECT_LE(InkOnScreen(Channel::Blue).brightest, 1);

    // A first show fades in over its frames.
    PictureShowArgs slow = PictureAt(10, 10);
    slow.frames = 10;
    const Ink early = ShowAndDraw("HHH", slow, 5);
    RunFrames(10);
    const Ink late = InkOnScreen();
    EXPECT_GT(early.brightest, 0);
    EXPECT_LT(early.brightest, 200);
    EXPECT_EQ(late.brightest, 255);
}

TEST_F(TextPicturePixels, ARevealSpeedShowsFewerGlyphsEarlyThanLater) {
    StartOnGround();
    Variables.SetSystemVariable(11, 30);  // one character a frame
    const Ink early = ShowAndDraw("HHHHHHHHHH", PictureAt(10, 10), 2);
    RunFrames(3);
    const Ink middle = InkOnScreen();
    RunFrames(20);
    const Ink whole = InkOnScreen();
    ASSERT_GT(early.count, 0);
    EXPECT_LT(early.count, middle.count);
    EXPECT_LT(middle.count, whole.count);
    EXPECT_LT(early.maxX, middle.maxX);
    EXPECT_LT(middle.maxX, whole.maxX);
    // Ten equal glyphs: two of them early, five after three more frames.
    EXPECT_NEAR(early.count * 5, whole.count, whole.count / 10);
    EXPECT_NEAR(middle.count * 2, whole.count, whole.count / 10);
}

TEST_F(TextPicturePixels, TurnedAndZoomedTextsDraw) {
    StartOnGround();
    const Ink plain = ShowAndDraw("ABCDEF", PictureAt(200, 200));
    ASSERT_GT(plain.count, 0);
    ASSERT_GT(plain.width(), plain.height());

    PictureShowArgs zoomed = PictureAt(200, 200);
    zoomed.zoomX = zoomed.zoomY = 200;
    const Ink big = ShowAndDraw("ABCDEF", zoomed);
    EXPECT_GE(big.minX, 199);
    EXPECT_GE(big.minY, 199);
    EXPECT_NEAR(big.width(), 2 * plain.width(), plain.width() / 5);
    EXPECT_NEAR(big.height(), 2 * plain.height(), plain.height() / 5);

    PictureShowArgs wide = PictureAt(200, 200);
    wide.zoomX = 300;
    const Ink stretched = ShowAndDraw("ABCDEF", wide);
    EXPECT_NEAR(stretched.width(), 3 * plain.width(), plain.width() / 4);
    EXPECT_NEAR(stretched.height(), plain.height(), 2);

    // A quarter turn stands the line upright about its anchor point.
    PictureShowArgs turned = PictureAt(200, 200);
    turned.angle = 900;
    const Ink upright = ShowAndDraw("ABCDEF", turned);
    ASSERT_GT(upright.count, 0);
    EXPECT_NEAR(upright.height(), plain.width(), 3);
    EXPECT_NEAR(upright.width(), plain.height(), 3);
    const Game_Picture& p = Picture(2);
    EXPECT_GE(upright.minX, 200 - p.pieceHeightTarget - 1);
    EXPECT_LE(upright.maxX, 200 + p.pieceHeightTarget + 1);
    EXPECT_GE(upright.minY, 200 - p.pieceWidthTarget - 1);
    EXPECT_LE(upright.maxY, 200 + p.pieceWidthTarget + 1);

    const int plainCount = plain.count;
    PictureShowArgs half = PictureAt(200, 200);
    half.angle = 450;
    const Ink slanted = ShowAndDraw("ABCDEF", half);
    EXPECT_NEAR(slanted.count, plainCount, plainCount / 4);
    EXPECT_GT(slanted.height(), plain.height() * 2);
}

TEST_F(TextPicturePixels, AShowAgainRedrawsTheNewText) {
    StartOnGround();
    const Ink one = ShowAndDraw("H", PictureAt(10, 10));
    const Ink many = ShowAndDraw("HHHHHH", PictureAt(10, 10));
    ASSERT_GT(one.count, 0);
    EXPECT_NEAR(many.count, 6 * one.count, one.count);
    EXPECT_GT(many.width(), 4 * one.width());

    // Shown elsewhere, the text leaves its old place.
    const Ink moved = ShowAndDraw("H", PictureAt(300, 200));
    EXPECT_EQ(moved.count, one.count);
    EXPECT_EQ(moved.minX - one.minX, 290);
    EXPECT_EQ(moved.minY - one.minY, 190);
}
