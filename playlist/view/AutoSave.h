#pragma once
// The automatic playlist (Mavrin.mvl) saved soon after every change, so that a crash, a killed
// process or a power cut loses at most the last few seconds of edits: a save follows a quiet
// spell after the last change, and comes at the latest a bounded time after the first unsaved
// one. It never saves a list that is changing (the busy rule) or a torn-down view. The list is
// taken on the user-interface thread (CMvlSave's plan) and written on a worker, aside and then
// in place of the previous file, with the same writer as the save at exit. One writer at a time:
// the save at exit (SaveNow) makes an autosave in flight drop its file and takes its place.
#include <windows.h>

#include <atomic>
#include <memory>
#include <string>

class CPlaylistView;

class CAutoSave {
public:
    static constexpr UINT_PTR kTimer = 0x7104;
    // Posted by the worker to the view: wParam 1 when the file was replaced, lParam its ticket.
    static constexpr UINT kMsgSaved = WM_APP + 0x3E;
    // Defaults of the two delays (the host configuration may set others).
    static constexpr int kQuietMs = 2000;
    static constexpr int kLatestMs = 10000;

    explicit CAutoSave(CPlaylistView& view);
    ~CAutoSave();
    CAutoSave(const CAutoSave&) = delete;
    CAutoSave& operator=(const CAutoSave&) = delete;

    // The file to keep saved; empty: none.
    void SetPath(const std::wstring& path);
    // Autosaving begins once the saved list has been taken up at start-up: until then the file
    // on disk is the user's list, and a list still empty or half loaded must not replace it.
    void Enable();
    bool Enabled() const { return enabled_; }

    // User-interface thread: the list (its units, order, folders or titles) changed.
    void NoteChange();
    void OnTimer();
    void OnSaved(WPARAM saved, LPARAM ticket);

    // Saves the list now, on this thread (the save at exit and before /play replaces the list):
    // an autosave in flight drops what it wrote first. Returns what SaveToFile returns.
    int SaveNow();
    // No autosave from now on; one in flight drops its file (teardown).
    void Stop();

    // What the tests watch: a change waits to be saved, or a save is being written.
    bool Pending() const { return changeSerial_ != savedSerial_ || inFlight_; }
    unsigned SavesWritten() const { return savesWritten_; }
    unsigned SavesFailed() const { return savesFailed_; }
    bool InFlight() const { return inFlight_; }

private:
    struct Writer;
    struct Block;
    static void Run(Block& block);
    void Arm();
    void ArmIn(DWORD ms);
    void Disarm();
    void Start();
    DWORD DueTick() const;

    CPlaylistView& view_;
    std::shared_ptr<Writer> writer_;
    std::wstring path_;
    bool enabled_ = false;
    bool stopped_ = false;
    // Changes are counted; a save covers the changes counted when its plan was made.
    unsigned changeSerial_ = 0;
    unsigned savedSerial_ = 0;
    unsigned inFlightSerial_ = 0;
    bool inFlight_ = false;
    DWORD firstUnsavedTick_ = 0;  // when the oldest change not yet saved came
    DWORD lastChangeTick_ = 0;
    DWORD inFlightFirstTick_ = 0;  // firstUnsavedTick_ when the save in flight began
    bool armed_ = false;
    DWORD armedDue_ = 0;
    bool failedLast_ = false;
    DWORD retryTick_ = 0;  // after a failed save, not before this
    unsigned savesWritten_ = 0;
    unsigned savesFailed_ = 0;
    DWORD quietMs_ = kQuietMs;
    DWORD latestMs_ = kLatestMs;
};
