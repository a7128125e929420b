#include "units/UnitGenerator.h"

#include <unordered_set>

#include "units/HostMessages.h"
#include "units/PlaylistLoader.h"
#include "units/UnitBuilder.h"
#include "units/UnitFactoryImpl.h"
#include "units/UnitKinds.h"

namespace rodivuzi {
namespace {

struct Outcome {
    WPARAM source = kLoadAppend;
    FACTORY_UNIT_INFO* play = nullptr;
};

bool IsUnitId(UINT insertAfter) { return insertAfter != 0 && insertAfter != kInsertFirst && insertAfter != kInsertLast; }

// Top-level units of the batch (their folder is not in it) follow one another from the
// requested place; units inside the batch's folders go to the end of their folder.
void ChainInsertAfter(UnitBatch& batch, UINT insertAfter) {
    // Only parents are looked up: a list without folders keeps no set of its IDs.
    std::unordered_set<UINT> parents;
    for (auto& unit : batch)
        if (unit->parentId) parents.insert(unit->parentId);
    std::unordered_set<UINT> ids;  // parents met so far
    UINT previous = insertAfter;
    for (auto& unit : batch) {
        if (!ids.count(unit->parentId)) {
            unit->insertAfter = previous;
            if (previous != kInsertLast) previous = unit->unitId;
        } else {
            unit->insertAfter = kInsertLast;
        }
        if (parents.count(unit->unitId)) ids.insert(unit->unitId);
    }
}

Outcome Build(GeneratorJob& job) {
    CUnitFactoryImpl& factory = CUnitFactoryImpl::Instance();
    if (job.kind == GeneratorJob::Kind::kSort) {
        factory.SortUnits(job.sortKey);
        return Outcome{kLoadRebuild, nullptr};
    }
    UINT insertAfter = job.insertAfter == 0 ? kInsertLast : job.insertAfter;
    UINT parentId = job.parentId;
    if (IsUnitId(insertAfter)) {
        bool found = false;
        UINT anchorParent = factory.ParentIdOf(insertAfter, &found);
        if (!found)
            insertAfter = kInsertLast;  // the anchor went away meanwhile
        else if (job.parentFromAnchor)
            parentId = anchorParent;
    }

    UnitBatch batch;
    CFolderWalk walk;
    switch (job.kind) {
    case GeneratorJob::Kind::kPaths:
        for (const std::wstring& path : job.paths) {
            if (!IsUrl(std::wstring_view(path)) && IsPlaylistFile(path))
                CPlaylistLoader::Read(path, parentId, batch, walk);
            else
                CUnitBuilder::AddPath(path, parentId, batch, walk);
        }
        break;
    case GeneratorJob::Kind::kOnline:
        for (const PCUBEUNIT& record : job.online)
            batch.push_back(CUnitBuilder::MakeOnlineUnit(record.text, record.kind, parentId));
        break;
    case GeneratorJob::Kind::kPlaylist:
        if (!job.paths.empty()) CPlaylistLoader::Read(job.paths.front(), parentId, batch, walk);
        break;
    case GeneratorJob::Kind::kFavourite:
        batch.push_back(CUnitBuilder::MakeFavouriteFolder(job.name, parentId));
        break;
    case GeneratorJob::Kind::kSort:
        break;
    }
    ChainInsertAfter(batch, insertAfter);

    Outcome outcome;
    FACTORY_UNIT_INFO* first = nullptr;
    for (auto& unit : batch)
        if (unit->nodeKind == kNodeFile) {
            first = unit.get();
            break;
        }
    std::vector<FACTORY_UNIT_INFO*> units;
    units.reserve(batch.size());
    for (auto& unit : batch) units.push_back(unit.get());
    if (job.replace) {
        factory.RetireAllUnits();
        outcome.source = kLoadRebuild;
    }
    factory.AddUnits(units);  // ownership passes to the factory
    for (auto& unit : batch) unit.release();

    if (first && (factory.TakeReadyFirst() || job.play)) {
        factory.SetActiveUnit(first);
        outcome.play = first;
    }
    return outcome;
}

}  // namespace

CUnitGenerator& CUnitGenerator::Instance() {
    static CUnitGenerator* generator = new CUnitGenerator();  // outlives any worker
    return *generator;
}

bool CUnitGenerator::Enqueue(GeneratorJob job) {
    base::ScopedCriticalSection hold(lock_);
    queue_.push_back(std::move(job));
    ++pending_;
    if (running_) return true;
    running_ = true;
    HANDLE thread = ::CreateThread(nullptr, 0, &CUnitGenerator::ThreadEntry, this, 0, nullptr);
    if (!thread) {
        running_ = false;
        queue_.pop_back();
        --pending_;
        return false;
    }
    ::CloseHandle(thread);
    return true;
}

DWORD WINAPI CUnitGenerator::ThreadEntry(void* self) {
    try {
        static_cast<CUnitGenerator*>(self)->Run();
    } catch (...) {
    }
    return 0;
}

void CUnitGenerator::Run() {
    for (;;) {
        GeneratorJob job;
        {
            base::ScopedCriticalSection hold(lock_);
            if (queue_.empty()) {
                running_ = false;
                return;
            }
            job = std::move(queue_.front());
            queue_.pop_front();
        }
        Process(job);
    }
}

void CUnitGenerator::Process(GeneratorJob& job) {
    Outcome outcome;
    try {
        outcome = Build(job);
    } catch (...) {
        // Out of memory while walking: what was committed is announced, the rest is dropped.
    }
    // Working until the view has taken the announcement: its load counts as busy from then on,
    // so the list never looks settled while it is about to change.
    SendCallFunction(kPlaylistTarget, kMsgUnitsReady, outcome.source, 0);
    --pending_;
    if (outcome.play && CUnitFactoryImpl::Instance().IsAlive(outcome.play))
        if (CAudio* audio = GetAudio()) audio->Play(outcome.play);
}

}  // namespace rodivuzi
