// Unit commands of the playlist view: play, remove (with or without the files), keep only the
// selection, remove everything, select, and move or insert units at a drop position.
#include <cctype>
#include <map>
#include <set>

#include "PlaylistView.h"

#include <shellapi.h>

#include "base/Text.h"
#include "res/resource.h"

using playlist_view::FlagScope;
using playlist_view::Shared;

namespace {

// Only an absolute local or network path may go to the shell's delete: a relative name (a
// favourite folder's) would resolve against the current folder.
bool IsDeletablePath(const std::string& path) {
    if (path.size() >= 3 && std::isalpha(static_cast<unsigned char>(path[0])) && path[1] == ':' &&
        (path[2] == '\\' || path[2] == '/'))
        return true;
    return path.size() > 2 && path[0] == '\\' && path[1] == '\\';
}

HTREEITEM FirstFileInSubtree(CPlaylistTree& tree, HTREEITEM folder) {
    for (HTREEITEM child = tree.GetChildItem(folder); child; child = tree.GetNextSiblingItem(child)) {
        FACTORY_UNIT_INFO* unit = tree.RowUnit(child);
        if (unit && unit->nodeKind == kNodeFile) return child;
        if (HTREEITEM found = FirstFileInSubtree(tree, child)) return found;
    }
    return nullptr;
}

bool HasAncestorIn(CPlaylistTree& tree, HTREEITEM row, const std::set<HTREEITEM>& rows) {
    for (HTREEITEM up = tree.GetParentItem(row); up; up = tree.GetParentItem(up))
        if (rows.count(up)) return true;
    return false;
}

}  // namespace

// The private copies of RemoveOthers, by unit ID, and the worker that puts them back.
struct CPlaylistView::KeepBlock {
    CPlaylistView* view = nullptr;
    std::map<UINT, std::unique_ptr<FACTORY_UNIT_INFO>> kept;
    playlist_view::WorkerScope scope;
};

// ---------------------------------------------------------------------------------------------
// Playing

void CPlaylistView::PlaySelected() {
    CPlaylistTree& tree = Tree();
    HTREEITEM row = tree.hwnd() ? tree.GetFirstSelectedItem() : nullptr;
    FACTORY_UNIT_INFO* unit = row ? tree.RowUnit(row) : nullptr;
    if (!unit) return;
    if (unit->nodeKind == kNodeFolder) {
        HTREEITEM file = FirstFileInSubtree(tree, row);
        unit = file ? tree.RowUnit(file) : nullptr;
    }
    if (!unit || unit->nodeKind != kNodeFile) return;
    CAudio* audio = GetAudio();
    if (!audio) return;
    userActivation_ = 1;
    audio->Play(unit);
}

int CPlaylistView::ActivateSelected() {
    CPlaylistTree& tree = Tree();
    HTREEITEM row = tree.hwnd() ? tree.GetFirstSelectedItem() : nullptr;
    FACTORY_UNIT_INFO* unit = row ? tree.RowUnit(row) : nullptr;
    if (!unit) return 0;
    if (unit->nodeKind == kNodeFile) {
        CAudio* audio = GetAudio();
        if (!audio) return 0;
        userActivation_ = 1;
        if (unit->sourceKind == kSourceOnlineMusic || unit->sourceKind == kSourceOnlineVideo)
            audio->SetAttemptToLogin(TRUE);
        audio->Play(unit);
        return 0;
    }
    const bool open = (tree.GetItemState(row, TVIS_EXPANDED) & TVIS_EXPANDED) != 0;
    tree.Send(TVM_EXPAND, open ? TVE_COLLAPSE : TVE_EXPAND, reinterpret_cast<LPARAM>(row));
    ApplyFolderState(row, !open);
    return 1;
}

// ---------------------------------------------------------------------------------------------
// Removing

void CPlaylistView::StopPassesForRemoval() {
    auto& shared = Shared();
    shared.reindexGeneration.fetch_add(1);
    shared.refreshGeneration.fetch_add(1);
    // A stopped pass ends after its current row; the user-interface thread keeps serving the
    // tree messages it sends meanwhile.
    const bool uiThread = Tree().hwnd() && ::GetWindowThreadProcessId(Tree().hwnd(), nullptr) == ::GetCurrentThreadId();
    const DWORD start = ::GetTickCount();
    while ((shared.reindexing.load() || shared.refreshing.load()) && ::GetTickCount() - start < 5000) {
        if (uiThread) {
            MSG msg;
            while (::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
                if (msg.message == WM_QUIT) {
                    ::PostQuitMessage(static_cast<int>(msg.wParam));
                    return;
                }
                ::TranslateMessage(&msg);
                ::DispatchMessageW(&msg);
            }
        }
        ::Sleep(1);
    }
}

