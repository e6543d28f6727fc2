// Frame-exact timing of scripts: waits at 60 and 30 frames per second,
// inline and yielding commands within one frame, and the step budget.
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <thread>

#include "interpreter/game_event_interpreter.h"
#include "platform/headless/headless.h"
#include "support/hang_guard.h"
#include "support/script_game_fixture.h"
#include "texts/localized_text.h"

struct WaitCase {
    int frameRate;
    int32_t ticks;
    int framesLater;
};

class WaitTiming : public ScriptGame, public ::testing::WithParamInterface<WaitCase> {};

TEST_P(WaitTiming, TheNextCommandRunsTheExpectedFramesLater) {
    const WaitCase c = GetParam();
    game.frameRate = static_cast<uint8_t>(c.frameRate);
    Start({AutoRunCommonEvent({SetVar(Var(1), 1), Wait(c.ticks), SetVar(Var(1), 2), SetVar(Var(0), 1)})});
    const int first = FramesUntil(1, 1, 10);
    ASSERT_GT(first, 0);
    const int second = V(1) >= 2 ? 0 : FramesUntil(1, 2, 20);
    ASSERT_TRUE(V(1) >= 2);
    EXPECT_EQ(second, c.framesLater);
}

INSTANTIATE_TEST_SUITE_P(Frames, WaitTiming,
                         ::testing::Values(WaitCase{60, 0, 0}, WaitCase{60, -5, 0}, WaitCase{60, 1, 1},
                                           WaitCase{60, 3, 3}, WaitCase{30, 1, 1}, WaitCase{30, 3, 2},
                                           WaitCase{30, 4, 2}));

TEST_F(ScriptGame, InlineAndYieldingCommandsShareAFrameUntilAWaitHolds) {
    Start({AutoRunCommonEvent({
        SetVar(Var(1), 1),
        Line(1002),
        SetVar(Var(1), 2),
        Line(1002),
        SetVar(Var(1), 3),
        Wait(1),
        SetVar(Var(1), 4),
        SetVar(Var(0), 1),
    })});
    const int first = FramesUntil(1, 1, 10);
    ASSERT_GT(first, 0);
    EXPECT_EQ(V(1), 3);
    Frames(1);
    EXPECT_EQ(V(1), 4);
}

TEST_F(ScriptGame, EndEventStartsTheNextRunInTheSameFrame) {
    // Each start adds 1 and ends with 172: the auto-run starts again at once,
    // so one frame runs it many times until the step budget.
    Start({AutoRunCommonEvent({SetVar(Var(1), 1, 0, 1), Line(172)})});
    const int first = FramesUntil(1, 1, 10);
    ASSERT_GT(first, 0);
    EXPECT_GT(V(1), 1000);
}

TEST_F(ScriptGame, TheStepBudgetStopsAnEndlessLoopReportsAndWaitsThreeTicks) {
    Start({AutoRunCommonEvent({Loop(0), SetVar(Var(1), 1, 0, 1, 0, 0, 1), LoopEnd(0)})});
    const int first = FramesUntil(1, 1, 10);
    ASSERT_GT(first, 0);
    // Run's own pass counts one step, the loop start one, then two per pass.
    EXPECT_EQ(V(1), (kInterpreterStepLimit - 2) / 2);
    EXPECT_NE(ErrorLog().find(LocalizedText(
                  "1フレームあたりの処理が500万回を越えました！ 無限ループに入った疑いがあります")),
              std::string::npos)
        << ErrorLog();
    const int32_t afterFirst = V(1);
    Frames(2);
    EXPECT_EQ(V(1), afterFirst);
    Frames(1);
    EXPECT_GT(V(1), afterFirst);
}

// SIGTERM while a script runs lets the frame end by itself when it soon
// does: the script that wrote "a.txt" and waits in its frame for "go.txt",
// which comes after the signal, goes on to write "b.txt" in the same frame,
// and the game then ends as a closed window ends it. The frame runs whole for
// up to two seconds from its start, on the clock the engine reads; one that
// runs past them stops after the command it runs, so that an endless loop
// still ends. Once a frame was cut after a quarter of a second, and the files
// it wrote together came from two moments of the game.
TEST_F(ScriptGame, ASignalLetsAFrameThatSoonEndsFinishWhole) {
    const struct {
        int64_t elapsed;  // virtual microseconds between the signal and "go.txt"
        bool whole;
    } cases[] = {{0, true}, {1'500'000, true}, {2'500'000, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.elapsed);
        harness.reset();
        for (const char* name : {"a.txt", "b.txt", "go.txt"})
            std::filesystem::remove(folder / name);
        Start({AutoRunCommonEvent({
            StringOp(StrVar(1), 0, "on"),
            StringOp(StrVar(1), 6, "a.txt"),
            Loop(0),
            StringOp(StrVar(2), 5, "go.txt", 1),
            At(1, Line(112, {1, StrVar(2) & 0xFFFFFF}, {"go"})),
            Case(1, 1),
            Break(2),
            BranchEnd(1),
            LoopEnd(0),
            StringOp(StrVar(1), 6, "b.txt"),
            Wait(600),
        })});
        std::thread signaller([&] {
            HangGuard guard(std::chrono::seconds(30));
            while (!folder.Exists("a.txt") && guard.Waiting())
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            std::raise(SIGTERM);
            platform::Headless_AdvanceClock(c.elapsed);
            folder.Write("go.txt", "go");
        });
        Frames(5);
        signaller.join();
        EXPECT_TRUE(harness->Exited());
        EXPECT_EQ(folder.Exists("b.txt"), c.whole);
    }
}
