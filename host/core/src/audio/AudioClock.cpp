#include "audio/AudioClock.h"

#include <algorithm>
#include <cmath>

#include "units/HostMessages.h"
#include "units/UnitKinds.h"

namespace rodivuzi {
namespace {

constexpr UINT kMsgStart = WM_APP + 1;  // wParam: milliseconds; lParam: unit ID
constexpr UINT kMsgStop = WM_APP + 2;
constexpr UINT_PTR kTimerId = 1;
constexpr wchar_t kClassName[] = L"MavrinAudioClock";
constexpr DWORD kStartTimeoutMs = 10000;

HINSTANCE ThisModule() {
    HMODULE module = nullptr;
    ::GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                         reinterpret_cast<LPCWSTR>(&ThisModule), &module);
    return module;
}

// The last segment of a URL's path, what a stream announces as its title in this stand-in.
std::string StreamTitleOf(const std::string& url) {
    size_t start = url.find("://");
    start = start == std::string::npos ? 0 : start + 3;
    size_t end = url.find_first_of("?#", start);
    std::string path = url.substr(start, end == std::string::npos ? std::string::npos : end - start);
    while (!path.empty() && path.back() == '/') path.pop_back();
    size_t slash = path.find('/');
    if (slash == std::string::npos) return {};
    return path.substr(path.rfind('/') + 1);
}

}  // namespace

BEGIN_MESSAGE_TABLE(CAudioClock, base::Window)
    ON_MESSAGE(kMsgStart, OnStart)
    ON_MESSAGE(kMsgStop, OnStop)
    ON_MESSAGE(WM_TIMER, OnTimer)
END_MESSAGE_TABLE()

CAudioClock& CAudioClock::Instance() {
    // Never destroyed: its thread runs until the process ends.
    static CAudioClock* clock = new CAudioClock();
    return *clock;
}

bool CAudioClock::EnsureThread() {
    HANDLE ready = nullptr;
    {
        base::ScopedCriticalSection hold(lock_);
        if (!threadStarted_) {
            ready_ = ::CreateEventW(nullptr, TRUE, FALSE, nullptr);
            if (!ready_) return false;
            HANDLE thread = ::CreateThread(nullptr, 0, &CAudioClock::ThreadEntry, this, 0, nullptr);
            if (!thread) {
                ::CloseHandle(ready_);
                ready_ = nullptr;
                return false;
            }
            ::CloseHandle(thread);
            threadStarted_ = true;
        }
        ready = ready_;
    }
    ::WaitForSingleObject(ready, kStartTimeoutMs);
    return hwnd() != nullptr;
}

DWORD WINAPI CAudioClock::ThreadEntry(void* self) {
    try {
        static_cast<CAudioClock*>(self)->RunThread();
    } catch (...) {
    }
    return 0;
}

void CAudioClock::RunThread() {
    HINSTANCE module = ThisModule();
    RegisterWindowClass(kClassName, 0, nullptr, nullptr, nullptr, nullptr, module);
    Create(0, kClassName, L"", 0, RECT{}, HWND_MESSAGE, 0, module);
    ::SetEvent(ready_);
    if (!hwnd()) return;
    MSG msg;
    while (::GetMessageW(&msg, nullptr, 0, 0) > 0) {
        ::TranslateMessage(&msg);
        ::DispatchMessageW(&msg);
    }
}

BOOL CAudioClock::Play(FACTORY_UNIT_INFO* unit) {
    try {
        return Start(unit);
    } catch (...) {
        return FALSE;
    }
}

BOOL CAudioClock::Start(FACTORY_UNIT_INFO* unit) {
    if (!unit) return FALSE;
    CUnitFactory* factory = GetUnitFactory();
    if (!factory || !EnsureThread()) return FALSE;
    factory->SetActiveUnit(unit);
    if (factory->GetActiveUnit() != unit) return FALSE;  // not a live unit
    SetCurrentTitle(unit->title.get().c_str());

    const UINT known = unit->duration;
    double seconds = known ? known : kDefaultSeconds;
    double ms = std::ceil(seconds * 1000.0 / speed_.load());
    ms = std::clamp(ms, 1.0, static_cast<double>(0x7FFFFFFF));
    // The clock thread owns the playing state, so that a timer of the previous unit that fires
    // meanwhile cannot end this one.
    Send(kMsgStart, static_cast<WPARAM>(ms), static_cast<LPARAM>(unit->unitId));
    SendCallFunction(kPlaylistTarget, kMsgActiveUnitChanged, 0, 0);
    return TRUE;
}

BOOL CAudioClock::Stop() {
    if (hwnd()) {
        Send(kMsgStop);
    } else {
        playing_ = false;
        advanceState_ = 0;
    }
    return TRUE;
}

LRESULT CAudioClock::OnStart(WPARAM wp, LPARAM lp) {
    playingId_ = static_cast<UINT>(lp);
    advanceState_ = 0;
    playing_ = true;
    ::SetTimer(hwnd(), kTimerId, static_cast<UINT>(wp), nullptr);
    return 0;
}

LRESULT CAudioClock::OnStop(WPARAM, LPARAM) {
    ::KillTimer(hwnd(), kTimerId);
    playing_ = false;
    advanceState_ = 0;
    return 0;
}

LRESULT CAudioClock::OnTimer(WPARAM wp, LPARAM) {
    if (wp != kTimerId) return 0;
    ::KillTimer(hwnd(), kTimerId);
    if (!playing_.exchange(false)) return 0;
    advanceState_ = 1;
    // The playlist's handler may call Play again; that nests here and starts the next timer.
    SendCallFunction(kPlaylistTarget, kMsgUnitEnded, 0, 0);
    return 0;
}

void CAudioClock::SetCurrentTitle(const char* title) {
    base::ScopedCriticalSection hold(lock_);
    try {
        currentTitle_ = title ? title : "";
    } catch (...) {
        currentTitle_.clear();
    }
}

std::string CAudioClock::GetCurrentTitle() {
    base::ScopedCriticalSection hold(lock_);
    try {
        return currentTitle_;
    } catch (...) {
        return {};
    }
}

BOOL CAudioClock::GetMetadataInfo(FACTORY_UNIT_INFO* unit, STREAM_INFO* info) {
    if (!unit || !info || unit->sourceKind != kSourceStream) return FALSE;
    try {
        FillStreamInfo(unit->path, *info);
        return TRUE;
    } catch (...) {
        return FALSE;
    }
}

void CAudioClock::FillStreamInfo(const std::string& url, STREAM_INFO& info) {
    // What a stream server announces: address, station name (the host) and the stream title.
    for (std::string& text : info.text) text.clear();
    info.text[0] = url;
    info.text[2] = UrlHost(url);
    info.text[8] = StreamTitleOf(url);
    if (info.text[8].empty()) info.text[8] = info.text[2];
}

void CAudioClock::SetAttemptToLogin(BOOL attempt) { attemptToLogin_ = attempt != FALSE; }

void CAudioClock::SetSpeed(double factor) {
    speed_ = (std::isfinite(factor) && factor > 0) ? factor : 1.0;
}

}  // namespace rodivuzi
