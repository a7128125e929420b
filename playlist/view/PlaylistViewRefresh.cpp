// Tag refresh of the rows on screen, and the tag reading of single units (host message 0x8524).
// One worker does both, a round at a time: requests that come while it works join its next
// round (TagRequests). Files that cannot be read are remembered until they change.
#include <optional>

#include "PlaylistView.h"
#include "TagReader.h"
#include "TitleRule.h"
#include "base/Text.h"

using playlist_view::FlagScope;
using playlist_view::Shared;
using playlist_view::TagReading;
using playlist_view::TitleSettings;

struct CPlaylistView::RefreshBlock {
    CPlaylistView* view = nullptr;
    std::shared_ptr<playlist_view::WorkerLocks> locks;
    playlist_view::WorkerScope scope;
};

void CPlaylistView::RefreshVisible(int resetTotal, int force) {
    if (!Tree().hwnd() || Tree().RowCount() == 0 || !locks_ || tornDown_) return;
    if (resetTotal) totalSeconds_.store(0);
    auto& shared = Shared();
    // The pass on its way stops after its current row; the next round starts over.
    if (shared.refreshing.load()) shared.refreshGeneration.fetch_add(1);
    if (tagRequests_.AskRefresh(force != 0)) StartTagWorker();
}

void CPlaylistView::ReadUnitTags(FACTORY_UNIT_INFO* unit) {
    if (!unit || unit->sourceKind != kSourceLocal || unit->nodeKind != kNodeFile || !locks_ || tornDown_) return;
    if (tagRequests_.AskRead(unit)) StartTagWorker();
}

void CPlaylistView::StartTagWorker() {
    auto block = std::make_unique<RefreshBlock>();
    block->view = this;
    block->locks = locks_;
    if (!playlist_view::StartWorker(std::move(block), &CPlaylistView::RefreshVisibleRows)) tagRequests_.StartFailed();
}

void CPlaylistView::RefreshVisibleRows(RefreshBlock& block) {
    base::ScopedCriticalSection hold(block.locks->refresh);
    CPlaylistView& view = *block.view;
    while (std::optional<playlist_view::TagRequests::Round> round = view.tagRequests_.Take()) {
        if (!round->units.empty()) view.ReadUnits(round->units);
        if (round->refresh) {
            FlagScope running(Shared().refreshing);
            view.RunRefresh(Shared().refreshGeneration.load(), round->force ? 1 : 0);
        }
    }
}

std::optional<TagReading> CPlaylistView::ReadLocalFile(const std::string& path, const TitleSettings& settings,
                                                       bool titleWanted) {
    // Passes look again at every row without a duration: a file that has none would otherwise
    // be opened at each one.
    if (const std::optional<uint32_t> known = fruitless_.Recall(path))
        if (*known == kUnopenable || !titleWanted) return std::nullopt;
    std::optional<TagReading> reading = playlist_view::ReadTags(path, settings);
    if (!reading)
        fruitless_.Remember(path, kUnopenable);
    else if (reading->seconds == 0)
        fruitless_.Remember(path, kNoDuration);
    return reading;
}

void CPlaylistView::RunRefresh(unsigned generation, int force) {
    auto& shared = Shared();
    CPlaylistTree& tree = Tree();
    if (!tree.hwnd() || tornDown_) return;
    CUnitFactoryMgr* manager = GetUnitFactoryMgr();
    FACTORY_UNIT_INFO* active = manager ? manager->GetActiveUnit(FALSE) : nullptr;
    const TitleSettings settings = playlist_view::HostTitleSettings();
    const std::set<HTREEITEM> removal = RemovalSetCopy();
    auto changed = [&] { return shared.refreshGeneration.load() != generation && !force; };

    // Retagged names are forgotten once the pass is over, so that every visible unit with that
    // file name (in any folder) is read again first.
    std::set<std::string> retaggedSeen;
    struct ForgetNames {
        CPlaylistView* view;
        std::set<std::string>& names;
        ~ForgetNames() {
            base::ScopedCriticalSection hold(view->retaggedLock_);
            for (const std::string& name : names) view->retaggedFileNames_.erase(name);
        }
    } forget{this, retaggedSeen};

    // The rows on screen in one trip, with their units held: a removal meanwhile deletes rows
    // (their texts then go nowhere) but frees no unit this pass reads.
    int budget = static_cast<int>(tree.GetVisibleCount());
    const std::vector<TREE_ROW_SNAPSHOT> rows = tree.SnapshotVisibleRows(static_cast<size_t>(budget) + 1 + removal.size());
    // Files read again change the total: the numbering follows however this pass ends (a newer
    // refresh that stops it finds these files fresh and reads nothing). A numbering pass that
    // has not yet walked the rows reads the new durations anyway.
    bool reread = false;
    struct Renumber {
        CPlaylistView* view;
        const bool& reread;
        ~Renumber() {
            if (reread && Shared().numberingAhead.load() == 0) view->RequestReindex(2, 0, 1);
        }
    } renumber{this, reread};
    for (size_t i = 0; i < rows.size() && budget >= 0; ++i) {
        if (changed()) return;
        const HTREEITEM row = rows[i].item;
        if (removal.count(row)) continue;
        FACTORY_UNIT_INFO* unit = rows[i].unit;
        if (unit && unit->nodeKind == kNodeFile && !unit->IsRemoved()) {
            bool stale = playlist_view::PatternIsStale(*unit, settings.pattern, settings.flags);
            std::string fileName(base::FileNamePart(unit->path));
            if (IsRetagged(fileName)) {
                stale = true;
                retaggedSeen.insert(std::move(fileName));
            }
            if (unit->duration == 0 || stale || force) {
                if (unit->sourceKind == kSourceLocal) {
                    if (RereadLocalFile(row, unit, active, settings, stale)) {
                        reread = true;
                        if (changed()) return;
                    }
                } else {
                    ApplyTitleRule(row, unit);
                }
            }
        }
        --budget;
    }
    if (CConfig* config = GetConfig()) config->SetInt(mavrin_config::kTagsRefreshed, 1);
    if (numberColumnWidth_.load() != appliedNumberWidth_) Post(kMsgFollowNumberWidth);
}

