// What the common-event compiler writes: skip runs, loop and case targets,
// label blocks, fast codes, the commands it leaves plain, and the same forms
// again when it compiles a second time.
#include <gtest/gtest.h>

#include <vector>

#include "shell/engine_globals.h"
#include "support/script_game_fixture.h"
#include "variables/database.h"
#include "variables/database_startup.h"

namespace {

// Collects each command's code (ints[0]) in list order, so one vector comparison checks the whole
// compiled sequence, including which lines took a fast code.
std::vector<int32_t> codes(const std::vector<EventCommand>& list) {
    std::vector<int32_t> result;
    for (const EventCommand& c : list)
        result.push_back(c.ints[0]);
    return result;
}

}  // namespace

// Every test compiles into the second entry of CommonEventList. The first entry is only there so
// the list is long enough to index it.
class Compiler : public ScriptGame {
  protected:
    void SetUp() override { Start({CalledCommonEvent({}), CalledCommonEvent({})}); }

    // Appends Line(-1) as the list's end, which is why every expected code sequence ends in -1. It
    // returns a reference into CommonEventList, so a later CompileCommonEvents rewrites what the
    // caller holds.
    std::vector<EventCommand>& compile(std::vector<EventCommand> lines) {
        lines.push_back(Line(-1));
        CommonEventList[1].commands = std::move(lines);
        CompileCommonEvents();
        return CommonEventList[1].commands;
    }
};

TEST_F(Compiler, SkipRunsOfCommentsAndDebugTexts) {
    const auto& list = compile({Line(103), Line(106, {}, {"note"}), Line(103), SetVar(Var(1), 1), Line(103),
                                SetVar(Var(1), 2), Line(106, {}, {"MessageBox:hi"}), Line(103)});
    // Outside test play a lone debug text becomes a comment too.
    EXPECT_EQ(codes(list), (std::vector<int32_t>{103000, 103, 103, 210000, 103, 210000, 106, 103, -1}));
    // Only the head of the run at 0..2 takes 103000 and one block entry. The comment at 4 stands
    // alone and stays plain. The debug text at 6 keeps 106, so 6 and 7 start no run.
    EXPECT_EQ(list[0].block, (std::vector<int32_t>{2}));
    EXPECT_TRUE(list[4].block.empty());
}

TEST_F(Compiler, LoopsGetTheirTargets) {
    const auto& list = compile({Loop(), Break(1), Continue(1), LoopEnd(), CountedLoop(0), LoopEnd(),
                                CountedLoop(3), LoopEnd(), CountedLoop(Var(1)), LoopEnd()});
    // The endless loop's start stays 170 while its end becomes 498000. Only CountedLoop(0) takes
    // 179000. Counts of 3 or Var(1) keep 179, though every counted loop end becomes 498001.
    EXPECT_EQ(codes(list), (std::vector<int32_t>{170, 171000, 176000, 498000, 179000, 498001, 179, 498001,
                                                 179, 498001, -1}));
    // Break's entry is its LoopEnd (3). Continue holds loop start and end (0, 3). The ends point
    // back to their starts, and counted pairs 4/5 point at each other.
    EXPECT_EQ(list[1].block, (std::vector<int32_t>{3}));
    EXPECT_EQ(list[2].block, (std::vector<int32_t>{0, 3}));
    EXPECT_EQ(list[3].block, (std::vector<int32_t>{0}));
    EXPECT_EQ(list[4].block, (std::vector<int32_t>{5}));
    EXPECT_EQ(list[5].block, (std::vector<int32_t>{4}));
}

TEST_F(Compiler, BranchesAndCases) {
    const auto& list = compile({
        Branch({{Var(1), 2, 0}}),                        // 0: one condition: a fast code
        Case(1), SetVar(Var(2), 1, 0, 0, 0, 0, 1),       // 1, 2
        ElseCase(), SetVar(Var(2), 2, 0, 0, 0, 0, 1),    // 3, 4
        BranchEnd(),                                     // 5
        Branch({{EventSelf(1), 2, 0}, {Var(1), 3, 2}}),  // 6: a map event's self variable
        Case(1), BranchEnd(),                            // 7, 8
        Branch({{Var(1), 2, 0}, {Var(1), 3, 2}}),        // 9: two conditions stay 111
        Case(1), Case(2), BranchEnd(),                   // 10, 11, 12
        Branch({{1, 2, 0}, {1, 2, 0}, {1, 2, 0}, {1, 2, 0}, {1, 2, 0}}), BranchEnd(),  // 13, 14
    });
    EXPECT_EQ(list[0].ints[0], 111000);
    // In the compiled branch's block, entry 6 holds the Case line (1) and entry 10 the ElseCase
    // line (3).
    EXPECT_EQ(list[0].block[6], 1);
    EXPECT_EQ(list[0].block[10], 3);
    // Under a compiled branch, a case holds its first body line (2) and the BranchEnd (5). The
    // else line turns into 420 with the same pair.
    EXPECT_EQ(list[1].block, (std::vector<int32_t>{2, 5}));
    EXPECT_EQ(list[3].ints[0], 420);
    EXPECT_EQ(list[3].block, (std::vector<int32_t>{2, 5}));
    EXPECT_EQ(list[6].ints[0], 111);
    EXPECT_TRUE(list[6].block.empty());
    // Under a plain branch the case's first entry is 1, not a body index (the body would start at
    // 8). The second entry is still the BranchEnd.
    EXPECT_EQ(list[7].block, (std::vector<int32_t>{1, 8}));
    EXPECT_EQ(list[9].ints[0], 111);
    EXPECT_EQ(list[9].block[1], 2);
    EXPECT_EQ(list[9].block[7], 11);
    EXPECT_EQ(list[13].ints[0], 111);
    EXPECT_TRUE(list[13].block.empty());
}

