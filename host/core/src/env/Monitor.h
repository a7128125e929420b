#pragma once
#include <windows.h>

namespace rodivuzi {

// The rectangle of the monitor of a window rectangle: flags kMonitorNearest (else only a
// monitor the rectangle touches) and kMonitorWorkArea (else the whole monitor).
bool MonitorRectFor(const RECT& windowRect, int flags, RECT* monitorRect);

}  // namespace rodivuzi
