#pragma once
// The tree view as a multi-selection tree: any number of rows carry TVIS_SELECTED, the caret
// (the platform's single selection) is reported as the TVIS_FOCUSED pseudo-bit, and the parent
// hears of every change through TVN_SELCHANGING (which it may veto) and TVN_SELCHANGED.
#include <atomic>
#include <vector>

#include "tree/DragTree.h"

#ifndef TVIS_FOCUSED
#define TVIS_FOCUSED 0x0001
#endif

class CMultiTree : public CDragTree {
    DECLARE_MESSAGE_TABLE()

public:
    CMultiTree() = default;

    // Item states with the focused pseudo-bit; see the .cpp for the caret rules.
    BOOL SetItemState(HTREEITEM item, UINT state, UINT mask);
    UINT GetItemState(HTREEITEM item, UINT mask) const;

    // Selection in visible order (rows inside collapsed folders are never visited).
    HTREEITEM GetFirstSelectedItem() const;
    HTREEITEM GetNextSelectedItem(HTREEITEM item) const;
    UINT GetSelectedCount() const;
    void GetSelectedList(std::vector<HTREEITEM>& list) const;

    BOOL FocusItem(HTREEITEM item);
    void SelectAll(BOOL select);
    void SelectAllIgnore(BOOL select, HTREEITEM ignore);
    void SelectRange(HTREEITEM first, HTREEITEM last, BOOL only, BOOL toggle);
    BOOL SetMultiSelect(BOOL on);  // returns the previous flag
    BOOL IsMultiSelect() const { return multiSelect_; }
    // Deselects the selected children, into expanded ones when recurse; nonzero when the caret
    // was among the items visited.
    BOOL DeselectChildren(HTREEITEM item, BOOL recurse);

    HTREEITEM Anchor() const { return anchor_; }
    void SetBandLabelOnly(BOOL on) { bandLabelOnly_ = on; }

    // Thin wrappers of the control's navigation.
    HTREEITEM GetNextItem(HTREEITEM item, UINT code) const;
    HTREEITEM GetRootItem() const { return GetNextItem(nullptr, TVGN_ROOT); }
    HTREEITEM GetCaretItem() const { return GetNextItem(nullptr, TVGN_CARET); }
    HTREEITEM GetChildItem(HTREEITEM item) const { return GetNextItem(item, TVGN_CHILD); }
    HTREEITEM GetNextSiblingItem(HTREEITEM item) const { return GetNextItem(item, TVGN_NEXT); }
    HTREEITEM GetParentItem(HTREEITEM item) const { return GetNextItem(item, TVGN_PARENT); }
    HTREEITEM GetNextVisibleItem(HTREEITEM item) const { return GetNextItem(item, TVGN_NEXTVISIBLE); }
    HTREEITEM GetPrevVisibleItem(HTREEITEM item) const { return GetNextItem(item, TVGN_PREVIOUSVISIBLE); }
    HTREEITEM GetFirstVisibleItem() const { return GetNextItem(nullptr, TVGN_FIRSTVISIBLE); }
    UINT GetVisibleCount() const;
    LPARAM GetItemData(HTREEITEM item) const;
    BOOL GetItemRect(HTREEITEM item, RECT* rect, BOOL textOnly) const;
    HTREEITEM HitTest(POINT point, UINT* flags) const;

protected:
    // Mouse and key handlers, also called by derived tables after their hooks.
    LRESULT OnLButtonDown(WPARAM, LPARAM);
    LRESULT OnRButtonDown(WPARAM, LPARAM);
    LRESULT OnRButtonUp(WPARAM, LPARAM);
    LRESULT OnKeyDown(WPARAM, LPARAM);
    LRESULT OnSetFocus(WPARAM, LPARAM);
    LRESULT OnItemExpanded(WPARAM, LPARAM);  // the collapse rule

    void OnButtonDown(HTREEITEM item, bool left, UINT keys);
    void TrackClick(HTREEITEM item, bool left, UINT keys, POINT point);
    void TrackBand(bool left, UINT keys, POINT point);

    // A message to the platform's control itself. On the control's thread it skips the
    // subclass (under Wine every pass through it costs a server call); elsewhere it is sent.
    // Only for messages no table of ours handles.
    LRESULT Control(UINT msg, WPARAM wp = 0, LPARAM lp = 0) const;
    bool OnControlThread() const;
    // The platform's caret and state bits, bypassing the pseudo-bit logic.
    BOOL SelectCaret(HTREEITEM item);
    BOOL SetControlState(HTREEITEM item, UINT state, UINT mask);
    UINT ControlState(HTREEITEM item, UINT mask) const;
    bool IsSelected(HTREEITEM item) const { return (ControlState(item, TVIS_SELECTED) & TVIS_SELECTED) != 0; }
private:
    // The next message of a tracking loop; false when the capture is gone or the thread quits.
    static bool NextTrackingMessage(HWND self, MSG& msg);
    LRESULT NotifySelection(UINT code, HTREEITEM item, bool selecting);
    void NotifySimple(UINT code);
    void NotifyDrag(UINT code, HTREEITEM item, POINT point);
    void OnMousePress(bool left, WPARAM wp, LPARAM lp);
    void ApplyBand(const RECT& band, UINT keys, std::vector<HTREEITEM>& startList);
    bool DeselectChildrenOf(HTREEITEM item, bool recurse, HTREEITEM caret);

    mutable std::atomic<DWORD> controlThread_{0};
    BOOL multiSelect_ = TRUE;
    HTREEITEM anchor_ = nullptr;
    BOOL bandLabelOnly_ = FALSE;
};
