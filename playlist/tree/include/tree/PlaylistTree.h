#pragma once
// The tree that shows the playlist: one row record per row (column texts and the row's unit),
// the tooltip with the unit's title and kind, scrolling for the skin slider, and the events
// its container's hooks receive.
//
// Threads: the operations marked "any thread" may be called by the view's workers. Texts and
// record fields are read and written under the record's lock without a message; structural
// changes run on the user-interface thread (one sent message per call, or per batch).
#include <windows.h>
#include <commctrl.h>

#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_set>
#include <vector>

#include "base/Gdi.h"
#include "base/Handles.h"
#include "tree/MultiTree.h"
#include "tree/TreeRowInfo.h"

class CHeaderTreeWnd;
class IPlaylistTreeOwner;
struct FACTORY_UNIT_INFO;

// One row for InsertRows; the fields of InsertRow, and the record's other two texts and node kind,
// stored with the row (a long list is inserted without a second write to every record).
struct TREE_ROW_INSERT {
    UINT mask = TVIF_TEXT;
    std::string text;
    std::string text1;
    std::string text2;
    int nodeKind = 0;
    int image = 0;
    int selectedImage = 0;
    UINT state = 0;
    UINT stateMask = 0;
    FACTORY_UNIT_INFO* unit = nullptr;
    HTREEITEM parent = TVI_ROOT;
    HTREEITEM insertAfter = TVI_LAST;
};

// One row of SnapshotRows, in pre-order. The unit is held, so a snapshot outlives any removal;
// the item handle and the record may not (use them only through the tree's record operations,
// which find nothing for a deleted row). The row's ID tells a deleted row from a new one that
// was given its handle (IsSameRow).
struct TREE_ROW_SNAPSHOT {
    HTREEITEM item = nullptr;
    TREE_ROW_INFO* record = nullptr;  // valid while the row lives
    UnitRef unit;
    UINT id = 0;                       // the row's ID in this tree
    int depth = 0;                     // number of ancestors
    bool expanded = false;
    bool hasChildren = false;
};

class CPlaylistTree : public CMultiTree {
    DECLARE_MESSAGE_TABLE()

public:
    CPlaylistTree();
    ~CPlaylistTree() override;

    // Set-up (user-interface thread).
    int Initialize(IPlaylistTreeOwner* view);
    void SetOwner(CHeaderTreeWnd* owner) { owner_ = owner; }
    CHeaderTreeWnd* Owner() const { return owner_; }
    IPlaylistTreeOwner* View() const { return view_; }
    // The module whose string table holds the tooltip labels; this library's module by default.
    void SetModule(HINSTANCE module) { module_ = module; }
    HINSTANCE Module() const { return module_; }
    void ApplyTreeSkin(COLORREF highlight, COLORREF background, COLORREF text, COLORREF active, int headerHeight,
                       COLORREF innerBar1, COLORREF innerBar2, int iconWidth, int iconHeight, int rowHeight,
                       const char* skinPath);  // null or empty: the host's skin in use

    // Rows (any thread).
    HTREEITEM InsertRow(UINT mask, const char* text, int image, int selectedImage, UINT state, UINT stateMask,
                        FACTORY_UNIT_INFO* unit, HTREEITEM parent, HTREEITEM insertAfter);
    // Many rows in one trip to the user-interface thread; the new items in order (null where
    // an insertion failed).
    std::vector<HTREEITEM> InsertRows(const std::vector<TREE_ROW_INSERT>& rows);
    BOOL SetRowText(HTREEITEM row, int column, const char* text);
    std::string GetRowText(HTREEITEM row, int column) const;
    BOOL SetRowUnit(HTREEITEM row, FACTORY_UNIT_INFO* unit);
    BOOL SetRowNodeKind(HTREEITEM row, int nodeKind);
    FACTORY_UNIT_INFO* RowUnit(HTREEITEM row) const;
    // The row's unit, held: for workers, whose row may be deleted meanwhile.
    UnitRef RowUnitHeld(HTREEITEM row) const;
    // Whether the handle is a row of the tree now (found by its record, without a message).
    bool RowExists(HTREEITEM row) const;
    // Whether the handle still names the row that had this ID (SnapshotRows gives the IDs).
    bool IsSameRow(HTREEITEM row, UINT id) const;
    int RowNodeKind(HTREEITEM row) const;
    BOOL DeleteRow(HTREEITEM row);  // user-interface thread
    void DeleteAllRows();
    int RowCount() const { return rowCount_.load(); }
    // Every row in pre-order with its record, ID, depth and expanded state, in one trip.
    std::vector<TREE_ROW_SNAPSHOT> SnapshotRows();
    // Up to limit rows on screen from the first visible one down, in one trip (depth and record
    // are not filled).
    std::vector<TREE_ROW_SNAPSHOT> SnapshotVisibleRows(size_t limit);
    // Redrawing off during bulk insertion.
    void SetRedraw(BOOL on);
    // The walks of CMultiTree (GetChildItem, GetNextSiblingItem, GetItemState,
    // GetNextVisibleItem, GetFirstVisibleItem, GetVisibleCount) may be called from any thread;
    // the scroll information goes through here.
    BOOL GetTreeScrollInfo(int bar, SCROLLINFO* info);

    // The record of a row, or null (user-interface thread; workers use the operations above).
    TREE_ROW_INFO* RowRecord(HTREEITEM row) const;

    // Tooltip.
    bool UpdateToolTip(WPARAM keys, LPARAM point);  // true when the move was consumed
    std::string ToolTipText(FACTORY_UNIT_INFO* unit) const;
    std::string ImageKindLabel(int imageKind) const;
    static int ImageKindOf(FACTORY_UNIT_INFO* unit);
    HWND ToolTip() const { return tooltip_; }
    const std::string& ToolTipKey() const { return tooltipKey_; }

