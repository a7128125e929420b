#pragma once
// Cells of one size carved from large slabs, with a free list, and an allocator that takes its
// containers' single nodes from them. The row map holds a node for every row: a hundred thousand
// heap blocks cost the heap's header and rounding on each. The slabs go with the pool, once
// every container and node that shares it is gone.
#include <atomic>
#include <cstddef>
#include <memory>
#include <new>

#include "base/BlockPool.h"
#include "base/Lock.h"

namespace tree {

class CCellPool {
public:
    explicit CCellPool(size_t cellsPerSlab) : cellsPerSlab_(cellsPerSlab) {}
    CCellPool(const CCellPool&) = delete;
    CCellPool& operator=(const CCellPool&) = delete;

    // Whether an object of this size and alignment is one of the pool's cells: the first one
    // asked for sets the cells' kind for the pool's life.
    bool Serves(size_t size, size_t align) noexcept;
    // A cell (once Serves said yes); throws std::bad_alloc when out of memory.
    void* Allocate();
    void Free(void* cell) noexcept;

private:
    const size_t cellsPerSlab_;
    std::atomic<size_t> kind_{0};  // size and alignment of what the cells hold; 0 before the first
    base::SrwLock lock_;           // while the first kind is set
    std::unique_ptr<base::CBlockPool> cells_;
};

// Single objects of the node type come from the pool; arrays (a hash table's buckets) and any
// other size from the heap.
template <typename T>
class CellAllocator {
public:
    using value_type = T;

    explicit CellAllocator(size_t cellsPerSlab = 1024) : pool_(std::make_shared<CCellPool>(cellsPerSlab)) {}
    template <typename U>
    CellAllocator(const CellAllocator<U>& other) noexcept : pool_(other.pool_) {}  // NOLINT: rebinding

    T* allocate(size_t n) {
        if (n == 1 && pool_->Serves(sizeof(T), alignof(T)))
            return static_cast<T*>(pool_->Allocate());
        return std::allocator<T>().allocate(n);
    }
    void deallocate(T* p, size_t n) noexcept {
        if (n == 1 && pool_->Serves(sizeof(T), alignof(T)))
            pool_->Free(p);
        else
            std::allocator<T>().deallocate(p, n);
    }

    template <typename U>
    bool operator==(const CellAllocator<U>& other) const noexcept { return pool_ == other.pool_; }
    template <typename U>
    bool operator!=(const CellAllocator<U>& other) const noexcept { return pool_ != other.pool_; }

private:
    template <typename U>
    friend class CellAllocator;
    std::shared_ptr<CCellPool> pool_;
};

}  // namespace tree
