// The demo game plays through its tour headless, with scripted input, and
// nothing in it reports an error.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "base/error_report.h"
#include "map/game_player.h"
#include "screen/game_runtime_state.h"
#include "sound/sound_manager.h"
#include "support/demo_game_writer.h"
#include "support/game_harness.h"
#include "support/temp_folder.h"
#include "variables/game_variables.h"

namespace {

constexpr int kUp = 200, kLeft = 203, kRight = 205, kDown = 208, kEnter = 28;

}  // namespace

TEST(DemoGame, PlaysSixHundredFramesOfTheTourWithoutAnErrorReport) {
    TempFolder folder;
    WriteDemoGame(folder.Path());
    GameHarness harness(folder.Path());
    ASSERT_TRUE(harness.Start());
    // Ring the bell, walk, talk, answer, walk on: the tour's route.
    const struct {
        int key;
        int frames;
    } route[] = {{kRight, 40},  {kUp, 40},   {kLeft, 40}, {kEnter, 2}, {0, 60},     {kEnter, 2},  {0, 60},
                 {kRight, 120}, {kDown, 40}, {kEnter, 2}, {0, 60},     {kEnter, 2}, {kRight, 60}, {0, 72}};
    const int32_t startX = CurrentPlayer.x, startY = CurrentPlayer.y;
    int frames = 0;
    for (const auto& step : route) {
        if (step.key != 0) harness.PressKey(step.key);
        frames += harness.RunFrames(step.frames);
        if (step.key != 0) harness.ReleaseKey(step.key);
    }
    EXPECT_EQ(frames, 600);
    // The player walked, and the tour's music plays.
    EXPECT_TRUE(CurrentPlayer.x != startX || CurrentPlayer.y != startY);
    EXPECT_NE(GlobalSoundManager.BgmHandle, 0);
    EXPECT_GE(Variables.GetVariable(2000001), 1);  // the bell rang
    EXPECT_FALSE(harness.Exited());
    EXPECT_EQ(Game_RuntimeState.SceneIndex, 1);
    EXPECT_EQ(LastErrorText, "");
    EXPECT_FALSE(std::filesystem::exists(folder.Path() + "Game_ErrorLog.txt"));
}
