// Branches, cases, loops and labels, each script run plain and compiled.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/script_game_fixture.h"

namespace {

// One script plus the value each listed variable must hold after it runs. The same expectations
// are checked after the plain run and after the compiled run.
struct ScriptCase {
    const char* name;
    std::vector<EventCommand> lines;
    std::vector<std::pair<int32_t, int32_t>> expected;  // variable, value
};

// Each name states the rule its script checks, and the expected values show which case body ran.
std::vector<ScriptCase> branchCases() {
    return {
        {"no condition holds: result 0 enters the else case",
         {Branch({{5, 6, 0}}), Case(1), SetVar(Var(1), 1, 0, 0, 0, 0, 1), ElseCase(),
          SetVar(Var(1), 2, 0, 0, 0, 0, 1), BranchEnd(), SetVar(Var(2), 9)},
         {{1, 2}, {2, 9}}},
        {"of three conditions the first that holds wins",
         {Branch({{1, 2, 0}, {2, 2, 2}, {3, 1, 0}}), Case(1), SetVar(Var(1), 1, 0, 1, 0, 0, 1), Case(2),
          SetVar(Var(1), 2, 0, 1, 0, 0, 1), Case(3), SetVar(Var(1), 4, 0, 1, 0, 0, 1), BranchEnd()},
         {{1, 2}}},
        {"bits with 0 always hold",
         {SetVar(Var(3), 5), Branch({{Var(3), 0, 6}}), Case(1), SetVar(Var(1), 1, 0, 0, 0, 0, 1),
          BranchEnd()},
         {{1, 1}}},
        {"bits 0 and 2 of 5",
         {SetVar(Var(3), 13), Branch({{Var(3), 5, 6}}), Case(1), SetVar(Var(1), 1, 0, 0, 0, 0, 1),
          BranchEnd(), SetVar(Var(3), 9), Branch({{Var(3), 5, 6}}), Case(1), SetVar(Var(2), 1, 0, 0, 0, 0, 1),
          BranchEnd()},
         {{1, 1}, {2, 0}}},
        {"a case body followed by the else case goes to the branch end",
         {Branch({{1, 1, 2}}), Case(1), SetVar(Var(1), 1, 0, 1, 0, 0, 1), ElseCase(),
          SetVar(Var(1), 10, 0, 1, 0, 0, 1), BranchEnd(), SetVar(Var(1), 100, 0, 1)},
         {{1, 101}}},
        {"nested branches",
         {SetVar(Var(3), 4), Branch({{Var(3), 3, 0}}), Case(1), Branch({{Var(3), 4, 2}}, 1), Case(1, 1),
          SetVar(Var(1), 7, 0, 0, 0, 0, 2), BranchEnd(1), ElseCase(), SetVar(Var(1), 8, 0, 0, 0, 0, 1),
          BranchEnd()},
         {{1, 7}}},
        {"five conditions stay plain and still choose",
         {Branch({{1, 2, 0}, {1, 2, 0}, {1, 2, 0}, {1, 2, 0}, {3, 2, 0}}), Case(5),
          SetVar(Var(1), 5, 0, 0, 0, 0, 1), BranchEnd()},
         {{1, 5}}},
        {"literal right value of a million",
         {SetVar(Var(3), 0), Line(111, {1, Var(3), 2000000, 0x10 | 4}), Case(1),
          SetVar(Var(1), 1, 0, 0, 0, 0, 1), BranchEnd()},
         {{1, 1}}},
    };
}

// The expected counts record how many passes each loop's body made. For example, loops of 3, 1, 0
// and -1 leave 3, 1 and 0, so a negative count runs no pass.
std::vector<ScriptCase> loopCases() {
    return {
        {"counted loops of 3, 1, 0 and -1",
         {CountedLoop(3), SetVar(Var(1), 1, 0, 1, 0, 0, 1), LoopEnd(), CountedLoop(1),
          SetVar(Var(2), 1, 0, 1, 0, 0, 1), LoopEnd(), CountedLoop(0), SetVar(Var(3), 1, 0, 1, 0, 0, 1),
          LoopEnd(), CountedLoop(-1), SetVar(Var(3), 1, 0, 1, 0, 0, 1), LoopEnd()},
         {{1, 3}, {2, 1}, {3, 0}}},
        {"a counted loop by variable",
         {SetVar(Var(4), 4), CountedLoop(Var(4)), SetVar(Var(1), 1, 0, 1, 0, 0, 1), LoopEnd()},
         {{1, 4}}},
        {"continue counts as a pass",
         {CountedLoop(3), SetVar(Var(1), 1, 0, 1, 0, 0, 1), Continue(1), SetVar(Var(2), 1, 0, 1, 0, 0, 1),
          LoopEnd()},
         {{1, 3}, {2, 0}}},
        {"break from nested loops leaves only the inner one",
         {CountedLoop(2), Loop(1), SetVar(Var(1), 1, 0, 1, 0, 0, 2), Break(2), LoopEnd(1),
          SetVar(Var(2), 1, 0, 1, 0, 0, 1), LoopEnd()},
         {{1, 2}, {2, 2}}},
        {"a jump forward into a counted loop runs the rest once",
         {JumpTo("in"), CountedLoop(5), SetVar(Var(1), 1, 0, 1, 0, 0, 1), Label("in", 1),
          SetVar(Var(2), 1, 0, 1, 0, 0, 1), LoopEnd(), SetVar(Var(3), 1)},
         {{1, 0}, {2, 1}, {3, 1}}},
        {"a jump backward out of a loop pops it",
         {Label("top"), SetVar(Var(1), 1, 0, 1), Loop(), Branch({{Var(1), 3, 4}}, 1), Case(1, 1),
          JumpTo("top", 2), BranchEnd(1), Break(1), LoopEnd(), SetVar(Var(2), 1)},
         {{1, 3}, {2, 1}}},
        {"the first label of a name wins",
         {JumpTo("x"), Label("x"), SetVar(Var(1), 1, 0, 1), Branch({{Var(1), 2, 4}}), Case(1), JumpTo("x", 1),
          BranchEnd(), Label("x"), SetVar(Var(2), 1, 0, 1)},
         {{1, 2}, {2, 1}}},
        {"a jump to a missing label goes on", {JumpTo("nowhere"), SetVar(Var(1), 1)}, {{1, 1}}},
        {"break and continue outside a loop do nothing", {Break(), Continue(), SetVar(Var(1), 1)}, {{1, 1}}},
    };
}

// Zeroes variables 0 to count-1, so each run starts from zero. Without this, the compiled run
// could pass on the values the plain run left behind.
void reset(int32_t count) {
    for (int32_t n = 0; n < count; ++n)
        Variables.SetVariable(Var(n), 0);
}

}  // namespace

