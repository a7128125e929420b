#pragma once
// The search bar: a small skinned popup on the playlist window's bottom-right corner with one
// text box and one search button. The search itself is the playlist view's.
#include <windows.h>

#include "CPLSearchEdit.h"
#include "base/Gdi.h"
#include "base/Window.h"

// What the bar needs of the playlist window.
class ISearchBarOwner {
public:
    virtual HWND SearchBarOwnerWindow() = 0;
    // ShowSearchBar(explicit, value): value when explicit, else the opposite of the current.
    virtual void ShowSearchBar(int explicitValue, int value) = 0;
    virtual void Search(const char* text) = 0;

protected:
    ~ISearchBarOwner() = default;
};

class CSearchUnitWnd : public base::Window {
    DECLARE_MESSAGE_TABLE()

public:
    static constexpr UINT kEditId = 0x5000;

    // Nonzero on success, 0 when the window cannot be made.
    BOOL Create(ISearchBarOwner* owner);
    // The skin's artwork (the skin engine owns the bitmaps) and placement.
    void SetSkin(HBITMAP leftBar, HBITMAP rightBar, HBITMAP bar, HBITMAP button, HBITMAP buttonHover,
                 HBITMAP buttonPressed, int rightOffset, int bottomOffset, int width, int height);
    void PlaceSearchBar(int visible);
    void Focus();
    void DestroyBar();

    CPLSearchEdit& Edit() { return edit_; }
    int ButtonState() const { return buttonState_; }
    int Visible() const { return visible_; }
    // Called by the edit box.
    void StartSearch();
    void HideByEscape();
    RECT HotRect() const;

private:
    LRESULT OnPaint(WPARAM, LPARAM);
    LRESULT OnEraseBkgnd(WPARAM, LPARAM);
    LRESULT OnLButtonDown(WPARAM, LPARAM);
    LRESULT OnLButtonUp(WPARAM, LPARAM);
    LRESULT OnMouseMove(WPARAM, LPARAM);
    LRESULT OnKeyDown(WPARAM, LPARAM);
    LRESULT OnDestroy(WPARAM, LPARAM);
    bool InHotRect(LPARAM lp) const;
    LRESULT ButtonDone();

    ISearchBarOwner* owner_ = nullptr;
    HBITMAP leftBar_ = nullptr;
    HBITMAP rightBar_ = nullptr;
    HBITMAP bar_ = nullptr;
    HBITMAP button_ = nullptr;
    HBITMAP buttonHover_ = nullptr;
    HBITMAP buttonPressed_ = nullptr;
    int buttonState_ = 0;  // 0 normal, 1 hover, 2 pressed
    base::UniqueFont font_;
    int visible_ = 0;
    int rightOffset_ = 0;
    int bottomOffset_ = 0;
    int width_ = 0;
    int height_ = 0;
    CPLSearchEdit edit_;
};
