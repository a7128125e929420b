#pragma once
// The header control that keeps the playlist columns' widths and alignments. It draws nothing
// of its own unless all four bitmaps are set.
#include <windows.h>
#include <commctrl.h>

#include "base/Window.h"

// Height of the header above the tree, one value for the library: 17 until the skin sets it.
int TreeHeaderHeight();
void SetTreeHeaderHeight(int height);

class CSkinHeaderCtrl : public base::Window {
    DECLARE_MESSAGE_TABLE()

public:
    enum BitmapSlot { kLeft, kFill, kRight, kDivider, kSlotCount };

    void SetSkinFont(HFONT font) { font_ = font; }
    // The header does not own the skin's bitmaps.
    void SetBitmap(BitmapSlot slot, HBITMAP bitmap);
    bool HasAllBitmaps() const;

protected:
    LRESULT OnPaint(WPARAM, LPARAM);
    LRESULT OnEraseBkgnd(WPARAM, LPARAM);

private:
    HFONT font_ = nullptr;
    HBITMAP bitmaps_[kSlotCount] = {};
};
