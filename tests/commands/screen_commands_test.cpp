// The screen and effect commands end to end: scripts in an auto-run common
// event, and the state and frames they leave.
#include <gtest/gtest.h>

#include "interpreter/game_event_interpreter.h"
#include "map/game_map.h"
#include "map/game_player.h"
#include "state/game_runtime_state.h"
#include "state/screen_mask.h"
#include "state/system_state.h"
#include "support/database_writer.h"
#include "support/screen_game.h"
#include "support/script_writer.h"
#include "variables/game_variables.h"

namespace {

constexpr int32_t kDone = 19;

int32_t var(int32_t n) {
    return Variables.GetVariable(Var(n));
}

// Packs three percentages into one word, red in the low byte, green in the next and blue in the
// third, so each must stay below 256: percents(200, 100, 0) is 200 | 100 << 8 = 25800.
int32_t percents(int32_t red, int32_t green, int32_t blue) {
    return red | green << 8 | blue << 16;
}

// The target goes in the low four bits of the first value and the kind above them, so effect(1,
// 13, ...) starts with 1 | 13 << 4 = 209; the text is always passed, even when empty.
EventCommand effect(int32_t target, int32_t kind, std::vector<int32_t> values, std::string text = "") {
    values.insert(values.begin(), target | kind << 4);
    return Line(290, values, {text});
}

// A character effect on the player: frames, a, b, c.
EventCommand playerEffect(int32_t kind, int32_t frames, int32_t a, int32_t b = 0, int32_t c = 0) {
    // playerEffect(0, 7, 250, -300) becomes Line(290, {1, 7, -2, 0, 250, -300, 0}).
    return effect(1, kind, {frames, -2, 0, a, b, c});
}

class ScreenCommands : public ::testing::Test {
  protected:
    // Held by pointer so restart() can build a fresh game with default options for the second half
    // of a test.
    std::unique_ptr<ScreenGame> game = std::make_unique<ScreenGame>();

    // Replaces every common event with this one script, whose added last line sets kDone to 1 and
    // so ends the auto-run.
    void start(std::vector<EventCommand> lines) {
        lines.push_back(SetVar(Var(kDone), 1));
        game->options.commonEvents = {AutoRunCommonEvent(lines, kDone)};
        ASSERT_TRUE(game->Start());
    }
    // Frames until the script has ended: its last command ran in the frame
    // that returns.
    bool finish(int limit = 30) {
        // Runs one frame at a time and stops as soon as kDone is nonzero, so a slow script needs a
        // larger limit, as finish(40) below.
        for (int i = 0; i < limit && var(kDone) == 0; ++i)
            game->RunFrames(1);
        return var(kDone) == 1;
    }
    // The new game starts from default options, so a test that needs wideMap() calls it again
    // after restarting.
    void restart() { game = std::make_unique<ScreenGame>(); }
    // A map of 40 x 30 tiles with the player far from its top-left corner.
    void wideMap() {
        game->options.mapWidth = 40;
        game->options.mapHeight = 30;
        game->options.startX = 30;
        game->options.startY = 20;
    }
};

}  // namespace

TEST_F(ScreenCommands, ToneAndFlashTurnPercentagesIntoParts) {
    // The first line asks for 200, 100 and 0 percent, which come back as tone parts 255, 0 and
    // -255 over 0 + 1 frames; bit 24 makes the second line a flash, where 50 and 100 percent
    // become 128 and 255 and 29 frames become 30.
    start({Line(151, {percents(200, 100, 0), 0}), Line(151, {0x1000000 | percents(50, 100, 0), 29})});
    ASSERT_TRUE(finish());
    EXPECT_EQ(SystemState.ToneTarget[0], 255);
    EXPECT_EQ(SystemState.ToneTarget[1], 0);
    EXPECT_EQ(SystemState.ToneTarget[2], -255);
    EXPECT_EQ(SystemState.ToneFramesTotal, 1);
    EXPECT_EQ(SystemState.FlashColor[0], 128);
    EXPECT_EQ(SystemState.FlashColor[1], 255);
    EXPECT_EQ(SystemState.FlashColor[2], 0);
    EXPECT_EQ(SystemState.FlashFramesTotal, 30);

    restart();
    // The three values after the frame count take the place of the packed percentages, the first
    // read through variable 1: 150 percent gives 127, 100 gives 0, 0 gives -255, and 9 frames give
    // 10.
    start({SetVar(Var(1), 150), Line(151, {percents(200, 200, 200), 9, Var(1), 100, 0})});
    ASSERT_TRUE(finish());
    EXPECT_EQ(SystemState.ToneTarget[0], 127);
    EXPECT_EQ(SystemState.ToneTarget[1], 0);
    EXPECT_EQ(SystemState.ToneTarget[2], -255);
    EXPECT_EQ(SystemState.ToneFramesTotal, 10);
}

