/*
 * Hands out memory cells of one size and alignment, fixed by the first request that Serves
 * accepts. Allocate and Free use cells_ unchecked, so they may be called only after Serves has
 * returned true.
 */
#include "tree/CellPool.h"

#include <algorithm>
#include <mutex>

namespace tree {

bool CCellPool::Serves(size_t size, size_t align) noexcept {
    // The slabs come aligned for any fundamental type; a cell also holds a free-list link.
    if (align > alignof(std::max_align_t) || size == 0 || size >= (size_t(1) << 32)) return false;
    const size_t kind = size << 8 | align;
    if (kind_.load(std::memory_order_acquire) == 0) {
        std::lock_guard<base::SrwLock> hold(lock_);
        if (kind_.load(std::memory_order_relaxed) == 0) {
            const size_t step = std::max(align, alignof(void*));
            // Rounds up to a multiple of step: with 8-byte pointers, size 20 and align 4 give step
            // 8 and a 24-byte cell.
            const size_t cell = (std::max(size, sizeof(void*)) + step - 1) / step * step;
            cells_ = std::unique_ptr<base::CBlockPool>(new (std::nothrow) base::CBlockPool(cell, cellsPerSlab_));
            if (!cells_) return false;
            // Stored last: a thread that sees a non-zero kind also sees cells_ ready.
            kind_.store(kind, std::memory_order_release);
        }
    }
    return kind_.load(std::memory_order_acquire) == kind;
}

void* CCellPool::Allocate() {
    void* cell = cells_->Allocate();
    if (!cell) throw std::bad_alloc();
    return cell;
}

void CCellPool::Free(void* cell) noexcept { cells_->Free(cell); }

}  // namespace tree
