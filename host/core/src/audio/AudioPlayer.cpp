/*
 * Carries out play, pause, seek and volume requests and moves on from one unit to the next. Play
 * picks either the engine, which renders sound, or a silent clock for when there is no device or
 * the clock is forced; mode_ then routes the later calls. Play and Stop raise generation_, and
 * events that reach the notify window carry the number they belong to, so stale ones are dropped
 * under lock_. Ends and failures are passed to the playlist with lock_ released, because its
 * handler may call Play again.
 */
#include "audio/AudioPlayer.h"

#include <algorithm>

#include "audio/AudioEngine.h"
#include "base/Text.h"
#include "hooks/HookPoints.h"
#include "units/HostMessages.h"
#include "units/UnitKinds.h"

namespace rodivuzi::audio {
namespace {

constexpr wchar_t kClassName[] = L"MavrinAudioNotify";
constexpr UINT kMsgAutomaticNext = 0x8531;
// Advance states: the playlist chooses the next unit; the host follows the shuffled order.
constexpr int kAdvanceByPlaylist = 1;
// With shuffle on, OnUnitEnded stores this and asks for the next unit itself; 0 means that no
// advance is open, which Play and Stop restore.
constexpr int kAdvanceByPlayOrder = 2;

HINSTANCE ThisModule() {
    // Looks the module up by this function's own address, so the window class belongs to the
    // library that holds the window procedure, not to the executable. The reference count is left
    // alone, so the handle must not be freed.
    HMODULE module = nullptr;
    ::GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                         reinterpret_cast<LPCWSTR>(&ThisModule), &module);
    return module;
}

bool IsWebUrl(std::string_view text) {
    // The size must exceed the prefix, so a bare scheme with nothing after it is refused.
    return (text.size() > 7 && base::EqualsNoCase(text.substr(0, 7), "http://")) ||
           (text.size() > 8 && base::EqualsNoCase(text.substr(0, 8), "https://"));
}

// Returns 0 for no window, which matches no running thread's id.
DWORD ThreadOf(HWND window) { return window ? ::GetWindowThreadProcessId(window, nullptr) : 0; }

int ConfigInt(const char* name, int fallback) {
    CConfig* config = GetConfig();
    return config ? config->GetInt(name, fallback) : fallback;
}

// The last segment of a URL's path, what a stream announces as its title.
std::string StreamTitleOf(const std::string& url) {
    // With the scheme skipped, `host/live/jazz/?id=3` loses its query and then its trailing slash,
    // and gives `jazz`.
    size_t start = url.find("://");
    start = start == std::string::npos ? 0 : start + 3;
    size_t end = url.find_first_of("?#", start);
    std::string path = url.substr(start, end == std::string::npos ? std::string::npos : end - start);
    while (!path.empty() && path.back() == '/') path.pop_back();
    // Only the host is left, so there is no title; FillStreamInfo then uses the host instead.
    if (path.find('/') == std::string::npos) return {};
    return path.substr(path.rfind('/') + 1);
}

}  // namespace

BEGIN_MESSAGE_TABLE(CAudioPlayer, base::Window)
    ON_MESSAGE(kAudioEventMessage, OnAudioEvent)
END_MESSAGE_TABLE()

CAudioPlayer& CAudioPlayer::Instance() {
    // Never destroyed: the engine's threads may post to it until the process ends.
    static CAudioPlayer* player = new CAudioPlayer();
    return *player;
}

void CAudioPlayer::EnsureNotifier() {
    if (hwnd() && ::IsWindow(hwnd())) return;
    const DWORD self = ::GetCurrentThreadId();
    // A window's messages are delivered on the thread that created it, so only the kernel or
    // playlist window's thread may create this one. Other callers return without it, and a later
    // call from a fitting thread makes it.
    if (self != ThreadOf(GetKernelWnd()) && self != ThreadOf(GetPluginWnd(kPlaylistTarget))) return;
    // Registered once per process; if that fails, atom stays 0 and every later call returns
    // without a window.
    static ATOM atom = RegisterWindowClass(kClassName, 0, nullptr, nullptr, nullptr, nullptr, ThisModule());
    if (!atom) return;
    Create(0, kClassName, L"", 0, RECT{}, HWND_MESSAGE, 0, ThisModule());
}

