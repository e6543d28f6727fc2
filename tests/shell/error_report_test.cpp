#include <gtest/gtest.h>

#include <pthread.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <random>
#include <thread>

#include "base/size_limits.h"
#include "base/string_utils.h"
#include "data/game_basic_data.h"
#include "platform/graphics/fnt.h"
#include "platform/system/sys.h"
#include "platform/window/message_box.h"
#include "report_fixture.h"
#include "save/pending_saves.h"
#include "save/save_slot_cache.h"
#include "shell/engine_trace.h"
#include "shell/main_window_hook.h"
#include "state/screen_mask.h"
#include "support/desktop_fonts.h"
#include "support/test_seed.h"

namespace {

using ErrorReport = ReportFixture;

constexpr char kSeparator[] = "--------------------\r\n";

struct Rgb {
    int r, g, b;
};

Rgb pixelAt(int x, int y) {
    uint32_t p = Gfx_GetScreenPixel(x, y);
    return {static_cast<int>((p >> 16) & 255), static_cast<int>((p >> 8) & 255), static_cast<int>(p & 255)};
}

// Rows between y0 and y1 (excluded) that hold a white text pixel.
int whiteRows(int y0, int y1) {
    int w = 0, h = 0;
    std::vector<uint32_t> px = Gfx_ReadScreenPixels(&w, &h);
    int rows = 0;
    for (int y = y0; y < y1 && y < h; ++y)
        for (int x = 0; x < w; ++x)
            if ((px[static_cast<size_t>(y) * w + x] & 0xFFFFFF) == 0xFFFFFF) {
                ++rows;
                break;
            }
    return rows;
}

void fillScreen(int r, int g, int b) {
    Gfx_SetBlendMode(0, 255);
    Gfx_DrawBox(0, 0, ScreenWidth, ScreenHeight, Gfx_GetColor(r, g, b), 1);
}

std::string upperAscii(std::string text) {
    for (char& c : text)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return text;
}

TEST_F(ErrorReport, AppendsTheThreeLinesAndTheSeparatorToTheLog) {
    AcknowledgedReport("message", "location", "detail");
    AcknowledgedReport("two\nlines", "", "");
    EXPECT_EQ(ErrorLog(), std::string("message\r\nlocation\r\ndetail\r\n") + kSeparator +
                              "two\r\nlines\r\n\r\n\r\n" + kSeparator);
    EXPECT_EQ(LastErrorText, "two\nlines\n\n");
}

TEST_F(ErrorReport, CutsEachLineAfterTheGameFolderInAnyLetterCase) {
    const std::string folder = GameFolder;
    ASSERT_NE(folder, upperAscii(folder)) << "the temporary folder has lower-case letters";
    AcknowledgedReport(upperAscii(folder) + "Data/x.png not found", "File " + folder + "a.png is missing",
                       "twice " + folder + "b/" + upperAscii(folder) + "c");
    EXPECT_EQ(LastErrorText, "Data/x.png not found\na.png is missing\nb/" + upperAscii(folder) + "c");
    EXPECT_EQ(ErrorLog(),
              "Data/x.png not found\r\na.png is missing\r\nb/" + upperAscii(folder) + "c\r\n" + kSeparator);
    AcknowledgedReport("no folder here", "/elsewhere/a.png", "");
    EXPECT_EQ(LastErrorText, "no folder here\n/elsewhere/a.png\n");
}

TEST_F(ErrorReport, QuietWhileNoSceneRunsOrTheSceneIsRebuilt) {
    struct Case {
        int32_t scene;
        uint8_t rebuild;
    } cases[] = {{0, 0}, {-1, 0}, {1, 1}};
    for (const Case& c : cases) {
        fillScreen(10, 20, 30);
        Game_RuntimeState.SceneIndex = c.scene;
        Game_RuntimeState.RebuildSceneFlag = c.rebuild;
        AddPendingSave("Save/SaveData01.sav");
        LastErrorText = "before";
        ReportError(true, "message", "location", "detail");
        EXPECT_EQ(ErrorLog(), "") << c.scene;
        EXPECT_TRUE(DebugLogText.empty());
        EXPECT_EQ(LastErrorText, "before");
        EXPECT_EQ(SaveCache.PendingWrites.count("Save/SaveData01.sav"), 1u) << "no flush either";
        EXPECT_EQ(pixelAt(5, 240).g, 20) << "nothing drawn";
        EXPECT_EQ(ScriptedPolls(), 0);
        EXPECT_EQ(Game_RuntimeState.SceneIndex, c.scene);
        SaveCache.PendingWrites.clear();
    }
}

TEST_F(ErrorReport, FlushesPendingSaveWritesOnlyWhenAsked) {
    AddPendingSave("Save/SaveData01.sav");
    AcknowledgedReport("a", "b", "c", false);
    EXPECT_EQ(SaveCache.PendingWrites.count("Save/SaveData01.sav"), 1u);
    AcknowledgedReport("a", "b", "c", true);
    EXPECT_TRUE(SaveCache.PendingWrites.empty());
}

TEST_F(ErrorReport, DrawsTheDarkGreenPanelWithItsLinesAndPresentsIt) {
    fillScreen(200, 100, 0);
    AcknowledgedReport("short line", "second", "third");
    for (int y : {191, 288}) {
        Rgb p = pixelAt(600, y);
        EXPECT_EQ(p.r, 200) << y;
        EXPECT_EQ(p.g, 100) << y;
    }
    // Red 0, green 50, blue 0 at opacity 240 over the frame.
    for (int y : {192, 230, 287}) {
        Rgb p = pixelAt(600, y);
        EXPECT_NEAR(p.r, 200 * 15 / 255.0, 1) << y;
        EXPECT_NEAR(p.g, (50 * 240 + 100 * 15) / 255.0, 1) << y;
        EXPECT_EQ(p.b, 0) << y;
    }
    EXPECT_GT(whiteRows(200, 212), 0) << "line 1";
    EXPECT_EQ(whiteRows(214, 233), 0) << "a short first line takes one row";
    EXPECT_GT(whiteRows(234, 246), 0) << "line 2";
    EXPECT_GT(whiteRows(260, 272), 0) << "line 3";
    int w = 0, h = 0;
    const std::vector<uint32_t>& shown = platform::Headless_PresentedFrame(&w, &h);
    ASSERT_EQ(w, 640);
    EXPECT_EQ(shown[200 * 640 + 600] & 0xFFFFFF, Gfx_GetScreenPixel(600, 200) & 0xFFFFFF);
}

TEST_F(ErrorReport, AWideFirstLineTakesTwoRowsAndTheThirdNever) {
    const std::string wide(300, 'H');
    fillScreen(0, 0, 0);
    AcknowledgedReport(wide, "", "");
    EXPECT_GT(whiteRows(214, 222), 0) << "the rest of line 1 at row 210";
    EXPECT_EQ(whiteRows(224, 234), 0);
    fillScreen(0, 0, 0);
    AcknowledgedReport("", wide, "");
    EXPECT_EQ(whiteRows(200, 234), 0);
    EXPECT_GT(whiteRows(248, 256), 0) << "the rest of line 2 at row 244";
    fillScreen(0, 0, 0);
    AcknowledgedReport("", "", wide);
    EXPECT_EQ(whiteRows(200, 258), 0);
    EXPECT_EQ(whiteRows(273, 300), 0) << "line 3 stays in one row";
}

TEST_F(ErrorReport, TheScreenMaskIsSwitchedOffForThePanel) {
    FillScreenMask(1);
    Gfx_UseMask(1);
    ASSERT_EQ(Game_ScreenMask.MaskScreenCreated, 1);
    fillScreen(0, 0, 0);  // closed everywhere: nothing changes
    AcknowledgedReport("a", "b", "c");
    EXPECT_NEAR(pixelAt(600, 250).g, 50 * 240 / 255.0, 1);
    Gfx_DeleteMaskScreen();
}

TEST_F(ErrorReport, ALargeScreenShownShrunkGetsALargerPanel) {
    Start(1920, 1080, 0.5);
    fillScreen(0, 0, 0);
    AcknowledgedReport("a", "b", "c");
    // Factor 2 (at most 1920 / 480): rows 384 to 575.
    EXPECT_EQ(pixelAt(1900, 383).g, 0);
    EXPECT_GT(pixelAt(1900, 384).g, 40);
    EXPECT_GT(pixelAt(1900, 575).g, 40);
    EXPECT_EQ(pixelAt(1900, 576).g, 0);
    EXPECT_GT(whiteRows(400, 424), 0);
}

TEST_F(ErrorReport, AScreenUpTo1280IsNeverScaled) {
    Start(1280, 720, 0.25);
    fillScreen(0, 0, 0);
    AcknowledgedReport("a", "b", "c");
    EXPECT_GT(pixelAt(1200, 287).g, 40);
    EXPECT_EQ(pixelAt(1200, 288).g, 0);
}

TEST_F(ErrorReport, DebugLogGetsTheLinesAndTheLocation) {
    RunningCommandLocation = {3, 7, 12};
    AcknowledgedReport(std::string("a\x01\x02\x01"
                                   "b"),
                       "loc", "");
    EXPECT_EQ(DebugLogText, u"a\\b\r\nloc\r\n\r\n -->[MapEv 3/ｺﾓﾝ7/12行]\r\n");
    EXPECT_EQ(LastErrorText, std::string("a\x01\x02\x01"
                                         "b\nloc\n"));
    EXPECT_EQ(DebugLogChanged, 0) << "the report refreshes the window itself";

    DebugLogText.clear();
    LanguageIndex = 1;
    RunningCommandLocation = {-1, 5, 2};
    AcknowledgedReport("x", "y", "z");
    EXPECT_EQ(DebugLogText, u"x\r\ny\r\nz\r\n -->[Common5/2line]\r\n");

    DebugLogText.clear();
    RunningCommandLocation = CommandLocation{};
    AcknowledgedReport("x", "y", "z");
    EXPECT_EQ(DebugLogText, u"x\r\ny\r\nz\r\n -->[0line]\r\n");
}

TEST_F(ErrorReport, EachReportIsAlsoPrintedOnStandardError) {
    testing::internal::CaptureStderr();
    AcknowledgedReport("message", "location", "detail");
    AcknowledgedReport(GameFolder + "Data/x.png not found", "", "");
    const std::string printed = testing::internal::GetCapturedStderr();
    EXPECT_EQ(printed, "message\nlocation\ndetail\nData/x.png not found\n\n\n");
}

size_t occurrences(const std::string& text, const std::string& part) {
    size_t count = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size()))
        ++count;
    return count;
}