    // Scrolling.
    void ScrollToRow(int index);
    void ScrollToEnd(BOOL top);
    int ScrollByWheel(int delta);

    // Drawing settings (the painter reads them).
    COLORREF HighlightColor() const { return highlightColor_; }
    COLORREF BackgroundColor() const { return backgroundColor_; }
    COLORREF TextColor() const { return textColor_; }
    COLORREF ActiveColor() const { return activeColor_; }
    int RowHeight() const { return rowHeight_; }
    void SetInnerBarsOn(BOOL on) { innerBarsOn_ = on; }
    void SetUnitIconsOn(BOOL on) { unitIconsOn_ = on; }
    BOOL InnerBarsOn() const { return innerBarsOn_; }
    BOOL UnitIconsOn() const { return unitIconsOn_; }
    HIMAGELIST IconStrip() const { return iconStrip_.get(); }
    void ClearBackgroundCache() { cachedClient_ = RECT{}; }

    // Painting (PlaylistTreePaint.cpp). DrawRows paints the whole client area into dc; the
    // paint handler and WM_PRINTCLIENT run it on an off-screen bitmap and copy that once.
    void DrawRows(HDC dc, const RECT& client);
    // The row that shows the playing unit of `item`: its nearest row not hidden in a closed folder.
    HTREEITEM PlayingRow(HTREEITEM item) const;

protected:
    // Drag and drop: the node kind of the row's unit.
    int DropNodeKind(HTREEITEM row) const override;

    LRESULT OnEraseBkgnd(WPARAM, LPARAM);
    LRESULT OnDestroy(WPARAM, LPARAM);
    LRESULT OnLButtonUp(WPARAM, LPARAM);
    LRESULT OnTreeRButtonDown(WPARAM, LPARAM);
    LRESULT OnLButtonDblClk(WPARAM, LPARAM);
    LRESULT OnTreeKeyDown(WPARAM, LPARAM);
    LRESULT OnKeyUp(WPARAM, LPARAM);
    LRESULT OnNcCalcSize(WPARAM, LPARAM);
    LRESULT OnSetCursor(WPARAM, LPARAM);
    LRESULT OnMouseMove(WPARAM, LPARAM);
    LRESULT OnNmClick(WPARAM, LPARAM);
    LRESULT OnNmRClick(WPARAM, LPARAM);
    LRESULT OnSelChanged(WPARAM, LPARAM);
    LRESULT OnTreeItemExpanded(WPARAM, LPARAM);
    LRESULT OnGetDispInfo(WPARAM, LPARAM);
    LRESULT OnFlushRows(WPARAM, LPARAM);
    LRESULT OnPaint(WPARAM, LPARAM);
    LRESULT OnPrintClient(WPARAM, LPARAM);
    // Frees or keeps the records of deleted rows by the node kind of DeleteRow.
    void OnRowsErased(HTREEITEM top, CTreeRows::Erased& erased) override;

private:
    static constexpr UINT kFlushRowsMessage = WM_APP + 0x102;  // repaint rows written by workers
    static constexpr int kFileRow = 1;
    static constexpr int kFolderRow = 2;

    bool OnUiThread() const;
    HTREEITEM InsertRowOnUi(const TREE_ROW_INSERT& row);
    BOOL DeleteRowOnUi(HTREEITEM row);
    void FreeAllRecords();
    void RepaintRow(HTREEITEM row);
    void QueueRepaint(HTREEITEM row);
    void CreateToolTip();
    void HideToolTip();

    // Painting.
    struct PaintContext;  // one paint's fonts, columns and indent offset
    void PaintRows();
    void RenderTo(HDC target, const RECT& client, const RECT& area);
    void DrawInnerBars(HDC target, const RECT& client);
    int IndentOffset() const;
    void DrawCell(HDC dc, const PaintContext& paint, const std::string& text, int left, int top, int bottom,
                  int column, int width, int alignment, bool withIcon, int imageKind, int nodeKind);

    HINSTANCE module_;
    CHeaderTreeWnd* owner_ = nullptr;
    IPlaylistTreeOwner* view_ = nullptr;
    std::atomic<int> rowCount_{0};
    HWND tooltip_ = nullptr;
    int tooltipsOn_ = 0;
    std::string tooltipKey_;

    // Records of rows deleted without freeing (by a plain message, or a node kind that frees
    // nothing): kept until all rows go, for a worker may still hold one. User-interface thread.
    std::vector<CTreeRows::Held> orphans_;
    // The deletion in progress and what it frees: the row and its node kind, or all rows.
    struct Deletion {
        HTREEITEM row = nullptr;
        int nodeKind = 0;
        bool all = false;
    } deleting_;
    std::mutex repaintMutex_;
    std::unordered_set<HTREEITEM> repaintRows_;
    bool repaintQueued_ = false;

    COLORREF highlightColor_ = 0, backgroundColor_ = 0, textColor_ = 0, activeColor_ = 0;
    COLORREF innerBar1_ = 0, innerBar2_ = 0;
    BOOL innerBarsOn_ = TRUE;
    BOOL unitIconsOn_ = TRUE;
    int rowHeight_ = 18;
    base::UniqueImageList iconStrip_;
    base::UniqueMemoryDc cacheDc_;
    base::UniqueBitmap cacheBitmap_;
    HGDIOBJ cachePrevBitmap_ = nullptr;
    RECT cachedClient_{};
};
