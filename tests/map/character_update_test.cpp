// The character record's looks, facing, animation, shake and pixel moves.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "data/game_basic_data.h"
#include "map/character_update.h"
#include "map/game_map.h"
#include "map/game_player.h"
#include "state/system_state.h"
#include "support/event_command_writer.h"
#include "support/map_game.h"

namespace {

// The patterns a character shows over some frames, repeats dropped.
std::vector<int16_t> patternsOver(Game_Character& c, int frames, const std::function<void()>& frame) {
    // Starts with the current pattern and appends only on a change, so a pattern held for many
    // frames appears once.
    std::vector<int16_t> seen{c.pattern};
    for (int k = 0; k < frames; ++k) {
        frame();
        if (seen.back() != c.pattern) seen.push_back(c.pattern);
    }
    return seen;
}

bool contains(const std::vector<int16_t>& whole, const std::vector<int16_t>& part) {
    // True when part occurs as one unbroken run inside whole.
    return std::search(whole.begin(), whole.end(), part.begin(), part.end()) != whole.end();
}

MoveRoute walkRight(int steps) {
    // Every step is the same move command 2.
    MoveRoute route;
    for (int k = 0; k < steps; ++k)
        route.commands.push_back(MakeMoveCommand(2));
    return route;
}

}  // namespace

class CharacterRecord : public MapGameTest {};

TEST_F(CharacterRecord, GraphicsAndOverlays) {
    MapSketch m = OpenMap(8, 6);
    m.events = {MakeMapEvent(1, 3, 3)};
    Start(m, 0, 0);
    Game_Character& p = CurrentPlayer;
    const struct {
        const char* name;
        int16_t kind;
    } kinds[] = {{"a.png", 0}, {"aT.png", 1}, {"aTX.PNG", 2}, {"a$.png", -1}, {"aTX.png$.png", -1}};
    for (const auto& k : kinds) {
        p.SetGraphic(k.name);
        EXPECT_EQ(p.chipKind, k.kind) << k.name;
    }
    // Slots are one-based: slot 3 fills index 2 and leaves indexes 0 and 1 empty, and
    // overlayChanged is raised.
    p.SetOverlayGraphic(3, "o.png");
    ASSERT_EQ(p.overlayFiles.size(), 3u);
    EXPECT_EQ(p.overlayFiles[0], "");
    EXPECT_EQ(p.overlayChanged, 1);
    p.SetOverlayGraphic(3, "");
    EXPECT_TRUE(p.overlayFiles.empty()) << "trailing empty names go";
    // Slot 9 gives a list of five with the name at index 4.
    p.SetOverlayGraphic(9, "nine.png");
    ASSERT_EQ(p.overlayFiles.size(), 5u);
    EXPECT_EQ(p.overlayFiles[4], "nine.png");
    // Slot -1 with an empty name leaves the list empty.
    p.SetOverlayGraphic(-1, "");
    EXPECT_TRUE(p.overlayFiles.empty());

    Game_Event& e = EventById(1);
    e.erased = 1;
    e.SetGraphic("new.png");
    EXPECT_EQ(e.chipFile, "CharaChip/a.png") << "an erased event keeps its look";
    // An erased player, unlike an erased event, still takes a new graphic.
    p.erased = 1;
    p.SetGraphic("player.png");
    EXPECT_EQ(p.chipFile, "player.png");
}

TEST_F(CharacterRecord, FacingOnFourDirectionSheets) {
    Start(OpenMap(8, 6), 2, 2, [](GameBasicData& d) { d.ChipDirections = 4; });
    Game_Character& p = CurrentPlayer;
    // ChipDirections 4 gives a sheet without the eight-direction rows.
    ASSERT_EQ(p.eightDirSheet, 0);
    p.FaceDirection(6);
    // On such a sheet a diagonal keeps the current axis. Facing right, down-left gives left;
    // facing up, it gives down; facing left, up-right gives right.
    p.FaceDownLeft();
    EXPECT_EQ(p.direction, 4);
    p.FaceDirection(8);
    p.FaceDownLeft();
    EXPECT_EQ(p.direction, 2);
    p.FaceDirection(4);
    p.FaceUpRight();
    EXPECT_EQ(p.direction, 6);
    // FaceVector does not follow that rule: (1, 1) gives down while facing right.
    p.FaceVector(1, 1);
    EXPECT_EQ(p.direction, 2);
    p.FaceVector(1, -1);
    EXPECT_EQ(p.direction, 8);
    p.direction = 5;
    p.TurnClockwise();
    EXPECT_EQ(p.direction, 5) << "no valid direction: no turn";
    p.FaceDirection(2);
    // On four directions a clockwise turn moves 90 degrees, from down to left, and the
    // counter-clockwise turn brings it back.
    p.TurnClockwise();
    EXPECT_EQ(p.direction, 4);
    p.TurnCounterClockwise();
    EXPECT_EQ(p.direction, 2);
    // directionFixed makes FaceDirection leave the facing alone.
    p.directionFixed = 1;
    p.FaceDirection(8);
    EXPECT_EQ(p.direction, 2);
}

