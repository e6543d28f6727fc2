// End to end: start-up on written game folders, frames, and the ways out.
#include <gtest/gtest.h>

#include "map/game_map.h"
#include "map/game_player.h"
#include "platform/headless.h"
#include "platform/sys.h"
#include "platform/win.h"
#include "screen/game_runtime_state.h"
#include "shell/engine_globals.h"
#include "support/game_harness.h"
#include "support/small_game_writer.h"
#include "support/temp_folder.h"

TEST(EngineRun, SmokeRunsFramesAndCloses) {
    TempFolder folder;
    WriteSmallGame(folder.Path(), SmallGameSpec{});
    GameHarness h(folder.Path());
    ASSERT_TRUE(h.Start());
    EXPECT_EQ(h.RunFrames(10), 10);
    EXPECT_EQ(CurrentMap.MapId, 0);
    EXPECT_EQ(CurrentPlayer.x, 10);
    EXPECT_EQ(CurrentPlayer.y, 8);
    EXPECT_EQ(Game_RuntimeState.SceneIndex, 1);
    EXPECT_NE(Win_GetTitle().find("Small Game"), std::string::npos) << Win_GetTitle();
    for (const auto& box : platform::Headless_MessageBoxes()) ADD_FAILURE() << box.caption << ": " << box.text;
    h.CloseWindow();
    EXPECT_TRUE(h.Exited());
    EXPECT_EQ(h.ExitCode(), 0);
    EXPECT_FALSE(Sys_IsRunning());
}
