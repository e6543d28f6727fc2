// Random common events within the compilable subset (variable operations,
// branches, counted and endless loops, breaks, continues and label jumps)
// run compiled and plain must leave the same variables. Values stay small
// enough that the plain form's clamps never act: where the two forms do
// differ (sums past two billion wrap in the compiled form, the compiled
// endless loop end does not count), variable_operation_test.cpp and
// branch_loop_test.cpp pin the difference.
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "base/paths.h"
#include "data/common_event.h"
#include "support/script_game_fixture.h"

namespace {

constexpr int32_t kPrograms = 100;
constexpr int32_t kVariablesEach = 8;
constexpr int32_t kFirstVariable = 10;
constexpr int32_t kBound = 30000;
// The last variables count the passes of endless loops, one per nesting
// level; statements never write them.
constexpr int32_t kCounters = 3;
constexpr int32_t kFreeVariables = kVariablesEach - kCounters;

class ProgramWriter {
  public:
    ProgramWriter(uint32_t seed, int32_t base) : random_(seed), base_(base) {}

    std::vector<EventCommand> Program() {
        for (int32_t v = 0; v < kVariablesEach; ++v)
            lines_.push_back(SetVar(var(v), pick(-50, 50)));
        block(0, 6);
        return std::move(lines_);
    }

  private:
    std::mt19937 random_;
    int32_t base_;
    int32_t labels_ = 0;
    std::vector<EventCommand> lines_;

    int32_t pick(int32_t low, int32_t high) {
        return std::uniform_int_distribution<int32_t>(low, high)(random_);
    }
    int32_t var(int32_t v) const { return Var(base_ + v); }
    int32_t anyVar() { return var(pick(0, kFreeVariables - 1)); }
    int32_t operand() { return pick(0, 2) == 0 ? pick(-50, 50) : anyVar(); }
    uint8_t at(int32_t indent) const { return static_cast<uint8_t>(indent); }

    void block(int32_t indent, int32_t statements) {
        for (int32_t s = 0; s < statements; ++s) {
            const int32_t kind = indent >= kCounters ? 0 : pick(0, 9);
            if (kind <= 4)
                operation(indent);
            else if (kind <= 6)
                branch(indent);
            else if (kind == 7)
                countedLoop(indent);
            else if (kind == 8)
                endlessLoop(indent);
            else
                forwardJump(indent);
        }
    }

    // One operation, then the target brought back within ±kBound so that no
    // later sum or product reaches the plain form's clamps.
    void operation(int32_t indent) {
        const int32_t target = anyVar();
        int32_t calc = pick(0, 5);
        int32_t assign = pick(0, 11);
        if (assign == 3 && calc == 2) calc = 0;  // a product of products could pass two billion
        if (assign == 9 && (calc == 3 || calc == 4))
            calc = 5;  // the forms take a divisor of 0 differently there
        lines_.push_back(SetVar(target, operand(), operand(), assign, calc, 0, at(indent)));
        lines_.push_back(SetVar(target, kBound, 0, 5, 0, 0, at(indent)));
    }

    void branch(int32_t indent) {
        const int32_t count = pick(1, 3);
        std::vector<Condition> conditions;
        for (int32_t c = 0; c < count; ++c)
            conditions.push_back({anyVar(), operand(), pick(0, 6)});
        lines_.push_back(Branch(conditions, at(indent)));
        // As the editor writes them: every condition has its case, in order.
        for (int32_t c = 1; c <= count; ++c) {
            lines_.push_back(Case(c, at(indent)));
            block(indent + 1, pick(0, 2));
        }
        if (pick(0, 1)) {
            lines_.push_back(ElseCase(at(indent)));
            block(indent + 1, pick(1, 2));
        }
        lines_.push_back(BranchEnd(at(indent)));
    }

    // A break or continue under a condition somewhere in the body.
    void leaveOrRepeat(int32_t indent) {
        lines_.push_back(Branch({{anyVar(), operand(), pick(0, 6)}}, at(indent)));
        lines_.push_back(Case(1, at(indent)));
        lines_.push_back(pick(0, 1) ? Break(at(indent + 1)) : Continue(at(indent + 1)));
        lines_.push_back(BranchEnd(at(indent)));
    }

    void countedLoop(int32_t indent) {
        lines_.push_back(CountedLoop(pick(-1, 4), at(indent)));
        block(indent + 1, pick(1, 2));
        if (pick(0, 1)) leaveOrRepeat(indent + 1);
        block(indent + 1, pick(0, 1));
        lines_.push_back(LoopEnd(at(indent)));
    }

    // An endless loop left by its own counter.
    void endlessLoop(int32_t indent) {
        const int32_t counter = var(kFreeVariables + indent);
        lines_.push_back(SetVar(counter, 0, 0, 0, 0, 0, at(indent)));
        lines_.push_back(Loop(at(indent)));
        lines_.push_back(SetVar(counter, 1, 0, 1, 0, 0, at(indent + 1)));
        lines_.push_back(Branch({{counter, pick(1, 5), 1}}, at(indent + 1)));
        lines_.push_back(Case(1, at(indent + 1)));
        lines_.push_back(Break(at(indent + 2)));
        lines_.push_back(BranchEnd(at(indent + 1)));
        block(indent + 1, pick(1, 2));
        lines_.push_back(LoopEnd(at(indent)));
    }

    void forwardJump(int32_t indent) {
        const std::string name = "L" + std::to_string(labels_++);
        lines_.push_back(JumpTo(name, at(indent)));
        operation(indent);
        lines_.push_back(Label(name, at(indent)));
    }
};

std::vector<int32_t> runAll() {
    std::vector<int32_t> values;
    for (int32_t k = 1; k <= kPrograms; ++k) {
        ScriptGame::RunCommonEvent(k);
        const int32_t base = kFirstVariable + (k - 1) * kVariablesEach;
        for (int32_t v = 0; v < kVariablesEach; ++v)
            values.push_back(Variables.GetVariable(Var(base + v)));
    }
    return values;
}

int32_t fastCodeCount() {
    int32_t count = 0;
    for (const CommonEvent& event : CommonEventList)
        for (const EventCommand& c : event.commands)
            if (c.ints[0] >= 103000) ++count;
    return count;
}

}  // namespace

TEST_F(ScriptGame, RandomCommonEventsGiveTheSameVariablesCompiledAndPlain) {
    game.normalVariables = kFirstVariable + kPrograms * kVariablesEach;
    std::vector<CommonEvent> events;
    for (int32_t k = 0; k < kPrograms; ++k)
        events.push_back(CalledCommonEvent(
            ProgramWriter(1000u + static_cast<uint32_t>(k), kFirstVariable + k * kVariablesEach).Program()));
    Start(events);
    ASSERT_GT(fastCodeCount(), kPrograms * 10);
    const std::vector<int32_t> compiled = runAll();

    Variables = Game_Variables();
    ASSERT_EQ(LoadCommonEvents(CommonEventList, BasicDataFolderName + "CommonEvent.dat"), 1);
    ASSERT_EQ(fastCodeCount(), 0);
    const std::vector<int32_t> plain = runAll();

    ASSERT_EQ(compiled.size(), plain.size());
    for (size_t i = 0; i < compiled.size(); ++i)
        EXPECT_EQ(compiled[i], plain[i])
            << "common event " << i / kVariablesEach + 1 << " variable " << i % kVariablesEach;
    EXPECT_EQ(ErrorLog(), "");
}