bool CPlaylistView::RereadLocalFile(HTREEITEM row, FACTORY_UNIT_INFO* unit, FACTORY_UNIT_INFO* active,
                                    const TitleSettings& settings, bool titleWanted) {
    const std::optional<TagReading> reading = ReadLocalFile(unit->path, settings, titleWanted);
    if (!reading) return false;
    // Titles and times are saved with the list.
    if (playlist_view::StoreReading(*unit, *reading)) NoteListChanged();
    Tree().SetRowText(row, 1, reading->description.c_str());
    Tree().SetRowText(row, 2, reading->time.c_str());
    if (unit == active) {
        if (CAudio* audio = GetAudio()) audio->SetCurrentTitle(reading->description.c_str());
        SendCallFunction("control", 0x84B1, 0, 0);
    }
    return true;
}

void CPlaylistView::ApplyTitleRule(HTREEITEM row, FACTORY_UNIT_INFO* unit) {
    std::string title = unit->title;
    std::string second;
    switch (unit->sourceKind) {
    case kSourceArchive:
        second = ArchiveLabel(playlist_view::ArchiveLabelIndex(unit->path));
        break;
    case kSourceStream:
        second = "URL";
        break;
    case kSourceOnlineMusic:
        title = playlist_view::OnlineTitle(*unit, playlist_view::HostTitleSettings().style);
        second = musicLabel_;
        break;
    case kSourceOnlineVideo:
        title = playlist_view::OnlineTitle(*unit, playlist_view::HostTitleSettings().style);
        second = musicVideoLabel_;
        break;
    default:
        return;
    }
    Tree().SetRowText(row, 1, title.c_str());
    Tree().SetRowText(row, 2, second.c_str());
}

// ---------------------------------------------------------------------------------------------
// Single units: read on the worker, applied on the user-interface thread.

void CPlaylistView::ReadUnits(const UNIT_LIST& units) {
    const TitleSettings settings = playlist_view::HostTitleSettings();
    for (const UnitRef& unit : units) {
        if (tornDown_) return;
        // A refresh may have read it meanwhile.
        if (unit->IsRemoved()) continue;
        const bool stale = playlist_view::PatternIsStale(*unit, settings.pattern, settings.flags);
        if (unit->duration.load() != 0 && !stale) continue;
        std::optional<TagReading> reading = ReadLocalFile(unit->path, settings, stale);
        if (!reading) continue;
        bool first = false;
        {
            base::ScopedCriticalSection hold(unitReadingsLock_);
            first = unitReadings_.empty();
            unitReadings_.push_back(UnitReading{unit, std::move(*reading)});
        }
        if (first) Post(kMsgUnitTagsRead);
    }
}

LRESULT CPlaylistView::OnUnitTagsRead(WPARAM, LPARAM) {
    std::vector<UnitReading> readings;
    {
        base::ScopedCriticalSection hold(unitReadingsLock_);
        readings.swap(unitReadings_);
    }
    if (tornDown_) return 0;
    CUnitFactoryMgr* manager = GetUnitFactoryMgr();
    FACTORY_UNIT_INFO* active = manager ? manager->GetActiveUnit(FALSE) : nullptr;
    bool stored = false;
    bool changed = false;
    for (const UnitReading& read : readings) {
        FACTORY_UNIT_INFO* unit = read.unit.get();
        if (unit->IsRemoved()) continue;
        changed |= playlist_view::StoreReading(*unit, read.reading);
        if (const HTREEITEM row = playlist_view::RowOf(Tree(), unit)) {
            Tree().SetRowText(row, 1, read.reading.description.c_str());
            Tree().SetRowText(row, 2, read.reading.time.c_str());
        }
        if (unit == active) {
            if (CAudio* audio = GetAudio()) audio->SetCurrentTitle(read.reading.description.c_str());
            SendCallFunction("control", 0x84B1, 0, 0);
        }
        stored = true;
    }
    if (stored) {
        FollowDurations();
        Invalidate(false);
    }
    if (changed) NoteListChanged();
    return 0;
}

// ---------------------------------------------------------------------------------------------
// The total time

unsigned CPlaylistView::RecountTotal() {
    unsigned total = 0;
    if (std::shared_ptr<const UNIT_LIST> order = DisplayOrder())
        for (const UnitRef& unit : *order)
            if (!unit->IsRemoved()) total += unit->duration.load();
    totalSeconds_.store(total);
    return total;
}

void CPlaylistView::OnDurationsRead() { FollowDurations(); }

void CPlaylistView::FollowDurations() {
    // Before anything is counted: a pass walking now announces after this and must count again.
    durationsChanged_.fetch_add(1);
    // A numbering pass yet to walk the rows sums the new durations itself.
    if (tornDown_ || !Tree().hwnd() || Shared().numberingAhead.load() > 0) return;
    AnnounceTotalTime(RecountTotal());
}

LRESULT CPlaylistView::OnRecountTotal(WPARAM, LPARAM) {
    if (!tornDown_ && Tree().hwnd() && Shared().numberingAhead.load() == 0) AnnounceTotalTime(RecountTotal());
    return 0;
}
