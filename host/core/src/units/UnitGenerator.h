#pragma once
// The generator: one worker thread at a time takes the queued open requests in order, turns
// each into units, hands them to the factory and tells "playlist" (0x8515). The working flag
// counts queued and running requests; it drops for a request before its 0x8515 goes out, so
// that the view, which refuses list changes while the generator works, can load at once.
#include <atomic>
#include <deque>
#include <string>
#include <vector>

#include "base/Lock.h"
#include "roDivuzi.h"

namespace rodivuzi {

struct GeneratorJob {
    enum class Kind { kPaths, kOnline, kPlaylist, kFavourite, kSort };
    Kind kind = Kind::kPaths;
    std::vector<std::wstring> paths;  // kPaths; kPlaylist: the one file
    std::vector<PCUBEUNIT> online;    // kOnline
    std::string name;                 // kFavourite
    int sortKey = 0;                  // kSort
    BOOL play = FALSE;
    BOOL replace = FALSE;             // kPlaylist: the list is replaced, the view rebuilds
    UINT insertAfter = kInsertLast;   // unit ID, kInsertFirst or kInsertLast
    UINT parentId = 0;                // folder the new top-level units go into
    bool parentFromAnchor = false;    // the units go beside the insert-after unit, in its folder
};

class CUnitGenerator {
public:
    static CUnitGenerator& Instance();

    // False when the worker cannot be started; the request is dropped then.
    bool Enqueue(GeneratorJob job);
    bool IsWorking() const { return pending_.load() > 0; }

private:
    CUnitGenerator() = default;
    static DWORD WINAPI ThreadEntry(void* self);
    void Run();
    void Process(GeneratorJob& job);

    base::CriticalSection lock_;
    std::deque<GeneratorJob> queue_;
    bool running_ = false;
    std::atomic<int> pending_{0};
};

}  // namespace rodivuzi
