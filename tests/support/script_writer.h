// Event scripts for small test games, written line by line: a line is a
// command code, its integers after the code, its texts and its indent.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "data/common_event.h"
#include "data/event_command.h"
#include "data/event_page.h"
#include "data/map_event.h"

// One script line.
EventCommand Line(int32_t code, std::vector<int32_t> args = {}, std::vector<std::string> texts = {},
                  uint8_t indent = 0);
// The same line at another indent.
EventCommand At(uint8_t indent, EventCommand line);

// Variable call IDs.
constexpr int32_t Var(int32_t n) {  // normal variable n
    return 2000000 + n;
}
constexpr int32_t SpareVar(int32_t set, int32_t n) {
    return 2000000 + set * 100000 + n;
}
constexpr int32_t StrVar(int32_t n) {
    return 3000000 + n;
}
constexpr int32_t CommonSelf(int32_t n) {  // self variable n of the running common event
    return 1600000 + n;
}
constexpr int32_t EventSelf(int32_t n) {  // self variable n of the running map event
    return 1100000 + n;
}

// Variable operation (121): target (assignment) operand1 (calculation) operand2.
// assign: 0 =, 1 +=, 2 -=, 3 *=, 4 /=, 5 %=, 6 lower bound, 7 upper bound,
// 8 abs, 9 angle, 10 sin, 11 cos. calc: 0 +, 1 -, 2 *, 3 /, 4 %, 5 AND, 6 random.
EventCommand SetVar(int32_t target, int32_t operand1, int32_t operand2 = 0, int32_t assign = 0,
                    int32_t calc = 0, int32_t flags = 0, uint8_t indent = 0);
// Branch on numbers (111) with conditions of (left, right, comparison).
struct Condition {
    int32_t left;
    int32_t right;
    int32_t comparison;  // 0 >, 1 >=, 2 ==, 3 <=, 4 <, 5 !=, 6 bits
};
EventCommand Branch(std::vector<Condition> conditions, uint8_t indent = 0);
EventCommand Case(int32_t number, uint8_t indent = 0);
EventCommand ElseCase(uint8_t indent = 0);
EventCommand BranchEnd(uint8_t indent = 0);
EventCommand Loop(uint8_t indent = 0);
EventCommand CountedLoop(int32_t count, uint8_t indent = 0);
EventCommand LoopEnd(uint8_t indent = 0);
EventCommand Break(uint8_t indent = 0);
EventCommand Continue(uint8_t indent = 0);
EventCommand Label(const std::string& name, uint8_t indent = 0);
EventCommand JumpTo(const std::string& name, uint8_t indent = 0);
EventCommand Wait(int32_t ticks, uint8_t indent = 0);
EventCommand EndGame(uint8_t indent = 0);

// A start condition of a map event page: the left variable call ID compared
// (0 >, 1 >=, 2 ==, 3 <=, 4 <, 5 !=, 6 bits) with the right value or ID.
struct PageCondition {
    int32_t left;
    int32_t right;
    int32_t comparison;
};
// A map event page; trigger 0 action key, 1 autorun, 2 parallel.
EventPage Page(std::vector<EventCommand> lines, uint8_t trigger = 0,
               std::vector<PageCondition> conditions = {});
MapEvent MapEventWithPages(int32_t id, std::vector<EventPage> pages);

// Common events. The end line (code -1) is appended to every list.
// Auto-run while normal variable `stopVariable` is 0.
CommonEvent AutoRunCommonEvent(std::vector<EventCommand> lines, int32_t stopVariable = 0);
// Runs only when called.
CommonEvent CalledCommonEvent(std::vector<EventCommand> lines, std::string name = "",
                              int32_t returnSlot = -1);
// Parallel while normal variable `variable` compares with value (condition
// high nibble), or always when always is set.
CommonEvent ParallelCommonEventRecord(std::vector<EventCommand> lines, bool always, int32_t variable = 0,
                                      int32_t comparison = 2, int32_t value = 0);
