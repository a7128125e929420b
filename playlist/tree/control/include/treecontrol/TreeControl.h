#pragma once
// A tree view window class of our own that speaks the platform tree control's messages
// (TVM_*, the TVN_ and NM_ notifications, in their 8-bit and UTF-16 forms), with costs that stay
// flat on long lists: a handle is checked in O(1), an insertion is O(1), a deletion costs the
// size of the subtree, and the visible order and scroll range are rebuilt in one pass only when
// something asks for them (none while redrawing is off).
//
//     HWND tree = CreateWindowExW(0, CTreeControl::ClassName(), L"", WS_CHILD | TVS_HASBUTTONS, ...,
//                                 CTreeControl::Module(), nullptr);
#include <windows.h>
#include <commctrl.h>

#include <string>
#include <vector>

#include "base/Gdi.h"
#include "treecontrol/TextMeasure.h"
#include "treecontrol/TreeNodes.h"

class CTreeControl {
public:
    // Registers the class in this module on the first call; returns L"MavrinTree".
    static const wchar_t* ClassName();
    // The module the class is registered in (the instance to create it with).
    static HINSTANCE Module();

    // An extended style of our own (TVM_SETEXTENDEDSTYLE): no TVN_DELETEITEM is sent, for an
    // owner that frees its items' data itself; deleting or destroying a long list then costs no
    // message a row.
    static constexpr DWORD kExQuietDeletions = 0x80000000u;

    // A message of our own: puts a parent's children in the order given, in one pass.
    // wParam: the parent (null or TVI_ROOT: the top level); lParam: const Order*. Every child
    // once; returns FALSE (nothing moved) otherwise. The platform's control does not know it.
    struct Order {
        const HTREEITEM* items;
        size_t count;
    };
    static UINT ReorderMessage();

    CTreeControl(const CTreeControl&) = delete;
    CTreeControl& operator=(const CTreeControl&) = delete;

private:
    using Index = treecontrol::Index;
    using TreeNode = treecontrol::TreeNode;

    explicit CTreeControl(HWND hwnd);
    ~CTreeControl();