// Without a window nobody acknowledges a report, so each one passes at once: a
// script that reports in a loop must not fill the logs and the memory.
TEST_F(ErrorReport, ReportsThatNobodyAcknowledgesKeepToTheRunsBudget) {
    const std::string repeats = LocalizedText("同じエラーが繰り返されています。以後の繰り返しは記録しません");
    const std::string limit =
        FormatText(LocalizedText("エラーが多すぎるため、以後のエラーは記録しません（上限 %d 件）"),
                   kMaxUnansweredReports);
    const std::string large(300 << 10, 'x');
    const std::string larger(kMaxUnansweredReportBytes + 10, 'y');
    struct Case {
        const char* name;
        int reports;
        std::function<std::string(int)> message;
        int written;              // reports in the log
        const std::string* note;  // none when every report is written
    } cases[] = {
        {"the same report again and again", 5000, [](int) { return std::string("same"); }, 1, &repeats},
        {"a new report each time", kMaxUnansweredReports + 4000, [](int i) { return std::to_string(i); },
         kMaxUnansweredReports, &limit},
        {"large reports", kMaxUnansweredReports + 50, [&large](int i) { return std::to_string(i) + large; },
         kMaxUnansweredReports, &limit},
        {"one report larger than all the run may write, then small ones", 20,
         [&larger](int i) { return i == 0 ? larger : std::to_string(i); }, 20, nullptr},
        {"repeats between others", 3000, [](int i) { return std::to_string(i / 10); }, 300, &repeats},
    };
    platform_.reset();  // no window: reports pass without a wait
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        UnansweredReports = UnansweredReportRecord{};
        RemoveErrorLog();
        DebugLogText.clear();
        for (int i = 0; i < c.reports; ++i)
            ReportError(true, c.message(i), "location", "detail");
        const std::string log = ErrorLog();
        EXPECT_EQ(occurrences(log, "location\r\ndetail\r\n"), static_cast<size_t>(c.written));
        for (const std::string* note : {&repeats, &limit}) {
            const size_t expected = note != c.note     ? 0u
                                    : note == &repeats ? static_cast<size_t>(c.written)
                                                       : 1u;
            EXPECT_EQ(occurrences(log, *note + "\r\n--------------------\r\n"), expected) << *note;
        }
        size_t longest = 0;
        for (size_t at = 0, end; at < log.size(); at = end + 2) {
            end = std::min(log.find("\r\n", at), log.size());
            longest = std::max(longest, end - at);
        }
        EXPECT_LE(longest, static_cast<size_t>(kMaxUnansweredReportLineBytes)) << "each line is cut";
        EXPECT_LT(log.size(), size_t{2} * kMaxUnansweredReportBytes);
        EXPECT_LT(DebugLogText.size(), size_t{2} * kMaxUnansweredReportBytes);
        EXPECT_EQ(LastErrorText, c.message(c.reports - 1) + "\nlocation\ndetail")
            << "scripts still read the last";
    }
}

