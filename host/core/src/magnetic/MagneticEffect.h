#pragma once
// The snapping object of one window.
#include "magnetic/SnapMath.h"
#include "roDivuzi.h"

namespace rodivuzi {

class MagneticEffect : public CMagneticEffect {
public:
    explicit MagneticEffect(HWND window) : window_(window) {}
    void OnNcLButtonDown(POINT screenPoint) override;
    void OnMoving(RECT* windowRect) override;
    void OnResizing(RECT* windowRect) override;

private:
    // The other windows are taken at the press, so that a drag does not enumerate per step.
    void CollectPeers();
    SnapTargets TargetsFor(const RECT& rect);

    HWND window_;
    std::vector<RECT> peers_;
    bool peersKnown_ = false;
};

}  // namespace rodivuzi
