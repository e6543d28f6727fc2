// The start conditions of event pages and of parallel common events, which
// the map's refresh pass tests.
#pragma once

#include <cstdint>

struct CommonEvent;
struct EventPage;

// True when every condition in use of the page holds for map event eventId.
bool PageConditionsMet(const EventPage& page, int32_t eventId);
// True when common event index's parallel trigger says it runs now.
bool ParallelCommonEventRuns(const CommonEvent& event, int32_t index);
// The comparisons of a condition's high nibble: 0 >, 1 >=, 2 ==, 3 <=, 4 <,
// 5 !=, 6 all bits of right set in left; 7 and above never hold.
bool CompareCondition(int32_t op, int32_t left, int32_t right);
