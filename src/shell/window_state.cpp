/*
 * Reports the selected monitor's work area as the maximised size, or 1e9 by 1e9 when the area is
 * unknown or empty.
 */
#include "shell/window_state.h"

#include "platform/window/win.h"

void MaximisedClientSize(double* width, double* height) {
    MonitorRect area;
    if (Win_GetMonitorWorkArea(Win_GetSelectedMonitor(), &area) && area.right > area.left &&
        area.bottom > area.top) {
        *width = area.right - area.left;
        *height = area.bottom - area.top;
    } else {
        *width = *height = 1e9;
    }
}
