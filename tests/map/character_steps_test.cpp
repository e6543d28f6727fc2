// Character steps: blocking, bounds and loops, slides, jumps, steps toward a
// target, the player's input steps and the followers' trail.
#include <gtest/gtest.h>

#include "base/game_random.h"
#include "data/game_basic_data.h"
#include "map/character_steps.h"
#include "map/game_map.h"
#include "map/game_player.h"
#include "shell/input_state.h"
#include "state/system_state.h"
#include "support/map_game.h"
#include "support/scan_codes.h"

class CharacterSteps : public MapGameTest {};

TEST_F(CharacterSteps, BlockingMatrix) {
    MapSketch m = OpenMap(10, 4);
    // Events 1 to 3 are the blockers named in Row; events 4 and 5 are the movers, with and without
    // a graphic. All are first parked at tile (9, 3). Event 3 gets flag 0x08, the one the Row
    // comment calls through.
    m.events = {MakeMapEvent(1, 9, 3), MakeMapEvent(2, 9, 3, ""),
                MakeMapEvent(3, 9, 3, "CharaChip/a.png", 0, 0x08), MakeMapEvent(4, 9, 3),
                MakeMapEvent(5, 9, 3, "")};
    Start(m, 0, 3);
    struct Row {
        const char* mover;
        Game_Character* who;
        // Against events 1 (graphic), 2 (no graphic), 3 (graphic, through) and the player.
        bool free[4];
    };
    const Row rows[] = {
        {"player", &CurrentPlayer, {false, true, true, true}},
        {"follower", &CurrentPlayer.followers[0], {true, true, true, true}},
        {"event with a graphic", &EventById(4), {false, false, true, false}},
        {"event without a graphic", &EventById(5), {false, false, true, true}},
    };
    // Moves every character back to the parked spots, so only the two placed in a case can meet.
    auto parkAll = [] {
        for (Game_Event& e : CurrentMap.Events)
            e.PlaceAt(9, 3, 0);
        CurrentPlayer.PlaceAt(0, 3, 0);
    };
    for (const Row& row : rows) {
        for (int blocker = 0; blocker < 4; ++blocker) {
            // The player is not tested against itself.
            if (blocker == 3 && row.who == &CurrentPlayer) continue;
            parkAll();
            // PlaceAt with 0 takes tile coordinates and stores half tiles. Tile (2, 1) becomes (4,
            // 2) and tile (3, 1) becomes (6, 2), so CanStep(4, 2, 6) asks for a step right toward
            // the blocker's columns.
            row.who->PlaceAt(2, 1, 0);
            if (blocker < 3)
                EventById(blocker + 1).PlaceAt(3, 1, 0);
            else
                CurrentPlayer.PlaceAt(3, 1, 0);
            EXPECT_EQ(row.who->CanStep(4, 2, 6), row.free[blocker]) << row.mover << " against " << blocker;
        }
    }
    // A blocker counts while its two columns overlap the target's.
    parkAll();
    // With 1 the coordinates are already half tiles. A step right from 4 takes columns 5 and 6. An
    // event at 6 covers 6 and 7 and blocks; one at 7 covers 7 and 8 and does not.
    CurrentPlayer.PlaceAt(4, 2, 1);
    EventById(1).PlaceAt(6, 2, 1);
    EXPECT_FALSE(CurrentPlayer.CanStep(4, 2, 6));
    EventById(1).PlaceAt(7, 2, 1);
    EXPECT_TRUE(CurrentPlayer.CanStep(4, 2, 6));
    // The event at 7 takes columns 7 and 8; 6 and 9 are free.
    EXPECT_TRUE(IsEventFreeAt(6, 2));
    EXPECT_FALSE(IsEventFreeAt(7, 2));
    EXPECT_FALSE(IsEventFreeAt(8, 2));
    EXPECT_TRUE(IsEventFreeAt(9, 2));
}