void CPlaylistView::RemoveSelectedFromMenu(int deleteFiles) {
    if (!Tree().hwnd() || !Tree().GetFirstSelectedItem()) {
        MavrinMsgBox(hwnd(), kMsgIconInfo, HostString(IDS_SELECT_TO_DELETE).c_str(), 1);
        return;
    }
    selectAll_ = 0;
    RemoveSelected(deleteFiles);
}

void CPlaylistView::RemoveSelected(int deleteFiles) {
    auto& shared = Shared();
    CPlaylistTree& tree = Tree();
    CUnitFactory* factory = GetUnitFactory();
    if (!factory || !tree.hwnd() || IsBusy() || tree.RowCount() == 0) return;
    const HTREEITEM first = tree.GetFirstSelectedItem();
    if (shared.reindexing.load()) {
        shared.reindexGeneration.fetch_add(1);
        shared.refreshGeneration.fetch_add(1);
    }
    if (deleteFiles && first &&
        MavrinMsgBox(nullptr, kMsgIconError, HostString(IDS_CONFIRM_DELETE_FILES).c_str(), 2) != 1)
        return;
    // The confirmation ran a message loop: the list may have changed meanwhile.
    if (IsBusy()) return;
    if (selectAll_ && !deleteFiles) {
        if (shared.loading.load()) shared.abortLoad.store(true);
        RemoveAll(1);
        return;
    }

    {
        FlagScope removing(shared.removing);
        ClearRemovalSet();
        std::vector<HTREEITEM> selected;
        tree.GetSelectedList(selected);
        std::set<HTREEITEM> folders;
        std::vector<HTREEITEM> tops;
        for (HTREEITEM row : selected) {
            if (tree.GetChildItem(row)) folders.insert(row);
            if (!tree.GetParentItem(row) || !HasAncestorIn(tree, row, folders)) tops.push_back(row);
        }
        StopPassesForRemoval();
        for (HTREEITEM row : tops) {
            shared.numberingSuppressed.store(true);
            RemoveItem(row, false, deleteFiles != 0);
            DeleteRowsSafely([&] { tree.DeleteRow(row); });
            shared.numberingSuppressed.store(false);
        }
    }
    if (first) {
        RaiseSkinEvent("OnRecalcSliderRange", 0, 0);
        RequestReindex(2, 1, 0);
    }
}

void CPlaylistView::RemoveItem(HTREEITEM row, bool withSiblings, bool deleteFiles) {
    CPlaylistTree& tree = Tree();
    CUnitFactory* factory = GetUnitFactory();
    if (!factory) return;
    for (HTREEITEM current = row; current; current = withSiblings ? tree.GetNextSiblingItem(current) : nullptr) {
        if (HTREEITEM child = tree.GetChildItem(current)) RemoveItem(child, true, deleteFiles);
        AddToRemovalSet(current);
        FACTORY_UNIT_INFO* unit = tree.RowUnit(current);
        if (!unit || (unit->nodeKind != kNodeFile && unit->nodeKind != kNodeFolder)) continue;
        if (deleteFiles) DeleteUnitFile(unit);
        // The row outlives its unit until the row is deleted; it must not point at freed memory.
        tree.SetRowUnit(current, nullptr);
        factory->RemoveUnit(unit);
    }
}

