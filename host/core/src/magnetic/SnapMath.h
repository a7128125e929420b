#pragma once
// Where a moved or resized rectangle's edges snap: the work area's edges (from inside) and the
// edges of the other windows (edge to edge, or aligned with a neighbour it touches).
#include <windows.h>

#include <vector>

namespace rodivuzi {

struct SnapTargets {
    bool hasWorkArea = false;
    RECT workArea{};
    std::vector<RECT> peers;
};

constexpr int kWorkAreaSnapDistance = 10;
constexpr int kPeerSnapDistance = 10;

// The whole rectangle moves, keeping its size.
RECT SnapMove(const RECT& rect, const SnapTargets& targets);
// Only the right and bottom edges move (the grip is at the bottom right).
RECT SnapResize(const RECT& rect, const SnapTargets& targets);

}  // namespace rodivuzi
