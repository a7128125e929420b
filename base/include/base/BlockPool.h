#pragma once
// Fixed-size cells carved from large slabs, with a free list. A hundred thousand small records
// were each a heap block of their own, and the heap's header and rounding cost 13 to 17 bytes on
// every one of them. A freed cell goes back to the pool's free list; the slabs go with the pool.
#include <cstddef>
#include <memory>
#include <vector>

#include "base/Lock.h"

namespace base {

class CBlockPool {
public:
    // cellSize: a multiple of the alignment the cells need (at least a pointer's size).
    CBlockPool(size_t cellSize, size_t cellsPerSlab) : cellSize_(cellSize), cellsPerSlab_(cellsPerSlab) {}
    CBlockPool(const CBlockPool&) = delete;
    CBlockPool& operator=(const CBlockPool&) = delete;

    // Null when out of memory.
    void* Allocate() noexcept;
    void Free(void* cell) noexcept;
    size_t CellSize() const { return cellSize_; }

private:
    struct FreeCell {
        FreeCell* next;
    };

    const size_t cellSize_;
    const size_t cellsPerSlab_;
    SrwLock lock_;
    FreeCell* free_ = nullptr;
    unsigned char* carve_ = nullptr;  // the newest slab's cells not yet handed out
    size_t carveLeft_ = 0;
    std::vector<std::unique_ptr<unsigned char[]>> slabs_;
};

}  // namespace base
