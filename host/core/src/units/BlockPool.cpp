/*
 * Hands out memory for unit records and short texts from pools of fixed-size cells, and from the
 * heap for sizes the pools do not serve. The size alone decides where a block comes from and where
 * it goes back, and it is not stored with the block. Callers must therefore free with the same
 * size they allocated with.
 */
#include "units/BlockPool.h"

#include <new>

#include "roDivuzi.h"

namespace rodivuzi {

namespace {
// Rounds up to a multiple of 16: 100 bytes would become 112, and 112 would stay.
constexpr size_t kRecordCell = (sizeof(FACTORY_UNIT_INFO) + 15) / 16 * 16;
constexpr size_t kRecordsPerSlab = 1024;
constexpr size_t kTextSlabBytes = 64 * 1024;
}  // namespace

CUnitPools& CUnitPools::Instance() {
    // Never destroyed: units outlive every static of this library.
    static CUnitPools* pools = new CUnitPools();
    return *pools;
}

CUnitPools::CUnitPools() : records_(kRecordCell, kRecordsPerSlab) {
    // Makes 16 pools for 8, 16 and so on up to 128 bytes. A slab holds 8192 cells of 8 bytes or
    // 512 of 128.
    for (size_t size = kTextStep; size <= kMaxPooledText; size += kTextStep)
        texts_.push_back(std::make_unique<CBlockPool>(size, kTextSlabBytes / size));
}

void* CUnitPools::AllocateRecord(size_t size) noexcept {
    // A record of another size (a module built with another form of the header) is the heap's.
    if (size != sizeof(FACTORY_UNIT_INFO)) return ::operator new(size, std::nothrow);
    return records_.Allocate();
}

void CUnitPools::FreeRecord(void* record, size_t size) noexcept {
    // Must mirror the test in AllocateRecord, or a heap block would end up in the pool.
    if (size != sizeof(FACTORY_UNIT_INFO)) {
        ::operator delete(record);
        return;
    }
    records_.Free(record);
}

char* CUnitPools::AllocateText(size_t size) noexcept {
    // Zero would wrap in the index calculation below; FreeText accepts the null returned here.
    if (size == 0) return nullptr;
    if (size > kMaxPooledText) return new (std::nothrow) char[size];
    // Subtracting 1 keeps exact multiples in their own pool: 8 gives index 0, 9 gives 1 and 128
    // gives 15.
    return static_cast<char*>(texts_[(size - 1) / kTextStep]->Allocate());
}

void CUnitPools::FreeText(char* block, size_t size) noexcept {
    if (!block) return;
    if (size > kMaxPooledText) {
        delete[] block;
        return;
    }
    texts_[(size - 1) / kTextStep]->Free(block);
}

}  // namespace rodivuzi

extern "C" {

void* UnitRecordAllocate(size_t size) { return rodivuzi::CUnitPools::Instance().AllocateRecord(size); }

void UnitRecordFree(void* record, size_t size) { rodivuzi::CUnitPools::Instance().FreeRecord(record, size); }

char* UnitTextAllocate(size_t size) { return rodivuzi::CUnitPools::Instance().AllocateText(size); }

void UnitTextFree(char* block, size_t size) { rodivuzi::CUnitPools::Instance().FreeText(block, size); }

}  // extern "C"