TEST_F(CharacterRecord, FacingOnEightDirectionSheets) {
    Start(OpenMap(8, 6), 2, 2);
    Game_Character& p = CurrentPlayer;
    // On eight directions FaceVector(1, 1) gives diagonal 3, and a clockwise turn moves 45
    // degrees, from 2 to 1.
    p.FaceVector(1, 1);
    EXPECT_EQ(p.direction, 3);
    p.FaceVector(-3, 0);
    EXPECT_EQ(p.direction, 4);
    p.FaceVector(0, 0);
    EXPECT_EQ(p.direction, 4) << "a zero vector keeps the facing";
    p.FaceDirection(2);
    p.TurnClockwise();
    EXPECT_EQ(p.direction, 1);
    p.TurnCounterClockwise();
    EXPECT_EQ(p.direction, 2);
}

TEST_F(CharacterRecord, ThreePatternsWalkBackAndForth) {
    Start(OpenMap(30, 6), 1, 2);
    Game_Player& p = CurrentPlayer;
    // A forced route of twelve moves, with the pattern sampled every frame for 90 frames.
    p.ForceMoveRoute(walkRight(12));
    const std::vector<int16_t> seen = patternsOver(p, 90, [&] { RunFrames(1); });
    EXPECT_TRUE(contains(seen, {2, 1, 0, 1, 2})) << "base 1: 2, 1, 0, 1, 2";
    RunFrames(60);
    EXPECT_EQ(p.pattern, p.basePattern) << "standing returns to the base pattern";
}

TEST_F(CharacterRecord, FivePatternsFitTheThresholdsOnce) {
    // PatternCount 5 swaps in the seven listed thresholds and moves the base pattern to 2.
    Start(OpenMap(30, 6), 1, 2, [](GameBasicData& d) { d.PatternCount = 5; });
    const std::array<int32_t, 7> expected = {0, 3, 5, 8, 12, 40, 63};
    EXPECT_EQ(AnimThresholds, expected);
    // Three more frames must leave the thresholds as they are.
    RunFrames(3);
    EXPECT_EQ(AnimThresholds, expected) << "changed only once";
    Game_Player& p = CurrentPlayer;
    EXPECT_EQ(p.basePattern, 2);
    p.ForceMoveRoute(walkRight(20));
    const std::vector<int16_t> seen = patternsOver(p, 120, [&] { RunFrames(1); });
    // The walk swings from the base out to 4 and back down through 0.
    EXPECT_TRUE(contains(seen, {3, 4, 3, 2, 1, 0, 1, 2}));
}

TEST_F(CharacterRecord, ShakeSwingsThreeTimes) {
    Start(OpenMap(8, 6), 2, 2);
    Game_Character& p = CurrentPlayer;
    // Amplitude 8, three swings, half period 4 and phase 8 give the signs positive, negative,
    // positive. The offset then returns to 0 with the count used up.
    p.shakeAmpX = 8;
    p.shakeCount = 3;
    p.shakeHalfPeriod = 4;
    p.shakePhase = 8;
    std::vector<int> signs;
    for (int k = 0; k < 40; ++k) {
        RunFrames(1);
        // The offset's sign; a run of one sign is recorded once, and zero is skipped.
        const int sign = (p.shakeOffsetX > 0) - (p.shakeOffsetX < 0);
        if (sign != 0 && (signs.empty() || signs.back() != sign)) signs.push_back(sign);
    }
    EXPECT_EQ(signs, (std::vector<int>{1, -1, 1}));
    EXPECT_EQ(p.shakeCount, 0);
    EXPECT_EQ(p.shakeOffsetX, 0);
    // 100000 and up never ends.
    p.shakeCount = 100000;
    p.shakePhase = 8;
    RunFrames(100);
    EXPECT_GE(p.shakeCount, 100000);
}

TEST_F(CharacterRecord, DiagonalMovesUseTheMoveRatios) {
    Start(OpenMap(10, 8), 2, 2);
    Game_Player& p = CurrentPlayer;
    p.speed = 4;  // 16 quarter pixels a tick
    // With the default ratios both axes move the full 16 per tick.
    ASSERT_TRUE(p.MoveDownRight(true));
    const int32_t x0 = p.drawnX, y0 = p.drawnY;
    RunFrames(1);
    EXPECT_EQ(p.drawnX - x0, 16);
    EXPECT_EQ(p.drawnY - y0, 16);
    // Ten frames let the first step, 64 at 16 a tick, finish before the next starts.
    RunFrames(10);
    // The ratios are percents of that step: 50 percent of 16 gives 8 on x, and 25 percent gives 4
    // on y.
    SystemState.MoveRatioX = 50;
    SystemState.MoveRatioY = 25;
    ASSERT_TRUE(p.MoveDownRight(true));
    const int32_t x1 = p.drawnX, y1 = p.drawnY;
    RunFrames(1);
    EXPECT_EQ(p.drawnX - x1, 8);
    EXPECT_EQ(p.drawnY - y1, 4);
}

