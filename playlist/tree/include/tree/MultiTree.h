#pragma once
// The tree view as a multi-selection tree: any number of rows carry TVIS_SELECTED, the caret
// (the platform's single selection) is reported as the TVIS_FOCUSED pseudo-bit, and the parent
// hears of every change through TVN_SELCHANGING (which it may veto) and TVN_SELCHANGED.
//
// Every message on its way to the platform's control passes the tree's own record of its rows
// (CTreeRows, MultiTreeControl.cpp): the record answers the walks and the selected state, follows
// every change the control makes, and keeps the handle of a deleted row from reaching the control
// (RowHandleCheck.h). The selected bits live in that record; the control keeps only the caret,
// and the platform's rule that its caret is selected is applied to the record when it moves.
//
// Threads: every operation may be called from any thread; off the user-interface thread it runs
// there, in one sent message per call.
#include <atomic>
#include <functional>
#include <vector>

#include "tree/DragTree.h"
#include "tree/TreeRows.h"

#ifndef TVIS_FOCUSED
#define TVIS_FOCUSED 0x0001
#endif

class CMultiTree : public CDragTree {
    DECLARE_MESSAGE_TABLE()

public:
    // How a change of many rows' selection reaches the parent. Per row (the default): a
    // TVN_SELCHANGING and a TVN_SELCHANGED for every row. Per range: one TVN_SELCHANGING before
    // the first row changes and one TVN_SELCHANGED after the last, both with null items in
    // itemOld and itemNew; a veto of the first leaves every row as it was. A single row's change
    // (SetItemState outside select-all, ranges, bands and collapses) is always announced per row.
    enum class SelectionNotify { kPerRow, kPerRange };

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
    // Selects these rows too (the others stay as they are), announced as one range.
    void SelectRows(const std::vector<HTREEITEM>& rows);
    BOOL SetMultiSelect(BOOL on);  // returns the previous flag
    BOOL IsMultiSelect() const { return multiSelect_; }
    // Deselects the selected children, into expanded ones when recurse; nonzero when the caret
    // was among the items visited.
    BOOL DeselectChildren(HTREEITEM item, BOOL recurse);
    void SetSelectionNotify(SelectionNotify mode) { selectionNotify_ = mode; }

    HTREEITEM Anchor() const { return anchor_; }
    void SetBandLabelOnly(BOOL on) { bandLabelOnly_ = on; }

    // Whether the handle is one of the tree's rows now.
    bool IsRow(HTREEITEM item) const;

    // Puts the children of parent (null: the top level) in this order, which must hold each of
    // them once; their subtrees, handles and states go with them. One sort of the control's
    // sibling list: no row is deleted or inserted. False when the order does not fit.
    BOOL ReorderChildren(HTREEITEM parent, const std::vector<HTREEITEM>& order);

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
    LRESULT OnRunOnUiThread(WPARAM, LPARAM);

    void OnButtonDown(HTREEITEM item, bool left, UINT keys);
    void TrackClick(HTREEITEM item, bool left, UINT keys, POINT point);
    void TrackBand(bool left, UINT keys, POINT point);

    // A message to the platform's control itself. On the control's thread it skips the
    // subclass (under Wine every pass through it costs a server call); elsewhere it is sent.
    // Only for messages no table of ours handles.
    LRESULT Control(UINT msg, WPARAM wp = 0, LPARAM lp = 0) const;
    bool OnControlThread() const;
    // Runs fn on the user-interface thread: directly there (or without a window), by one sent
    // message elsewhere.
    void RunOnUiThread(const std::function<void()>& fn) const;
    // The platform's caret and state bits, bypassing the pseudo-bit logic.
    BOOL SelectCaret(HTREEITEM item);
    BOOL SetControlState(HTREEITEM item, UINT state, UINT mask);
    UINT ControlState(HTREEITEM item, UINT mask) const;
    bool IsSelected(HTREEITEM item) const { return (ControlState(item, TVIS_SELECTED) & TVIS_SELECTED) != 0; }

    // The record's side of the control (MultiTreeControl.cpp). Every message for the control
    // ends here: it checks the handles, answers what the record knows and follows the rest.
    LRESULT DefaultProc(UINT msg, WPARAM wp, LPARAM lp) override;
    // The control's caret moved (its own notification came back): apply its selection rule.
    void SyncCaret();
    // The control reported a row opened or closed.
    void NoteExpanded(HTREEITEM item);
    // Rows left the control; the records are the derived tree's to free or keep.
    virtual void OnRowsErased(HTREEITEM top, CTreeRows::Erased& erased);
    // A paint drew the selection as it is now.
    void NotePainted() { selectionPainted_ = true; }

    CTreeRows rows_;
    // The node the next insertion's row takes, while an insertion of the tree's own is sent.
    CTreeRows::Held* preparing_ = nullptr;

private:
    // Many rows' changes announced once (SelectionNotify::kPerRange); nests.
    class SelectionRange {
    public:
        explicit SelectionRange(CMultiTree& tree);
        ~SelectionRange();
        SelectionRange(const SelectionRange&) = delete;
        SelectionRange& operator=(const SelectionRange&) = delete;

    private:
        CMultiTree& tree_;
    };
    enum class RangeState { kNone, kAnnounced, kVetoed };

    // The next message of a tracking loop; false when the capture is gone or the thread quits.
    static bool NextTrackingMessage(HWND self, MSG& msg);
    LRESULT NotifySelection(UINT code, HTREEITEM item, bool selecting);
    void NotifySimple(UINT code);
    void NotifyDrag(UINT code, HTREEITEM item, POINT point);
    void OnMousePress(bool left, WPARAM wp, LPARAM lp);
    // A row's selected bit as the record keeps it; repaints when it changes.
    void ApplySelected(CTreeRows::Node& node, bool selected);
    void InvalidateSelection();
    void SelectAllOnUi(bool select, HTREEITEM ignore);
    // A band's starting list: rows by handle and ID, so that a row deleted meanwhile (and a
    // new one given its handle) is never taken for one of them.
    struct BandStart;
    void ApplyBand(const RECT& band, UINT keys, const BandStart& start);
    bool DeselectChildrenOf(HTREEITEM item, bool recurse, HTREEITEM caret);

    // MultiTreeControl.cpp.
    LRESULT Platform(UINT msg, WPARAM wp = 0, LPARAM lp = 0);
    LRESULT ControlMessage(UINT msg, WPARAM wp, LPARAM lp);
    bool RowsValid(UINT msg, WPARAM wp, LPARAM lp);
    // Whether item is one of the rows; reports it (as carried by msg) when it is not.
    bool CheckRow(HTREEITEM item, UINT msg);
    void FollowInsert(HTREEITEM item, const TVINSERTSTRUCTW& insert);
    void FollowDelete(HTREEITEM item);
    void FollowSort(HTREEITEM parent, bool recurse);
    void FollowSetItem(const TVITEMW& item);
    void RefreshExpanded(HTREEITEM item);
    void RefreshAncestors(HTREEITEM item);
    UINT AnswerState(HTREEITEM item, UINT mask);

    mutable std::atomic<DWORD> controlThread_{0};
    BOOL multiSelect_ = TRUE;
    HTREEITEM anchor_ = nullptr;
    BOOL bandLabelOnly_ = FALSE;
    HTREEITEM caret_ = nullptr;  // the control's caret when last seen
    SelectionNotify selectionNotify_ = SelectionNotify::kPerRow;
    int rangeDepth_ = 0;
    RangeState rangeState_ = RangeState::kNone;
    bool rangeChanged_ = false;
    bool selectionPainted_ = true;
};
