/*
 * Snaps a window to the work area and to other windows of the same process while it is dragged or
 * resized. A press on the frame takes a snapshot of the other windows' rectangles; each later move
 * or resize step computes targets from it and rewrites the proposed rectangle in place.
 */
#include "magnetic/MagneticEffect.h"

#include "env/Monitor.h"

namespace rodivuzi {
namespace {

struct PeerSearch {
    HWND self;
    DWORD process;
    std::vector<RECT>* peers;
};

BOOL CALLBACK CollectPeer(HWND window, LPARAM data) {
    auto* search = reinterpret_cast<PeerSearch*>(data);
    DWORD process = 0;
    ::GetWindowThreadProcessId(window, &process);
    // Returning TRUE keeps EnumWindows going, so a skipped window does not end the search.
    if (window == search->self || process != search->process) return TRUE;
    if (!::IsWindowVisible(window) || ::IsIconic(window)) return TRUE;
    if (::GetWindowLongPtrW(window, GWL_EXSTYLE) & WS_EX_TOOLWINDOW) return TRUE;  // tooltips, drag images
    RECT rect{};
    if (::GetWindowRect(window, &rect) && rect.right > rect.left && rect.bottom > rect.top)
        search->peers->push_back(rect);
    return TRUE;
}

}  // namespace

void MagneticEffect::CollectPeers() {
    peers_.clear();
    PeerSearch search{window_, ::GetCurrentProcessId(), &peers_};
    ::EnumWindows(&CollectPeer, reinterpret_cast<LPARAM>(&search));
    peersKnown_ = true;
}

SnapTargets MagneticEffect::TargetsFor(const RECT& rect) {
    // Covers a move or resize that arrives before any press was seen.
    if (!peersKnown_) CollectPeers();
    SnapTargets targets;
    // The work area is looked up at each step, so it follows the rectangle to another monitor.
    targets.hasWorkArea = MonitorRectFor(rect, kMonitorNearest | kMonitorWorkArea, &targets.workArea);
    targets.peers = peers_;
    return targets;
}

// Collects again at every press, since the other windows may have moved since the last drag.
void MagneticEffect::OnNcLButtonDown(POINT) { CollectPeers(); }

void MagneticEffect::OnMoving(RECT* windowRect) {
    if (windowRect) *windowRect = SnapMove(*windowRect, TargetsFor(*windowRect));
}

void MagneticEffect::OnResizing(RECT* windowRect) {
    if (windowRect) *windowRect = SnapResize(*windowRect, TargetsFor(*windowRect));
}

}  // namespace rodivuzi
