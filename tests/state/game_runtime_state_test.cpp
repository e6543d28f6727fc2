// The runtime record: its data-dependent default, the screen buffers and the
// cursor lock.
#include <gtest/gtest.h>

#include "interpreter/game_event_interpreter.h"
#include "platform/images/img.h"
#include "platform/window/win.h"
#include "state/game_runtime_state.h"
#include "support/screen_game.h"

// For data version 202 the layout flag is 1, for 203 it is 0, so the cutoff lies between these two
// values.
TEST(RuntimeState, TheLegacyMessageLayoutFollowsTheDataVersion) {
    for (int16_t version : {202, 203}) {
        ScreenGame game;
        game.options.dataVersion = version;
        ASSERT_TRUE(game.Start());
        EXPECT_EQ(Game_RuntimeState.LegacyMessageLayout, version <= 202 ? 1 : 0) << version;
    }
}

TEST(RuntimeState, ScreenBuffersAreScreenSized) {
    ScreenGame game;
    ASSERT_TRUE(game.Start());
    // The old capture is kept so the test can show that CreateScreenBuffers replaces it and that
    // the old handle no longer reports a size.
    const KitHandle oldCapture = Game_RuntimeState.TransitionCapture;
    // Set to 4 beforehand so the reset to -1 is visible.
    ReservedCommonEvent = 4;
    CreateScreenBuffers();
    EXPECT_EQ(ReservedCommonEvent, -1);
    EXPECT_NE(Game_RuntimeState.TransitionCapture, oldCapture);
    int w = 0, h = 0;
    EXPECT_NE(Img_GetSize(oldCapture, &w, &h), 0);
    for (KitHandle image : {Game_RuntimeState.TransitionCapture, Game_RuntimeState.FrozenScreen}) {
        ASSERT_EQ(Img_GetSize(image, &w, &h), 0);
        EXPECT_EQ(w, 640);
        EXPECT_EQ(h, 480);
    }
}

TEST(RuntimeState, TheCursorIsConfinedOnlyInAWindowWithTheLockOnAndEnabled) {
    ScreenGame game;
    ASSERT_TRUE(game.Start());
    // Lock not enabled yet, so even a positive argument leaves the cursor free.
    ClipMouseCursor(1);
    EXPECT_EQ(Win_IsCursorConfined(), 0);  // nothing enables the lock by itself
    Game_RuntimeState.MouseLockEnabled = 1;
    ClipMouseCursor(5);
    EXPECT_EQ(Game_RuntimeState.MouseLocked, 1);
    EXPECT_EQ(Win_IsCursorConfined(), 1);
    // Any negative other than -1, as -3 here, clears the lock.
    ClipMouseCursor(-3);
    EXPECT_EQ(Game_RuntimeState.MouseLocked, 0);
    EXPECT_EQ(Win_IsCursorConfined(), 0);
    Game_RuntimeState.MouseLocked = 1;
    // Shows that -1 keeps the stored lock state and applies it.
    ClipMouseCursor(-1);
    EXPECT_EQ(Game_RuntimeState.MouseLocked, 1);
    EXPECT_EQ(Win_IsCursorConfined(), 1);
    ChangeWindowMode(0);
    ClipMouseCursor(-1);
    EXPECT_EQ(Win_IsCursorConfined(), 0);
    ChangeWindowMode(1);
}
