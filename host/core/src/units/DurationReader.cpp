#include "units/DurationReader.h"

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "base/PlatformPath.h"
#include "base/Text.h"
#include "base/Thread.h"
#include "hooks/HookPoints.h"
#include "units/HostMessages.h"
#include "units/UnitFactoryImpl.h"
#include "units/UnitGenerator.h"
#include "vaZuvevi.h"

namespace rodivuzi {
namespace {

constexpr DWORD kPollMs = 100;
// A waiting list that has not moved for this long has no load coming for it.
constexpr DWORD kStallMs = 30000;
constexpr DWORD kTellMs = 250;

// The tag parser, loaded from the core library's own folder (never from the search path) the
// first time it is needed. Without it the reader reads nothing and rows keep their lazy reading.
struct TagParserCalls {
    TagParserHandle (*open)(const char*) = nullptr;
    const char* (*fileInfo)(TagParserHandle, int) = nullptr;
    void (*close)(TagParserHandle) = nullptr;
    bool ok() const { return open && fileInfo && close; }
};

const TagParserCalls& TagParser() {
    static const TagParserCalls calls = [] {
        TagParserCalls found;
        HMODULE self = nullptr;
        if (!::GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                                  reinterpret_cast<LPCWSTR>(&TagParser), &self))
            return found;
        const std::wstring folder = base::ModuleFolder(self);
        if (folder.empty()) return found;
        const std::wstring library = base::JoinPath(folder, L"vaZuvevi.dll");
        HMODULE parser = ::LoadLibraryExW(library.c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);  // kept for good
        if (!parser) return found;
        found.open = reinterpret_cast<TagParserHandle (*)(const char*)>(::GetProcAddress(parser, "TagParserOpenFile"));
        found.fileInfo =
            reinterpret_cast<const char* (*)(TagParserHandle, int)>(::GetProcAddress(parser, "TagParserGetFileInfo"));
        found.close = reinterpret_cast<void (*)(TagParserHandle)>(::GetProcAddress(parser, "TagParserCloseFile"));
        return found;
    }();
    return calls;
}

UINT ReadSeconds(const std::string& path) {
    const TagParserCalls& parser = TagParser();
    TagParserHandle file = parser.open(path.c_str());
    if (!file) return 0;
    const UINT seconds = static_cast<UINT>(std::strtoul(parser.fileInfo(file, kInfoDuration), nullptr, 10));
    parser.close(file);
    return seconds;
}

}  // namespace

CDurationReader& CDurationReader::Instance() {
    static CDurationReader* reader = new CDurationReader();  // outlives its thread
    return *reader;
}

CDurationReader::CDurationReader() : wake_(::CreateEventW(nullptr, FALSE, FALSE, nullptr)) {}

bool CDurationReader::NeedsDuration(const FACTORY_UNIT_INFO& unit) {
    return unit.nodeKind == kNodeFile && unit.sourceKind == kSourceLocal && unit.duration.load() == 0 &&
           !unit.path.empty();
}

void CDurationReader::Enqueue(UNIT_LIST units) {
    if (stopped_.load() || units.empty() || !TagParser().ok()) return;
    bool start = false;
    {
        // The batch is sorted into the queue on the reader's own thread: the generator only
        // hands it over.
        base::ScopedCriticalSection hold(lock_);
        try {
            const size_t count = units.size();
            batches_.push_back(std::move(units));
            batched_ += count;
        } catch (...) {
            // Out of memory: those rows keep their lazy reading.
        }
        CountLocked();
        if (!running_ && batched_) start = running_ = true;
    }
    enqueuedAt_.store(::GetTickCount());
    if (!start) return;
    HANDLE thread = base::StartPinnedThread(&CDurationReader::ThreadEntry, this);
    if (thread) {
        ::CloseHandle(thread);
        return;
    }
    base::ScopedCriticalSection hold(lock_);
    running_ = false;  // the next batch tries again
}

void CDurationReader::TakeBatchesLocked(std::vector<UnitRef>& dropped) {
    for (UNIT_LIST& batch : batches_) {
        for (UnitRef& unit : batch) {
            // A unit removed meanwhile, or a copy of one already queued, is not read.
            if (!unit->IsRemoved() && queued_.insert(unit.get()).second)
                queue_.push_back(std::move(unit));
            else
                dropped.push_back(std::move(unit));
        }
    }
    batches_.clear();
    batched_ = 0;
    CountLocked();
}

void CDurationReader::Forget(const FACTORY_UNIT_INFO* unit) {
    std::deque<UnitRef> dropped;
    {
        base::ScopedCriticalSection hold(lock_);
        const bool queued = queued_.erase(unit) != 0;
        if (current_ == unit) current_ = nullptr;
        else if (!queued) return;
        CountLocked();
        // Removed units are kept by the queue until it reaches them; when they are most of it,
        // the queue lets them go now.
        if (queue_.size() > 2 * queued_.size() + 1024) {
            std::deque<UnitRef> kept;
            for (UnitRef& entry : queue_)
                if (queued_.count(entry.get())) kept.push_back(std::move(entry));
            queue_.swap(kept);
            dropped.swap(kept);
        }
    }  // what was dropped is released here, outside the lock
}

void CDurationReader::Clear() {
    std::deque<UnitRef> dropped;
    std::vector<UNIT_LIST> droppedBatches;
    {
        base::ScopedCriticalSection hold(lock_);
        dropped.swap(queue_);
        queued_.clear();
        droppedBatches.swap(batches_);
        batched_ = 0;
        current_ = nullptr;
        CountLocked();
    }
    ::SetEvent(wake_.get());
}

