// Unit commands of the playlist view: play, remove (with or without the files), keep only the
// selection, remove everything, select, and move or insert units at a drop position.
#include <algorithm>
#include <cwchar>
#include <map>
#include <set>

#include "PlaylistView.h"

#include "base/Handles.h"
#include "base/Text.h"
#include "res/resource.h"

using playlist_view::FlagScope;
using playlist_view::Shared;

namespace {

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
    // Running passes stop after their current row. Nothing waits for them: they hold the units
    // they read and reach rows only through the tree's record operations, so a removal may go on
    // at once (and no message is dispatched while it holds a half-done change).
    auto& shared = Shared();
    shared.reindexGeneration.fetch_add(1);
    shared.refreshGeneration.fetch_add(1);
}

void CPlaylistView::RemoveSelectedFromMenu(int deleteFiles) {
    if (!Tree().hwnd() || !Tree().GetFirstSelectedItem()) {
        MavrinMsgBox(hwnd(), kMsgIconInfo, HostString(IDS_SELECT_TO_DELETE).c_str(), 1);
        return;
    }
    selectAll_ = 0;
    RemoveSelected(deleteFiles);
}

bool CPlaylistView::EveryRowSelected() {
    // A selected folder takes its subtree with it, so every top-level row selected is the whole
    // list.
    CPlaylistTree& tree = Tree();
    for (HTREEITEM row = tree.GetRootItem(); row; row = tree.GetNextSiblingItem(row))
        if (!(tree.GetItemState(row, TVIS_SELECTED) & TVIS_SELECTED)) return false;
    return true;
}

int CPlaylistView::RemoveSelected(int deleteFiles) {
    auto& shared = Shared();
    CPlaylistTree& tree = Tree();
    CUnitFactory* factory = GetUnitFactory();
    if (!factory || !tree.hwnd() || IsBusy() || tree.RowCount() == 0) return 0;
    const HTREEITEM first = tree.GetFirstSelectedItem();
    if (shared.reindexing.load()) {
        shared.reindexGeneration.fetch_add(1);
        shared.refreshGeneration.fetch_add(1);
    }
    if (deleteFiles && first &&
        MavrinMsgBox(nullptr, kMsgIconError, HostString(IDS_CONFIRM_DELETE_FILES).c_str(), 2) != 1)
        return 0;
    // The confirmation ran a message loop: the list may have changed meanwhile.
    if (IsBusy()) return 0;
    // The select-all flag outlives rows added after Ctrl+A; only a list whose rows are all
    // selected takes the fast path.
    if (selectAll_ && !deleteFiles && EveryRowSelected()) {
        if (shared.loading.load()) shared.abortLoad.store(true);
        return RemoveAll(1);
    }

    std::vector<FileToDelete> files;
    {
        FlagScope removing(shared.removing);
        std::vector<HTREEITEM> selected;
        tree.GetSelectedList(selected);
        std::set<HTREEITEM> folders;
        std::vector<HTREEITEM> tops;
        for (HTREEITEM row : selected) {
            if (tree.GetChildItem(row)) folders.insert(row);
            if (!tree.GetParentItem(row) || !HasAncestorIn(tree, row, folders)) tops.push_back(row);
        }
        RemoveRows(tops, deleteFiles != 0, files);
    }
    // Files go once the list is whole again: stopping playback and the shell's file operation
    // may dispatch messages, and the question about files no bin takes and the "in use" box run
    // message loops.
    if (first) {
        if (deleteFiles) undo_.MarkFilesDeleted();
        NoteListChanged();
    }
    DeleteFiles(files);
    if (first) {
        RaiseSkinEvent("OnRecalcSliderRange", 0, 0);
        RequestReindex(2, 1, 0);
    }
    return first ? 1 : 0;
}