    static LRESULT CALLBACK WindowProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp);
    LRESULT Dispatch(UINT msg, WPARAM wp, LPARAM lp);  // TreeControl.cpp
    LRESULT OnCreate(const CREATESTRUCTW* create);
    void OnDestroy();

    // --- items and storage (TreeControlItems.cpp)
    TreeNode& N(Index i) { return nodes_[i]; }
    const TreeNode& N(Index i) const { return nodes_[i]; }
    Index Find(HTREEITEM item) const { return nodes_.Find(item); }
    HTREEITEM H(Index i) const { return i == treecontrol::kRoot ? nullptr : nodes_.Handle(i); }
    LRESULT InsertItem(const TVINSERTSTRUCTW* insert, bool wide);
    bool SetItemFields(Index i, const TVITEMEXW& item, bool wide);
    LRESULT SetItem(const TVITEMEXW* item, bool wide);
    LRESULT GetItem(TVITEMEXW* item, bool wide);
    LRESULT DeleteItem(HTREEITEM item);
    void RemoveItem(Index i);            // the subtree, children first, a TVN_DELETEITEM each
    void RemoveAllChildren(Index parent);
    void Link(Index item, Index parent, Index after);  // after kNone: first
    void Unlink(Index item);
    bool IsDescendantOrSelf(Index ancestor, Index item) const;
    bool Shown(Index i) const;          // every parent open (O(depth))
    bool HasChildren(Index i);
    const wchar_t* TextOf(Index i);      // asks the parent for a callback text
    void UpdateDispInfo(Index i, UINT mask);
    LRESULT SortChildren(HTREEITEM parent, PFNTVCOMPARE compare, LPARAM data, bool byText);
    LRESULT Reorder(HTREEITEM parent, const Order* order);
    void ApplyChildOrder(Index parent, const std::vector<Index>& children);
    LRESULT Expand(HTREEITEM item, UINT code);
    bool ExpandItem(Index i, bool user);
    bool CollapseItem(Index i, bool reset, bool user);
    bool ToggleItem(Index i, bool user);
    void ExpandAll(Index i);

    // --- navigation (TreeControlNavigation.cpp)
    LRESULT GetNextItem(UINT code, HTREEITEM item);
    Index NextListItem(Index i) const;
    Index PrevListItem(Index i) const;
    Index LastListItem(Index i) const;
    Index ListItem(Index i, long count);
    LRESULT SelectItem(UINT code, HTREEITEM item);
    bool DoSelectItem(UINT code, Index item, UINT cause);

    // --- layout and scrolling (TreeControlLayout.cpp)
    void EnsureOrder();                  // visible order and item heights, when out of date
    void Changed();                      // the visible order is out of date
    void Relayout();                     // order, widths and scroll bars, unless redraw is off
    void UpdateScrollBars();
    int TreeWidth();                     // the widest row's right edge, unscrolled
    int VisibleCount() const;
    int TextWidth(Index i);
    int LinesOffset(Index i) const;
    int StateOffset(Index i) const { return LinesOffset(i) + static_cast<int>(indent_); }
    int ImageOffset(Index i) const;
    int TextOffset(Index i) const { return ImageOffset(i) + normalImage_.cx; }
    int RowTop(Index i) const;
    void SetFirstVisible(Index item, bool updatePos);
    bool EnsureVisible(Index i, bool horizontal);
    LRESULT GetItemRect(BOOL textOnly, RECT* rect);
    LRESULT HitTest(TVHITTESTINFO* info);
    // The item under a mouse message's point (lParam), with the hit test's answer in `hit`.
    Index HitAt(LPARAM lp, TVHITTESTINFO& hit);
    Index ItemAtPoint(POINT pt);
    LRESULT VScroll(WPARAM wp);
    LRESULT HScroll(WPARAM wp);
    LRESULT MouseWheel(WPARAM wp, LPARAM lp);
    LRESULT OnSize(WPARAM wp, LPARAM lp);
    LRESULT SetItemHeight(int height);
    LRESULT SetIndent(UINT indent);
    LRESULT SetImageList(WPARAM kind, HIMAGELIST list);
    LRESULT SetFont(HFONT font, BOOL redraw);
    int NaturalHeight() const;
    void ResetTextWidths();
    HFONT FontFor(Index i) const;

    // --- input (TreeControlInput.cpp)
    LRESULT KeyDown(WPARAM key);
    LRESULT ScrollKeyDown(WPARAM key);
    LRESULT LButtonDown(LPARAM lp);
    LRESULT LButtonDoubleClick(LPARAM lp);
    LRESULT RButtonDown(LPARAM lp);
    bool TrackMouse(POINT pt);
    LRESULT OnSetFocus();
    LRESULT OnKillFocus();

    // --- notifications (TreeControlNotify.cpp)
    LRESULT SendNotify(UINT wideCode, NMHDR* header);
    bool SendTreeNotify(UINT wideCode, UINT action, UINT mask, Index oldItem, Index newItem);
    void SendDragNotify(UINT wideCode, Index item, POINT pt);
    LRESULT SendSimpleNotify(UINT code);
    void FillItem(TVITEMW& out, UINT mask, Index i, std::string& narrow);
    bool SendExpanding(Index i, UINT action);
    void SendExpanded(Index i, UINT action);
    LRESULT QueryNotifyFormat();

    // --- painting (TreeControlPaint.cpp)
    void Paint(HDC dc, const RECT& dirty);
    void Invalidate();
    LRESULT CreateDragImage(HTREEITEM item);

    HWND hwnd_;
    int depth_ = 0;      // messages being handled
    bool dead_ = false;  // the window is gone; the object goes with the last of them
    HWND notify_ = nullptr;
    bool unicodeNotify_ = true;
    bool unicodeFormat_ = true;  // TVM_SETUNICODEFORMAT
    DWORD style_ = 0;
    treecontrol::CTreeNodes nodes_;

    Index caret_ = treecontrol::kNone;
    Index drop_ = treecontrol::kNone;
    Index firstVisible_ = treecontrol::kNone;
    Index insertMark_ = treecontrol::kNone;
    bool insertMarkAfter_ = false;
    Index focused_ = treecontrol::kNone;  // pressed, not yet chosen

    // Visible order: rows_ holds the visible items in order; valid unless orderDirty_.
    std::vector<Index> rows_;
    bool orderDirty_ = true;
    int maxVisibleOrder_ = 0;
    bool redraw_ = true;

    int clientWidth_ = 0;
    int clientHeight_ = 0;
    int itemHeight_ = 16;
    bool heightSet_ = false;
    UINT indent_ = 19;
    int scrollX_ = 0;
    int treeWidth_ = 0;
    int widestRow_ = 0;
    bool widthDirty_ = true;
    int treeHeight_ = 0;
    bool vscroll_ = false;  // the bars as this control last showed them
    bool hscroll_ = false;
    int wheelRemainder_ = 0;

    HIMAGELIST normalList_ = nullptr;
    HIMAGELIST stateList_ = nullptr;
    SIZE normalImage_{0, 0};
    SIZE stateImage_{0, 0};

    HFONT font_ = nullptr;  // the caller's or defaultFont_
    base::UniqueFont defaultFont_;
    base::UniqueFont boldFont_;
    treecontrol::CTextMeasure measure_;
    treecontrol::CTextMeasure measureBold_;

    COLORREF background_ = CLR_NONE;  // -1: the system's
    COLORREF textColour_ = CLR_NONE;
    COLORREF lineColour_ = CLR_DEFAULT;
    COLORREF insertMarkColour_ = CLR_DEFAULT;
    DWORD extendedStyle_ = 0;
    UINT scrollTime_ = 300;

    // The callback text answered last.
    std::wstring callbackText_;
};