// Each case presses or holds inputs from a given poll on and says after how
// many polls the wait ends.
struct WaitCase {
    const char* name;
    std::function<void()> before;     // input held before the report
    std::function<void(int)> script;  // run at every pump with the polls so far
    int endsAfterPolls;
    int sceneAfter = 1;  // F12 in the wait resets to the title
};

TEST_F(ErrorReport, TheWaitEndsOnTheRightInputsOnly) {
    using platform::Headless_SetKey;
    using platform::Headless_SetMouseButtons;
    const WaitCase cases[] = {
        {"Enter newly pressed", [] {},
         [](int polls) {
             if (polls >= 3) Headless_SetKey(kEnter, true);
         },
         4},
        {"Space newly pressed", [] {},
         [](int polls) {
             if (polls >= 5) Headless_SetKey(kSpace, true);
         },
         6},
        {"left click", [] {},
         [](int polls) {
             if (polls >= 2) Headless_SetMouseButtons(1);
         },
         3},
        {"decide held from before",
         [] {
             Headless_SetKey(kEnter, true);
             PollInput();
         },
         [](int) {}, 11},
        {"left button held from before",
         [] {
             Headless_SetMouseButtons(1);
             PollInput();
         },
         [](int) {}, 11},
        {"F12", [] {},
         [](int polls) {
             if (polls >= 1) Headless_SetKey(kF12, true);
         },
         2, 0},
        {"F11", [] {},
         [](int polls) {
             if (polls >= 4) Headless_SetKey(kF11, true);
         },
         5},
        {"cancel keys do nothing", [] {},
         [](int polls) {
             Headless_SetKey(kEsc, polls % 2 == 1);
             Headless_SetKey(kX, polls >= 2);
             if (polls >= 30) Headless_SetKey(kEnter, true);
         },
         31},
    };
    for (const WaitCase& c : cases) {
        SCOPED_TRACE(c.name);
        platform::Headless_ReleaseAllKeys();
        Headless_SetMouseButtons(0);
        InputState = InputStateRecord{};
        ScriptedPolls() = 0;
        Game_RuntimeState.SceneIndex = 1;
        Game_RuntimeState.RebuildSceneFlag = 0;
        c.before();
        Script(c.script);
        Fnt_SetDefaultSize(30);
        ReportError(true, "a", "b", "c");
        platform::Headless_SetPumpHook(nullptr);
        EXPECT_EQ(ScriptedPolls(), c.endsAfterPolls);
        EXPECT_EQ(Game_RuntimeState.SceneIndex, c.sceneAfter);
        EXPECT_EQ(InterpreterStepCounter, 0);
    }
    Game_RuntimeState.SceneIndex = 1;
    Game_RuntimeState.RebuildSceneFlag = 0;
    platform::Headless_ReleaseAllKeys();
    Headless_SetMouseButtons(0);
}

