#include "PlayOrder.h"

#include <cstdlib>
#include <ctime>
#include <new>

#include "ViewShared.h"
#include "tree/PlaylistTree.h"

int CPlayOrder::RepeatMode() {
    CConfig* config = GetConfig();
    return config ? config->GetInt(mavrin_config::kRepeatMode, 0) : 0;
}

void CPlayOrder::ClearSource() {
    base::ScopedCriticalSection hold(dataLock_);
    source_.clear();
}

void CPlayOrder::Append(FACTORY_UNIT_INFO* unit) {
    base::ScopedCriticalSection hold(dataLock_);
    source_.push_back(unit);
}

void CPlayOrder::SetSource(std::vector<FACTORY_UNIT_INFO*> units) {
    base::ScopedCriticalSection hold(dataLock_);
    source_.swap(units);
}

size_t CPlayOrder::SourceCount() {
    base::ScopedCriticalSection hold(dataLock_);
    return source_.size();
}

bool CPlayOrder::CollectFolder(std::vector<FACTORY_UNIT_INFO*>& folder, HTREEITEM* folderRow) {
    CUnitFactory* factory = GetUnitFactory();
    CUnitFactoryMgr* manager = GetUnitFactoryMgr();
    FACTORY_UNIT_INFO* active = manager ? manager->GetActiveUnit(TRUE) : nullptr;
    if (!factory || !active || !tree_ || !tree_->hwnd()) return false;
    FACTORY_UNIT_INFO* parent = active->parentId ? factory->FindUnit(active->parentId) : nullptr;
    HTREEITEM start = nullptr;
    *folderRow = nullptr;
    if (parent && parent->hItem) {
        *folderRow = parent->hItem;
        start = tree_->GetChildItem(parent->hItem);
    }
    if (!start) start = tree_->GetRootItem();
    // Siblings only: folders at that level are not entered.
    for (HTREEITEM row = start; row; row = tree_->GetNextSiblingItem(row)) {
        FACTORY_UNIT_INFO* unit = tree_->RowUnit(row);
        if (unit && unit->nodeKind == kNodeFile) folder.push_back(unit);
    }
    return true;
}

void CPlayOrder::RebuildOrder(int keep) {
    if (!GetUnitFactory()) return;
    if (keep) {
        base::ScopedCriticalSection hold(dataLock_);
        if (!shuffled_.empty()) return;
    }
    playlist_view::FlagScope rebuilding(rebuilding_);
    {
        base::ScopedCriticalSection hold(dataLock_);
        shuffled_.clear();
        shuffledIds_.clear();
        folder_.clear();
    }
    // The folder is read from the tree before the lock is taken: the tree answers on its own
    // thread, which may be waiting for this lock in a rebuild of its own.
    const bool folderMode = RepeatMode() == 3;
    std::vector<FACTORY_UNIT_INFO*> folder;
    HTREEITEM folderRow = nullptr;
    try {
        if (folderMode && !CollectFolder(folder, &folderRow)) return;
    } catch (const std::bad_alloc&) {
        return;
    }
    base::ScopedCriticalSection rebuild(lock_);
    try {
        std::vector<FACTORY_UNIT_INFO*> source;
        {
            base::ScopedCriticalSection hold(dataLock_);
            if (folderMode) {
                folder_ = folder;
                folderRow_.store(folderRow);
            } else {
                folderRow_.store(nullptr);
            }
            source = folderMode ? folder : source_;
        }
        const size_t n = source.size();
        if (n == 0) return;
        std::vector<size_t> indexes(n);
        for (size_t i = 0; i < n; ++i) indexes[i] = i;
        std::srand(static_cast<unsigned>(std::time(nullptr)));
        std::vector<FACTORY_UNIT_INFO*> scratch(n, nullptr);
        for (size_t i = 0; i < n; ++i) {
            const size_t r = static_cast<size_t>(std::rand()) % (n - i);
            const size_t destination = indexes[r];
            indexes.erase(indexes.begin() + static_cast<ptrdiff_t>(r));
            scratch[destination] = source[i];
        }
        std::vector<FACTORY_UNIT_INFO*> shuffled;
        std::vector<UINT> ids;
        shuffled.reserve(n);
        ids.reserve(n);
        for (FACTORY_UNIT_INFO* unit : scratch) {
            if (!unit) continue;
            shuffled.push_back(unit);
            ids.push_back(unit->unitId);
        }
        base::ScopedCriticalSection hold(dataLock_);
        shuffled_.swap(shuffled);
        shuffledIds_.swap(ids);
        scratch_.swap(scratch);
        position_.store(0);
    } catch (const std::bad_alloc&) {
        // The order stays empty; queries answer nothing until the next rebuild.
    }
}

