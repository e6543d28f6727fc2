// The displays as start-up collects them, and the one the game started on.
#pragma once

#include <cstdint>

#include "platform/window/win.h"

struct MonitorList {
    MonitorRect* rects = nullptr;
    int32_t count = 0;
    int32_t capacity = 0;
};

// The usable area of the display the game started on; all zero when the
// display was chosen by number.
extern MonitorRect StartMonitorRect;

// Adds the rectangle while the list has room; always 1, so that a walk over
// the displays goes on.
int32_t CollectMonitor(int32_t monitor, const MonitorRect& rect, MonitorList* list);
// Collects the usable area of every display, in display order.
void CollectAllMonitors(MonitorList* list);
