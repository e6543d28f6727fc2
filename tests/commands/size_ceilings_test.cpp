// Counts and sizes a script gives that decide an allocation or a loop meet
// a ceiling: the command reports it and the game goes on with the next line.
#include <gtest/gtest.h>

#include <climits>

#include "base/engine_state.h"
#include "base/size_limits.h"
#include "support/common_event_writer.h"
#include "support/script_game_fixture.h"
#include "variables/database.h"

namespace {

constexpr int32_t kRangeFlag = 1 << 16;

// String operation: append string variable `from` to the target.
EventCommand AppendString(int32_t target, int32_t from) {
    return Line(122, {target, 1 | (1 << 8), from});
}

}  // namespace

class SizeCeilings : public ScriptGame {};

// With no common events at all, a call relative to the caller's own common
// event finds none: nothing is called and the page goes on.
TEST_F(SizeCeilings, RelativeCallWithNoCommonEventsCallsNothing) {
    game.extraFiles = {{"BasicData/CommonEvent.dat", MakeCommonEventFile({})}};
    game.firstMapEvents = {MapEventWithPages(
        0, {Page({Line(210, {600101, 0}), Line(210, {600099, 0}), SetVar(Var(1), 1)}, 1, {{Var(1), 0, 2}})})};
    Start({});
    // A file of no records leaves at most the reset's blank record.
    ASSERT_LE(CommonEventList.size(), 1u);
    Frames(3);
    EXPECT_EQ(V(1), 1);
    // A list with no record at all finds nothing either.
    CommonEventList.clear();
    RunLines({Line(210, {600101, 0}), Line(210, {600099, 0}), SetVar(Var(2), 1)}, 5);
    EXPECT_EQ(V(2), 1);
}

// The compiled database write grows a type up to the data number it writes;
// past the entry ceiling it is reported and the type stays as it was (a data
// number of INT32_MAX once wrapped to a negative count and emptied the type).
TEST_F(SizeCeilings, DatabaseWritesPastTheEntryCeilingLeaveTheType) {
    Start({CalledCommonEvent({Line(250, {0, Var(5), 0, 0, 77})})});
    ASSERT_EQ(CommonEventList[1].commands[0].ints[0], 250100);
    const int32_t before = VariableDb.DataCount(0);
    ASSERT_GT(before, 0);
    for (int32_t data : {INT32_MAX, kMaxDatabaseEntries, 20'000'000}) {
        SCOPED_TRACE(data);
        SetV(5, data);
        RunCommonEvent(1);
        EXPECT_EQ(VariableDb.DataCount(0), before);
    }
    EXPECT_NE(ErrorLog().find("holds at most 100000 data entries"), std::string::npos);
    // Below the ceiling the write grows the type as before.
    SetV(5, kMaxDatabaseEntries - 1);
    RunCommonEvent(1);
    EXPECT_EQ(VariableDb.DataCount(0), kMaxDatabaseEntries);
    EXPECT_EQ(VariableDb.GetNumber(0, kMaxDatabaseEntries - 1, 0), 77);
}

// A range of INT32_MAX targets once looped for ever inside one command;
// past the ceiling the command is reported and does nothing, and a range
// within it counts every target against the frame's step budget.
TEST_F(SizeCeilings, RangeOperationsMeetTheCeilingAndTheStepBudget) {
    Start({CalledCommonEvent({})});
    for (int32_t count : {INT32_MAX, kMaxRangeTargets}) {
        SCOPED_TRACE(count);
        SetV(2, 0);
        RunLines({Line(121, {Var(10), 7, 0, kRangeFlag, count}), SetVar(Var(2), 1)});
        EXPECT_EQ(V(2), 1);
        EXPECT_EQ(V(10), 0);
    }
    EXPECT_NE(ErrorLog().find("the range is too large"), std::string::npos);

    InterpreterStepCounter = 0;
    Game_EventInterpreter interpreter;
    std::vector<EventCommand> lines = {Line(121, {Var(10), 7, 0, kRangeFlag, 99}), Line(-1)};
    interpreter.ownList = lines;
    interpreter.LoadCommandList(&interpreter.ownList, -1, -1);
    interpreter.Run();
    EXPECT_EQ(V(10), 7);
    EXPECT_EQ(V(109), 7);
    EXPECT_EQ(V(110), 0);
    EXPECT_GE(InterpreterStepCounter, 99);
}

// Doubling a string forty times once took gigabytes; a text past the
// string ceiling is reported and not stored, so the last text that fitted
// stays.
TEST_F(SizeCeilings, StringsStopGrowingAtTheCeiling) {
    Start({CalledCommonEvent(
        {CountedLoop(3), AppendString(StrVar(1), StrVar(1)), LoopEnd(), SetVar(Var(1), 1)})});
    Variables.SetVariableString(StrVar(1), nullptr,
                                std::string(static_cast<size_t>(kMaxStringBytes / 2), 'a'));
    RunCommonEvent(1);
    EXPECT_EQ(V(1), 1);
    EXPECT_EQ(static_cast<int64_t>(S(1).size()), kMaxStringBytes);
    EXPECT_NE(ErrorLog().find("The string is too long to be stored"), std::string::npos);
}

// Replacing every character of a text by a long text stops once the result
// passes the ceiling (a million replacements of a megabyte once asked for a
// terabyte); the store refuses it and the target keeps its text.
TEST_F(SizeCeilings, ReplaceAllStopsPastTheCeiling) {
    Start({CalledCommonEvent({})});
    const std::string head(1 << 20, 'a');
    Variables.SetVariableString(StrVar(1), nullptr, head);
    Variables.SetVariableString(StrVar(2), nullptr, std::string(1 << 20, 'b'));
    RunLines({Line(122, {StrVar(1), 9 << 8, 0}, {"a", "\\s[2]"}), SetVar(Var(1), 1)});
    EXPECT_EQ(V(1), 1);
    EXPECT_EQ(S(1), head);
    EXPECT_NE(ErrorLog().find("The string is too long to be stored"), std::string::npos);
}