bool CPlayOrder::RebuildCheck(int mode) {
    if (mode != 3 && mode == builtForMode_.load()) return true;
    CUnitFactory* factory = GetUnitFactory();
    FACTORY_UNIT_INFO* active = factory ? factory->GetActiveUnit() : nullptr;
    if (!active) return false;
    HTREEITEM parentRow = (active->hItem && tree_) ? tree_->GetParentItem(active->hItem) : nullptr;
    if (parentRow == folderRow_.load() && mode == builtForMode_.load()) return true;
    RebuildOrder(0);
    builtForMode_.store(mode);
    return true;
}

bool CPlayOrder::Snapshot(int* position, size_t* count) {
    if (!GetUnitFactory() || rebuilding_.load()) return false;
    base::ScopedCriticalSection hold(dataLock_);
    if (shuffled_.empty()) return false;
    *position = position_.load();
    *count = shuffled_.size();
    if (*position < 0 || static_cast<size_t>(*position) >= *count) *position = 0;
    return true;
}

FACTORY_UNIT_INFO* CPlayOrder::UnitAt(size_t i) {
    CUnitFactory* factory = GetUnitFactory();
    if (!factory) return nullptr;
    UINT id = 0;
    {
        base::ScopedCriticalSection hold(dataLock_);
        if (i >= shuffledIds_.size()) return nullptr;
        id = shuffledIds_[i];
    }
    // The unit may have been removed since the rebuild; its ID tells.
    return factory->FindUnit(id);
}

FACTORY_UNIT_INFO* CPlayOrder::PeekPrevious(int past) {
    int p = 0;
    size_t n = 0;
    if (!Snapshot(&p, &n)) return nullptr;
    const int mode = RepeatMode();
    if (mode == 2 && !past) {
        CUnitFactory* factory = GetUnitFactory();
        return factory ? factory->GetActiveUnit() : nullptr;
    }
    if (p > 0) return UnitAt(static_cast<size_t>(p - 1));
    return (mode == 1 || mode == 3) ? UnitAt(n - 1) : nullptr;
}

FACTORY_UNIT_INFO* CPlayOrder::PeekNext(int past) {
    int p = 0;
    size_t n = 0;
    if (!Snapshot(&p, &n)) return nullptr;
    const int mode = RepeatMode();
    if (mode == 2 && !past) {
        CUnitFactory* factory = GetUnitFactory();
        return factory ? factory->GetActiveUnit() : nullptr;
    }
    if (static_cast<size_t>(p) + 1 < n) return UnitAt(static_cast<size_t>(p) + 1);
    return (mode == 1 || mode == 2 || mode == 3) ? UnitAt(0) : nullptr;
}

FACTORY_UNIT_INFO* CPlayOrder::StepBack(int) {
    const int mode = RepeatMode();
    if (!RebuildCheck(mode)) return nullptr;
    int p = 0;
    size_t n = 0;
    if (!Snapshot(&p, &n)) return nullptr;
    if (p > 0) {
        position_.store(p - 1);
        return UnitAt(static_cast<size_t>(p - 1));
    }
    if (mode != 1) return nullptr;
    position_.store(static_cast<int>(n - 1));
    return UnitAt(n - 1);
}

FACTORY_UNIT_INFO* CPlayOrder::StepForward(int past, int stay) {
    const int mode = RepeatMode();
    if (!RebuildCheck(mode)) return nullptr;
    int p = 0;
    size_t n = 0;
    if (!Snapshot(&p, &n)) return nullptr;
    if (mode == 2 && !past) {
        CUnitFactory* factory = GetUnitFactory();
        return factory ? factory->GetActiveUnit() : nullptr;
    }
    if (static_cast<size_t>(p) + 1 < n) {
        position_.store(p + 1);
        return UnitAt(static_cast<size_t>(p) + 1);
    }
    if (mode == 1 || mode == 2 || mode == 3) {
        position_.store(0);
        return UnitAt(0);
    }
    // No repeat: the position stays on the last unit.
    position_.store(static_cast<int>(n - 1));
    return stay ? UnitAt(n - 1) : nullptr;
}

FACTORY_UNIT_INFO* CPlayOrder::CurrentUnit() {
    int p = 0;
    size_t n = 0;
    if (!Snapshot(&p, &n)) return nullptr;
    return UnitAt(static_cast<size_t>(p));
}

std::vector<FACTORY_UNIT_INFO*> CPlayOrder::ShuffledList() {
    base::ScopedCriticalSection hold(dataLock_);
    return shuffled_;
}

void CPlayOrder::Clear() {
    base::ScopedCriticalSection hold(dataLock_);
    source_ = {};
    folder_ = {};
    shuffled_ = {};
    shuffledIds_ = {};
    scratch_ = {};
    folderRow_.store(nullptr);
    position_.store(0);
}
