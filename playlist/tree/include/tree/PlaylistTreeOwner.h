#pragma once
// What the playlist tree needs from the playlist view. The view implements it; tests use a
// small stand-in, so the tree builds and runs without the view.
#include <windows.h>
#include <commctrl.h>
#include <shellapi.h>

struct TREE_DRAG_STATE;

class IPlaylistTreeOwner {
public:
    // Busy rule: a load or removal runs, or the host's unit generator works.
    virtual bool IsBusy() = 0;
    // The row stored under a visible-row index, or null.
    virtual HTREEITEM ItemAtRow(int row) = 0;
    // Starts the tag refresh of the rows now on screen.
    virtual void RefreshVisible(int resetTotal, int force) = 0;
    // Raises a skin event ("OnPosChanged", ...) on the view's skin item.
    virtual void RaiseSkinEvent(const char* event, int a, int b) = 0;
    // The painter keeps the number column's measured width here.
    virtual int NumberColumnWidth() = 0;
    virtual void SetNumberColumnWidth(int width) = 0;

    // Drag and drop. The defaults refuse nothing and do nothing.
    // Whether the rows being dragged may land on target (null: below the last row).
    virtual int CanDropOn(HTREEITEM /*target*/, int /*checkSelection*/) { return 1; }
    // Rows of this tree dropped at the drop description.
    virtual void MoveSelection(const TREE_DRAG_STATE& /*drop*/) {}
    // A file list from another program dropped at the drop description.
    virtual void InsertDropped(HDROP /*data*/, const TREE_DRAG_STATE& /*drop*/) {}
    // An item of another plug-in dropped on target; value is the external format's content.
    virtual void ExternalDropped(HTREEITEM /*target*/, DWORD /*value*/) {}

protected:
    ~IPlaylistTreeOwner() = default;
};