// The default font's size is measured by the width of a text.
int widthAtDefaultSize(int size) {
    Fnt_SetDefaultSize(size);
    return Fnt_GetStringWidth("WWWWWWWW");
}

TEST_F(ErrorReport, LeavingTheWaitRestoresTheDefaultFontSize) {
    AcknowledgedReport("a", "b", "c");
    const int after = Fnt_GetStringWidth("WWWWWWWW");
    EXPECT_EQ(after, widthAtDefaultSize(SystemState.DefaultFontSize));
    EXPECT_NE(after, widthAtDefaultSize(11));
}

TEST_F(ErrorReport, ClosingTheWindowDuringTheWaitEndsTheEngine) {
    Script([](int polls) {
        if (polls >= 3) platform::Headless_CloseWindow();
    });
    ReportError(true, "a", "b", "c");
    EXPECT_EQ(ScriptedPolls(), 3);
    EXPECT_EQ(Game_RuntimeState.SceneIndex, -1);
    EXPECT_EQ(InterpreterStepCounter, 5'000'000);
    EXPECT_EQ(ErrorLog(), std::string("a\r\nb\r\nc\r\n") + kSeparator);
    EXPECT_EQ(LastErrorText, "a\nb\nc");
}

// After a termination signal nobody answers a report: it goes to the logs and
// does not wait, and the frame it came in runs on, the interpreters too, for
// the frame loop to end the game at the frame's end (the signal closes the
// window, which the engine's hook sees as the running engine has it). Such a
// report once ended the game at once, as a closed window does, and the files
// the frame wrote after it were a round behind the ones before it.
TEST_F(ErrorReport, AfterATerminationSignalAReportIsLoggedAndTheFrameRunsOn) {
    const struct {
        const char* name;
        int signal;
        int signalAtPoll;  // -1: before the report
        int polls;
    } cases[] = {{"the signal before the report", SIGTERM, -1, 0},
                 {"the signal while the report waits", SIGTERM, 3, 3},
                 {"SIGINT while the report waits", SIGINT, 1, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Start(640, 480);
        Win_SetMessageHook(MainWindowHook);
        RemoveErrorLog();
        DebugLogText.clear();
        InterpreterStepCounter = 7;
        testing::internal::CaptureStderr();
        if (c.signalAtPoll < 0) std::raise(c.signal);
        Script([&c](int polls) {
            if (polls == c.signalAtPoll && !Sys_TerminationRequested()) std::raise(c.signal);
        });
        ReportError(true, "a", "b", "c");
        platform::Headless_SetPumpHook(nullptr);
        const std::string printed = testing::internal::GetCapturedStderr();
        EXPECT_TRUE(Sys_TerminationRequested());
        EXPECT_EQ(ScriptedPolls(), c.polls);
        EXPECT_EQ(Game_RuntimeState.SceneIndex, 1);
        EXPECT_EQ(InterpreterStepCounter, 7);
        EXPECT_EQ(ErrorLog(), std::string("a\r\nb\r\nc\r\n") + kSeparator);
        EXPECT_EQ(DebugLogText.substr(0, 9), u"a\r\nb\r\nc\r\n");
        EXPECT_EQ(printed, "a\nb\nc\n");
        if (c.signalAtPoll >= 0) {
            const int after = Fnt_GetStringWidth("WWWWWWWW");
            EXPECT_EQ(after, widthAtDefaultSize(SystemState.DefaultFontSize)) << "the wait was left";
        }
        Win_SetMessageHook(nullptr);
    }
}

// A signal sent from another thread lands on the main thread at a random
// moment while reports that nobody answers run one after another, as a
// script's reports do: the one it lands in, as its logs are written, closes
// the window, and the frame still runs on. The report once decided on the
// signal before it wrote its logs, saw the window closed after them, and
// ended the frame at once in nearly every run.
TEST_F(ErrorReport, ASignalThatLandsWhileAReportIsWrittenLeavesTheFrameRunning) {
    const TestSeed seed;
    std::mt19937 random(seed.value);
    constexpr int kRuns = 100;
    int ended = 0, landedInTheReports = 0;
    for (int run = 0; run < kRuns; ++run) {
        Start(640, 480);
        platform::Headless_Force(false);  // as without a display: nobody answers
        ASSERT_TRUE(Sys_IsUnattended());
        Win_SetMessageHook(MainWindowHook);
        RemoveErrorLog();
        InterpreterStepCounter = 7;
        const pthread_t main = pthread_self();
        const auto delay = std::chrono::microseconds(std::uniform_int_distribution<int>(0, 1500)(random));
        std::atomic<bool> go{false};
        std::thread sender([&] {
            while (!go.load()) {
            }
            const auto until = std::chrono::steady_clock::now() + delay;
            while (std::chrono::steady_clock::now() < until) {
            }
            pthread_kill(main, SIGTERM);
        });
        go.store(true);
        int reports = 0;
        while (!Sys_TerminationRequested() && reports < 900 && Game_RuntimeState.SceneIndex == 1)
            ReportError(false, "report " + std::to_string(reports++), "b", "c");
        sender.join();
        landedInTheReports += reports < 900;
        if (Game_RuntimeState.SceneIndex != 1 || InterpreterStepCounter != 7) ++ended;
        Win_SetMessageHook(nullptr);
        platform::Headless_Force(true);
    }
    EXPECT_EQ(ended, 0) << "of " << kRuns << " runs; the signal came among the reports in "
                        << landedInTheReports;
}

// The frame a signal lands in runs whole for two seconds of its own. The
// time a report waited for the player is not its own: the frame's deadline
// moves on by it, so a signal that ends a long wait, or comes after one,
// still leaves the frame the rest of its two seconds to write its files. The
// deadline was once the frame's start and two seconds, whatever the report
// had waited: past a wait of three seconds the scripts stopped at the next
// command, and the files after the report were never written.
TEST_F(ErrorReport, TheTimeAReportWaitedIsNotTakenFromTheFramesGrace) {
    const struct {
        const char* name;
        bool signalEndsTheWait;  // else the player answers, and the signal comes after the report
    } cases[] = {{"a signal ends a wait of three seconds", true},
                 {"the player answers after three seconds, and a signal comes", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Start(640, 480);
        Win_SetMessageHook(MainWindowHook);
        InterpreterStepCounter = 7;
        // As the frame loop sets it at the frame's start.
        Sys_SetTerminationDeadline(Sys_GetMicroseconds() + 2'000'000);
        bool waited = false;
        Script([&c, &waited](int polls) {
            if (polls != 2 || waited) return;
            waited = true;
            platform::Headless_AdvanceClock(3'000'000);
            if (c.signalEndsTheWait)
                std::raise(SIGTERM);
            else
                platform::Headless_SetKey(kEnter, true);
        });
        ReportError(false, "a", "b", "c");
        platform::Headless_SetPumpHook(nullptr);
        platform::Headless_ReleaseAllKeys();
        if (!c.signalEndsTheWait) std::raise(SIGTERM);
        EXPECT_EQ(Game_RuntimeState.SceneIndex, 1);
        EXPECT_EQ(InterpreterStepCounter, 7);
        EXPECT_FALSE(Sys_TerminationDue()) << "the wait took the frame's grace";
        platform::Headless_AdvanceClock(1'900'000);
        EXPECT_FALSE(Sys_TerminationDue()) << "the frame had its own time before the report";
        platform::Headless_AdvanceClock(200'000);
        EXPECT_TRUE(Sys_TerminationDue()) << "the frame's grace does not end";
        Win_SetMessageHook(nullptr);
    }
}

// F12 in a report's wait runs the function keys, pressed with it: in test
// play F9 opens the variable list, F7 the picture list, and Print Screen
// takes a screenshot whose notice waits. A signal closes the window while
// that inner wait holds the game, three seconds after it opened: the frame
// runs on, its grace not taken by the wait, and ends at its end. The lists
// and the notice once ended the game at once, as for a window the player
// closed, and the frame's later files were not written.
TEST_F(ErrorReport, ASignalThatEndsAWaitOpenedFromAReportLeavesTheFrameRunning) {
    const struct {
        const char* name;
        int key;
        const char* waitStep;
    } cases[] = {{"the variable list", kF9, "VariableListWait"},
                 {"the picture list", kF7, "PictureListWait"},
                 {"the notice of a screenshot", kPrintScreen, "ScreenshotWait"}};
    // The screenshot is written in the current folder.
    const std::filesystem::path ranIn = std::filesystem::current_path();
    std::filesystem::current_path(game_.Path());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Start(640, 480);
        Win_SetMessageHook(MainWindowHook);
        TestPlay = 1;
        F12_Reset = 0;                                     // F12 does not go back to the title
        LoadedBasicData.HotkeyPermission[5] = uint8_t{1};  // screenshots allowed
        InterpreterStepCounter = 7;
        Sys_SetTerminationDeadline(Sys_GetMicroseconds() + 2'000'000);
        bool inner = false;
        EngineStepObserver = [&inner, &c](const char* step) {
            if (std::string(step) != c.waitStep || Sys_TerminationRequested()) return;
            inner = true;
            platform::Headless_AdvanceClock(3'000'000);
            std::raise(SIGTERM);
        };
        Script([&c](int polls) {
            if (polls != 2) return;
            platform::Headless_SetKey(kF12, true);
            platform::Headless_SetKey(c.key, true);
        });
        ReportError(false, "a", "b", "c");
        platform::Headless_SetPumpHook(nullptr);
        EngineStepObserver = nullptr;
        platform::Headless_ReleaseAllKeys();
        EXPECT_TRUE(inner) << "the inner wait did not come";
        EXPECT_TRUE(Sys_TerminationRequested());
        EXPECT_EQ(Game_RuntimeState.SceneIndex, 1);
        EXPECT_EQ(InterpreterStepCounter, 7);
        EXPECT_FALSE(Sys_TerminationDue()) << "the wait took the frame's grace";
        Win_SetMessageHook(nullptr);
        TestPlay = 0;
    }
    std::filesystem::current_path(ranIn);
}

TEST_F(ErrorReport, AWindowAlreadyClosedIsLoggedButNotShown) {
    fillScreen(10, 20, 30);
    platform::Headless_CloseWindow();
    ReportError(true, "a", "b", "c");
    EXPECT_EQ(ErrorLog(), std::string("a\r\nb\r\nc\r\n") + kSeparator);
    EXPECT_TRUE(DebugLogText.empty());
    EXPECT_EQ(pixelAt(5, 240).g, 20);
    EXPECT_EQ(ScriptedPolls(), 0);
    EXPECT_EQ(Game_RuntimeState.SceneIndex, -1);
    EXPECT_EQ(InterpreterStepCounter, 5'000'000);
}

TEST_F(ErrorReport, AReportInsideAReportRunsToItsEndFirst) {
    // The second report comes from the first one's wait, as a failing save of the debug window would.
    bool nested = false;
    Script([&nested](int polls) {
        if (polls == 1 && !nested) {
            // The script does not run inside its own waits: the inner panel ends on a key pressed now,
            // which the outer one then sees held.
            nested = true;
            platform::Headless_SetKey(kEnter, true);
            ReportError(false, "inner", "", "");
        }
    });
    ReportError(false, "outer", "", "");
    platform::Headless_SetPumpHook(nullptr);
    platform::Headless_ReleaseAllKeys();
    EXPECT_EQ(ErrorLog(), std::string("outer\r\n\r\n\r\n") + kSeparator + "inner\r\n\r\n\r\n" + kSeparator);
    EXPECT_EQ(Game_RuntimeState.SceneIndex, 1);
}

// Run only by the test below, on a desktop of the fonts it gives: whether a
// report of Japanese words that have English ones is drawn as its English
// words are ("desktop: panel english") or not ("desktop: panel japanese").
TEST_F(ErrorReport, DISABLED_PanelWordsOnADesktop) {
    MessageBox_SetEnglishWords(EnglishTextOf);
    const std::string japanese = "同じエラーが繰り返されています。以後の繰り返しは記録しません";
    const auto panel = [](const std::string& line) {
        fillScreen(0, 0, 0);
        AcknowledgedReport(line, "", "");
        int w = 0, h = 0;
        return Gfx_ReadScreenPixels(&w, &h);
    };
    PrintDesktopLine("panel", panel(japanese) == panel(EnglishTextOf(japanese)) ? "english" : "japanese");
    MessageBox_SetEnglishWords(nullptr);
}

// The report drawn in the game's window on a Japanese system whose desktop
// has no face for its Japanese shows its English words, as the engine's boxes
// do; with a Japanese face it stays Japanese.
TEST(ErrorReportOnADesktop, TheWordsNoFaceHasAreShownInEnglish) {
    const std::string ipa = "/usr/share/fonts/opentype/ipafont-gothic";
    const std::string dejavu = "/usr/share/fonts/truetype/dejavu";
    struct Case {
        std::vector<std::string> folders;
        const char* words;
    };
    for (const Case& c : {Case{{dejavu}, "english"}, Case{{ipa, dejavu}, "japanese"}}) {
        SCOPED_TRACE(c.words);
        for (const std::string& f : c.folders)
            ASSERT_TRUE(std::filesystem::is_directory(f))
                << f << " is not installed (scripts/setup installs it)";
        const std::map<std::string, std::string> report =
            ReportOnDesktop("ErrorReport.DISABLED_PanelWordsOnADesktop", c.folders);
        ASSERT_EQ(report.count("panel"), 1u);
        EXPECT_EQ(report.at("panel"), c.words);
    }
}

}  // namespace