class BranchesAndLoops : public ScriptGame {
  protected:
    void SetUp() override { Start({CalledCommonEvent({})}); }

    void check(const std::vector<ScriptCase>& cases) {
        for (const ScriptCase& c : cases) {
            // Every script runs plain first and then compiled, and both runs must leave the same
            // values.
            for (bool compiled : {false, true}) {
                SCOPED_TRACE(std::string(c.name) + (compiled ? " (compiled)" : " (plain)"));
                // Ten variables cover all those the tables use, which are 1 to 4.
                reset(10);
                if (compiled)
                    RunCompiled(c.lines);
                else
                    RunLines(c.lines);
                for (const auto& [variable, value] : c.expected)
                    EXPECT_EQ(V(variable), value) << "variable " << variable;
            }
        }
    }
};

TEST_F(BranchesAndLoops, Branches) {
    check(branchCases());
}

TEST_F(BranchesAndLoops, LoopsAndLabels) {
    check(loopCases());
}

TEST_F(BranchesAndLoops, StringBranches) {
    Variables.SetVariableString(StrVar(1), nullptr, "hello world");
    Variables.SetVariableString(StrVar(2), nullptr, "world");
    struct StringCase {
        int32_t comparison;
        const char* right;
        bool fromVariable;
        int32_t result;
    };
    const StringCase cases[] = {
        {0, "hello world", false, 1},
        {0, "hello", false, 0},
        {1, "hello", false, 1},
        {2, "", true, 1},
        {2, "", false, 0},
        {3, "hello", false, 1},
        {3, "world", false, 0},
        {2, "xyz", false, 0},
    };
    for (const StringCase& c : cases) {
        SCOPED_TRACE(std::string(c.right) + " " + std::to_string(c.comparison));
        // The word packs the string variable's low 24 bits, sets bit 24 when the right side comes
        // from a variable, and puts the comparison in bits 28 and up. Comparison 3 with a literal
        // right side, for instance, gives (StrVar(1) & 0xFFFFFF) | 0x30000000.
        const int32_t word = (StrVar(1) & 0xFFFFFF) | (c.fromVariable ? 1 << 24 : 0) | (c.comparison << 28);
        std::vector<int32_t> args{1, word};
        // When the right side comes from a variable, that variable's id is added as a third
        // argument.
        if (c.fromVariable) args.push_back(StrVar(2));
        RunLines({Line(112, args, {c.right}), Case(1), SetVar(Var(1), 1, 0, 0, 0, 0, 1), ElseCase(),
                  SetVar(Var(1), 0, 0, 0, 0, 0, 1), BranchEnd()});
        EXPECT_EQ(V(1), c.result);
    }
}