TEST_F(CharacterRecord, IdleCounterWhileMovingByDataVersion) {
    for (int16_t version : {334, 335}) {
        SCOPED_TRACE(version);
        Start(OpenMap(10, 8), 2, 2, [version](GameBasicData& d) { d.DataVersion = version; });
        Game_Player& p = CurrentPlayer;
        p.idleCounter = 50;
        // A new step zeroes idleCounter under both versions; only from 335 on does a moving frame
        // zero it again.
        ASSERT_TRUE(p.MoveRight(true));
        EXPECT_EQ(p.idleCounter, 0);
        p.idleCounter = 50;
        RunFrames(1);
        EXPECT_EQ(p.idleCounter, version >= 335 ? 0 : 50);
        // Ends this game so the next version starts a fresh one.
        harness.reset();
    }
}

TEST_F(CharacterRecord, PixelMoves) {
    MapSketch m = OpenMap(10, 8);
    m.rows[2] = "....#.....";
    Start(m, 1, 2);
    Game_Player& p = CurrentPlayer;
    // A position is a half column of 16 pixels plus a pixel remainder. 10 pixels from column 2
    // stay on 2 with remainder 10.
    p.SlideByPixels(10, 0);
    EXPECT_EQ(p.x, 2);
    EXPECT_EQ(p.pixelX, 10);
    p.PlaceAt(1, 2, 0);
    // 20 pixels from column 2 cross one half column: 16 + 4 gives x 3 and pixelX 4. drawnX is 3 x
    // 64 + 4 x 4 = 208.
    p.SlideByPixels(20, 0);
    EXPECT_EQ(p.x, 3);
    EXPECT_EQ(p.pixelX, 4);
    EXPECT_EQ(p.pixelCrossed, 1);
    EXPECT_EQ(p.drawnX, 3 * 64 + 16);
    // Against the wall at tile 4 (half tiles 8 and 9): right snaps back to
    // the half tile, left still moves down to it.
    p.PlaceAt(5, 4, 1);
    p.SlideByPixels(10, 0);
    EXPECT_EQ(p.x, 5);
    EXPECT_EQ(p.pixelX, 10);
    // Column 5 plus 10 pixels, plus 40 more, would reach column 8 plus 2 pixels. Column 7 would
    // already share column 8 with the wall, so the slide stops on 6 with no remainder.
    p.SlideByPixels(40, 0);
    EXPECT_EQ(p.x, 6);
    EXPECT_EQ(p.pixelX, 0);
    EXPECT_EQ(p.drawnX, 6 * 64);
    p.PlaceAt(10, 4, 1);
    p.SlideByPixels(6, 0);
    ASSERT_EQ(p.pixelX, 6);
    // 30 pixels left from column 10 plus 6 would reach column 8 plus 8 pixels. Column 9 holds the
    // wall, so the slide stops on column 10 itself.
    p.SlideByPixels(-30, 0);
    EXPECT_EQ(p.x, 10);
    EXPECT_EQ(p.pixelX, 0);
    EXPECT_EQ(p.drawnX, 10 * 64);
}

TEST_F(CharacterRecord, FollowerSpacingOne) {
    Start(OpenMap(20, 6), 2, 2);
    SystemState.FollowerSpacing = 1;
    Game_Player& p = CurrentPlayer;
    const std::vector<int32_t> steps = {6, 6, 2, 6};
    for (int32_t d : steps) {
        ASSERT_TRUE(p.MoveInDirection(d, true));
        // Twelve frames let each step finish before the next one starts.
        RunFrames(12);
    }
    // Newest first: 6, 2, 6, 6. Follower 1 (k = 1) takes entry 2 each time,
    // the step two before the newest: right, right. Follower 0 takes entry 1:
    // right, right, down.
    EXPECT_EQ(p.followers[1].x, 4 + 2);
    EXPECT_EQ(p.followers[1].y, 4);
    EXPECT_EQ(p.followers[0].x, 4 + 2);
    EXPECT_EQ(p.followers[0].y, 5);
}

TEST_F(CharacterRecord, FollowerSpacingZeroStillFollowsAPixelSlide) {
    Start(OpenMap(20, 6), 2, 2);
    SystemState.FollowerSpacing = 0;
    Game_Player& p = CurrentPlayer;
    const int32_t startDrawn = p.followers[0].drawnX;
    for (int frame = 0; frame < 12; ++frame) {
        // Twelve slides of 4 pixels move the player 48 pixels, three half columns; the first
        // follower must move too but stay behind.
        p.SlideByPixels(4, 0);
        RunFrames(1);
    }
    EXPECT_GT(p.followers[0].drawnX, startDrawn) << "the first follower slides after the player";
    EXPECT_LT(p.followers[0].drawnX, p.drawnX);
}