void CPlaylistView::RemoveRows(const std::vector<HTREEITEM>& tops, bool deleteFiles, std::vector<FileToDelete>& files) {
    auto& shared = Shared();
    CPlaylistTree& tree = Tree();
    CUnitFactory* factory = GetUnitFactory();
    if (!factory) return;
    ClearRemovalSet();
    StopPassesForRemoval();
    shared.numberingSuppressed.store(true);
    // The units go from the host's lists in one pass and the rows with redrawing off: one
    // at a time, each would cost a search of the host's list and a new layout of the rows.
    std::vector<UnitRef> doomed;
    for (HTREEITEM row : tops) RemoveItem(row, false, deleteFiles, files, doomed);
    factory->RemoveUnits(std::vector<FACTORY_UNIT_INFO*>(doomed.begin(), doomed.end()));
    tree.SetRedraw(FALSE);
    DeleteRowsSafely([&] {
        for (HTREEITEM row : tops) tree.DeleteRow(row);
    });
    tree.SetRedraw(TRUE);
    shared.numberingSuppressed.store(false);
    RepublishWithoutRemoved();
    // The rows are gone: their handles may be given to new rows, which no pass may skip.
    ClearRemovalSet();
}

void CPlaylistView::RemoveItem(HTREEITEM row, bool withSiblings, bool deleteFiles, std::vector<FileToDelete>& files,
                               std::vector<UnitRef>& doomed) {
    CPlaylistTree& tree = Tree();
    CUnitFactoryMgr* manager = GetUnitFactoryMgr();
    for (HTREEITEM current = row; current; current = withSiblings ? tree.GetNextSiblingItem(current) : nullptr) {
        if (HTREEITEM child = tree.GetChildItem(current)) RemoveItem(child, true, deleteFiles, files, doomed);
        AddToRemovalSet(current);
        const UnitRef unit = tree.RowUnitHeld(current);
        if (!unit || (unit->nodeKind != kNodeFile && unit->nodeKind != kNodeFolder)) continue;
        if (deleteFiles) {
            FileToDelete file;
            file.stopPlayback = manager && unit.get() == manager->GetActiveUnit(TRUE);
            file.path = FileToDeleteOf(*unit);
            file.folder = unit->nodeKind == kNodeFolder;
            if (file.stopPlayback || !file.path.empty()) files.push_back(std::move(file));
        }
        tree.SetRowUnit(current, nullptr);
        doomed.push_back(unit);
    }
}

std::wstring CPlaylistView::FileToDeleteOf(const FACTORY_UNIT_INFO& unit) {
    // An album or archive member's path is the archive itself, which stays.
    if (unit.nodeKind == kNodeFile && unit.sourceKind == kSourceArchive) return {};
    // Streams and online units have no file of their own.
    if (unit.sourceKind == kSourceStream || unit.sourceKind == kSourceOnlineMusic ||
        unit.sourceKind == kSourceOnlineVideo)
        return {};
    // A favourite folder is only a name in the list; its members are units of their own.
    if (unit.nodeKind == kNodeFolder && (unit.imageKind == kImageFavouriteClosed || unit.imageKind == kImageFavouriteOpen))
        return {};
    // A path that is not absolute is refused by the recycle bin operation as not found.
    return unit.hasWidePath && !unit.widePath.empty() ? unit.widePath : base::ToWide(unit.path);
}

void CPlaylistView::DeleteFiles(const std::vector<FileToDelete>& files) {
    // Playback stops before the playing unit's file is deleted.
    for (const FileToDelete& file : files)
        if (file.stopPlayback) {
            if (CAudio* audio = GetAudio()) audio->Stop();
            break;
        }
    // A folder row stands for the files of it the list holds, not for everything in the folder.
    std::vector<std::wstring> paths;
    for (const FileToDelete& file : files)
        if (!file.path.empty() && !file.folder) paths.push_back(file.path);
    if (!paths.empty()) SendFilesToBin(paths);
    for (const FileToDelete& file : files)
        if (file.folder && !file.path.empty()) DeleteFolderIfEmpty(file.path);
}

namespace {

bool IsEmptyFolder(const std::wstring& folder) {
    const DWORD attributes = ::GetFileAttributesW(folder.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES || !(attributes & FILE_ATTRIBUTE_DIRECTORY)) return false;
    WIN32_FIND_DATAW found{};
    base::UniqueFindHandle find(::FindFirstFileW(base::JoinPath(folder, L"*").c_str(), &found));
    if (!find) return false;
    do {
        if (std::wcscmp(found.cFileName, L".") != 0 && std::wcscmp(found.cFileName, L"..") != 0) return false;
    } while (::FindNextFileW(find.get(), &found));
    return true;
}

}  // namespace