void CPlaylistView::DeleteUnitFile(FACTORY_UNIT_INFO* unit) {
    CUnitFactoryMgr* manager = GetUnitFactoryMgr();
    if (manager && unit == manager->GetActiveUnit(TRUE))
        if (CAudio* audio = GetAudio()) audio->Stop();
    // An album or archive member's path is the archive itself, which stays.
    if (unit->nodeKind == kNodeFile && unit->sourceKind == kSourceArchive) return;
    // Streams and online units have no file of their own.
    if (unit->sourceKind == kSourceStream || unit->sourceKind == kSourceOnlineMusic ||
        unit->sourceKind == kSourceOnlineVideo)
        return;
    bool deleted = false;
    if (IsDeletablePath(unit->path)) {
        std::wstring from = unit->hasWidePath && !unit->widePath.empty() ? unit->widePath : base::ToWide(unit->path);
        from.push_back(L'\0');  // the list ends with two NULs
        SHFILEOPSTRUCTW op{};
        op.hwnd = hwnd();
        op.wFunc = FO_DELETE;
        op.pFrom = from.c_str();
        op.fFlags = FOF_SILENT | FOF_NOCONFIRMATION | FOF_ALLOWUNDO | FOF_NOERRORUI;
        deleted = ::SHFileOperationW(&op) == 0 && !op.fAnyOperationsAborted;
    }
    if (!deleted) MavrinMsgBox(nullptr, kMsgIconInfo, HostString(IDS_FILE_IN_USE).c_str(), 1);
}

void CPlaylistView::ClearListState() {
    {
        base::ScopedCriticalSection hold(publishLock_);
        visibleRows_ = std::make_shared<const std::vector<HTREEITEM>>();
        displayOrder_ = std::make_shared<const std::vector<FACTORY_UNIT_INFO*>>();
    }
    lastRowItem_.store(nullptr);
    playOrder_.Clear();
    totalSeconds_.store(0);
}

void CPlaylistView::RemoveAll(int clearTree) {
    if (!GetUnitFactory() || IsBusy()) return;
    FlagScope removing(Shared().removing);
    RemoveEverything(clearTree != 0);
}

void CPlaylistView::RemoveEverything(bool clearTree) {
    CUnitFactory* factory = GetUnitFactory();
    CPlaylistTree& tree = Tree();
    if (!factory) return;
    StopPassesForRemoval();
    ClearListState();
    if (tree.hwnd()) {
        if (clearTree) {
            DeleteRowsSafely([&] { tree.DeleteAllRows(); });
        } else {
            // Rows that stay until the next load must not point at freed units.
            for (const TREE_ROW_SNAPSHOT& row : tree.SnapshotRows()) tree.SetRowUnit(row.item, nullptr);
        }
    }
    factory->RemoveAllUnits();
    RaiseSkinEvent("OnRecalcSliderRange", 0, 0);
    AnnounceTotalTime(0);
    WriteResumeIndex(1, 0);
}

void CPlaylistView::RemoveOthers() {
    CPlaylistTree& tree = Tree();
    if (!tree.hwnd() || !tree.GetFirstSelectedItem()) {
        MavrinMsgBox(hwnd(), kMsgIconInfo, HostString(IDS_SELECT_TO_DELETE).c_str(), 1);
        return;
    }
    CUnitFactory* factory = GetUnitFactory();
    if (!factory || IsBusy()) return;

    auto block = std::make_unique<KeepBlock>();
    block->view = this;
    auto keep = [&](FACTORY_UNIT_INFO* unit) {
        if (!unit || block->kept.count(unit->unitId)) return;
        auto copy = std::make_unique<FACTORY_UNIT_INFO>();
        if (factory->DeepCopy(unit, copy.get())) block->kept.emplace(unit->unitId, std::move(copy));
    };
    std::vector<HTREEITEM> selected;
    tree.GetSelectedList(selected);
    for (HTREEITEM row : selected) {
        FACTORY_UNIT_INFO* unit = tree.RowUnit(row);
        if (!unit) continue;
        keep(unit);
        if (unit->nodeKind != kNodeFolder) continue;
        // The folder's whole subtree, open or closed.
        std::vector<HTREEITEM> pending{tree.GetChildItem(row)};
        while (!pending.empty()) {
            HTREEITEM item = pending.back();
            pending.pop_back();
            for (; item; item = tree.GetNextSiblingItem(item)) {
                keep(tree.RowUnit(item));
                if (HTREEITEM child = tree.GetChildItem(item)) pending.push_back(child);
            }
        }
    }

    // The list is busy from here until the worker has handed the copies back.
    Shared().removing.store(true);
    if (!playlist_view::StartWorker(std::move(block), &CPlaylistView::RemoveOthersWorker))
        Shared().removing.store(false);
}

