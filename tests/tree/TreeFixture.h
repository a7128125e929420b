#pragma once
// A playlist tree in its container on a real top-level window, driven with the messages that
// user input produces.
#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "StaleRowCheck.h"

#include "roDivuzi.h"
#include "tree/HeaderTreeWnd.h"
#include "tree/PlaylistTreeOwner.h"

// The view's stand-in: records hooks, selection-changing notifications and skin events.
class TestView : public CHeaderTreeWnd, public IPlaylistTreeOwner {
    DECLARE_MESSAGE_TABLE()

public:
    struct Hook {
        int slot;
        WPARAM wp;
        LPARAM lp;
    };
    std::vector<Hook> hooks;
    std::vector<HTREEITEM> selChanging;  // item of every TVN_SELCHANGING
    std::vector<HTREEITEM> rightDrags;
    HTREEITEM veto = nullptr;            // TVN_SELCHANGING for this item is answered non-zero
    bool vetoRanges = false;             // and for a range (no item)
    bool busy = false;
    std::map<int, HTREEITEM> rowMap;
    std::vector<std::pair<std::string, int>> events;
    int refreshes = 0;
    int numberWidth = 18;
    int deleteNotifications = 0;  // TVN_DELETEITEM from the control

    int Slots(int slot) const;
    // Runs fn when the message it posts is dispatched: work that arrives while a modal loop of
    // the tree runs (a removal by the host, the list replaced).
    void Later(std::function<void()> fn);

    bool IsBusy() override { return busy; }
    HTREEITEM ItemAtRow(int row) override;
    void RefreshVisible(int, int) override { ++refreshes; }
    void RaiseSkinEvent(const char* event, int a, int) override { events.emplace_back(event, a); }
    int NumberColumnWidth() override { return numberWidth; }
    void SetNumberColumnWidth(int width) override { numberWidth = width; }

    int OnTreeLButtonDblClk(WPARAM wp, LPARAM lp) override { return Record(1, wp, lp); }
    int OnTreeRButtonDown(WPARAM wp, LPARAM lp) override { return Record(2, wp, lp); }
    int OnTreeRClick(WPARAM wp, LPARAM lp, LRESULT*) override { return Record(3, wp, lp); }
    int OnTreeKeyDown(WPARAM wp, LPARAM lp) override { return Record(5, wp, lp); }
    int OnTreeKeyUp(WPARAM wp, LPARAM lp) override { return Record(6, wp, lp); }
    int OnTreeClick(const NMHDR*, LRESULT*) override { return Record(7, 0, 0); }
    int OnTreeSelChanged(const NMTREEVIEWA*, LRESULT*) override { return Record(8, 0, 0); }
    int OnTreeItemExpanded(const NMTREEVIEWA* info, LRESULT*) override {
        return Record(9, info->action, reinterpret_cast<LPARAM>(info->itemNew.hItem));
    }
    int OnTreeGetDispInfo(NMTVDISPINFOA*, LRESULT*) override { return Record(10, 0, 0); }

private:
    int Record(int slot, WPARAM wp, LPARAM lp) {
        hooks.push_back({slot, wp, lp});
        return 0;
    }
    LRESULT OnSelChanging(WPARAM, LPARAM lp);
    LRESULT OnBeginRDrag(WPARAM, LPARAM lp);
    LRESULT OnDeleteItem(WPARAM, LPARAM);
    LRESULT OnLater(WPARAM, LPARAM);

    std::deque<std::function<void()>> later_;
};

class TreeTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    CPlaylistTree& tree() { return view_.Tree(); }
    TestView& view() { return view_; }

    FACTORY_UNIT_INFO* NewUnit(const char* title, int imageKind = kImageMp3, int nodeKind = kNodeFile);
    HTREEITEM Add(const char* text, HTREEITEM parent = TVI_ROOT, FACTORY_UNIT_INFO* unit = nullptr);
    // Root rows "0" .. "n-1".
    std::vector<HTREEITEM> AddRows(int n);

    POINT Center(HTREEITEM item);
    POINT BelowLastRow();
    POINT ExpandButton(HTREEITEM item);
    static LPARAM Lp(POINT p) { return MAKELPARAM(p.x, p.y); }

    // A press and release without moving.
    void Click(HTREEITEM item, UINT keys = 0, bool left = true);
    void ClickAt(POINT p, UINT keys = 0, bool left = true);
    // A press that moves beyond the drag threshold before the release.
    void Drag(HTREEITEM item, UINT keys = 0, bool left = true);
    // A band from `from` to `to`; escape presses Escape before the release.
    void Band(POINT from, POINT to, UINT keys = 0, bool escape = false);
    // The band's timer reads the cursor; keep it inside the tree.
    void ParkCursor(POINT client);
    void Key(UINT vk, bool ctrl = false, bool shift = false);
    void SetModifiers(bool ctrl, bool shift);
    void Pump();

    std::vector<HTREEITEM> Selected();
    void Select(const std::vector<HTREEITEM>& items);

    // The platform's control itself, past the tree's record of its rows.
    LRESULT Platform(UINT msg, WPARAM wp, LPARAM lp);
    // Every row in pre-order with its depth, as the platform walks them.
    std::vector<std::pair<HTREEITEM, int>> PlatformShape();
    // Every visible row as the platform walks them.
    std::vector<HTREEITEM> PlatformVisible();
    // Every visible row as the tree walks them.
    std::vector<HTREEITEM> Visible();

    StaleRowCheck staleRows_;  // a deleted row's handle reaching the control fails the test
    HWND frame_ = nullptr;
    TestView view_;
    std::vector<std::unique_ptr<FACTORY_UNIT_INFO>> units_;
};