void CDurationReader::Stop() {
    stopped_.store(true);
    Clear();
}

void CDurationReader::Reset() {
    Clear();
    known_.Clear();
    stalledWaiting_.store(0);
    SetPace(kSettleMs, kSliceMs);
    stopped_.store(false);
}

DWORD WINAPI CDurationReader::ThreadEntry(void* self) {
    try {
        static_cast<CDurationReader*>(self)->Run();
    } catch (...) {
    }
    return 0;
}

void CDurationReader::Run() {
    // Behind everything else: the processor, and where the platform supports it the disk too.
    ::SetThreadPriority(::GetCurrentThread(), THREAD_PRIORITY_IDLE);
    ::SetThreadPriority(::GetCurrentThread(), THREAD_MODE_BACKGROUND_BEGIN);
    DWORD sliceStart = ::GetTickCount();
    while (UnitRef unit = Next()) {
        if (WaitForQuietList(unit.get())) Read(unit);
        Finish(unit);
        Tell(Pending() == 0);
        // Bounded: after each slice of reading, a rest as long, so that the disk, the platform's
        // services and the user keep at least half of the time.
        const DWORD worked = ::GetTickCount() - sliceStart;
        if (const DWORD slice = sliceMs_.load(); slice && worked >= slice) {
            ::WaitForSingleObject(wake_.get(), std::min<DWORD>(worked, 10 * slice));
            sliceStart = ::GetTickCount();
        }
    }
    ::SetThreadPriority(::GetCurrentThread(), THREAD_MODE_BACKGROUND_END);
}

UnitRef CDurationReader::Next() {
    std::vector<UnitRef> skipped;
    base::ScopedCriticalSection hold(lock_);
    try {
        if (queue_.empty() && !batches_.empty()) TakeBatchesLocked(skipped);
    } catch (...) {
        batches_.clear();  // out of memory: what could not be queued keeps its rows' lazy reading
        batched_ = 0;
        CountLocked();
    }
    while (!queue_.empty()) {
        UnitRef unit = std::move(queue_.front());
        queue_.pop_front();
        if (queued_.erase(unit.get()) && !unit->IsRemoved() && !stopped_.load()) {
            current_ = unit.get();
            CountLocked();
            return unit;
        }
        skipped.push_back(std::move(unit));
    }
    running_ = false;
    // Released after the lock: `skipped` is destroyed after `hold`.
    return UnitRef();
}

void CDurationReader::Finish(const FACTORY_UNIT_INFO* unit) {
    base::ScopedCriticalSection hold(lock_);
    if (current_ == unit) current_ = nullptr;
    CountLocked();
}

bool CDurationReader::IsCurrent(const FACTORY_UNIT_INFO* unit) {
    base::ScopedCriticalSection hold(lock_);
    return current_ == unit;
}

bool CDurationReader::WaitForQuietList(const FACTORY_UNIT_INFO* unit) {
    CUnitFactoryImpl& factory = CUnitFactoryImpl::Instance();
    for (;;) {
        if (stopped_.load() || !IsCurrent(unit)) return false;
        const DWORD now = ::GetTickCount();
        const bool generating = CUnitGenerator::Instance().IsWorking();
        const size_t waiting = factory.GetWaitUnitCount();
        if (generating || (waiting != 0 && waiting != stalledWaiting_.load())) {
            if (generating || waiting != lastWaiting_) {
                lastWaiting_ = waiting;
                movedAt_ = now;
            } else if (now - movedAt_ >= kStallMs) {
                stalledWaiting_.store(waiting);
            }
            busyAt_ = now;
        } else {
            const DWORD settle = settleMs_.load();
            // Still since the later of the last change seen and the last units queued.
            const DWORD quietFor = std::min(now - busyAt_, now - enqueuedAt_.load());
            if (quietFor >= settle) return true;
            ::WaitForSingleObject(wake_.get(), std::min(kPollMs, settle - quietFor));
            continue;
        }
        ::WaitForSingleObject(wake_.get(), kPollMs);
    }
}

void CDurationReader::SetPace(DWORD settleMs, DWORD sliceMs) {
    settleMs_.store(settleMs);
    sliceMs_.store(sliceMs);
}

void CDurationReader::Read(const UnitRef& unit) {
    if (unit->IsRemoved() || unit->duration.load() != 0) return;  // the playlist's rows read it meanwhile
    const std::string& path = unit->path;  // identity field: fixed once the unit is published
    UINT seconds = 0;
    if (std::optional<uint32_t> known = known_.Recall(path)) {
        seconds = *known;
    } else {
        hooks::DurationReadStarting(path.c_str());
        seconds = ReadSeconds(path);
        known_.Remember(path, seconds);
    }
    UINT unknown = 0;
    if (seconds && unit->duration.compare_exchange_strong(unknown, seconds)) unsaid_ = true;
}

void CDurationReader::Tell(bool now) {
    if (!unsaid_ && !now) return;
    const DWORD tick = ::GetTickCount();
    if (!now && tick - lastTold_ < kTellMs) return;
    lastTold_ = tick;
    unsaid_ = false;
    PostCallFunction(kPlaylistTarget, kMsgDurationsRead, Pending(), 0);
}

}  // namespace rodivuzi

extern "C" {

size_t GetPendingDurationCount() { return rodivuzi::CDurationReader::Instance().Pending(); }

void StopDurationReading() { rodivuzi::CDurationReader::Instance().Stop(); }

}  // extern "C"
