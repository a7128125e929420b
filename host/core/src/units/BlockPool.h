#pragma once
// The core's pools of unit records and of their short texts (fixed-size cells carved from large
// slabs: base::CBlockPool). The slabs stay for the process's life (units may still be released
// while it ends).
#include <cstddef>
#include <memory>
#include <vector>

#include "base/BlockPool.h"

namespace rodivuzi {

using base::CBlockPool;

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
