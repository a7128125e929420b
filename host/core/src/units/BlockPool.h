#pragma once
// Fixed-size cells carved from large slabs, with a free list. A hundred thousand units and their
// short texts were each a heap block of their own, and the heap's header and rounding cost 13 to
// 17 bytes on every one of them. A freed cell goes back to its pool's free list; the slabs stay
// for the process's life (units may still be released while it ends).
#include <cstddef>
#include <memory>
#include <mutex>
#include <vector>

#include "base/Lock.h"

namespace rodivuzi {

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
    base::SrwLock lock_;
    FreeCell* free_ = nullptr;
    unsigned char* carve_ = nullptr;  // the newest slab's cells not yet handed out
    size_t carveLeft_ = 0;
    std::vector<std::unique_ptr<unsigned char[]>> slabs_;
};

// The pools of unit records and of units' texts (exported in roDivuzi.h as UnitRecordAllocate
// and the rest).
class CUnitPools {
public:
    static CUnitPools& Instance();

    void* AllocateRecord(size_t size) noexcept;
    void FreeRecord(void* record, size_t size) noexcept;
    // A text block of `size` bytes; larger ones than the pools serve come from the heap.
    char* AllocateText(size_t size) noexcept;
    void FreeText(char* block, size_t size) noexcept;

    static constexpr size_t kTextStep = 8;
    static constexpr size_t kMaxPooledText = 128;

private:
    CUnitPools();
    CBlockPool records_;
    std::vector<std::unique_ptr<CBlockPool>> texts_;  // cell sizes kTextStep, 2 * kTextStep, ...
};

}  // namespace rodivuzi
