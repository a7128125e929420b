#pragma once
// The container of the playlist tree and its header. The header is a layout device: its items
// give the columns' widths and alignments; once the skin sets its height to 0 the tree fills
// the container. The playlist view derives from this class and fills in the ten hooks.
#include <windows.h>
#include <commctrl.h>

#include "base/Window.h"
#include "tree/PlaylistTree.h"
#include "tree/SkinHeaderCtrl.h"

class CHeaderTreeWnd : public base::Window {
    DECLARE_MESSAGE_TABLE()

public:
    static constexpr const wchar_t* kClassName = L"MavrinHeaderTreeWnd";
    static constexpr const wchar_t* kWindowName = L"MavrinPL";

    CHeaderTreeWnd() = default;
    ~CHeaderTreeWnd() override;

    // Container with the given id, header id + 1, tree id + 2 with treeStyle. Nonzero on success.
    BOOL Create(DWORD treeStyle, const RECT& rect, HWND parent, UINT id);

    int InsertColumn(int index, const char* text, int alignment, int width);  // alignment 1 right, 2 centre
    BOOL SetColumnWidth(int index, int width);
    int GetColumnWidth(int index) const;
    int GetColumnAlignment(int index) const;  // 1 right, 2 centred, 0 left or no such column
    int TotalColumnWidth();
    int ColumnCount() const { return columnCount_; }
    void LayoutChildren();

    CPlaylistTree& Tree() { return tree_; }
    CSkinHeaderCtrl& Header() { return header_; }
    bool WiderThanTree() const { return widerThanTree_ != 0; }

    // Hooks called by the tree, in slot order; all do nothing here and return 0.
    virtual int OnTreeLButtonDblClk(WPARAM keys, LPARAM point) { return 0; }           // 1
    virtual int OnTreeRButtonDown(WPARAM keys, LPARAM point) { return 0; }             // 2
    virtual int OnTreeRClick(WPARAM, LPARAM, LRESULT* result) { return 0; }            // 3
    virtual int OnTreeHook4(WPARAM, LPARAM) { return 0; }                               // 4, never called
    virtual int OnTreeKeyDown(WPARAM key, LPARAM flags) { return 0; }                  // 5
    virtual int OnTreeKeyUp(WPARAM key, LPARAM flags) { return 0; }                    // 6
    virtual int OnTreeClick(const NMHDR* header, LRESULT* result) { return 0; }        // 7
    virtual int OnTreeSelChanged(const NMTREEVIEWA* info, LRESULT* result) { return 0; }    // 8
    virtual int OnTreeItemExpanded(const NMTREEVIEWA* info, LRESULT* result) { return 0; }  // 9
    virtual int OnTreeGetDispInfo(NMTVDISPINFOA* info, LRESULT* result) { return 0; }       // 10

protected:
    LRESULT OnSize(WPARAM, LPARAM);
    LRESULT OnNotify(WPARAM, LPARAM);
    LRESULT OnNotifyFormat(WPARAM, LPARAM);

    int columnCount_ = 0;
    int headerId_ = 0;
    int treeClientWidth_ = 0;
    int totalColumnWidth_ = 0;
    int widerThanTree_ = 0;
    HWND parent_ = nullptr;
    CPlaylistTree tree_;
    CSkinHeaderCtrl header_;
};