bool CAudioPlayer::Playable(const FACTORY_UNIT_INFO& unit) {
    if (unit.nodeKind != kNodeFile) return false;
    switch (unit.sourceKind) {
    case kSourceLocal: return !unit.path.empty() || unit.hasWidePath;
    case kSourceStream:
    case kSourceOnlineMusic:
    case kSourceOnlineVideo: return IsWebUrl(unit.path);
    default: return false;  // a member inside an archive has no file of its own to open
    }
}

std::wstring CAudioPlayer::UrlOf(const FACTORY_UNIT_INFO& unit) {
    if (unit.hasWidePath && !unit.widePath.empty()) return unit.widePath;
    return base::ToWide(unit.path);
}

bool CAudioPlayer::UseClockFor(const FACTORY_UNIT_INFO&) const {
    // Under lock_.
    if (forcedOutput_ == 1) return true;
    // Only a known absence (0) selects the clock. While the state is still unknown (-1) the engine
    // is tried, and its NoDevice event switches to the clock later. Forced kinds 2 and 3 go to the
    // engine here.
    return forcedOutput_ == 0 && CAudioEngine::Instance().deviceState() == 0;
}

void CAudioPlayer::SetNotice(const std::string& text) {
    notice_ = text;
    // Raised even when the text is the same, so a reader comparing serials sees a repeated notice
    // as new. Callers hold lock_.
    ++noticeSerial_;
}

void CAudioPlayer::StartClock(UINT generation, int64_t startMs) {
    mode_ = Mode::Clock;
    clock_.Start(generation, durationHintMs_, startMs, hwnd());
    if (!clockNoticeShown_ && forcedOutput_ != 1) {
        // Said once: every later unit plays the same way.
        clockNoticeShown_ = true;
        SetNotice(base::Utf8ToAnsi("소리 장치가 없어 소리 없이 재생합니다"));
    }
    // A device plugged in later is used from the next unit on.
    if (forcedOutput_ == 0) CAudioEngine::Instance().Probe();
}

BOOL CAudioPlayer::Play(FACTORY_UNIT_INFO* unit) {
    try {
        if (!unit) return FALSE;
        CUnitFactory* factory = GetUnitFactory();
        if (!factory) return FALSE;
        // The pointer is handed over and read back before any field of the unit is touched, so one
        // the factory does not accept is refused without being dereferenced.
        factory->SetActiveUnit(unit);
        if (factory->GetActiveUnit() != unit) return FALSE;  // not a live unit
        EnsureNotifier();
        hooks::RecordPlayedUnit(unit->unitId);
        // Only units that follow by themselves count towards giving up; a user's choice starts afresh.
        const bool automatic = advancing_ && hwnd() && ThreadOf(hwnd()) == ::GetCurrentThreadId();
        // OnUnitEnded raises advancing_ on the notify window's thread; the thread check keeps a
        // Play made elsewhere at that moment from passing as automatic.
        if (!automatic) failures_ = 0;
        const std::wstring url = UrlOf(*unit);
        const bool playable = Playable(*unit);
        {
            base::ScopedCriticalSection hold(lock_);
            currentTitle_ = unit->title;
            // Raised before the engine or clock is touched, so events still queued for the
            // previous unit no longer match.
            const UINT generation = ++generation_;
            unitId_ = unit->unitId;
            durationHintMs_ = static_cast<int64_t>(unit->duration) * 1000;
            // Tells an OnUnitEnded still waiting for the playlist's answer that a unit has been
            // started, so it does not choose another.
            advanceState_ = 0;
            state_ = kAudioPlaying;
            CAudioEngine& engine = CAudioEngine::Instance();
            if (UseClockFor(*unit)) {
                engine.Stop();
                StartClock(generation, 0);
            } else if (!playable) {
                engine.Stop();
                clock_.Stop();
                mode_ = Mode::Engine;
                // Reported like a unit that failed to open, on the notify window's thread.
                if (hwnd()) Post(kAudioEventMessage, static_cast<WPARAM>(AudioEvent::Failed), generation);
            } else {
                clock_.Stop();
                mode_ = Mode::Engine;
                // A negative volume means it has not been read from the configuration yet; the
                // first use loads it, with 80 as the default.
                if (volume_.load() < 0) volume_ = std::clamp(ConfigInt(mavrin_config::kVolume, 80), 0, 100);
                engine.SetVolume(volume_.load());
                engine.Play(generation, url, 0, hwnd());
            }
        }
        // Sent after lock_ is released, since a handler on another thread that needs the lock
        // would otherwise wait for this call while it waits for the handler.
        SendCallFunction(kPlaylistTarget, kMsgActiveUnitChanged, 0, 0);
        return TRUE;
    } catch (...) {
        return FALSE;
    }
}

