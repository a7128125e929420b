#include "PlayOrder.h"

#include <cstdlib>
#include <ctime>

void CPlayOrder::ClearSource() {
    base::ScopedCriticalSection hold(lock_);
    source_.clear();
}

void CPlayOrder::Append(FACTORY_UNIT_INFO* unit) {
    base::ScopedCriticalSection hold(lock_);
    source_.push_back(unit);
}

void CPlayOrder::SetSource(std::vector<FACTORY_UNIT_INFO*> units) {
    base::ScopedCriticalSection hold(lock_);
    source_.swap(units);
}

size_t CPlayOrder::SourceCount() {
    base::ScopedCriticalSection hold(lock_);
    return source_.size();
}

void CPlayOrder::RebuildOrder(int keep) {
    if (!GetUnitFactory()) return;
    base::ScopedCriticalSection hold(lock_);
    if (keep && !shuffled_.empty()) return;
    rebuilding_.store(true);
    shuffled_.clear();
    shuffledIds_.clear();
    folder_.clear();
    folderRow_ = nullptr;
    // The repeat-folder source (the active unit's folder) comes with the play-order commands;
    // until then every mode shuffles the whole list.
    const std::vector<FACTORY_UNIT_INFO*>& source = source_;
    const size_t n = source.size();
    if (n > 0) {
        std::vector<size_t> indexes(n);
        for (size_t i = 0; i < n; ++i) indexes[i] = i;
        std::srand(static_cast<unsigned>(std::time(nullptr)));
        scratch_.assign(n, nullptr);
        for (size_t i = 0; i < n; ++i) {
            const size_t left = n - i;
            const size_t r = static_cast<size_t>(std::rand()) % left;
            const size_t destination = indexes[r];
            indexes.erase(indexes.begin() + static_cast<ptrdiff_t>(r));
            scratch_[destination] = source[i];
        }
        shuffled_.reserve(n);
        shuffledIds_.reserve(n);
        for (FACTORY_UNIT_INFO* unit : scratch_) {
            if (!unit) continue;
            shuffled_.push_back(unit);
            shuffledIds_.push_back(unit->unitId);
        }
    }
    position_.store(0);
    rebuilding_.store(false);
}

FACTORY_UNIT_INFO* CPlayOrder::CurrentUnit() {
    CUnitFactory* factory = GetUnitFactory();
    if (!factory || rebuilding_.load()) return nullptr;
    base::ScopedCriticalSection hold(lock_);
    const int p = position_.load();
    if (p < 0 || static_cast<size_t>(p) >= shuffled_.size()) return nullptr;
    // The unit may have been removed since the rebuild; its ID tells.
    return factory->FindUnit(shuffledIds_[static_cast<size_t>(p)]);
}

std::vector<FACTORY_UNIT_INFO*> CPlayOrder::ShuffledList() {
    base::ScopedCriticalSection hold(lock_);
    return shuffled_;
}

void CPlayOrder::Clear() {
    base::ScopedCriticalSection hold(lock_);
    source_ = {};
    folder_ = {};
    shuffled_ = {};
    shuffledIds_ = {};
    scratch_ = {};
    folderRow_ = nullptr;
    position_.store(0);
}