// A case numbered 0 runs its body even when no branch command comes before it.
TEST_F(BranchesAndLoops, ACaseNumberedZeroMatchesBeforeAnyBranch) {
    RunLines({Case(0), SetVar(Var(1), 1, 0, 0, 0, 0, 1), BranchEnd()});
    EXPECT_EQ(V(1), 1);
}

// The loop never ends on its own. The plain interpreter keeps a pass count for it starting at
// 2000000000 and lowers it with each pass, while the compiled loop leaves its count alone.
TEST_F(BranchesAndLoops, ThePlainLoopEndCountsEndlessPassesAndTheCompiledOneDoesNot) {
    const std::vector<EventCommand> lines = {Loop(), SetVar(Var(1), 1, 0, 1, 0, 0, 1), Wait(1, 1), LoopEnd()};
    auto passesLeftAfterThree = [](Game_EventInterpreter& interpreter) {
        for (int pass = 0; pass < 4; ++pass) {
            // The step counter and wait ticks are cleared before each of the four Run calls, so
            // that each call goes on from where the last one stopped at the Wait. Three passes are
            // then counted.
            InterpreterStepCounter = 0;
            interpreter.waitTicks = 0;
            interpreter.Run();
        }
        // -1 means no loop was open when the runs stopped.
        return interpreter.loopCounts.empty() ? -1 : interpreter.loopCounts.back();
    };
    Game_EventInterpreter plain;
    plain.ownList = lines;
    // Both command lists are closed with Line(-1) before they are loaded.
    plain.ownList.push_back(Line(-1));
    plain.LoadCommandList(&plain.ownList, -1, -1);
    EXPECT_EQ(passesLeftAfterThree(plain), 2000000000 - 3);

    std::vector<EventCommand> compiledLines = lines;
    compiledLines.push_back(Line(-1));
    // The compiled run needs the list to be installed as common event 1 and CompileCommonEvents to
    // be called before the interpreter loads it.
    CommonEventList[1].commands = compiledLines;
    CompileCommonEvents();
    Game_EventInterpreter compiled;
    compiled.LoadCommandList(&CommonEventList[1].commands, -1, 1);
    // After the same three passes, the compiled loop's count is still at its start.
    EXPECT_EQ(passesLeftAfterThree(compiled), 2000000000);
}
