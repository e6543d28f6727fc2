/*
 * Decides on each refresh whether one common event's slot holds an interpreter. The trigger in the
 * low nibble of condition is 3 to run always, or 2 to run while the variable comparison holds. A
 * failed test clears the slot, and an empty slot gets one idle parallel interpreter, so a running
 * one is kept.
 */
#include "interpreter/parallel_common_event.h"

#include "data/common_event.h"
#include "interpreter/value_comparison.h"
#include "variables/game_variables.h"

namespace {

bool shouldRun(int32_t index) {
    if (index < 0 || static_cast<size_t>(index) >= CommonEventList.size()) return false;
    const CommonEvent& event = CommonEventList[static_cast<size_t>(index)];
    const int32_t trigger = event.condition & 0x0F;
    if (trigger == 3) return true;
    if (trigger != 2) return false;
    int32_t id = event.conditionVariable;
    // For example, index 4 with id 1600012 gives 15000000 + 400 + 12 = 15000412.
    if (id >= 1600000 && id <= 1699999) id = static_cast<int32_t>(15000000 + int64_t{index} * 100 + id % 100);
    return CompareValues(event.condition >> 4, Variables.GetVariable(id), event.conditionValue);
}

}  // namespace

void ParallelCommonEvent::Refresh() {
    if (!shouldRun(commonEvent)) {
        interpreters.clear();
        return;
    }
    if (!interpreters.empty()) return;
    Game_EventInterpreter& interpreter = interpreters.emplace_back();
    interpreter.Reset(false);
    interpreter.isParallel = 1;
}