void CPlaylistView::DeleteFolderIfEmpty(const std::wstring& folder) {
    if (!CRecycleBin::IsAbsolute(folder) || !IsEmptyFolder(folder)) return;
    // Where no bin takes it, an empty folder holds nothing to ask about: it is removed, which
    // fails should anything have appeared in it meanwhile.
    const std::vector<Disposal> results =
        CRecycleBin::SendToBin(hwnd(), {folder}, [](const std::vector<std::wstring>&) { return false; });
    if (!results.empty() && results.front() == Disposal::kKept) ::RemoveDirectoryW(folder.c_str());
}

std::vector<Disposal> CPlaylistView::SendFilesToBin(const std::vector<std::wstring>& paths) {
    const std::vector<Disposal> results = CRecycleBin::SendToBin(
        hwnd(), paths, [this](const std::vector<std::wstring>& noBin) { return AskDeleteForGood(noBin); });
    for (Disposal result : results) {
        if (result == Disposal::kFailed) MavrinMsgBox(nullptr, kMsgIconInfo, HostString(IDS_FILE_IN_USE).c_str(), 1);
        if (result == Disposal::kNotFound)
            MavrinMsgBox(nullptr, kMsgIconInfo, HostString(IDS_FILE_NOT_FOUND).c_str(), 1);
    }
    return results;
}

bool CPlaylistView::AskDeleteForGood(const std::vector<std::wstring>& paths) {
    if (paths.empty()) return false;
    const std::string first = base::ToAnsi(paths.front());
    const std::string text =
        paths.size() == 1
            ? base::Format(HostString(IDS_CONFIRM_DELETE_FOR_GOOD).c_str(), first.c_str())
            : base::Format(HostString(IDS_CONFIRM_DELETE_MANY_FOR_GOOD).c_str(), static_cast<int>(paths.size()),
                           first.c_str());
    return MavrinMsgBox(nullptr, kMsgIconWarning, text.c_str(), 2) == 1;
}

void CPlaylistView::ClearListState() {
    std::shared_ptr<const std::vector<HTREEITEM>> rows = std::make_shared<const std::vector<HTREEITEM>>();
    std::shared_ptr<const UNIT_LIST> order = std::make_shared<const UNIT_LIST>();
    {
        base::ScopedCriticalSection hold(publishLock_);
        visibleRows_.swap(rows);
        displayOrder_.swap(order);
    }
    lastRowItem_.store(nullptr);
    playOrder_.Clear();
    totalSeconds_.store(0);
}

void CPlaylistView::RepublishWithoutRemoved() {
    ClearSearchState();
    std::shared_ptr<const UNIT_LIST> order = DisplayOrder();
    std::shared_ptr<const std::vector<HTREEITEM>> rows = VisibleRows();
    auto kept = std::make_shared<UNIT_LIST>();
    auto shown = std::make_shared<std::vector<HTREEITEM>>();
    unsigned total = 0;
    if (order) {
        kept->reserve(order->size());
        for (const UnitRef& unit : *order)
            if (unit && !unit->IsRemoved()) {
                kept->push_back(unit);
                total += unit->duration;
            }
    }
    if (rows) {
        shown->reserve(rows->size());
        for (HTREEITEM row : *rows)
            if (Tree().RowExists(row)) shown->push_back(row);
    }
    lastRowItem_.store(shown->empty() ? nullptr : shown->back());
    std::shared_ptr<const UNIT_LIST> keptOrder = std::move(kept);
    std::shared_ptr<const std::vector<HTREEITEM>> shownRows = std::move(shown);
    {
        base::ScopedCriticalSection hold(publishLock_);
        displayOrder_.swap(keptOrder);
        visibleRows_.swap(shownRows);
    }
    totalSeconds_.store(total);
    playOrder_.DropRemoved();
}

bool CPlaylistView::WaitUntilSettled() {
    return playlist_view::PumpWhile([this] { return IsBusy(); }, kReplaceWaitMs);
}

int CPlaylistView::RemoveAll(int clearTree) {
    if (!GetUnitFactory() || IsBusy()) return 0;
    {
        FlagScope removing(Shared().removing);
        RemoveEverything(clearTree != 0);
    }
    return 1;
}

