#include "magnetic/SnapMath.h"

#include <cstdlib>

namespace rodivuzi {
namespace {

// The best offset so far along one axis; an offset wins when it is the smallest within reach.
struct Pull {
    int offset = 0;
    int distance = -1;
    void Offer(int candidate, int reach) {
        int d = std::abs(candidate);
        if (d <= reach && (distance < 0 || d < distance)) {
            offset = candidate;
            distance = d;
        }
    }
};

// Both spans overlap (widened by the snap distance), so the edges face each other.
bool Overlaps(LONG a1, LONG a2, LONG b1, LONG b2, int reach) { return a1 < b2 + reach && a2 > b1 - reach; }
// One span ends where the other starts (within reach): the windows are stacked.
bool Touches(LONG a1, LONG a2, LONG b1, LONG b2, int reach) {
    return std::abs(a1 - b2) <= reach || std::abs(a2 - b1) <= reach;
}

// Offers for one edge position `edge` along an axis, against work area bounds [lo, hi] and peers.
void OfferEdge(Pull& pull, LONG edge, bool leading, const SnapTargets& targets, bool horizontal, const RECT& rect) {
    if (targets.hasWorkArea) {
        LONG bound = horizontal ? (leading ? targets.workArea.left : targets.workArea.right)
                                : (leading ? targets.workArea.top : targets.workArea.bottom);
        pull.Offer(bound - edge, kWorkAreaSnapDistance);
    }
    for (const RECT& peer : targets.peers) {
        LONG near1 = horizontal ? peer.left : peer.top;
        LONG near2 = horizontal ? peer.right : peer.bottom;
        // The perpendicular spans decide which kinds of contact make sense.
        LONG r1 = horizontal ? rect.top : rect.left, r2 = horizontal ? rect.bottom : rect.right;
        LONG p1 = horizontal ? peer.top : peer.left, p2 = horizontal ? peer.bottom : peer.right;
        if (Overlaps(r1, r2, p1, p2, kPeerSnapDistance)) pull.Offer((leading ? near2 : near1) - edge, kPeerSnapDistance);
        if (Touches(r1, r2, p1, p2, kPeerSnapDistance)) pull.Offer((leading ? near1 : near2) - edge, kPeerSnapDistance);
    }
}

}  // namespace

RECT SnapMove(const RECT& rect, const SnapTargets& targets) {
    Pull x, y;
    OfferEdge(x, rect.left, true, targets, true, rect);
    OfferEdge(x, rect.right, false, targets, true, rect);
    OfferEdge(y, rect.top, true, targets, false, rect);
    OfferEdge(y, rect.bottom, false, targets, false, rect);
    RECT out = rect;
    ::OffsetRect(&out, x.offset, y.offset);
    return out;
}

RECT SnapResize(const RECT& rect, const SnapTargets& targets) {
    Pull x, y;
    OfferEdge(x, rect.right, false, targets, true, rect);
    OfferEdge(y, rect.bottom, false, targets, false, rect);
    RECT out = rect;
    // Never fold the rectangle over its fixed edges.
    if (out.right + x.offset > out.left) out.right += x.offset;
    if (out.bottom + y.offset > out.top) out.bottom += y.offset;
    return out;
}

}  // namespace rodivuzi
