/*
 * Tests how fast message text is revealed, frame by frame. runFrames does the layout pass once,
 * then for each frame advances the reveal and does a draw pass, and reads the number of glyphs
 * shown from the pen position. Because of this the text must use one glyph width throughout.
 * Tables set the global TicksPerFrame and the text speed; other tests cover key waits, the reveal
 * limit, speed tokens, start-revealed texts and auto close.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "screen/message_renderer.h"
#include "shell/engine_globals.h"
#include "state/system_state.h"
#include "support/message_fixture.h"
#include "support/message_token_writer.h"

namespace {

// ticksPerFrame is written to the global TicksPerFrame before its row runs, and
// glyphsPerFrame.size() is the number of frames run.
struct RevealRow {
    std::string name;
    std::string source;
    double speed;
    int32_t ticksPerFrame;
    std::vector<int32_t> glyphsPerFrame;  // glyphs drawn after each frame
    std::string glyph = "A";              // the width every glyph of the text has
};

// One frame as a window runs it: the reveal grows, then the draw pass; the
// glyphs drawn are read from the pen, as the fixed face makes every glyph one width.
std::vector<int32_t> runFrames(MessageText& text, size_t frames, int32_t glyphWidth) {
    std::vector<int32_t> drawn;
    DrawMessageText(text, false);
    for (size_t f = 0; f < frames; ++f) {
        AdvanceMessageReveal(text);
        DrawMessageText(text, true);
        // The pen has moved one glyph width for each glyph drawn, so PenX / glyphWidth is the
        // count.
        drawn.push_back(text.PenX / glyphWidth);
    }
    return drawn;
}

// At speed 30 with one tick per frame, one unit is shown per frame. A Latin letter is one unit and
// あ is two, so あああ gives {0, 1, 1, 2, 2, 3}. Speed 90 shows 3 units per frame: 3, 6, then all 7.
TEST_F(MessageTest, RevealTable) {
    const RevealRow rows[] = {
        {"Latin letters count one unit", "ABCD", 30.0, 1, {1, 2, 3, 4, 4}},
        {"twice the ticks, twice the units", "ABCD", 30.0, 2, {2, 4, 4}},
        {"Japanese characters count two units", "あああ", 30.0, 1, {0, 1, 1, 2, 2, 3}, "あ"},
        {"a faster speed", "ABCDEFG", 90.0, 1, {3, 6, 7}},
        {"tokens count nothing", Tok(2, 1) + "AB" + Tok(5) + "C", 30.0, 1, {1, 2, 3}},
        {"instant on shows the rest", Tok(32) + "ABC", 30.0, 1, {3, 3}},
        {"instant off goes back to the speed", Tok(32) + "AB" + Tok(11) + "CD", 30.0, 1, {3, 4}},
        {"speed 0 takes the default speed", "A" + Tok(12, 0) + "BCDEFG", 30.0, 1, {1, 7}},
        {"a slower speed after a token", "AB" + Tok(12, 15) + "CDEF", 60.0, 1, {2, 2, 2, 3, 3, 4}},
        {"timed wait at 60 frames per second",
         "A" + Tok(14) + "B",
         3000.0,
         1,
         {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 2}},
        {"timed wait at 30 frames per second", "A" + Tok(14) + "B", 3000.0, 2, {1, 1, 1, 1, 1, 1, 1, 1, 2}},
        {"two waits wait twice",
         "A" + Tok(14) + Tok(14) + "B",
         3000.0,
         2,
         {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 2}},
    };
    // The timed wait is measured in ticks. B appears on frame 17 at one tick per frame and on
    // frame 9 at two; two waits at two ticks push it to frame 17. A speed of 15 after the token
    // shows a unit every second frame at 60.
    for (const RevealRow& row : rows) {
        SCOPED_TRACE(row.name);
        TicksPerFrame = row.ticksPerFrame;
        MessageText text = MakeText(row.source, row.speed);
        EXPECT_EQ(runFrames(text, row.glyphsPerFrame.size(), GlyphWidth(row.glyph)), row.glyphsPerFrame);
    }
}

TEST_F(MessageTest, AKeyWaitHoldsTheRevealUntilItIsCleared) {
    const int32_t w = GlyphWidth();
    MessageText text = MakeText("A" + Tok(15) + "BC", 3000.0);
    // At speed 3000 the whole text would show at once, but the wait holds it at A.
    EXPECT_EQ(runFrames(text, 3, w), (std::vector<int32_t>{1, 1, 1}));
    EXPECT_EQ(text.KeyWaitActive, 1);
    const double held = text.RevealPos;
    AdvanceMessageReveal(text);
    // While the wait is active, advancing leaves RevealPos unchanged.
    EXPECT_EQ(text.RevealPos, held);
    // Clearing the flag lets the next advance show B and C.
    text.KeyWaitActive = 0;
    AdvanceMessageReveal(text);
    DrawMessageText(text, true);
    EXPECT_EQ(text.PenX / w, 3);
    EXPECT_EQ(text.KeyWaitActive, 0);  // the wait it passed does not come back
}

TEST_F(MessageTest, RevealNeverPassesItsLimit) {
    MessageText text = MakeText("A", 1e12);
    for (int i = 0; i < 3; ++i)
        AdvanceMessageReveal(text);
    // A speed of 1e12 is held to 5e7 units, and PrevRevealPos is held to the same value.
    EXPECT_EQ(text.RevealPos, 5e7);
    EXPECT_EQ(text.PrevRevealPos, 5e7);
}

TEST_F(MessageTest, ASpeedTokenAtTheStartLimitsTheFirstFrame) {
    // The layout pass reads the token's speed of 30 before any frame, so the first advance shows
    // at most one unit instead of speed 240's eight.
    MessageText text = MakeText(Tok(12, 30) + "ABC", 240.0);
    DrawMessageText(text, false);
    EXPECT_EQ(text.RevealSpeed, 30.0);
    AdvanceMessageReveal(text);
    EXPECT_LE(text.RevealPos, 1.0);

    MessageText plain = MakeText("ABC", 240.0);
    DrawMessageText(plain, false);
    EXPECT_EQ(plain.RevealSpeed, 240.0);
}

TEST_F(MessageTest, StartRevealedShowsEverythingAtOnce) {
    const int32_t w = GlyphWidth();
    MessageText text = MakeText("ABCDEF", 1.0);
    text.StartRevealed = 1;
    DrawMessageText(text, false);
    // StartRevealed is read by the layout pass only; it is cleared before the draw pass, which
    // still shows all six glyphs.
    text.StartRevealed = 0;
    DrawMessageText(text, true);
    EXPECT_EQ(text.PenX / w, 6);
}

TEST_F(MessageTest, AutoCloseIsSetWhenTheDrawPassReachesIt) {
    // AutoClose stays 0 after the layout pass and after the first frame, when only A is shown. It
    // is set once a draw pass walks past B to the token.
    MessageText text = MakeText("AB" + Tok(16), 30.0);
    DrawMessageText(text, false);
    EXPECT_EQ(text.AutoClose, 0);
    AdvanceMessageReveal(text);
    DrawMessageText(text, true);
    EXPECT_EQ(text.AutoClose, 0);
    for (int i = 0; i < 3; ++i) {
        AdvanceMessageReveal(text);
        DrawMessageText(text, true);
    }
    EXPECT_EQ(text.AutoClose, 1);
}

}  // namespace
