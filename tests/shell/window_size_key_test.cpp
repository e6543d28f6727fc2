// F4 in a window: each press a whole step larger while the next size fits the
// work area, then the window fills the area, then back to scale 1; the window
// grows about its middle (one that opened centred stays in the middle of its
// display), never leaves its display, and a full cycle ends where it began.
// F11 fills the display and comes back to the size F4 chose.
#include <gtest/gtest.h>

#include <vector>

#include "data/game_basic_data.h"
#include "report_fixture.h"
#include "shell/function_keys.h"
#include "shell/main_window_hook.h"
#include "shell/window_state.h"

namespace {

class WindowSizeKey : public ReportFixture {
  protected:
    void SetUp() override {
        ReportFixture::SetUp();
        Win_SetMessageHook(MainWindowHook);
        WindowModeFlag = 1;
        WindowMaximized = 0;
        LoadedBasicData.HotkeyPermission[0] = uint8_t{1};
        LoadedBasicData.HotkeyPermission[3] = uint8_t{1};
    }
    void TearDown() override {
        Win_SetMessageHook(nullptr);
        platform::Headless_SetMonitorWorkAreas({});
        Win_SelectMonitor(0);
        Win_MoveWindowTo(-1, -1);
        ReportFixture::TearDown();
    }

    static MonitorRect Press(bool InputStateRecord::*key) {
        InputState = InputStateRecord{};
        InputState.*key = true;
        HandleHotkeys();
        InputState = InputStateRecord{};
        MonitorRect r;
        EXPECT_TRUE(Win_GetMainWindowRect(&r));
        return r;
    }
    static MonitorRect PressF4() { return Press(&InputStateRecord::f4New); }
    static MonitorRect PressF11() { return Press(&InputStateRecord::f11New); }
};

void ExpectRect(const MonitorRect& r, int left, int top, int right, int bottom, const char* step) {
    EXPECT_EQ(r.left, left) << step;
    EXPECT_EQ(r.top, top) << step;
    EXPECT_EQ(r.right, right) << step;
    EXPECT_EQ(r.bottom, bottom) << step;
}

TEST_F(WindowSizeKey, StepsUpFillsTheAreaAndComesBackWithoutLeavingTheDisplay) {
    platform::Headless_SetMonitorWorkAreas({{0, 0, 1920, 1080}});
    Win_SelectMonitor(0);
    Win_MoveWindowTo(600, 200);
    // Doubled about its middle it would reach 40 above the top: it moves down instead.
    ExpectRect(PressF4(), 280, 0, 1560, 960, "doubled");
    EXPECT_EQ(WindowMaximized, 0);
    // Three times 640 does not fit 1920 with its one percent to spare.
    ExpectRect(PressF4(), 0, 0, 1920, 1080, "filling the work area");
    EXPECT_EQ(WindowMaximized, 1);
    // A full cycle leaves the window where it started.
    ExpectRect(PressF4(), 600, 200, 1240, 680, "back to scale 1");
    EXPECT_EQ(WindowMaximized, 0);
    // Moved by the player (here by the engine's own call), the window comes back there.
    Win_MoveWindowTo(1000, 500);
    ExpectRect(PressF4(), 640, 120, 1920, 1080, "doubled again");
    PressF4();
    ExpectRect(PressF4(), 1000, 500, 1640, 980, "back again");
}

TEST_F(WindowSizeKey, ADisplayTooSmallForTheNextSizeIsFilledNotLeft) {
    struct Case {
        std::vector<MonitorRect> displays;
        int monitor;
        int left, top;
        MonitorRect expected;
    } cases[] = {
        // 1280 x 960 does not fit: the window covers the work area, task bar left free.
        {{{0, 0, 1024, 740}}, 0, 100, 100, {0, 0, 1024, 740}},
        // The second display, right of the first: the doubled window stays on it.
        {{{0, 0, 1920, 1080}, {1920, 0, 3840, 1080}}, 1, 3000, 500, {2560, 120, 3840, 1080}},
    };
    for (const Case& c : cases) {
        platform::Headless_SetMonitorWorkAreas(c.displays);
        Win_SelectMonitor(c.monitor);
        Win_SetWindowScale(1.0, -1.0);
        Win_MoveWindowTo(c.left, c.top);
        const MonitorRect r = PressF4();
        ExpectRect(r, c.expected.left, c.expected.top, c.expected.right, c.expected.bottom, "after F4");
        if (WindowMaximized) PressF4();
    }
}

TEST_F(WindowSizeKey, F11TwiceComesBackToTheSizeF4Chose) {
    platform::Headless_SetMonitorWorkAreas({{0, 0, 3000, 2000}});
    Win_SelectMonitor(0);
    Win_MoveWindowTo(100, 100);
    ExpectRect(PressF4(), 0, 0, 1280, 960, "doubled");
    ExpectRect(PressF11(), 0, 0, 3000, 2000, "filling the display");
    EXPECT_EQ(WindowMaximized, 1);
    ExpectRect(PressF11(), 0, 0, 1280, 960, "doubled again");
    EXPECT_EQ(WindowMaximized, 0);
    EXPECT_EQ(WindowModeFlag, 1);
    // And F4 goes on from there, and back about the same middle.
    ExpectRect(PressF4(), 0, 0, 1920, 1440, "three times");
    ExpectRect(PressF4(), 0, 0, 2560, 1920, "four times");
    ExpectRect(PressF4(), 0, 0, 3000, 2000, "filling the work area");
    ExpectRect(PressF4(), 100, 100, 740, 580, "back to scale 1");
}

// A window that opened centred on a large display, as the game's window opens,
// stays in its middle as F4 makes it larger, and comes back there.
TEST_F(WindowSizeKey, AWindowThatOpenedCentredStaysInTheMiddle) {
    platform::Headless_SetMonitorWorkAreas({{0, 0, 2560, 1440}});
    Win_SelectMonitor(0);
    ExpectRect(PressF4(), 640, 240, 1920, 1200, "doubled");
    ExpectRect(PressF4(), 0, 0, 2560, 1440, "filling the work area");
    ExpectRect(PressF4(), 960, 480, 1600, 960, "back to scale 1");
}

}  // namespace
