#include "AutoSave.h"

#include <algorithm>

#include "MvlSave.h"
#include "PlaylistView.h"
#include "ViewShared.h"
#include "base/Lock.h"

namespace {

// A list that is changing is looked at again this soon.
constexpr DWORD kBusyRetryMs = 100;

// Whether tick a comes before tick b (ticks wrap after 49 days).
bool Before(DWORD a, DWORD b) { return static_cast<LONG>(a - b) < 0; }

}  // namespace

struct CAutoSave::Writer {
    base::CriticalSection lock;        // one writer of the file at a time
    std::atomic<bool> abandon{false};  // the save at exit takes over; a save in flight drops its file
    std::atomic<unsigned> ticket{0};   // each save takes the next
    std::atomic<unsigned> newestWritten{0};
};

struct CAutoSave::Block {
    std::shared_ptr<Writer> writer;
    std::wstring path;
    CMvlSave::Plan plan;
    unsigned ticket = 0;
    HWND notify = nullptr;
};

CAutoSave::CAutoSave(CPlaylistView& view) : view_(view), writer_(std::make_shared<Writer>()) {}

CAutoSave::~CAutoSave() { writer_->abandon.store(true); }

void CAutoSave::SetPath(const std::wstring& path) { path_ = path; }

void CAutoSave::Enable() {
    if (stopped_) return;
    CConfig* config = GetConfig();
    quietMs_ = static_cast<DWORD>(std::max(1, config ? config->GetInt(mavrin_config::kAutoSaveQuietMs, kQuietMs) : kQuietMs));
    latestMs_ = static_cast<DWORD>(
        std::max(static_cast<int>(quietMs_), config ? config->GetInt(mavrin_config::kAutoSaveLatestMs, kLatestMs) : kLatestMs));
    enabled_ = true;
    Arm();
}

void CAutoSave::NoteChange() {
    if (stopped_) return;
    const DWORD now = ::GetTickCount();
    const unsigned covered = inFlight_ ? inFlightSerial_ : savedSerial_;
    if (changeSerial_ == covered) firstUnsavedTick_ = now;
    ++changeSerial_;
    lastChangeTick_ = now;
    Arm();
}

DWORD CAutoSave::DueTick() const {
    DWORD due = lastChangeTick_ + quietMs_;
    if (Before(firstUnsavedTick_ + latestMs_, due)) due = firstUnsavedTick_ + latestMs_;
    if (failedLast_ && Before(due, retryTick_)) due = retryTick_;
    return due;
}

void CAutoSave::Arm() {
    if (!enabled_ || stopped_ || inFlight_ || path_.empty() || changeSerial_ == savedSerial_) return;
    const DWORD now = ::GetTickCount();
    const DWORD due = DueTick();
    // A timer set again at every change of a stream would never come: one already set for an
    // earlier time stays, and looks at the due time again when it comes.
    if (armed_ && !Before(due, armedDue_)) return;
    ArmIn(Before(now, due) ? due - now : 1);
}

void CAutoSave::ArmIn(DWORD ms) {
    if (!view_.hwnd()) return;
    ms = std::max<DWORD>(ms, 1);
    armed_ = ::SetTimer(view_.hwnd(), kTimer, ms, nullptr) != 0;
    armedDue_ = ::GetTickCount() + ms;
}

void CAutoSave::Disarm() {
    if (view_.hwnd()) ::KillTimer(view_.hwnd(), kTimer);
    armed_ = false;
}

void CAutoSave::OnTimer() {
    Disarm();
    if (!enabled_ || stopped_ || inFlight_ || path_.empty() || changeSerial_ == savedSerial_) return;
    if (Before(::GetTickCount(), DueTick())) {
        Arm();
        return;
    }
    // A list in motion is never saved: a half-done change would replace the whole one.
    if (view_.IsBusy()) {
        ArmIn(kBusyRetryMs);
        return;
    }
    Start();
}

void CAutoSave::Start() {
    // A view without its tree has no list to save; what it would write is an empty one.
    if (view_.TornDown() || !view_.Tree().hwnd()) return;
    auto block = std::make_unique<Block>();
    try {
        block->plan = CMvlSave::MakePlan(view_.CurrentFileUnits(), GetUnitFactory());
    } catch (...) {
        ArmIn(latestMs_);
        return;
    }
    block->writer = writer_;
    block->path = path_;
    block->ticket = ++writer_->ticket;
    block->notify = view_.hwnd();
    inFlight_ = true;
    inFlightSerial_ = changeSerial_;
    inFlightFirstTick_ = firstUnsavedTick_;
    if (!playlist_view::StartWorker(std::move(block), &CAutoSave::Run)) {
        inFlight_ = false;
        failedLast_ = true;
        retryTick_ = ::GetTickCount() + latestMs_;
        Arm();
    }
}

void CAutoSave::Run(Block& block) {
    Writer& writer = *block.writer;
    bool saved = false;
    {
        base::ScopedCriticalSection hold(writer.lock);
        // A newer save (the one at exit) has been written meanwhile: this older list is not.
        if (!writer.abandon.load() && writer.newestWritten.load() < block.ticket) {
            const CMvlSave::Outcome outcome = CMvlSave::Write(block.path, block.plan, &writer.abandon, false);
            if (outcome.complete) {
                CMvlSave::OpenToEveryone(block.path);
                writer.newestWritten.store(block.ticket);
                saved = true;
            }
        }
    }
    // The held units go before the user-interface thread hears of the outcome.
    block.plan.entries.clear();
    ::PostMessageW(block.notify, kMsgSaved, saved ? 1 : 0, static_cast<LPARAM>(block.ticket));
}

void CAutoSave::OnSaved(WPARAM saved, LPARAM) {
    if (!inFlight_) return;
    inFlight_ = false;
    if (saved) {
        savedSerial_ = std::max(savedSerial_, inFlightSerial_);
        ++savesWritten_;
        failedLast_ = false;
    } else if (savedSerial_ < inFlightSerial_) {
        // Not written (a full disk, a file held open): the previous file stays, and the changes
        // it lacks are tried again after a while, counted from the oldest of them.
        firstUnsavedTick_ = inFlightFirstTick_;
        ++savesFailed_;
        failedLast_ = true;
        retryTick_ = ::GetTickCount() + latestMs_;
    }
    Arm();
}

int CAutoSave::SaveNow() {
    if (path_.empty()) return 0;
    Writer& writer = *writer_;
    // A save in flight drops its file at its next entry and lets go of the writer.
    writer.abandon.store(true);
    int result = 0;
    {
        base::ScopedCriticalSection hold(writer.lock);
        writer.abandon.store(stopped_);
        const unsigned ticket = ++writer.ticket;
        const unsigned serial = changeSerial_;
        result = view_.SaveToFile(path_);
        if (view_.LastSaveSucceeded()) {
            writer.newestWritten.store(ticket);
            savedSerial_ = std::max(savedSerial_, serial);
            failedLast_ = false;
        }
    }
    if (changeSerial_ == savedSerial_) Disarm();
    return result;
}

void CAutoSave::Stop() {
    stopped_ = true;
    writer_->abandon.store(true);
    Disarm();
}