void CPlaylistView::RemoveOthersWorker(KeepBlock& block) {
    auto& shared = Shared();
    CPlaylistView* view = block.view;
    CUnitFactory* factory = GetUnitFactory();
    {
        struct Clear {
            ~Clear() { Shared().removing.store(false); }
        } clear;
        if (!factory || view->tornDown_) return;
        view->RemoveEverything(true);
        // Folders first, in ascending ID, so that a kept folder exists before its children.
        for (int pass = 0; pass < 2; ++pass) {
            const int kind = pass == 0 ? kNodeFolder : kNodeFile;
            for (auto& [id, copy] : block.kept) {
                if (!copy || copy->nodeKind != kind) continue;
                if (copy->parentId && !factory->FindUnit(copy->parentId)) copy->parentId = 0;
                // The copy carries its image kind: a favourite folder stays one, open or closed.
                factory->PushUnit(*copy);
                copy.reset();
            }
        }
    }
    if (shared.loading.load()) shared.abortLoad.store(true);
    view->StartLoad(1, 0);
}

void CPlaylistView::RemoveUnitAndPlay(FACTORY_UNIT_INFO* unit, FACTORY_UNIT_INFO* next) {
    if (!unit && !next) return;
    CUnitFactory* factory = GetUnitFactory();
    if (!factory) return;
    if (next) {
        unitToPlayAfterRemoval_ = next;
        unitToPlayAfterRemovalId_ = next->unitId;
    }
    if (!unit) return;
    if (unit->hItem && Tree().hwnd()) {
        HTREEITEM row = unit->hItem;
        StopPassesForRemoval();
        DeleteRowsSafely([&] { Tree().DeleteRow(row); });
    }
    factory->RemoveUnit(unit);
    if (unitToPlayAfterRemoval_) {
        // Looked up again: it may have gone meanwhile (it may even be the unit just removed).
        FACTORY_UNIT_INFO* play = factory->FindUnit(unitToPlayAfterRemovalId_);
        if (play == unitToPlayAfterRemoval_)
            if (CAudio* audio = GetAudio()) audio->Play(play);
        unitToPlayAfterRemoval_ = nullptr;
        unitToPlayAfterRemovalId_ = 0;
    }
    // The indexes still hold the removed unit until they are rebuilt.
    RaiseSkinEvent("OnRecalcSliderRange", 0, 0);
    RequestReindex(2, 0, 0);
}

// ---------------------------------------------------------------------------------------------
// Selecting

void CPlaylistView::SelectCurrent() {
    CUnitFactoryMgr* manager = GetUnitFactoryMgr();
    FACTORY_UNIT_INFO* active = manager ? manager->GetActiveUnit(FALSE) : nullptr;
    CPlaylistTree& tree = Tree();
    if (!active || !active->hItem || !tree.hwnd()) {
        MavrinMsgBox(hwnd(), kMsgIconInfo, HostString(IDS_NOTHING_PLAYING).c_str(), 1);
        return;
    }
    HTREEITEM row = active->hItem;
    tree.SelectAll(FALSE);
    CentreOnItem(row);
    tree.SetItemState(row, TVIS_SELECTED, TVIS_SELECTED);
    tree.FocusItem(row);
}

void CPlaylistView::SelectAll() {
    if (!Tree().hwnd()) return;
    Tree().SelectAll(TRUE);
    selectAll_ = 1;  // after the selection notifications, which clear it
}

// ---------------------------------------------------------------------------------------------
// Moving

