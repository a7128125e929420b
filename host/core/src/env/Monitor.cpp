/*
 * Finds the monitor for a window rectangle and returns its full or work area, or an empty
 * rectangle and false when there is none.
 */
#include "env/Monitor.h"

#include "roDivuzi.h"

namespace rodivuzi {

bool MonitorRectFor(const RECT& windowRect, int flags, RECT* monitorRect) {
    if (!monitorRect) return false;
    HMONITOR monitor =
        ::MonitorFromRect(&windowRect, (flags & kMonitorNearest) ? MONITOR_DEFAULTTONEAREST : MONITOR_DEFAULTTONULL);
    MONITORINFO info{};
    // GetMonitorInfoW fails unless cbSize is set beforehand.
    info.cbSize = sizeof(info);
    if (!monitor || !::GetMonitorInfoW(monitor, &info)) {
        *monitorRect = RECT{};
        return false;
    }
    *monitorRect = (flags & kMonitorWorkArea) ? info.rcWork : info.rcMonitor;
    return true;
}

}  // namespace rodivuzi
