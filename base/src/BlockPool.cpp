/*
 * Hands out fixed-size cells carved in turn from larger slabs and reuses freed cells through a
 * list kept inside the cells themselves, with one lock guarding both.
 */
#include "base/BlockPool.h"

#include <mutex>
#include <new>

namespace base {

void* CBlockPool::Allocate() noexcept {
    std::lock_guard<SrwLock> hold(lock_);
    if (free_) {
        FreeCell* cell = free_;
        free_ = cell->next;
        return cell;
    }
    if (carveLeft_ == 0) {
        try {
            // Growing the vector first means the push_back below cannot throw out of this noexcept
            // function; running out of memory ends in nullptr.
            slabs_.reserve(slabs_.size() + 1);
        } catch (...) {
            return nullptr;
        }
        std::unique_ptr<unsigned char[]> slab(new (std::nothrow) unsigned char[cellSize_ * cellsPerSlab_]);
        if (!slab) return nullptr;
        carve_ = slab.get();
        carveLeft_ = cellsPerSlab_;
        slabs_.push_back(std::move(slab));
    }
    void* cell = carve_;
    carve_ += cellSize_;
    --carveLeft_;
    return cell;
}

void CBlockPool::Free(void* cell) noexcept {
    if (!cell) return;
    std::lock_guard<SrwLock> hold(lock_);
    auto* freed = static_cast<FreeCell*>(cell);
    freed->next = free_;
    free_ = freed;
}

}  // namespace base