TEST_F(Compiler, VariableOperations) {
    const auto& list = compile({
        SetVar(Var(1), 3, 0, 4, 0),       // divide by the literal 3 + 0
        SetVar(Var(1), 3, 3, 4, 1),       // divide by 3 - 3 = 0: compiled form, plain code
        SetVar(Var(1), Var(2), 0, 4, 0),  // divide by a variable
        SetVar(Var(1), 3, 4, 9, 5),       // the angle: compiled form, plain code
        SetVar(Var(1), 3, 0, 0, 0, 1),    // the six-digit clamp stays plain
        SetVar(StrVar(1), 3, 0),          // a string target: no cell
        SetVar(EventSelf(1), 3, 0),       // no cell at compile time
    });
    // Only the division by a nonzero literal takes the fast code. The rest keep 121, some carrying
    // a precomputed block.
    EXPECT_EQ(list[0].ints[0], 210040);
    EXPECT_EQ(list[1].ints[0], 121);
    EXPECT_EQ(list[1].block[0], 1);
    EXPECT_EQ(list[2].ints[0], 121);
    EXPECT_EQ(list[3].ints[0], 121);
    EXPECT_EQ(list[3].block, (std::vector<int32_t>{1, 9, 5, 0, 0, 0, 0, 0}));
    EXPECT_TRUE(list[4].block.empty());
    // Targets without a cell at compile time get eight zeros rather than an empty block.
    EXPECT_EQ(list[5].block, (std::vector<int32_t>(8, 0)));
    EXPECT_EQ(list[6].block, (std::vector<int32_t>(8, 0)));
}

TEST_F(Compiler, DatabaseOperationsByName) {
    // User database (selector 2) type "Hero" by name, data 1, field 1 ("HP"); operation 0, read.
    const int32_t flags = (2 << 8) | (1 << 12) | (1 << 16);
    const auto& list = compile({Line(250, {0, 1, 1, flags, Var(5)}, {"", "Hero"})});
    // Compiling resolves the name: ints[1] is cleared and bit 16 of the flags in ints[4] is
    // dropped. The run then reads type 0, data 1, field 1.
    EXPECT_EQ(list[0].ints[0], 250101);
    EXPECT_EQ(list[0].ints[1], 0);
    EXPECT_EQ(list[0].ints[4] & (1 << 16), 0);
    RunCommonEvent(1);
    EXPECT_EQ(V(5), UserDb.GetNumber(0, 1, 1));
    // Guards against the equality passing only because both sides read 0.
    EXPECT_NE(V(5), 0);
}

TEST_F(Compiler, LabelJumpsGetTheirBlock) {
    const auto& list = compile({JumpTo("in"), CountedLoop(2), Label("in", 1), LoopEnd(), JumpTo("a\\v[1]")});
    EXPECT_EQ(list[0].block, (std::vector<int32_t>{1, 2, 1, 0, 0}));
    // A label name containing \v[1] gets no block.
    EXPECT_TRUE(list[4].block.empty());
}

TEST_F(Compiler, ASecondCompileGivesTheSameFormsAndRevertsEveryFastCode) {
    std::vector<EventCommand> lines = {
        Branch({{Var(1), 2, 6}}),   Case(1), ElseCase(), BranchEnd(), SetVar(Var(1), 3, 4, 3, 2),
        SetVar(Var(1), 3, 4, 4, 0), Loop(),  Break(1),   LoopEnd()};
    // A copy, because the second compile rewrites the same commands in place.
    const std::vector<EventCommand> first = compile(lines);
    EXPECT_EQ(first[0].ints[0], 111006);
    EXPECT_EQ(first[4].ints[0], 210032);
    EXPECT_EQ(first[5].ints[0], 210040);
    CompileCommonEvents();
    const auto& second = CommonEventList[1].commands;
    // Equal ints and blocks show the second compile reverted every fast code before compiling
    // again.
    ASSERT_EQ(first.size(), second.size());
    for (size_t i = 0; i < first.size(); ++i) {
        EXPECT_EQ(first[i].ints, second[i].ints) << i;
        EXPECT_EQ(first[i].block, second[i].block) << i;
    }
}

TEST_F(Compiler, ABranchThatNoLongerCompilesTakesItsCasesBackToThePlainForm) {
    auto& list = compile({Branch({{Var(1), 2, 0}}), Case(1), SetVar(Var(2), 1, 0, 0, 0, 0, 1), BranchEnd()});
    ASSERT_EQ(list[1].block, (std::vector<int32_t>{2, 3}));
    // The left side now names a map event's self variable.
    list[0].ints[2] = EventSelf(1);
    CompileCommonEvents();
    EXPECT_EQ(list[0].ints[0], 111);
    // The case falls back to the plain-branch form {1, BranchEnd}.
    EXPECT_EQ(list[1].block, (std::vector<int32_t>{1, 3}));
}

TEST_F(Compiler, AVariableWatchInTestPlayLeavesEveryCommonEventPlain) {
    // TestPlay is set only around the compile. The ValWatch text then keeps even the plain
    // assignment at 121, where it would otherwise be compiled.
    TestPlay = 1;
    compile({SetVar(Var(1), 1), Line(106, {}, {"ValWatch:1"})});
    TestPlay = 0;
    EXPECT_EQ(CommonEventList[1].commands[0].ints[0], 121);
}