void CPlaylistView::RemoveEverything(bool clearTree) {
    CUnitFactory* factory = GetUnitFactory();
    CPlaylistTree& tree = Tree();
    if (!factory) return;
    StopPassesForRemoval();
    ClearListState();
    ClearSearchState();
    if (tree.hwnd()) {
        if (clearTree) {
            DeleteRowsSafely([&] { tree.DeleteAllRows(); });
        } else {
            // Rows that stay until the next load no longer show a unit.
            for (const TREE_ROW_SNAPSHOT& row : tree.SnapshotRows()) tree.SetRowUnit(row.item, nullptr);
        }
    }
    factory->RemoveAllUnits();
    NoteListChanged();
    RaiseSkinEvent("OnRecalcSliderRange", 0, 0);
    AnnounceTotalTime(0);
    WriteResumeIndex(1, 0);
}

int CPlaylistView::RemoveOthers() {
    CPlaylistTree& tree = Tree();
    if (!tree.hwnd() || !tree.GetFirstSelectedItem()) {
        MavrinMsgBox(hwnd(), kMsgIconInfo, HostString(IDS_SELECT_TO_DELETE).c_str(), 1);
        return 0;
    }
    CUnitFactory* factory = GetUnitFactory();
    if (!factory || IsBusy()) return 0;

    // The units kept, held, in ascending unit ID and each once: a selected folder with its whole
    // subtree, open or closed. The whole change runs here on the user-interface thread: units
    // are freed only where no handler of this thread can be holding one.
    std::vector<UnitRef> kept;
    std::vector<HTREEITEM> selected;
    tree.GetSelectedList(selected);
    kept.reserve(selected.size());
    for (HTREEITEM row : selected) {
        FACTORY_UNIT_INFO* unit = tree.RowUnit(row);
        if (!unit) continue;
        kept.emplace_back(unit);
        if (unit->nodeKind != kNodeFolder) continue;
        std::vector<HTREEITEM> pending{tree.GetChildItem(row)};
        while (!pending.empty()) {
            HTREEITEM item = pending.back();
            pending.pop_back();
            for (; item; item = tree.GetNextSiblingItem(item)) {
                if (FACTORY_UNIT_INFO* below = tree.RowUnit(item)) kept.emplace_back(below);
                if (HTREEITEM child = tree.GetChildItem(item)) pending.push_back(child);
            }
        }
    }
    std::sort(kept.begin(), kept.end(), [](const UnitRef& a, const UnitRef& b) { return a->unitId < b->unitId; });
    kept.erase(std::unique(kept.begin(), kept.end(), [](const UnitRef& a, const UnitRef& b) { return a->unitId == b->unitId; }),
               kept.end());

    auto& shared = Shared();
    {
        FlagScope removing(shared.removing);
        if (!KeepOnlyInPlace(kept)) KeepOnlyByCopies(kept);
    }
    if (shared.loading.load()) shared.abortLoad.store(true);
    StartLoad(1, 0);
    return 1;
}

void CPlaylistView::KeepOnlyByCopies(const std::vector<UnitRef>& units) {
    CUnitFactory* factory = GetUnitFactory();
    // Private copies by unit ID, pushed back once the list is empty.
    std::map<UINT, std::unique_ptr<FACTORY_UNIT_INFO>> kept;
    for (const UnitRef& unit : units) {
        auto copy = std::make_unique<FACTORY_UNIT_INFO>();
        if (factory->DeepCopy(unit.get(), copy.get())) kept.emplace(unit->unitId, std::move(copy));
    }
    RemoveEverything(true);
    // Folders first, in ascending ID, each once its kept parent is in: a folder moved into
    // one made after it has the lower ID, and would otherwise lose its parent.
    auto push = [&](std::unique_ptr<FACTORY_UNIT_INFO>& copy) {
        if (copy->parentId && !factory->FindUnit(copy->parentId)) copy->parentId = 0;
        // The copy carries its image kind: a favourite folder stays one, open or closed.
        factory->PushUnit(*copy);
        copy.reset();
    };
    for (bool pushed = true; pushed;) {
        pushed = false;
        for (auto& [id, copy] : kept) {
            if (!copy || copy->nodeKind != kNodeFolder) continue;
            const auto parent = copy->parentId ? kept.find(copy->parentId) : kept.end();
            if (parent != kept.end() && parent->second) continue;  // its parent goes first
            push(copy);
            pushed = true;
        }
    }
    for (auto& [id, copy] : kept)
        if (copy) push(copy);  // files, and folders of a cycle no list can hold
}

