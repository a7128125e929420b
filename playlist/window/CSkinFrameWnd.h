#pragma once
// A free-floating skinned player window: dragged by any free part of its face, resized with
// the skin's grip, snapped by the host, kept on its monitor and remembered in the host
// configuration under its window name. Keys, commands and dropped files go on to the host.
#include <windows.h>

#include <string>
#include <vector>

#include "roDivuzi.h"
#include "window/CSkinItem.h"
#include "window/CSkinWnd.h"

class CSkinFrameWnd : public CSkinWnd {
    DECLARE_MESSAGE_TABLE()

public:
    // Extension points after OnSkinEvent, in slot order; the defaults do nothing.
    virtual int InitializeFrame(const char* windowName);
    virtual int OnKernel844D(WPARAM wp, LPARAM lp) { return 0; }
    virtual int OnKernel844E(WPARAM wp, LPARAM lp) { return 0; }
    virtual int OnKernel844F(WPARAM wp, LPARAM lp) { return 0; }
    virtual int OnKernel8450(WPARAM wp, LPARAM lp) { return 0; }
    virtual int OnKernel8451(WPARAM wp, LPARAM lp) { return 0; }
    virtual int OnKernel8452(WPARAM wp, LPARAM lp) { return 0; }
    virtual int OnKernel8453(WPARAM wp, LPARAM lp) { return 0; }
    virtual int OnKernel8454(WPARAM wp, LPARAM lp) { return 0; }

    // Items on which a press neither drags the window nor counts as a double-click on it. A
    // name is kept once; each is bound when added and again once per skin, not per press.
    void AddNoDragItem(const char* itemName);
    size_t NoDragItemCount() const { return noDragItems_.size(); }
    // Makes the stored rectangle fit the skin's size; the window is not moved.
    void FitSavedRectToSkin();
    // Reloads the skin and narrows the stored rectangle to the skin's minimum width.
    void ResetSavedWidthToSkinMinimum();
    // Moves the window to its stored rectangle, or to the host's default for the skin's size.
    void PlaceWindow();

    const std::string& windowName() const { return windowName_; }
    bool IsMoving() const { return moveStart_.x != 0 || moveStart_.y != 0; }
    bool IsResizing() const { return resizeStart_.x != 0 || resizeStart_.y != 0; }

protected:
    LRESULT WindowProc(UINT msg, WPARAM wp, LPARAM lp) override;
    LRESULT DefaultProc(UINT msg, WPARAM wp, LPARAM lp) override;

    CSkinItem& mainFrame() { return mainFrame_; }

    // Message handlers; a derived window that handles one of these messages itself calls the
    // frame's handler from its own.
    LRESULT OnLButtonDown(WPARAM wp, LPARAM lp);
    LRESULT OnMouseMove(WPARAM wp, LPARAM lp);
    LRESULT OnLButtonUp(WPARAM wp, LPARAM lp);
    LRESULT OnLButtonDblClk(WPARAM wp, LPARAM lp);
    LRESULT OnKillFocus(WPARAM wp, LPARAM lp);
    LRESULT OnCaptureChanged(WPARAM wp, LPARAM lp);
    LRESULT OnMove(WPARAM wp, LPARAM lp);
    LRESULT OnActivate(WPARAM wp, LPARAM lp);
    LRESULT OnContextMenu(WPARAM wp, LPARAM lp);
    LRESULT OnDropFiles(WPARAM wp, LPARAM lp);

private:
    LRESULT OnKernel844DMessage(WPARAM wp, LPARAM lp) { return OnKernel844D(wp, lp); }
    LRESULT OnKernel844EMessage(WPARAM wp, LPARAM lp) { return OnKernel844E(wp, lp); }
    LRESULT OnKernel844FMessage(WPARAM wp, LPARAM lp) { return OnKernel844F(wp, lp); }
    LRESULT OnKernel8450Message(WPARAM wp, LPARAM lp) { return OnKernel8450(wp, lp); }
    LRESULT OnKernel8451Message(WPARAM wp, LPARAM lp) { return OnKernel8451(wp, lp); }
    LRESULT OnKernel8452Message(WPARAM wp, LPARAM lp) { return OnKernel8452(wp, lp); }
    LRESULT OnKernel8453Message(WPARAM wp, LPARAM lp) { return OnKernel8453(wp, lp); }
    LRESULT OnKernel8454Message(WPARAM wp, LPARAM lp) { return OnKernel8454(wp, lp); }

    bool IsOnNoDragItem(POINT clientPoint);
    void StoreRect(const RECT& rect);
    void EndMove();
    void CancelResize();
    void ReleaseMouse();

    CMagneticEffect* magnetic_ = nullptr;
    POINT moveStart_{};
    POINT resizeStart_{};
    std::string windowName_;
    RECT resizeRect_{};
    RECT lastDragFrame_{};
    CSkinItem mainFrame_;
    struct NoDragItem {
        std::string name;
        CSkinItem item;
    };
    std::vector<NoDragItem> noDragItems_;
    HANDLE noDragSkin_ = nullptr;  // the skin the items were last bound to
};
