#pragma once
// What the process's heaps hold: the bytes of the blocks in use (as asked for), their number,
// the heaps' own overhead for them and the committed room no block uses. Tells how much of the
// memory a list holds is its data and how much the heaps' headers, rounding and holes.
#include <windows.h>

#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <map>
#include <vector>

namespace bench {

struct HeapCensus {
    double busyBytes = 0;
    double busyBlocks = 0;
    double overhead = 0;   // headers and rounding of the blocks in use
    double freeBytes = 0;  // committed, in no block
    std::map<size_t, double> bySize;  // block size -> number of blocks
};

inline HeapCensus TakeHeapCensus() {
    HeapCensus census;
    std::vector<HANDLE> heaps(::GetProcessHeaps(0, nullptr) + 16);
    heaps.resize(::GetProcessHeaps(static_cast<DWORD>(heaps.size()), heaps.data()));
    for (HANDLE heap : heaps) {
        if (!::HeapLock(heap)) continue;
        PROCESS_HEAP_ENTRY entry{};
        while (::HeapWalk(heap, &entry)) {
            if (entry.wFlags & PROCESS_HEAP_ENTRY_BUSY) {
                census.busyBytes += entry.cbData;
                census.busyBlocks += 1;
                census.overhead += entry.cbOverhead;
                census.bySize[entry.cbData] += 1;
            } else if (!(entry.wFlags & (PROCESS_HEAP_REGION | PROCESS_HEAP_UNCOMMITTED_RANGE))) {
                census.freeBytes += entry.cbData;
            }
        }
        ::HeapUnlock(heap);
    }
    return census;
}

// The block sizes that grew most between two censuses, by bytes: which parts hold the memory.
inline void PrintHeapDiff(const HeapCensus& a, const HeapCensus& b, size_t lines) {
    std::vector<std::pair<double, size_t>> rows;
    for (auto& [size, n] : b.bySize) {
        auto it = a.bySize.find(size);
        double d = n - (it == a.bySize.end() ? 0 : it->second);
        if (d != 0) rows.push_back({d * static_cast<double>(size), size});
    }
    std::sort(rows.rbegin(), rows.rend());
    for (size_t i = 0; i < rows.size() && i < lines; ++i)
        std::printf("    blocks of %8zu bytes: %+9.0f, %+8.2f MB\n", rows[i].second, rows[i].first / rows[i].second,
                    rows[i].first / (1024.0 * 1024.0));
}

}  // namespace bench
