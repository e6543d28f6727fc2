// The start conditions of map event pages read values through the variable
// decoder, so they are tested here rather than beside the page record.
#include "data/event_page.h"
#include "interpreter/value_comparison.h"
#include "variables/game_variables.h"

namespace {

// For example, eventId 3 with code 1100005 gives 1000000 + 30 + 5 = 1000035.
int32_t ownedBy(int32_t eventId, int32_t base, int32_t code) {
    return static_cast<int32_t>(base + int64_t{eventId} * 10 + code % 10);
}

int32_t eventInformation(int32_t eventId, int32_t code) {
    return code >= 9190000 && code <= 9199999 ? ownedBy(eventId, 9100000, code) : code;
}

}  // namespace

bool EventPage::ConditionsMet(int32_t eventId) const {
    for (int k = 0; k < 4; ++k) {
        const uint8_t flags = conditionFlags[k];
        // The first slot without bit 0 ends the test: later slots are skipped and the page passes.
        if (!(flags & 1)) return true;
        int32_t left = conditionLeft[k];
        int32_t right = conditionRight[k];
        // The left side also accepts 1000000 to 1099999; the right side only the relative range.
        if (left >= 1000000 && left <= 1199999) left = ownedBy(eventId, 1000000, left);
        if (right >= 1100000 && right <= 1199999) right = ownedBy(eventId, 1000000, right);
        left = eventInformation(eventId, left);
        right = eventInformation(eventId, right);
        const int32_t a = Variables.GetVariable(left);
        const int32_t b = Variables.GetVariable(right);
        const int32_t comparison = flags >> 4;
        // Comparison 6 is a bit test: the AND of both values must equal the raw right operand, not
        // its value.
        const bool holds = comparison == 6 ? (a & b) == conditionRight[k] : CompareValues(comparison, a, b);
        if (!holds) return false;
    }
    return true;
}
