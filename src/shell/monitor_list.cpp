/*
 * Gathers each display's work area into a caller-owned array of fixed capacity; displays past the
 * capacity, or whose area cannot be read, are left out.
 */
#include "shell/monitor_list.h"

int32_t CollectMonitor(int32_t, const MonitorRect& rect, MonitorList* list) {
    if (list && list->rects && list->count < list->capacity) list->rects[list->count++] = rect;
    return 1;
}

void CollectAllMonitors(MonitorList* list) {
    const int count = Win_GetMonitorCount();
    for (int i = 0; i < count; ++i) {
        MonitorRect rect;
        if (!Win_GetMonitorWorkArea(i, &rect)) continue;
        if (!CollectMonitor(i, rect, list)) break;
    }
}
