#pragma once
// What the playlist tree needs from the playlist view. The view implements it; tests use a
// small stand-in, so the tree builds and runs without the view.
#include <windows.h>
#include <commctrl.h>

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

protected:
    ~IPlaylistTreeOwner() = default;
};