BOOL CAudioPlayer::Stop() {
    EnsureNotifier();
    base::ScopedCriticalSection hold(lock_);
    ++generation_;  // whatever is on its way about the old unit is stale now
    advanceState_ = 0;
    state_ = kAudioStopped;
    mode_ = Mode::None;
    clock_.Stop();
    CAudioEngine::Instance().Stop();
    return TRUE;
}

BOOL CAudioPlayer::Pause() {
    base::ScopedCriticalSection hold(lock_);
    if (state_ != kAudioPlaying) return FALSE;
    // Recorded under the same lock as the routing below, so a NoDevice event that arrives
    // afterwards sees the pause and starts the clock paused.
    state_ = kAudioPaused;
    if (mode_ == Mode::Clock) clock_.Pause();
    else CAudioEngine::Instance().Pause();
    return TRUE;
}

BOOL CAudioPlayer::Resume() {
    base::ScopedCriticalSection hold(lock_);
    if (state_ != kAudioPaused) return FALSE;
    state_ = kAudioPlaying;
    if (mode_ == Mode::Clock) clock_.Resume();
    else CAudioEngine::Instance().Resume();
    return TRUE;
}

BOOL CAudioPlayer::Seek(UINT positionMs) {
    base::ScopedCriticalSection hold(lock_);
    // A paused unit can be sought too; only a stopped one is refused.
    if (state_ == kAudioStopped) return FALSE;
    if (mode_ == Mode::Clock) {
        clock_.Seek(positionMs);
        return TRUE;
    }
    CAudioEngine& engine = CAudioEngine::Instance();
    if (!engine.seekable()) return FALSE;
    engine.Seek(positionMs);
    return TRUE;
}

void CAudioPlayer::SetVolume(int percent) {
    // Clamped before it is stored, because a negative volume_ would read as not loaded and be
    // replaced from the configuration.
    percent = std::clamp(percent, 0, 100);
    volume_ = percent;
    CAudioEngine::Instance().SetVolume(percent);
    if (CConfig* config = GetConfig()) config->SetInt(mavrin_config::kVolume, percent);
}

int CAudioPlayer::GetVolume() {
    if (volume_.load() < 0) volume_ = std::clamp(ConfigInt(mavrin_config::kVolume, 80), 0, 100);
    return volume_.load();
}

