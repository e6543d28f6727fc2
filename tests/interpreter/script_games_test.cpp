// Whole scripts run through the harness: auto-run common events that compute
// with loops, branches, calls and variable operations.
#include <gtest/gtest.h>

#include "interpreter/game_event_interpreter.h"
#include "state/system_state.h"
#include "support/script_game_fixture.h"

namespace {

// Sums 1..10 into variable 1 with an endless loop left by a branch, then
// stops the auto-run with variable 0.
std::vector<EventCommand> sumToTen() {
    return {
        SetVar(Var(1), 0),
        SetVar(Var(2), 1),
        Loop(0),
        Branch({{Var(2), 10, 0}}, 1),
        Case(1, 1),
        Break(2),
        BranchEnd(1),
        SetVar(Var(1), Var(2), 0, 1, 0, 0, 1),
        SetVar(Var(2), 1, 0, 1, 0, 0, 1),
        LoopEnd(0),
        SetVar(Var(0), 1),
    };
}

}  // namespace

TEST_F(ScriptGame, AutoRunCommonEventSumsWithALoopAndABranch) {
    Start({AutoRunCommonEvent(sumToTen())});
    Frames(3);
    EXPECT_EQ(V(1), 55);
    EXPECT_EQ(V(2), 11);
    EXPECT_EQ(V(0), 1);
    EXPECT_EQ(ErrorLog(), "");
}

TEST_F(ScriptGame, CountedLoopsContinueAndLabels) {
    Start({AutoRunCommonEvent({
        // 3 passes, each adding 10, the second part skipped by continue.
        CountedLoop(3, 0),
        SetVar(Var(1), 10, 0, 1, 0, 0, 1),
        Continue(1),
        SetVar(Var(2), 1, 0, 1, 0, 0, 1),
        LoopEnd(0),
        // A counted loop of 0 never runs its body.
        CountedLoop(0, 0),
        SetVar(Var(3), 1, 0, 0, 0, 0, 1),
        LoopEnd(0),
        // A backward jump counts five times around.
        Label("again"),
        SetVar(Var(4), 1, 0, 1),
        Branch({{Var(4), 5, 4}}),
        Case(1),
        JumpTo("again", 1),
        BranchEnd(),
        SetVar(Var(0), 1),
    })});
    Frames(3);
    EXPECT_EQ(V(1), 30);
    EXPECT_EQ(V(2), 0);
    EXPECT_EQ(V(3), 0);
    EXPECT_EQ(V(4), 5);
}

TEST_F(ScriptGame, CallsPassArgumentsAndReturnAValue) {
    // Common event 2 returns twice its first argument plus its second.
    CommonEvent twice = CalledCommonEvent(
        {
            SetVar(CommonSelf(10), CommonSelf(0), 2, 0, 2),
            SetVar(CommonSelf(10), CommonSelf(1), 0, 1),
        },
        "twice", 10);
    Start({AutoRunCommonEvent({
               SetVar(Var(3), 4),
               // 210: common event 2, two numbers (7 and variable 3), return into variable 5.
               Line(210, {500002, 0x1000002, 7, Var(3), Var(5)}),
               // 300 by name: the same with 1 and 2, return into variable 6.
               Line(300, {0, 0x1000002, 1, 2, Var(6)}, {"twice"}),
               SetVar(Var(0), 1),
           }),
           twice});
    Frames(3);
    EXPECT_EQ(V(5), 18);
    EXPECT_EQ(V(6), 4);
}

TEST_F(ScriptGame, EndGameEndsTheProcessWithZero) {
    Start({AutoRunCommonEvent({SetVar(Var(1), 42), EndGame()})});
    Frames(5);
    EXPECT_TRUE(harness->Exited());
    EXPECT_EQ(harness->ExitCode(), 0);
}
