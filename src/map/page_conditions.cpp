/*
 * Tests event page start conditions and parallel common event triggers against the variable store.
 * First it rewrites self-variable IDs and "this event" information IDs so that they refer to the
 * event being tested.
 */
#include "map/page_conditions.h"

#include "data/common_event.h"
#include "data/event_page.h"
#include "map/map_arithmetic.h"
#include "variables/game_variables.h"

namespace {

// Keeps only the code's last digit. For example, event 12 with code 1,000,003 gives 1,000,123.
int32_t ownSelfVariable(int32_t eventId, int32_t code) {
    return Wrap32(1000000 + int64_t{eventId} * 10 + code % 10);
}

int32_t ownInformation(int32_t eventId, int32_t code) {
    // Only IDs 9,190,000–9,199,999 are rewritten; any other code passes through. For example,
    // event 5 with code 9,190,004 gives 9,100,054.
    if (code < 9190000 || code > 9199999) return code;
    return Wrap32(9100000 + int64_t{eventId} * 10 + code % 10);
}

}  // namespace

bool CompareCondition(int32_t op, int32_t left, int32_t right) {
    switch (op) {
        case 0:
            return left > right;
        case 1:
            return left >= right;
        case 2:
            return left == right;
        case 3:
            return left <= right;
        case 4:
            return left < right;
        case 5:
            return left != right;
        case 6:
            return (left & right) == right;
        default:
            return false;
    }
}

bool PageConditionsMet(const EventPage& page, int32_t eventId) {
    // A page has at most four conditions. The first slot whose bit 0 is clear ends the list, so
    // slots after it are never tested.
    for (int k = 0; k < 4; ++k) {
        const uint8_t flags = page.conditionFlags[k];
        if (!(flags & 1)) break;
        int32_t left = page.conditionLeft[k];
        int32_t right = page.conditionRight[k];
        const int32_t storedRight = right;
        if (left >= 1000000 && left <= 1199999) left = ownSelfVariable(eventId, left);
        // The left operand is rewritten from 1,000,000 upward, but the right operand only from
        // 1,100,000 upward.
        if (right >= 1100000 && right <= 1199999) right = ownSelfVariable(eventId, right);
        left = ownInformation(eventId, left);
        right = ownInformation(eventId, right);
        const int32_t a = Variables.GetVariable(left);
        const int32_t b = Variables.GetVariable(right);
        const int32_t op = flags >> 4;
        // For op 6, the AND of both values is compared with the stored right ID, not with the
        // value b read for it.
        if (op == 6 ? (a & b) != storedRight : !CompareCondition(op, a, b)) return false;
    }
    return true;
}

bool ParallelCommonEventRuns(const CommonEvent& event, int32_t index) {
    // The low nibble is the trigger: 3 always runs, and 2 runs when its variable compares true
    // against conditionValue under the high-nibble operator. Any other trigger never runs.
    const int32_t trigger = event.condition & 0x0F;
    if (trigger == 3) return true;
    if (trigger != 2) return false;
    int32_t id = event.conditionVariable;
    // IDs 1,600,000–1,699,999 move to a per-common-event range built from index and the last two
    // digits. For example, index 3 with ID 1,600,007 gives 15,000,307.
    if (id >= 1600000 && id <= 1699999) id = Wrap32(15000000 + int64_t{index} * 100 + id % 100);
    return CompareCondition(event.condition >> 4, Variables.GetVariable(id), event.conditionValue);
}