BOOL CAudioPlayer::GetStatus(AUDIO_STATUS* status) {
    if (!status) return FALSE;
    EnsureNotifier();
    base::ScopedCriticalSection hold(lock_);
    *status = AUDIO_STATUS{};
    status->state = state_;
    status->unitId = state_ == kAudioStopped ? 0 : unitId_;
    if (state_ == kAudioStopped) return TRUE;
    if (mode_ == Mode::Clock) {
        if (durationHintMs_ == 0) {
            // The tags may have been read since the unit started.
            CUnitFactory* factory = GetUnitFactory();
            FACTORY_UNIT_INFO* unit = factory ? factory->FindUnit(unitId_) : nullptr;
            if (unit && unit->duration > 0) {
                // A unit started with length 0 whose tags now say 215 seconds gets 215000 ms here,
                // and the clock is told so that it uses the same length.
                durationHintMs_ = static_cast<int64_t>(unit->duration) * 1000;
                clock_.SetDuration(durationHintMs_);
            }
        }
        status->clock = TRUE;
        status->positionMs = static_cast<UINT>(clock_.PositionMs());
        status->durationMs = static_cast<UINT>(durationHintMs_ > 0 ? durationHintMs_ : CAudioClock::kDefaultSeconds * 1000);
        status->seekable = TRUE;
    } else {
        const CAudioEngine& engine = CAudioEngine::Instance();
        // The engine's own length wins once it is known; until then the unit's tagged length
        // stands in.
        const int64_t duration = engine.durationMs() > 0 ? engine.durationMs() : durationHintMs_;
        status->durationMs = static_cast<UINT>(duration);
        // The clamp keeps the position within the length: at 180000 ms long, a position of 180020
        // is reported as 180000. With no length known, INT32_MAX is the limit.
        status->positionMs = static_cast<UINT>(std::clamp<int64_t>(engine.positionMs(), 0, duration > 0 ? duration : INT32_MAX));
        status->seekable = engine.seekable() ? TRUE : FALSE;
    }
    return TRUE;
}

std::string CAudioPlayer::GetNotice(UINT* serial) {
    base::ScopedCriticalSection hold(lock_);
    // Read under the same lock as the text, so the two belong together.
    if (serial) *serial = noticeSerial_;
    return notice_;
}

void CAudioPlayer::SetOutput(int kind) {
    base::ScopedCriticalSection hold(lock_);
    forcedOutput_ = kind;
    // Kind 1 leaves the engine on the device, since UseClockFor then sends units to the clock; 2
    // is the capture, 3 the paced sink, and anything else the device.
    CAudioEngine::Instance().SetOutputKind(kind == 2 ? OutputKind::Capture : kind == 3 ? OutputKind::Paced : OutputKind::Device);
    clockNoticeShown_ = false;
}

LRESULT CAudioPlayer::OnAudioEvent(WPARAM wp, LPARAM lp) {
    const UINT generation = static_cast<UINT>(lp);
    switch (static_cast<AudioEvent>(wp)) {
    case AudioEvent::Ended: OnUnitEnded(generation, false); break;
    case AudioEvent::Failed: OnUnitFailed(generation); break;
    case AudioEvent::NoDevice: {
        base::ScopedCriticalSection hold(lock_);
        if (generation != generation_ || state_ == kAudioStopped) break;
        // The clock takes over where the engine stood, so a device lost 42 seconds in continues
        // from 42000 ms under the same generation.
        StartClock(generation, CAudioEngine::Instance().positionMs());
        if (state_ == kAudioPaused) clock_.Pause();
        break;
    }
    }
    return 0;
}

void CAudioPlayer::OnUnitFailed(UINT generation) {
    std::string title;
    {
        base::ScopedCriticalSection hold(lock_);
        if (generation != generation_) return;
        title = currentTitle_;
        SetNotice(base::Utf8ToAnsi("재생할 수 없습니다: ") + title);
    }
    // A list of nothing but unplayable units must not spin.
    if (++failures_ >= kMaxFailures) {
        // The count covers failures in a row: a unit that ends normally or a user's choice also
        // clears it. Cleared here so that the next start has the full allowance.
        failures_ = 0;
        Stop();
        return;
    }
    // A failed unit advances like one that ended, but passing true keeps the failure count from
    // being cleared.
    OnUnitEnded(generation, true);
}