TEST_F(ScreenCommands, TransitionSettingTakesFramesFromTheWordOrFromIndexThree) {
    // Gives transition image 1 a file that AddImage supplies, so the prepared image below is
    // loaded (greater than 0).
    game->options.editDatabases = [](SmallGameDatabases& dbs) {
        dbs.system.types[11].entries[1].texts[0] = "Trans/rule.tga";
    };
    game->AddImage("Trans/rule.tga", 4, 4, BlockPixels(1, 1, 4, 4, {kWhite}));
    // With bit 16 set, the low bits give the frames (25) and TransitionFlag becomes 1.
    start({Line(160, {1, 0x10000 | 25})});
    ASSERT_TRUE(finish());
    EXPECT_EQ(SystemState.TransitionImage, 1);
    EXPECT_EQ(SystemState.TransitionFrames, 25);
    EXPECT_EQ(SystemState.TransitionFlag, 1);
    EXPECT_EQ(Game_RuntimeState.PreparedTransitionFrames, 25);
    EXPECT_EQ(Game_RuntimeState.TransitionOption, 1);
    EXPECT_EQ(Game_RuntimeState.TransitionPlainFade, 0);
    EXPECT_GT(Game_RuntimeState.PreparedTransitionImage, 0);

    restart();
    // The third value, read through variable 2, gives 40 frames over the 25 in the second, and
    // image -1 gives a plain fade with TransitionFlag 0.
    start({SetVar(Var(2), 40), Line(160, {-1, 25, Var(2)})});
    ASSERT_TRUE(finish());
    EXPECT_EQ(SystemState.TransitionFrames, 40);
    EXPECT_EQ(SystemState.TransitionFlag, 0);
    EXPECT_EQ(Game_RuntimeState.TransitionPlainFade, 1);
}

TEST_F(ScreenCommands, PrepareWaitsForAnOpenWindowAndRunHoldsWhileATransitionRuns) {
    start({Line(161), SetVar(Var(1), 1), Line(162), SetVar(Var(2), 1), Line(162), SetVar(Var(3), 1)});
    // Set after Start so the prepare command (161) finds an open window and holds for the four
    // frames below.
    Game_RuntimeState.WindowActive = 1;
    game->RunFrames(4);
    EXPECT_EQ(var(1), 0);
    EXPECT_EQ(Game_RuntimeState.TransitionPrepared, 0);
    Game_RuntimeState.WindowActive = 0;
    game->RunFrames(2);
    EXPECT_EQ(var(1), 1);
    EXPECT_EQ(var(2), 1);
    EXPECT_EQ(Game_RuntimeState.TransitionActive, 1);
    EXPECT_EQ(Game_RuntimeState.TransitionPrepared, 0);
    EXPECT_EQ(var(3), 0);  // the second run waits for the first (20 ticks)
    ASSERT_TRUE(finish(40));
    EXPECT_EQ(Game_RuntimeState.TransitionActive, 1);
}

TEST_F(ScreenCommands, ShakeStartsAChannelOrStopsBoth) {
    // Bits 8 and 9 pick the channel (0x100 horizontal, 0x000 vertical) and the frame count gains
    // one: 10 becomes 11 and 4 becomes 5; the final 0x300 line leaves both channels as they are.
    start({Line(280, {0x100 | 3 | 2 << 4, 10}), Line(280, {0x000 | 1 | 0 << 4, 4}), Line(280, {0x300, 99})});
    ASSERT_TRUE(finish());
    const MapShake& shake = CurrentMap.shake;
    EXPECT_EQ(shake.strengthX, 8);
    EXPECT_EQ(shake.speedX, 4);
    EXPECT_EQ(shake.framesLeftX, 11);
    EXPECT_EQ(shake.strengthY, 2);
    EXPECT_EQ(shake.framesLeftY, 5);

    restart();
    // 0x200 stops both channels, so the hundred-frame shakes started just before end at 0.
    start({Line(280, {0x100 | 3, 100}), Line(280, {0x000 | 3, 100}), Line(280, {0x200})});
    ASSERT_TRUE(finish());
    EXPECT_EQ(CurrentMap.shake.framesLeftX, 0);
    EXPECT_EQ(CurrentMap.shake.framesLeftY, 0);
}