TEST_F(CharacterSteps, MapEdgesAndLoops) {
    // A 20-tile-wide map has half columns 0 to 39.
    Start(OpenMap(20, 4), 0, 0);
    CurrentPlayer.PlaceAt(37, 0, 1);
    EXPECT_TRUE(CurrentPlayer.CanStep(37, 0, 6));
    EXPECT_FALSE(CurrentPlayer.CanStep(38, 0, 6)) << "target 39 is past 2 x 20 - 1";
    // Steps off the left, top and bottom edges fail on a map that does not loop.
    EXPECT_FALSE(CurrentPlayer.CanStep(0, 0, 4));
    EXPECT_FALSE(CurrentPlayer.CanStep(0, 0, 8));
    EXPECT_FALSE(CurrentPlayer.CanStep(0, 6, 2));
}

TEST_F(CharacterSteps, LoopingMapWrapsSteps) {
    MapSketch m = OpenMap(20, 4);
    // loop 3 wraps both ways, so steps across the left, right and top edges pass.
    m.loop = 3;
    Start(m, 0, 0);
    EXPECT_TRUE(CurrentPlayer.CanStep(38, 0, 6));
    EXPECT_TRUE(CurrentPlayer.CanStep(0, 0, 4));
    EXPECT_TRUE(CurrentPlayer.CanStep(0, 0, 8));
    CurrentPlayer.PlaceAt(0, 0, 1);
    // The step first stores x as -1; the wrap waits until the move has been drawn.
    ASSERT_TRUE(CurrentPlayer.MoveLeft(true));
    EXPECT_EQ(CurrentPlayer.x, -1);
    RunFrames(20);
    EXPECT_EQ(CurrentPlayer.x, 39) << "put back inside once the step has been drawn";
    // drawnX follows the wrapped column: 39 half columns of 64 each give 2496.
    EXPECT_EQ(CurrentPlayer.drawnX, 39 * 32 * 2);
}

TEST_F(CharacterSteps, TallFootprintTestsTheRowAbove) {
    MapSketch m = OpenMap(6, 4);
    m.rows[0] = "...#..";
    Start(m, 0, 3, [](GameBasicData& d) { d.TallFootprint = 1; });
    CurrentPlayer.PlaceAt(4, 1, 1);
    EXPECT_FALSE(CurrentPlayer.CanStep(4, 1, 6));
    // At half row 3 the row above, 2, lies in tile row 1, which has no wall.
    CurrentPlayer.PlaceAt(4, 3, 1);
    EXPECT_TRUE(CurrentPlayer.CanStep(4, 3, 6));
}

TEST_F(CharacterSteps, DiagonalIntoACornerSlides) {
    MapSketch m = OpenMap(6, 5);
    m.rows[2] = "...#..";
    Start(m, 0, 4);
    Game_Player& p = CurrentPlayer;
    // The diagonal down-right from (4, 2) ends against the wall at tile (3, 2).
    p.PlaceAt(4, 2, 1);
    // lastStepDirection chooses the slide: after 0 the blocked diagonal slides down, after a step
    // down (2) it slides sideways.
    p.lastStepDirection = 0;
    ASSERT_TRUE(p.MoveDownRight(true));
    EXPECT_EQ(p.x, 4);
    EXPECT_EQ(p.y, 3) << "slides down first";
    EXPECT_EQ(p.direction, 3) << "faces the diagonal, not the slide";
    p.PlaceAt(4, 2, 1);
    p.lastStepDirection = 2;
    ASSERT_TRUE(p.MoveDownRight(true));
    EXPECT_EQ(p.x, 5) << "after a step down the slide goes sideways";
    EXPECT_EQ(p.y, 2);
    // A free diagonal moves on both axes.
    p.PlaceAt(4, 2, 1);
    ASSERT_TRUE(p.MoveUpRight(true));
    EXPECT_EQ(p.x, 5);
    EXPECT_EQ(p.y, 1);
    // Without the slide a blocked diagonal does nothing.
    p.PlaceAt(4, 2, 1);
    // slideAllowed 0 turns the slide off.
    p.slideAllowed = 0;
    p.lastStepDirection = 0;
    EXPECT_FALSE(p.MoveDownRight(true));
    EXPECT_EQ(p.y, 2);
}

