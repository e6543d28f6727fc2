// The scripted keys and mouse of a headless run, as the Inp_ calls read them.
#include <gtest/gtest.h>

#include <cstdint>

#include "platform/headless/headless.h"
#include "platform/input/inp.h"
#include "support/headless_platform.h"

namespace {

// Inp_GetAllKeys fills one byte per key code, 1 while held and 0 otherwise, and returns 0 because
// the platform is running.
TEST(Platform, ScriptedKeysAndMouse) {
    HeadlessPlatform platform;
    uint8_t keys[256];
    platform::Headless_SetKey(28, true);   // Enter
    platform::Headless_SetKey(200, true);  // Up
    ASSERT_EQ(Inp_GetAllKeys(keys), 0);
    EXPECT_EQ(keys[28], 1);
    EXPECT_EQ(keys[200], 1);
    EXPECT_EQ(keys[148], 0);
    // The next read shows the release, so reads follow the scripted state and do not latch
    // presses.
    platform::Headless_SetKey(28, false);
    Inp_GetAllKeys(keys);
    EXPECT_EQ(keys[28], 0);

    platform::Headless_SetMousePos(12, 34);
    platform::Headless_SetMouseButtons(1 | 4);
    platform::Headless_AddMouseWheel(2);
    int x = 0, y = 0;
    Inp_GetMousePos(&x, &y);
    EXPECT_EQ(x, 12);
    EXPECT_EQ(y, 34);
    EXPECT_EQ(Inp_GetMouseButtons(), 5);
    // Reading the wheel empties it: 2, then 0.
    EXPECT_EQ(Inp_GetMouseWheel(), 2);
    EXPECT_EQ(Inp_GetMouseWheel(), 0);
}

}  // namespace