int CPlaylistView::MoveSelection(HTREEITEM target, int mark) {
    CPlaylistTree& tree = Tree();
    CUnitFactory* factory = GetUnitFactory();
    if (!factory || !tree.hwnd() || IsBusy() || mark < 1 || mark > 3) return 0;
    HTREEITEM parent = nullptr;
    HTREEITEM after = nullptr;
    TREE_DRAG_STATE drop;
    drop.target = target;
    drop.mark = mark;
    DropPosition(drop, &parent, &after);
    if (target && !after) return 0;  // a target without a unit
    if (viewMode_.load() == 1) parent = nullptr;
    // Rows may not land inside themselves: the new rows would go with the old subtree.
    if (parent && !CanDropOn(parent, 1)) return 0;
    if (!after) after = TVI_LAST;

    std::vector<HTREEITEM> selected;
    tree.GetSelectedList(selected);
    if (selected.empty()) return 0;
    int number = 1;
    std::set<HTREEITEM> movedSet;
    std::vector<HTREEITEM> moved;
    std::set<HTREEITEM> movedFolders;
    HTREEITEM firstNew = nullptr;
    HTREEITEM lastNew = nullptr;
    for (HTREEITEM row : selected) {
        if (HasAncestorIn(tree, row, movedSet)) continue;
        HTREEITEM copy = CopyItemTo(row, parent, after, number, true);
        if (!copy) continue;
        after = copy;
        if (!firstNew) firstNew = copy;
        lastNew = copy;
        if (tree.GetChildItem(row)) movedFolders.insert(row);
        if (!movedFolders.count(tree.GetParentItem(row))) {
            movedSet.insert(row);
            moved.push_back(row);
        }
    }
    if (!firstNew) return 0;
    DeleteRowsSafely([&] {
        for (HTREEITEM row : moved) tree.DeleteRow(row);
    });
    RaiseSkinEvent("OnRecalcSliderRange", 0, 0);
    RequestReindex(2, 0, 0);
    CentreOnItem(firstNew);
    tree.SelectRange(firstNew, lastNew, TRUE, FALSE);
    SendCallFunction("remote", 0x8649, 0, 0);
    return 1;
}

HTREEITEM CPlaylistView::CopyItemTo(HTREEITEM row, HTREEITEM parent, HTREEITEM insertAfter, int& number,
                                    bool single) {
    CPlaylistTree& tree = Tree();
    CUnitFactory* factory = GetUnitFactory();
    if (!factory) return nullptr;
    const bool folderView = viewMode_.load() == 0;
    FACTORY_UNIT_INFO* parentUnit = parent ? tree.RowUnit(parent) : nullptr;
    HTREEITEM result = nullptr;
    for (HTREEITEM current = row; current; current = single ? nullptr : tree.GetNextSiblingItem(current)) {
        FACTORY_UNIT_INFO* unit = tree.RowUnit(current);
        if (!unit || (unit->nodeKind != kNodeFile && unit->nodeKind != kNodeFolder)) continue;
        FACTORY_UNIT_INFO* anchor = nullptr;
        if (insertAfter == TVI_FIRST || insertAfter == TVI_LAST) {
            unit->insertAfter = insertAfter == TVI_FIRST ? kInsertFirst : kInsertLast;
            anchor = parentUnit;
            // In file view the unit takes its neighbour's folder; at either end of the flat
            // list that is the top level.
            if (!folderView) factory->SetUnitParentID(unit, 0);
        } else {
            anchor = tree.RowUnit(insertAfter);
            // The host's list order is the truth once the unit has been wedged in.
            unit->insertAfter = kInsertLast;
            if (anchor) factory->SetUnitParentID(unit, anchor->parentId);
        }
        HTREEITEM created = tree.InsertRow(unit->rowMask, " ", 0, 0, unit->rowState, unit->rowStateMask,
                                           reinterpret_cast<FACTORY_UNIT_INFO*>(unit->rowParam),
                                           parent ? parent : TVI_ROOT, insertAfter);
        if (!created) continue;
        if (folderView) factory->SetUnitParentID(unit, parentUnit ? parentUnit->unitId : 0);
        tree.SetRowUnit(created, unit);
        factory->SetUnitHandle(unit, created);
        tree.SetRowNodeKind(created, unit->nodeKind);
        tree.SetRowText(created, 0, unit->nodeKind == kNodeFile ? std::to_string(number++).c_str() : " ");
        tree.SetRowText(created, 1, unit->title.c_str());
        tree.SetRowText(created, 2, unit->secondText.c_str());
        factory->WedgeDynamicUnit(unit, anchor);
        if (unit->nodeKind == kNodeFolder) {
            if (HTREEITEM child = tree.GetChildItem(current)) {
                for (HTREEITEM c = child; c; c = tree.GetNextSiblingItem(c))
                    if (FACTORY_UNIT_INFO* childUnit = tree.RowUnit(c)) factory->SetUnitParentID(childUnit, unit->unitId);
                // First in the new folder: the host places it right after the folder unit.
                CopyItemTo(child, created, TVI_FIRST, number, false);
            }
        }
        result = created;
        insertAfter = created;
    }
    if (!single && parent && parentUnit && parentUnit->expanded)
        tree.Send(TVM_EXPAND, TVE_EXPAND, reinterpret_cast<LPARAM>(parent));
    return result;
}
