// Undo and redo of list edits, and the removal of duplicate and dead entries. The history
// compares the host's full list as it settles after each change, so every edit is a step however
// it was made; taking a step back or doing it again is one rearrangement of the host's list
// (ArrangeUnits) followed by the rows: put in place in steps where only rows come
// (PlaylistViewArrange.cpp), else rebuilt.
#include <algorithm>
#include <map>
#include <unordered_map>
#include <unordered_set>

#include "PlaylistView.h"

#include "base/FlatHash.h"
#include "base/Text.h"
#include "res/resource.h"

using playlist_view::FlagScope;
using playlist_view::Shared;

namespace {

// A list still changing is looked at again this soon.
constexpr UINT kRecordRetryMs = 50;

}  // namespace

// ---------------------------------------------------------------------------------------------
// Recording

void CPlaylistView::RecordListEdit() {
    CUnitFactory* factory = GetUnitFactory();
    if (!factory || tornDown_ || !hwnd()) return;
    // A change half done (a load, a removal, the generator at work) is one step with its end.
    if (IsBusy()) {
        ::SetTimer(hwnd(), kRecordEditTimer, kRecordRetryMs, nullptr);
        return;
    }
    ::KillTimer(hwnd(), kRecordEditTimer);
    try {
        // Read before the list: a change while it is taken shows at the next look.
        const UINT revision = factory->ListRevision();
        if (!undo_.Current(revision)) undo_.Record(playlist_view::TakeListState(*factory), revision);
    } catch (...) {
        // Without memory for the comparison the history starts again from here.
        undo_.Rebase({});
    }
    if (!selectAfterRebuild_.empty()) {
        std::vector<UINT> ids;
        ids.swap(selectAfterRebuild_);
        SelectUnitsById(ids);
    }
}

void CPlaylistView::RebaseHistory() {
    CUnitFactory* factory = GetUnitFactory();
    if (!factory || tornDown_) return;
    if (hwnd()) ::KillTimer(hwnd(), kRecordEditTimer);
    try {
        const UINT revision = factory->ListRevision();
        undo_.Rebase(playlist_view::TakeListState(*factory), revision);
    } catch (...) {
        undo_.Rebase({});
    }
}

bool CPlaylistView::CanUndo() {
    if (!IsBusy()) RecordListEdit();
    return undo_.CanUndo();
}

bool CPlaylistView::CanRedo() {
    if (!IsBusy()) RecordListEdit();
    return undo_.CanRedo();
}

// ---------------------------------------------------------------------------------------------
// Undo and redo

int CPlaylistView::Undo() { return StepHistory(true); }

int CPlaylistView::Redo() { return StepHistory(false); }

int CPlaylistView::StepHistory(bool undo) {
    auto& shared = Shared();
    CUnitFactory* factory = GetUnitFactory();
    if (!factory || !Tree().hwnd() || tornDown_ || IsBusy()) return 0;
    // An edit not yet recorded is the newest step.
    RecordListEdit();
    if (undo ? !undo_.CanUndo() : !undo_.CanRedo()) return 0;
    if (undo && undo_.UndoDeletedFiles()) {
        const size_t depth = undo_.UndoDepth();
        if (MavrinMsgBox(nullptr, kMsgIconInfo, HostString(IDS_UNDO_KEEPS_FILES).c_str(), 2) != 1) return 0;
        // The box ran a message loop: the list may have changed meanwhile.
        if (IsBusy()) return 0;
        RecordListEdit();
        if (undo_.UndoDepth() != depth || !undo_.UndoDeletedFiles()) return 0;
    }
    std::vector<UNIT_PLACE> order;
    std::vector<FACTORY_UNIT_INFO*> placed;
    try {
        if (!undo_.Plan(undo, playlist_view::TakeListState(*factory), order)) return 0;
    } catch (...) {
        return 0;
    }
    bool stepping = false;
    {
        // The list counts as busy until its rows have followed: here, or at the last of the steps
        // that put them in place (the flag is handed over to them).
        FlagScope removing(shared.removing);
        StopPassesForRemoval();
        ClearSearchState();
        if (!factory->ArrangeUnits(order, &placed)) {
            // A step the host refuses would be refused every time: the history starts again.
            RebaseHistory();
            return 0;
        }
        order.clear();
        // The host's list has changed: whatever happens now, the rows follow it.
        try {
            const UINT revision = factory->ListRevision();
            undo_.Done(undo, placed, playlist_view::TakeListState(*factory), revision);
            selectAfterRebuild_ = undo_.LastChangedIds();
        } catch (...) {
            undo_.Rebase({});
            selectAfterRebuild_.clear();
        }
        RepublishWithoutRemoved();
        stepping = StartRowArrangement();
        if (stepping) removing.HandOver();
    }
    if (stepping) return 1;
    // The rows follow with a rebuild; the units are selected once it is in.
    if (shared.loading.load()) shared.abortLoad.store(true);
    StartLoad(1, 0);
    return 1;
}