int CPlaylistView::RemoveUnitAndPlay(FACTORY_UNIT_INFO* unit, FACTORY_UNIT_INFO* next) {
    if (!unit && !next) return 0;
    CUnitFactory* factory = GetUnitFactory();
    if (!factory || IsBusy()) return 0;
    // The host hands bare pointers: only units in the lists are read.
    if (next && factory->IsLiveUnit(next)) unitToPlayAfterRemovalId_ = next->unitId;
    if (!unit) return 1;
    if (!factory->IsLiveUnit(unit)) return 0;
    {
        FlagScope removing(Shared().removing);
        if (const HTREEITEM row = playlist_view::RowOf(Tree(), unit); row && Tree().hwnd()) {
            StopPassesForRemoval();
            DeleteRowsSafely([&] { Tree().DeleteRow(row); });
        }
        factory->RemoveUnit(unit);
        RepublishWithoutRemoved();
    }
    NoteListChanged();
    if (unitToPlayAfterRemovalId_) {
        // Looked up again: it may have gone meanwhile (it may even be the unit just removed).
        const UnitRef play = factory->FindUnitRef(unitToPlayAfterRemovalId_);
        unitToPlayAfterRemovalId_ = 0;
        if (play)
            if (CAudio* audio = GetAudio()) audio->Play(play);
    }
    RaiseSkinEvent("OnRecalcSliderRange", 0, 0);
    RequestReindex(2, 0, 0);
    return 1;
}

// ---------------------------------------------------------------------------------------------
// Selecting

void CPlaylistView::SelectCurrent() {
    CUnitFactoryMgr* manager = GetUnitFactoryMgr();
    FACTORY_UNIT_INFO* active = manager ? manager->GetActiveUnit(FALSE) : nullptr;
    CPlaylistTree& tree = Tree();
    const HTREEITEM row = playlist_view::RowOf(tree, active);
    if (!row || !tree.hwnd()) {
        MavrinMsgBox(hwnd(), kMsgIconInfo, HostString(IDS_NOTHING_PLAYING).c_str(), 1);
        return;
    }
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
    // The rows that move: selected rows without a moving ancestor (they travel with it), in
    // visible order.
    std::vector<HTREEITEM> tops;
    std::set<HTREEITEM> topSet;
    for (HTREEITEM row : selected) {
        if (HasAncestorIn(tree, row, topSet)) continue;
        tops.push_back(row);
        topSet.insert(row);
    }
    bool sameLevel = true;
    for (HTREEITEM row : tops) sameLevel = sameLevel && tree.GetParentItem(row) == parent;
    HTREEITEM firstNew = nullptr;
    HTREEITEM lastNew = nullptr;
    tree.SetRedraw(FALSE);
    const bool moved = sameLevel ? ReorderLevel(parent, after, tops) : CopySelection(parent, after, tops, &firstNew, &lastNew);
    tree.SetRedraw(TRUE);
    if (!moved) return 0;
    if (sameLevel) {
        firstNew = tops.front();
        lastNew = tops.back();
    }
    NoteListChanged();
    RaiseSkinEvent("OnRecalcSliderRange", 0, 0);
    RequestReindex(2, 0, 0);
    CentreOnItem(firstNew);
    tree.SelectRange(firstNew, lastNew, TRUE, FALSE);
    SendCallFunction("remote", 0x8649, 0, 0);
    return 1;
}