TEST_F(CharacterSteps, JumpsAndStepsBackward) {
    MapSketch m = OpenMap(8, 4);
    m.rows[1] = "....#...";
    Start(m, 0, 1);
    Game_Player& p = CurrentPlayer;
    // Speed 3 gives 2 x ((15 - 3) / 2) = 12 ticks of jump.
    p.speed = 3;
    ASSERT_TRUE(p.Jump(0, 0));
    EXPECT_EQ(p.jumpLeft, 12) << "2 x ((15 - speed) / 2) ticks";
    // The resting height comes from a copy with the jump cleared, so the real jump keeps running.
    const int32_t resting = [&] {
        Game_Player copy = p;
        copy.jumpLeft = copy.jumpHalf = 0;
        return copy.ScreenY(false);
    }();
    EXPECT_EQ(p.ScreenY(false), resting);
    int32_t highest = resting;
    for (int k = 0; k < 12; ++k) {
        RunFrames(1);
        highest = std::min(highest, p.ScreenY(false));
        // Halfway, with 6 of 12 ticks left, no earlier frame was higher.
        if (p.jumpLeft == 6) {
            EXPECT_EQ(p.ScreenY(false), highest);
        }
    }
    EXPECT_LT(highest, resting);
    EXPECT_EQ(p.jumpLeft, 0);
    EXPECT_EQ(p.ScreenY(false), resting);

    // PlaceAt(1, 1, 0) puts the player on half column 2. A jump of 6 would land on 8, inside the
    // wall at tile 4 (columns 8 and 9), so it fails and x stays 2. A jump of 2 lands on 4 and
    // turns the player to face right.
    p.PlaceAt(1, 1, 0);
    EXPECT_FALSE(p.Jump(6, 0)) << "onto the wall";
    EXPECT_EQ(p.x, 2);
    ASSERT_TRUE(p.Jump(2, 0));
    EXPECT_EQ(p.x, 4);
    EXPECT_EQ(p.direction, 6);

    p.PlaceAt(5, 1, 0);
    p.direction = 4;
    // Stepping backward while facing left moves one half column right, from 10 to 11.
    ASSERT_TRUE(p.StepBackward());
    EXPECT_EQ(p.x, 11);
    EXPECT_EQ(p.direction, 4) << "stepping backward keeps the facing";
}

TEST_F(CharacterSteps, StepsTowardTargets) {
    MapSketch m = OpenMap(10, 6);
    m.events = {MakeMapEvent(1, 5, 3)};
    // The event starts at half (10, 6) and the player at half (4, 6).
    Start(m, 2, 3);
    Game_Event& e = EventById(1);
    // The first argument chooses how the others are read. With 0 they are tile coordinates, and
    // (5, 3) is the event's own tile, so nothing moves. With 1 the second names a character, and
    // -1 and 77 give no step.
    EXPECT_FALSE(e.MoveToward(1, -1, 0));
    EXPECT_FALSE(e.MoveToward(1, 77, 0)) << "no such event";
    EXPECT_FALSE(e.MoveToward(0, 5, 3)) << "already there";
    // The character named -2 lies to the left: one half-column step takes the event from 10 to 9,
    // facing left.
    ASSERT_TRUE(e.MoveToward(1, -2, 0));
    EXPECT_EQ(e.x, 9);
    EXPECT_EQ(e.direction, 4);
    e.PlaceAt(5, 5, 0);
    ASSERT_TRUE(e.MoveToward(0, 5, 0));
    EXPECT_EQ(e.y, 9);
    e.PlaceAt(5, 5, 0);
    // From (10, 10), the player at (4, 4) is up and left on both axes, so one diagonal step lands
    // on (9, 9).
    e.MoveTowardPlayer();
    EXPECT_EQ(e.x, 9);
    EXPECT_EQ(e.y, 9) << "a diagonal up-left";
    e.PlaceAt(5, 3, 0);
    // The player is straight to the left, so moving away is one step right, to 11, with y staying
    // 6.
    e.MoveAwayFromPlayer();
    EXPECT_EQ(e.x, 11);
    EXPECT_EQ(e.y, 6);
}

TEST_F(CharacterSteps, FourDirectionsBreakTiesAtRandom) {
    MapSketch m = OpenMap(10, 6);
    m.events = {MakeMapEvent(1, 5, 5)};
    // With MoveDirections 4, a diagonal gap is closed one axis at a time. The event at half (10,
    // 10) is as far from the player at (4, 4) on x as on y, so GameRandom picks the axis.
    Start(m, 2, 2, [](GameBasicData& d) { d.MoveDirections = 4; });
    Game_Event& e = EventById(1);
    GameRandom(2, 1);  // the next value, 16807, is odd: the vertical step comes first
    e.MoveTowardPlayer();
    EXPECT_EQ(e.x, 10);
    EXPECT_EQ(e.y, 9);
    e.PlaceAt(5, 5, 0);
    GameRandom(2, 2);  // 33614 is even: horizontal first
    e.MoveTowardPlayer();
    EXPECT_EQ(e.x, 9);
    EXPECT_EQ(e.y, 10);
}