void CPlaylistView::SelectUnitsById(const std::vector<UINT>& ids) {
    CPlaylistTree& tree = Tree();
    CUnitFactory* factory = GetUnitFactory();
    if (!factory || !tree.hwnd() || ids.empty()) return;
    // The IDs come in the list's order: one walk of the list finds their rows in that order,
    // where a look-up an ID would take the host's lock as many times.
    base::FlatHashSet<UINT> wanted;
    wanted.reserve(ids.size());
    for (UINT id : ids) wanted.insert(id);
    std::vector<HTREEITEM> rows;
    rows.reserve(ids.size());
    for (const UnitRef& unit : factory->GetAllUnitRefs())
        if (wanted.count(unit->unitId))
            if (const HTREEITEM row = playlist_view::RowOf(tree, unit)) rows.push_back(row);
    if (rows.empty()) return;
    tree.SelectAll(FALSE);
    CentreOnItem(rows.front());
    tree.SetItemState(rows.front(), TVIS_SELECTED, TVIS_SELECTED);
    tree.FocusItem(rows.front());
    tree.SelectRows(rows);
}

// ---------------------------------------------------------------------------------------------
// Duplicates and dead entries

struct CPlaylistView::ScanResult {
    base::CriticalSection lock;
    std::vector<UINT> doomed;  // unit IDs, in list order
    bool done = false;
    std::atomic<bool> cancel{false};  // the view is going: the scan stops and its outcome is dropped
};

struct CPlaylistView::ScanBlock {
    HWND notify = nullptr;
    bool dead = false;
    UNIT_LIST units;  // the host's full list when the scan began
    std::shared_ptr<ScanResult> result;
    playlist_view::WorkerScope scope;
};

namespace {

std::wstring PathOf(const FACTORY_UNIT_INFO& unit) {
    return unit.hasWidePath && !unit.widePath.empty() ? unit.widePath : base::ToWide(unit.path);
}

// The unit is a file on this machine's volumes, or an album or archive member (whose file is
// the archive): what "dead" can be said of.
bool HasLocalFile(const FACTORY_UNIT_INFO& unit) {
    return unit.nodeKind == kNodeFile && (unit.sourceKind == kSourceLocal || unit.sourceKind == kSourceArchive);
}

// "X:\" or "\\server\share\" of an absolute path; empty for any other path.
std::wstring VolumeRoot(const std::wstring& path) {
    if (path.size() >= 3 && path[1] == L':' && (path[2] == L'\\' || path[2] == L'/')) return path.substr(0, 3);
    if (path.size() > 2 && path[0] == L'\\' && path[1] == L'\\') {
        const size_t server = path.find(L'\\', 2);
        if (server == std::wstring::npos) return {};
        const size_t share = path.find(L'\\', server + 1);
        return share == std::wstring::npos ? path + L'\\' : path.substr(0, share + 1);
    }
    return {};
}

// Dead: the file is not there while its volume is. A drive unplugged or a share out of reach
// keeps its entries, and so does a file the system will not tell about (no access).
class DeadFileCheck {
public:
    bool IsDead(const std::wstring& path) {
        const std::wstring root = VolumeRoot(path);
        if (root.empty() || path.size() >= 32767) return false;
        auto known = volumes_.find(root);
        if (known == volumes_.end())
            known = volumes_.emplace(root, ::GetFileAttributesW(root.c_str()) != INVALID_FILE_ATTRIBUTES).first;
        if (!known->second) return false;
        const std::wstring name = path.size() >= MAX_PATH ? L"\\\\?\\" + path : path;
        if (::GetFileAttributesW(name.c_str()) != INVALID_FILE_ATTRIBUTES) return false;
        const DWORD error = ::GetLastError();
        return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND;
    }

private:
    std::map<std::wstring, bool> volumes_;
};

std::wstring FoldedPath(const std::wstring& path) {
    std::wstring folded = path;
    for (wchar_t& c : folded)
        if (c == L'/') c = L'\\';
    if (!folded.empty())
        ::CharUpperBuffW(folded.data(), static_cast<DWORD>(folded.size()));
    return folded;
}

}  // namespace

int CPlaylistView::RemoveDuplicates() { return StartScan(false); }

int CPlaylistView::RemoveDeadEntries() { return StartScan(true); }

int CPlaylistView::StartScan(bool dead) {
    auto& shared = Shared();
    CUnitFactory* factory = GetUnitFactory();
    if (!factory || !Tree().hwnd() || tornDown_ || IsBusy() || !locks_) return 0;
    auto block = std::make_unique<ScanBlock>();
    block->notify = hwnd();
    block->dead = dead;
    block->units = factory->GetAllUnitRefs();
    block->result = std::make_shared<ScanResult>();
    // The list counts as busy (a removal runs) until the outcome has been applied.
    shared.removing.store(true);
    scan_ = block->result;
    if (!playlist_view::StartWorker(std::move(block), &CPlaylistView::ScanWorker)) {
        scan_.reset();
        shared.removing.store(false);
        return 0;
    }
    return 1;
}