bool CPlaylistView::ReorderLevel(HTREEITEM parent, HTREEITEM after, const std::vector<HTREEITEM>& tops) {
    // Every moving row is already on the drop's level: the level is put in its new order in one
    // step, rows and handles kept, where copying each row there and deleting the old one would
    // cost the control a search of its item list per row. The rows, the host's list and the
    // units' fields end up as the copies would leave them.
    CPlaylistTree& tree = Tree();
    CUnitFactory* factory = GetUnitFactory();
    const bool folderView = viewMode_.load() == 0;
    const std::set<HTREEITEM> moving(tops.begin(), tops.end());
    std::vector<HTREEITEM> order;
    if (after == TVI_FIRST) order.insert(order.end(), tops.begin(), tops.end());
    bool placed = after == TVI_FIRST;
    for (HTREEITEM row = parent ? tree.GetChildItem(parent) : tree.GetRootItem(); row; row = tree.GetNextSiblingItem(row)) {
        if (!moving.count(row)) order.push_back(row);
        if (row == after) {
            order.insert(order.end(), tops.begin(), tops.end());
            placed = true;
        }
    }
    if (!placed) order.insert(order.end(), tops.begin(), tops.end());

    // The host: the moving units and those below them, in the rows' order, in one run.
    FACTORY_UNIT_INFO* parentUnit = parent ? tree.RowUnit(parent) : nullptr;
    FACTORY_UNIT_INFO* anchor = (after == TVI_FIRST || after == TVI_LAST) ? parentUnit : tree.RowUnit(after);
    std::vector<FACTORY_UNIT_INFO*> run;
    std::vector<HTREEITEM> pending;
    for (HTREEITEM top : tops) {
        FACTORY_UNIT_INFO* unit = tree.RowUnit(top);
        if (!unit || (unit->nodeKind != kNodeFile && unit->nodeKind != kNodeFolder)) continue;
        if (run.empty() && (after == TVI_FIRST || after == TVI_LAST)) {
            unit->insertAfter = after == TVI_FIRST ? kInsertFirst : kInsertLast;
            if (!folderView) factory->SetUnitParentID(unit, 0);
        } else if (!folderView) {
            // In file view a unit takes the folder of the unit it now follows.
            FACTORY_UNIT_INFO* previous = run.empty() ? anchor : run.back();
            if (previous) factory->SetUnitParentID(unit, previous->parentId);
        }
        if (folderView) factory->SetUnitParentID(unit, parentUnit ? parentUnit->unitId : 0);
        run.push_back(unit);
        // Below a folder, in pre-order; the folder's rows keep their parent.
        pending.assign(1, tree.GetChildItem(top));
        while (!pending.empty()) {
            HTREEITEM row = pending.back();
            pending.pop_back();
            if (!row) continue;
            pending.push_back(tree.GetNextSiblingItem(row));
            if (FACTORY_UNIT_INFO* below = tree.RowUnit(row)) run.push_back(below);
            pending.push_back(tree.GetChildItem(row));
        }
    }
    if (run.empty() || !tree.ReorderChildren(parent, order)) return false;
    factory->WedgeDynamicUnits(run, anchor);
    // Once wedged, the host's list order is the truth (see CopyItemTo).
    for (FACTORY_UNIT_INFO* unit : run) unit->insertAfter = kInsertLast;
    return true;
}

bool CPlaylistView::CopySelection(HTREEITEM parent, HTREEITEM after, const std::vector<HTREEITEM>& tops,
                                  HTREEITEM* firstNew, HTREEITEM* lastNew) {
    CPlaylistTree& tree = Tree();
    int number = 1;
    std::vector<HTREEITEM> moved;
    for (HTREEITEM row : tops) {
        HTREEITEM copy = CopyItemTo(row, parent, after, number, true);
        if (!copy) continue;
        after = copy;
        if (!*firstNew) *firstNew = copy;
        *lastNew = copy;
        moved.push_back(row);
    }
    if (!*firstNew) return false;
    DeleteRowsSafely([&] {
        for (HTREEITEM row : moved) tree.DeleteRow(row);
    });
    return true;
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
        HTREEITEM created = tree.InsertRow(unit->rowMask, " ", 0, 0, unit->rowState, unit->rowStateMask, unit,
                                           parent ? parent : TVI_ROOT, insertAfter);
        if (!created) continue;
        if (folderView) factory->SetUnitParentID(unit, parentUnit ? parentUnit->unitId : 0);
        tree.SetRowUnit(created, unit);
        factory->SetUnitHandle(unit, created);
        tree.SetRowNodeKind(created, unit->nodeKind);
        tree.SetRowText(created, 0, unit->nodeKind == kNodeFile ? std::to_string(number++).c_str() : " ");
        tree.SetRowText(created, 1, unit->title.get().c_str());
        tree.SetRowText(created, 2, unit->secondText.get().c_str());
        factory->WedgeDynamicUnit(unit, anchor);
        // Once wedged, the host's list order is the truth: a first-in-folder marker left in the
        // unit would put it first again at every rebuild (first of the whole list in file view).
        unit->insertAfter = kInsertLast;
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