void CAudioPlayer::OnUnitEnded(UINT generation, bool failed) {
    UINT endedId = 0;
    if (!failed) failures_ = 0;
    const bool shuffle = ConfigInt(mavrin_config::kShuffle, 0) != 0;
    const int repeat = ConfigInt(mavrin_config::kRepeatMode, 0);
    {
        base::ScopedCriticalSection hold(lock_);
        if (generation != generation_) return;  // stopped or replaced meanwhile
        // The unit counts as stopped before the playlist is told, so a status query from its
        // handler no longer reports it.
        state_ = kAudioStopped;
        mode_ = Mode::None;
        endedId = unitId_;
        advanceState_ = shuffle ? kAdvanceByPlayOrder : kAdvanceByPlaylist;
    }
    // The playlist's handler runs what is queued, may close, or plays the next unit itself.
    struct Advancing {
        bool& flag;
        bool before;
        explicit Advancing(bool& f) : flag(f), before(f) { flag = true; }
        // Puts back the earlier value rather than false, so a nested end event does not clear the
        // flag for the outer one; it also runs on an exception.
        ~Advancing() { flag = before; }
    } advancing(advancing_);
    const LRESULT result = SendCallFunction(kPlaylistTarget, kMsgUnitEnded, 0, 0);
    // Without shuffle the playlist has made its own choice by now, and a zero result ends the
    // advance in either mode.
    if (!result || !shuffle) return;
    {
        base::ScopedCriticalSection hold(lock_);
        if (generation != generation_ || advanceState_.load() != kAdvanceByPlayOrder) return;  // something else plays
    }
    FACTORY_UNIT_INFO* next = nullptr;
    // The handler answers by writing a unit pointer through the address passed in; next stays null
    // when nothing answers.
    SendCallFunction(kPlaylistTarget, kMsgAutomaticNext, reinterpret_cast<WPARAM>(&next), 0);
    // Without repeat the order ends on its last unit, which the playlist hands back again.
    if (!next || (repeat == 0 && next->unitId == endedId)) return;
    // Still inside the scope of advancing, so this start counts as automatic and the failure count
    // survives it.
    Play(next);
}

void CAudioPlayer::SetCurrentTitle(const char* title) {
    base::ScopedCriticalSection hold(lock_);
    try {
        currentTitle_ = title ? title : "";
    } catch (...) {
        // Copying the text may run out of memory; an empty title is then kept rather than the
        // previous one.
        currentTitle_.clear();
    }
}

std::string CAudioPlayer::GetCurrentTitle() {
    base::ScopedCriticalSection hold(lock_);
    try {
        return currentTitle_;
    } catch (...) {
        return {};
    }
}

BOOL CAudioPlayer::GetMetadataInfo(FACTORY_UNIT_INFO* unit, STREAM_INFO* info) {
    if (!unit || !info || unit->sourceKind != kSourceStream) return FALSE;
    try {
        // Everything is derived from the address alone; no connection is made.
        FillStreamInfo(unit->path, *info);
        return TRUE;
    } catch (...) {
        return FALSE;
    }
}

void CAudioPlayer::FillStreamInfo(const std::string& url, STREAM_INFO& info) {
    // What a stream server announces: address, station name (the host) and the stream title.
    for (std::string& text : info.text) text.clear();
    info.text[0] = url;
    info.text[2] = UrlHost(url);
    info.text[8] = StreamTitleOf(url);
    // An address with no path shows its host both as station and as title.
    if (info.text[8].empty()) info.text[8] = info.text[2];
}

void CAudioPlayer::SetAttemptToLogin(BOOL attempt) { attemptToLogin_ = attempt != FALSE; }

}  // namespace rodivuzi::audio