TEST_F(CharacterSteps, PlayerStepsFromInputWithDisabledDirections) {
    Start(OpenMap(10, 6), 4, 2);
    // The player starts at half (8, 4).
    harness->PressKey(kDown);
    harness->PressKey(kLeft);
    InputState.playerEnableLeft = false;
    RunFrames(1);
    EXPECT_EQ(CurrentPlayer.x, 8);
    EXPECT_EQ(CurrentPlayer.y, 5) << "down, not down-left";
    harness->ReleaseKey(kDown);
    harness->ReleaseKey(kLeft);
    InputState.playerEnableLeft = true;
    // Twenty frames let that step finish before both keys are pressed again; the diagonal then
    // goes through to (7, 6).
    RunFrames(20);
    harness->PressKey(kDown);
    harness->PressKey(kLeft);
    RunFrames(1);
    EXPECT_EQ(CurrentPlayer.x, 7);
    EXPECT_EQ(CurrentPlayer.y, 6);
}

TEST_F(CharacterSteps, FollowersWalkTheTrail) {
    Start(OpenMap(12, 4), 2, 1);
    // Five followers, all starting on the player's column 4 and all marked through.
    ASSERT_EQ(CurrentPlayer.followers.size(), 5u);
    for (const Game_Character& f : CurrentPlayer.followers) {
        EXPECT_EQ(f.x, 4);
        EXPECT_TRUE(f.through);
    }
    std::vector<int32_t> first;
    harness->PressKey(kRight);
    for (int frame = 0; frame < 40; ++frame) {
        RunFrames(1);
        first.push_back(CurrentPlayer.followers[0].x);
    }
    harness->ReleaseKey(kRight);
    RunFrames(30);
    // Spacing 2: the first follower takes the player's step of two steps
    // before its newest, so it stands two half tiles behind.
    EXPECT_EQ(CurrentPlayer.followers[0].x, CurrentPlayer.x - 2);
    // The second follower stands four half columns back, but never left of its start column 4.
    EXPECT_EQ(CurrentPlayer.followers[1].x, std::max(4, CurrentPlayer.x - 4));
    EXPECT_EQ(CurrentPlayer.followers[0].direction, 6);

    // Halted followers repeat the newest step at once.
    CurrentPlayer.mirrorSteps = 1;
    const int32_t before = CurrentPlayer.followers[3].x;
    ASSERT_TRUE(CurrentPlayer.MoveLeft(true));
    RunFrames(1);
    // Follower 3 moves in the same frame as the player's step.
    EXPECT_EQ(CurrentPlayer.followers[3].x, before - 1);
}

// A tall footprint moving a whole tile may step into the row above the map;
// only a looping map puts a follower that went past an edge back inside.
TEST_F(CharacterSteps, FollowersWrapOnlyOnLoopingMaps) {
    // Loop kind 2 wraps rows: row -1 becomes 7, the last half row of a 4-tile-high map.
    for (const int32_t loop : {0, 2}) {
        MapSketch m = OpenMap(12, 4);
        m.loop = loop;
        Start(m, 2, 1, [](GameBasicData& d) {
            d.TallFootprint = 1;
            d.FullTileMove = 1;
        });
        Game_Character& f = CurrentPlayer.followers[0];
        ASSERT_TRUE(f.tallFootprint);
        f.PlaceAt(8, 1, 1);
        // A full-tile step up from half row 1 moves two half rows, to -1.
        ASSERT_TRUE(f.MoveUp(true));
        ASSERT_EQ(f.y, -1);
        RunFrames(30);
        EXPECT_EQ(f.y, loop == 0 ? -1 : 7) << "loop kind " << loop;
        EXPECT_EQ(f.drawnY, f.y * 32 * 2) << "loop kind " << loop;
        // Ends this game so the next loop kind starts a fresh one.
        harness.reset();
    }
}