TEST_F(ScreenCommands, ScrollByTilesOrPixelsBackToThePlayerAndLocks) {
    wideMap();
    // Signed distances pick the direction: +2 gives direction 6 and 256, -1 gives direction 8 and
    // 128; mode 2 sets the scroll lock.
    start({Line(281, {0 | 3 << 4, 2, -1}), Line(281, {2})});
    ASSERT_TRUE(finish());
    const PendingScroll& scroll = CurrentMap.scroll;
    EXPECT_EQ(scroll.directionX, 6);
    EXPECT_EQ(scroll.distanceX, 256);
    EXPECT_EQ(scroll.directionY, 8);
    EXPECT_EQ(scroll.distanceY, 128);
    EXPECT_EQ(SystemState.ScrollLock, 1);

    restart();
    wideMap();
    // Mode 1 with nibble 7 scrolls back to the player and holds the script until the scroll ends;
    // mode 3 clears the lock again.
    start({Line(281, {0x100 | 0x200 | 5 << 4, 100, 0}), SetVar(Var(1), 1), Line(281, {1 | 7 << 4}),
           Line(281, {3})});
    game->RunFrames(2);
    EXPECT_EQ(var(1), 0);  // the script waits for the scroll
    ASSERT_TRUE(finish());
    EXPECT_EQ(var(1), 1);
    // Back to the player at half tile (60, 40): the targets clamped to the map's last screen.
    EXPECT_EQ(CurrentMap.ScrollX + (scroll.directionX == 6 ? 1 : -1) * scroll.distanceX, 2560);
    EXPECT_EQ(CurrentMap.ScrollY + (scroll.directionY == 2 ? 1 : -1) * scroll.distanceY, 1664);
    EXPECT_EQ(SystemState.ScrollLock, 0);
}

TEST_F(ScreenCommands, CharacterEffectsClampAndTakeLiteralsWhereTheyShould) {
    // The oversized and negative values (2000000, -3, 9, -4, -300) come back clamped in the checks
    // below, and kind 50 takes its file name from the command's text.
    start({playerEffect(0, 7, 250, -300, 0), playerEffect(1, 0, 3, 4, 5), playerEffect(9, 0, 5),
           playerEffect(13, 0, 2000000), playerEffect(18, 0, 2000000), playerEffect(15, 0, -3),
           playerEffect(16, 0, 9), playerEffect(8, 0, -4), effect(1, 50, {0, -2}, "Chara/new.png"),
           effect(1, 77, {0, -2, 0, 1})});
    ASSERT_TRUE(finish());
    const Game_Player& p = CurrentPlayer;
    EXPECT_EQ(p.effectColor, 200 << 16 | 0 << 8 | 100);
    EXPECT_EQ(p.effectFrames, 7);
    EXPECT_EQ(p.shakeAmpX, 3);
    EXPECT_EQ(p.shakeCount, 5);
    EXPECT_EQ(p.shakeHalfPeriod, 1);
    EXPECT_EQ(p.direction, 2);  // 5 is no direction
    EXPECT_EQ(p.through, 1);
    EXPECT_EQ(p.stepWidth, 2);
    EXPECT_EQ(p.speed, 0);
    EXPECT_EQ(p.frequency, 6);
    EXPECT_EQ(p.standAnimMode, 0);
    EXPECT_EQ(p.chipFile, "Chara/new.png");
    EXPECT_EQ(Game_RuntimeState.CharacterImagesChanged, 0);  // the frame has reloaded the sprites
}

TEST_F(ScreenCommands, ZoomAndTheScreenMask) {
    // Twelve events, so that ids 11 and 12 exist and show which events the sprite effect leaves
    // out.
    game->options.eventsPerMap = 12;
    game->options.mapWidth = 12;
    game->AddImage("Mask/square.tga", 8, 8, BlockPixels(1, 1, 8, 8, {kBlack}));
    start({effect(2, 0, {5, 0, 0, 100, 50, 0}), effect(3, 4, {}),
           effect(3, 5, {0, 0, 0, 10, 20, 1}, "Mask/square.tga"), effect(3, 7, {0, -10, 10}),
           effect(3, 8, {0, 3, 3}), effect(3, 9, {})});
    ASSERT_TRUE(finish());
    EXPECT_EQ(CurrentMap.zoom.targetPercent, 1);
    EXPECT_EQ(CurrentMap.zoom.targetX, 100);
    ASSERT_EQ(Game_ScreenMask.Operations.size(), 2u);
    EXPECT_EQ(Game_ScreenMask.Operations[0].value, 1);
    EXPECT_EQ(Game_ScreenMask.Operations[1].x, 6);
    EXPECT_EQ(Game_ScreenMask.Operations[1].y, 16);
    for (const Game_Character& follower : CurrentPlayer.followers)
        EXPECT_EQ(follower.spriteEffect, 1);
    EXPECT_EQ(CurrentPlayer.spriteEffect, 1);
    for (const Game_Event& event : CurrentMap.Events)
        EXPECT_EQ(event.spriteEffect, event.id <= 10 && event.id != 3 ? 1 : 0) << event.id;
    EXPECT_EQ(SystemState.MapMaskSetting, 1);
}