void CPlaylistView::ScanWorker(ScanBlock& block) {
    std::vector<UINT> doomed;
    std::unordered_set<UINT> gone;
    try {
        if (block.dead) {
            DeadFileCheck check;
            for (const UnitRef& unit : block.units) {
                if (block.result->cancel.load()) break;
                if (HasLocalFile(*unit) && check.IsDead(PathOf(*unit))) gone.insert(unit->unitId);
            }
        } else {
            std::unordered_set<std::wstring> seen;
            for (const UnitRef& unit : block.units) {
                if (unit->nodeKind != kNodeFile) continue;
                const std::wstring path = PathOf(*unit);
                if (path.empty()) continue;
                if (!seen.insert(FoldedPath(path)).second) gone.insert(unit->unitId);
            }
        }
        // A folder whose every unit goes, goes with them (a folder empty before stays).
        std::unordered_map<UINT, std::pair<size_t, size_t>> folders;  // units below, of them going
        for (const UnitRef& unit : block.units)
            if (unit->nodeKind == kNodeFolder) folders.emplace(unit->unitId, std::make_pair(0, 0));
        std::unordered_map<UINT, UINT> parentOf;
        for (const UnitRef& unit : block.units) parentOf.emplace(unit->unitId, unit->parentId.load());
        for (const UnitRef& unit : block.units) {
            if (unit->nodeKind != kNodeFile) continue;
            const bool going = gone.count(unit->unitId) != 0;
            UINT parent = parentOf.count(unit->unitId) ? parentOf[unit->unitId] : 0;
            for (int depth = 0; parent && depth < 4096; ++depth) {
                auto folder = folders.find(parent);
                if (folder == folders.end()) break;
                ++folder->second.first;
                if (going) ++folder->second.second;
                auto up = parentOf.find(parent);
                parent = up == parentOf.end() ? 0 : up->second;
            }
        }
        for (const auto& [id, counts] : folders)
            if (counts.first > 0 && counts.first == counts.second) gone.insert(id);
        for (const UnitRef& unit : block.units)
            if (gone.count(unit->unitId)) doomed.push_back(unit->unitId);
    } catch (...) {
        doomed.clear();
    }
    block.units.clear();
    {
        base::ScopedCriticalSection hold(block.result->lock);
        block.result->doomed.swap(doomed);
        block.result->done = true;
    }
    ::PostMessageW(block.notify, kMsgScanDone, 0, 0);
}

void CPlaylistView::CancelScan() {
    if (scan_) scan_->cancel.store(true);
}

void CPlaylistView::DropScan() {
    if (!scan_) return;
    scan_.reset();
    Shared().removing.store(false);
}

LRESULT CPlaylistView::OnScanDone(WPARAM, LPARAM) {
    auto& shared = Shared();
    std::shared_ptr<ScanResult> result = std::move(scan_);
    if (!result) return 0;
    std::vector<UINT> doomed;
    {
        base::ScopedCriticalSection hold(result->lock);
        if (!result->done) return 0;
        doomed.swap(result->doomed);
    }
    CUnitFactory* factory = GetUnitFactory();
    CPlaylistTree& tree = Tree();
    if (!factory || tornDown_ || result->cancel.load() || !tree.hwnd() || doomed.empty()) {
        shared.removing.store(false);
        return 0;
    }
    {
        // The flag set when the scan began is this removal's.
        struct Release {
            std::atomic<bool>& flag;
            ~Release() { flag.store(false); }
        } release{shared.removing};
        // Units removed meanwhile are passed over. A folder's row takes its rows with it, so
        // rows below a folder row that goes are not removed again.
        std::vector<HTREEITEM> rows;
        std::vector<UnitRef> rowless;
        for (UINT id : doomed) {
            const UnitRef unit = factory->FindUnitRef(id);
            if (!unit) continue;
            if (const HTREEITEM row = playlist_view::RowOf(tree, unit))
                rows.push_back(row);
            else
                rowless.push_back(unit);  // a folder unit in file view
        }
        const std::unordered_set<HTREEITEM> rowSet(rows.begin(), rows.end());
        std::vector<HTREEITEM> tops;
        for (HTREEITEM row : rows)
            if (!rowSet.count(tree.GetParentItem(row))) tops.push_back(row);
        std::vector<FileToDelete> files;
        RemoveRows(tops, false, files);
        std::vector<FACTORY_UNIT_INFO*> units(rowless.begin(), rowless.end());
        factory->RemoveUnits(units);
        RepublishWithoutRemoved();
    }
    NoteListChanged();
    RaiseSkinEvent("OnRecalcSliderRange", 0, 0);
    RequestReindex(2, 1, 0);
    return 0;
}
