#include "shell/debug_window.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "base/text_file.h"
#include "report_fixture.h"
#include "shell/function_keys.h"
#include "shell/game_ini.h"
#include "shell/main_window_hook.h"
#include "shell/monitor_list.h"
#include "shell/window_state.h"

namespace {

class DebugWindow : public ReportFixture {
  protected:
    // With no work areas, placement falls back to the 640-pixel main window, which gives the 642
    // that several tests expect.
    void SetUp() override {
        ReportFixture::SetUp();
        platform::Headless_SetMonitorWorkAreas({});
        platform::Headless_ClearOpenedFiles();
    }
    void TearDown() override {
        // A test that ends with the window open would otherwise hand it to the next test, and
        // CreateDebugWindow there would not start fresh.
        if (DebugWindowOpen) DestroyDebugWindow();
        platform::Headless_SetMonitorWorkAreas({});
        ReportFixture::TearDown();
    }

    // Returns a snapshot of the headless window, and fails the test if DebugWindowHandle names no
    // window.
    static platform::HeadlessAuxWindow Window() {
        platform::HeadlessAuxWindow w;
        EXPECT_TRUE(platform::Headless_GetAuxWindow(DebugWindowHandle, &w));
        return w;
    }

    // Clicks the save button and lets the pump deliver it; the notice's panel ends on Enter.
    static void PressSaveButton() {
        platform::HeadlessAuxWindow w = Window();
        // The button sits 65 pixels from the right and 40 from the bottom, so +27/+16 lands inside
        // it: at 198 x 443 this is (160, 419).
        platform::Headless_ClickAuxWindow(DebugWindowHandle, w.width - 65 + 27, w.height - 40 + 16);
        Script([](int) { platform::Headless_SetKey(kEnter, true); });
        Win_ProcessMessage();
        // The hook, the held Enter and the input record are reset so the keypress does not reach
        // the next step or test.
        platform::Headless_SetPumpHook(nullptr);
        platform::Headless_ReleaseAllKeys();
        InputState = InputStateRecord{};
    }
};

TEST_F(DebugWindow, OpensBesideTheMainWindowAndEmptiesTheLog) {
    DebugLogText = u"old\r\n";
    CreateDebugWindow();
    ASSERT_NE(DebugWindowHandle, 0);
    EXPECT_EQ(platform::Headless_LastAuxWindow(), DebugWindowHandle);
    platform::HeadlessAuxWindow w = Window();
    EXPECT_EQ(w.title, "デバッグウィンドウ");
    EXPECT_TRUE(w.shown);
    // 640 + 2 = 642.
    EXPECT_EQ(w.left, 642) << "two pixels right of the 640-pixel main window";
    EXPECT_EQ(w.top, 0);
    EXPECT_EQ(w.width, 198);
    EXPECT_EQ(w.height, 443);
    EXPECT_EQ(w.minWidth, 100);
    EXPECT_EQ(w.minHeight, 150);
    EXPECT_TRUE(DebugLogText.empty());
    EXPECT_EQ(DebugLogChanged, 1);
    EXPECT_EQ(DebugWindowOpen, 1);
    // With no stored size, the size that "Game.ini" receives is the client size.
    EXPECT_EQ(DebugWindowWidth, 198);
    EXPECT_EQ(DebugWindowHeight, 443);
}

// The window opens beside the game without taking the keyboard: F7, F9 and F3
// go on reaching the game at once.
TEST_F(DebugWindow, F3OpensItAndTheKeyboardStaysWithTheGame) {
    TestPlay = 1;
    InputState = InputStateRecord{};
    // Marks F3 as newly pressed; it is left set, so the second HandleHotkeys call sees another
    // press.
    InputState.f3New = true;
    HandleHotkeys();
    ASSERT_EQ(DebugWindowOpen, 1);
    EXPECT_TRUE(Window().shown);
    EXPECT_EQ(platform::Headless_KeyboardFocus(), 0);
    HandleHotkeys();
    EXPECT_EQ(DebugWindowOpen, 0) << "the next F3 closes it";
    EXPECT_EQ(platform::Headless_KeyboardFocus(), 0);
    TestPlay = 0;
    InputState = InputStateRecord{};
}

// Each clamped left edge is the display's right edge minus the 198-pixel width minus 2: 700 − 198
// − 2 = 500 and 760 − 198 − 2 = 560.
TEST_F(DebugWindow, StaysInsideTheRightEdgeOfItsDisplay) {
    struct Case {
        MonitorRect start;
        std::vector<MonitorRect> displays;
        int left;
    } cases[] = {
        {{0, 0, 1000, 800}, {}, 642},
        {{0, 0, 700, 800}, {}, 500},
        // Without a start display, the main window's display bounds the window.
        {{}, {{0, 0, 760, 600}}, 560},
        {{}, {}, 642},
    };
    // The window is created and destroyed per case, so each placement is computed from that case's
    // displays alone.
    for (const Case& c : cases) {
        StartMonitorRect = c.start;
        platform::Headless_SetMonitorWorkAreas(c.displays);
        CreateDebugWindow();
        EXPECT_EQ(Window().left, c.left);
        DestroyDebugWindow();
    }
}

TEST_F(DebugWindow, TheStoredSizeIsAppliedAndFollowsTheUser) {
    DebugWindowWidth = 300;
    DebugWindowHeight = 500;
    CreateDebugWindow();
    EXPECT_EQ(Window().width, 300);
    EXPECT_EQ(Window().height, 500);
    EXPECT_EQ(DebugWindowWidth, 300);
    EXPECT_EQ(DebugWindowHeight, 500);
    int frameWidth = 0, frameHeight = 0;
    platform::Headless_AuxWindowFrame(DebugWindowHandle, &frameWidth, &frameHeight);
    EXPECT_EQ(frameWidth, 300) << "laid out at the size it has";
    EXPECT_EQ(frameHeight, 500);
    platform::Headless_ResizeAuxWindow(DebugWindowHandle, 250, 400);
    Win_ProcessMessage();
    EXPECT_EQ(DebugWindowWidth, 250);
    EXPECT_EQ(DebugWindowHeight, 400);
    // A resize below the minimum is clamped both in the stored size and in the laid-out frame.
    platform::Headless_ResizeAuxWindow(DebugWindowHandle, 20, 30);
    Win_ProcessMessage();
    EXPECT_EQ(DebugWindowWidth, 100) << "never below 100 x 150";
    EXPECT_EQ(DebugWindowHeight, 150);
    int w = 0, h = 0;
    platform::Headless_AuxWindowFrame(DebugWindowHandle, &w, &h);
    EXPECT_EQ(w, 100);
    EXPECT_EQ(h, 150);
}

TEST_F(DebugWindow, RefreshShowsTheLast2000UnitsAndPaintsThem) {
    CreateDebugWindow();
    std::u16string log;
    // Lines of 8 UTF-16 units ("line A\r\n") are added until the log passes 5000 units, well over
    // the 2000 that are shown.
    for (int i = 0; log.size() < 5000; ++i)
        log += u"line " + std::u16string(1, u'A' + i % 26) + u"\r\n";
    DebugLogText = log;
    DebugLogChanged = 1;
    RefreshDebugWindow();
    EXPECT_EQ(DebugLogChanged, 0);
    EXPECT_EQ(DebugWindowShownText(), log.substr(log.size() - 2000));

    int w = 0, h = 0;
    const std::vector<uint32_t>& frame = platform::Headless_AuxWindowFrame(DebugWindowHandle, &w, &h);
    ASSERT_EQ(w, 198);
    ASSERT_EQ(h, 443);
    // Dark text in the log box, near its bottom where the last lines are.
    int darkRows = 0;
    // Scans the 60 rows just above the bottom 45 and the first 60 columns; the break counts each
    // row with a dark pixel (low byte under 100) only once.
    for (int y = h - 45 - 60; y < h - 45; ++y)
        for (int x = 0; x < 60; ++x)
            if ((frame[static_cast<size_t>(y) * w + x] & 0xFF) < 100) {
                ++darkRows;
                break;
            }
    EXPECT_GT(darkRows, 10);
    // The button face below the log box.
    EXPECT_EQ(frame[static_cast<size_t>(h - 40 + 5) * w + (w - 65 + 5)], 0xFFE1E1E1);

    DestroyDebugWindow();
    // The flag is cleared even while closed, so a stale change does not repaint a window reopened
    // later.
    DebugLogChanged = 1;
    RefreshDebugWindow();
    EXPECT_EQ(DebugLogChanged, 0) << "cleared while closed too";
}

// Covered by another window (the game's window going full screen and back), the
// window lost what it showed: it is painted again as soon as it is uncovered.
TEST_F(DebugWindow, AnUncoveredWindowIsPaintedAgain) {
    CreateDebugWindow();
    DebugLogText = u"a line\r\n";
    RefreshDebugWindow();
    int w = 0, h = 0;
    // A copy, not a reference, so it keeps the first painting after the expose changes the frame.
    const std::vector<uint32_t> painted = platform::Headless_AuxWindowFrame(DebugWindowHandle, &w, &h);
    ASSERT_EQ(painted.size(), static_cast<size_t>(w) * h);
    platform::Headless_ExposeAuxWindow(DebugWindowHandle);
    ASSERT_NE(platform::Headless_AuxWindowFrame(DebugWindowHandle, &w, &h), painted);
    // Processing the expose message repaints the window, which brings the frame back to exactly
    // the first painting.
    Win_ProcessMessage();
    EXPECT_EQ(platform::Headless_AuxWindowFrame(DebugWindowHandle, &w, &h), painted);
}

// Bands of rows of the label that hold dark text, each band a line of text.
int labelTextLines(int& rightmost) {
    int w = 0, h = 0;
    const std::vector<uint32_t>& frame = platform::Headless_AuxWindowFrame(DebugWindowHandle, &w, &h);
    int bands = 0;
    bool inBand = false;
    rightmost = -1;
    for (int y = h - 39; y < h - 5; ++y) {
        bool dark = false;
        for (int x = 1; x < w - 71; ++x)
            if ((frame[static_cast<size_t>(y) * w + x] & 0xFF) < 100) {
                dark = true;
                rightmost = std::max(rightmost, x);
            }
        if (dark && !inBand) ++bands;
        inBand = dark;
    }
    return bands;
}

// The hint beside the save button is never cut off: in a narrow window it
// takes a second line, as a dialog's label wraps.
TEST_F(DebugWindow, TheHintLabelShowsItsWholeText) {
    const struct {
        int width;
        int lines;
    } cases[] = {{198, 2}, {400, 1}};
    for (const auto& c : cases) {
        DebugWindowWidth = c.width;
        DebugWindowHeight = 443;
        CreateDebugWindow();
        int rightmost = 0;
        EXPECT_EQ(labelTextLines(rightmost), c.lines) << c.width;
        // The scan reaches w−72, so this requires the last scanned column to stay blank, which
        // means no text was cut at the label's edge.
        EXPECT_LT(rightmost, c.width - 72) << "inside the label";
        DestroyDebugWindow();
    }
}

// The hint wraps between words, never inside one: at the window's first
// size "切換" goes to the second line whole. A word wider than the label
// alone is cut between its characters.
TEST_F(DebugWindow, TheHintBreaksBetweenWords) {
    DebugWindowWidth = 198;
    DebugWindowHeight = 443;
    CreateDebugWindow();
    // The hint label's width minus 4 is taken as the width its lines wrap to at the window's first
    // size.
    const int firstSize = DebugWindowViewState.hint.w - 4;
    const struct {
        int width;
        std::vector<std::string> lines;
    } cases[] = {
        {firstSize, {" F3:デバッグウィンドウ", "切換"}},
        {400, {" F3:デバッグウィンドウ切換"}},
        {60, {" F3:", "デバッグウ", "ィンドウ", "切換"}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(DebugWindowHintLines(c.width), c.lines) << c.width;
    DestroyDebugWindow();
}

TEST_F(DebugWindow, TheCloseBoxDestroysItAndReopeningEmptiesTheLog) {
    CreateDebugWindow();
    // The handle is kept so the test can check that closing keeps it rather than zeroing it.
    const intptr_t handle = DebugWindowHandle;
    platform::Headless_CloseAuxWindow(handle);
    Win_ProcessMessage();
    EXPECT_EQ(DebugWindowOpen, 0);
    EXPECT_EQ(DebugWindowHandle, handle) << "the handle is kept";
    EXPECT_EQ(platform::Headless_LastAuxWindow(), 0);
    DebugLogText = u"logged while closed\r\n";
    CreateDebugWindow();
    EXPECT_TRUE(DebugLogText.empty());
}

TEST_F(DebugWindow, TheSaveButtonWritesTheLogOpensItAndTellsThePlayer) {
    CreateDebugWindow();
    DebugLogText = u"一行目\r\nsecond\r\n";
    // Set off here so the check at the end shows the save's change to this setting was undone.
    Win_SetRunWhileInactive(false);
    PressSaveButton();
    EXPECT_EQ(game_.Read("DebugLog.txt"), "一行目\r\nsecond\r\n");
    ASSERT_EQ(platform::Headless_OpenedFiles().size(), 1u);
    EXPECT_EQ(platform::Headless_OpenedFiles()[0], game_.Path() + "DebugLog.txt");
    // The notice is logged with the separator after it, and it is also appended to the window's
    // log text after what was saved.
    EXPECT_EQ(ErrorLog(),
              "デバッグウィンドウの内容をDebugLog.txtにセーブしました\r\n\r\n\r\n--------------------\r\n");
    EXPECT_EQ(DebugLogText.rfind(
                  u"一行目\r\nsecond\r\nデバッグウィンドウの内容をDebugLog.txtにセーブしました\r\n", 0),
              0u);
    EXPECT_FALSE(Win_RunsWhileInactive()) << "the game's own setting comes back";

    // A click beside the button does nothing.
    platform::Headless_ClickAuxWindow(DebugWindowHandle, 5, 5);
    Win_ProcessMessage();
    EXPECT_EQ(platform::Headless_OpenedFiles().size(), 1u);
}

TEST_F(DebugWindow, AFailedSaveShowsOnlyTheFailureBox) {
    CreateDebugWindow();
    DebugLogText = u"text\r\n";
    // A folder in the file's place cannot be opened for writing, not even by root.
    mkdir((game_ / "DebugLog.txt").c_str(), 0700);
    platform::Headless_ClearMessageBoxes();
    PressSaveButton();
    ASSERT_EQ(platform::Headless_MessageBoxes().size(), 1u);
    EXPECT_EQ(platform::Headless_MessageBoxes()[0].caption, "書き込みエラー");
    EXPECT_EQ(platform::Headless_MessageBoxes()[0].text,
              "DebugLog.txtに書き込めませんでした。\r\nアクセス権限などをご確認下さい。");
    EXPECT_TRUE(platform::Headless_OpenedFiles().empty());
    EXPECT_EQ(ErrorLog(), "") << "no notice of a save that did not happen";
}

// A log file without its owner's write bit is kept, for root too, and every
// press of the button that cannot write it shows the failure box again.
TEST_F(DebugWindow, AReadOnlyLogFileIsKeptAndEachFailedSaveShowsItsBox) {
    CreateDebugWindow();
    DebugLogText = u"text\r\n";
    game_.Write("DebugLog.txt", "the author's notes");
    ::chmod((game_ / "DebugLog.txt").c_str(), 0444);
    platform::Headless_ClearMessageBoxes();
    PressSaveButton();
    PressSaveButton();
    EXPECT_EQ(game_.Read("DebugLog.txt"), "the author's notes");
    EXPECT_EQ(platform::Headless_MessageBoxes().size(), 2u);
}

TEST_F(DebugWindow, WriteTextFileWritesCrLfLineEndsUpToTheFirstZero) {
    // 14 bytes including the embedded zero; the lone "\n" becomes "\r\n", the existing "\r\n" is
    // kept, and nothing after the zero is written.
    EXPECT_TRUE(WriteTextFile(std::string("a\nb\r\nc\0hidden", 14), "out.txt"));
    EXPECT_EQ(game_.Read("out.txt"), "a\r\nb\r\nc");
    // Index 1 selects the English caption and text of the failure box.
    LanguageIndex = 1;
    platform::Headless_ClearMessageBoxes();
    EXPECT_FALSE(WriteTextFile("x", "missing/folder/out.txt"));
    ASSERT_EQ(platform::Headless_MessageBoxes().size(), 1u);
    EXPECT_EQ(platform::Headless_MessageBoxes()[0].caption, "Writing Error");
    EXPECT_EQ(platform::Headless_MessageBoxes()[0].text,
              "Unable to write to missing/folder/out.txt\r\nPlease check access permissions.");
}

TEST_F(DebugWindow, MainWindowHookFollowsMaximiseRestoreAndClose) {
    Win_SetMessageHook(&MainWindowHook);
    WindowMaximized = 0;
    Win_CallMessageHook(WindowMessage::Maximize);
    EXPECT_EQ(WindowMaximized, 1);
    Win_CallMessageHook(WindowMessage::Restore);
    EXPECT_EQ(WindowMaximized, 0);

    ExitInProgress = 1;
    // While an exit is in progress, Close returns 0 and leaves the scene index as it was.
    EXPECT_EQ(MainWindowHook(WindowMessage::Close), 0);
    EXPECT_EQ(Game_RuntimeState.SceneIndex, 1) << "closing is the shutdown's own business then";
    ExitInProgress = 0;

    // A close from the platform makes Win_ProcessMessage return −1, sets the scene index to −1 and
    // pushes the interpreter step counter to 5,000,000.
    platform::Headless_CloseWindow();
    EXPECT_EQ(Win_ProcessMessage(), -1);
    EXPECT_EQ(Game_RuntimeState.SceneIndex, -1);
    EXPECT_EQ(InterpreterStepCounter, 5'000'000);
    Win_SetMessageHook(nullptr);
}

TEST(MonitorList, CollectsUpToItsCapacityAndAlwaysGoesOn) {
    MonitorRect slots[2];
    MonitorList list{slots, 0, 2};
    // Each call returns 1 so enumeration goes on; the third rectangle finds the list full and is
    // dropped.
    EXPECT_EQ(CollectMonitor(0, {0, 0, 10, 10}, &list), 1);
    EXPECT_EQ(CollectMonitor(1, {10, 0, 20, 10}, &list), 1);
    EXPECT_EQ(CollectMonitor(2, {20, 0, 30, 10}, &list), 1);
    EXPECT_EQ(list.count, 2);
    EXPECT_EQ(slots[1].left, 10);

    HeadlessPlatform platform;
    platform::Headless_SetMonitorWorkAreas({{0, 0, 1920, 1040}, {1920, 0, 3200, 1024}});
    MonitorRect all[32];
    MonitorList found{all, 0, 32};
    CollectAllMonitors(&found);
    // Cleared right after collecting so the two displays do not reach later tests.
    platform::Headless_SetMonitorWorkAreas({});
    ASSERT_EQ(found.count, 2);
    EXPECT_EQ(all[1].right, 3200);
}

}  // namespace
