#pragma once
// What tests use to watch and steer the core library. Not for plug-ins.
#include "roDivuzi.h"

struct KernelMessageRecord {
    std::string target;
    UINT message = 0;
    WPARAM wParam = 0;
    LPARAM lParam = 0;
    BOOL posted = FALSE;
};

struct MsgBoxRecord {
    std::string text;
    std::string caption;  // system message boxes only
    int iconKind = 0;     // MavrinMsgBox icon kind, or the MB_ICON* bits of a system message box
    int buttons = 0;
    HWND owner = nullptr;
    DWORD threadId = 0;  // the thread that asked for the box
};

extern "C" {

// Every kernel message sent or posted to a target other than "playlist", in order.
RODIVUZI_API std::vector<KernelMessageRecord> TestGetKernelMessages();
RODIVUZI_API void TestClearKernelMessages();

// The unit IDs the audio object was asked to play, in order.
RODIVUZI_API std::vector<UINT> TestGetPlayedUnits();
RODIVUZI_API void TestClearPlayedUnits();

// Scripted answers: while answers are queued, message boxes are not shown; each takes the next
// answer (the default answer when the queue is empty and scripting is on).
RODIVUZI_API void TestScriptMsgBoxes(BOOL on, int defaultAnswer);
RODIVUZI_API void TestQueueMsgBoxAnswer(int answer);
RODIVUZI_API std::vector<MsgBoxRecord> TestGetMsgBoxes();
RODIVUZI_API void TestClearMsgBoxes();
// Runs on the asking thread while a scripted box stands open, before it answers: what a
// real box's own message loop would let happen meanwhile (null removes it).
RODIVUZI_API void TestSetMsgBoxOpenHook(void (*hook)(void* context), void* context);

// SelectDirectory answers with the folder while on, without showing a dialog ("" cancels).
RODIVUZI_API void TestScriptSelectDirectory(BOOL on, const char* folder);

// Configuration: wipes the stored settings and window rectangles (the registry key).
RODIVUZI_API void TestResetConfig();
RODIVUZI_API void TestSetOsVersion(int version);  // 0 restores the real answer

// The audio clock (playback without a sound device) runs this many times faster than real time.
RODIVUZI_API void TestSetAudioSpeed(double factor);
// Where units play from the next Play on: 0 the sound device (the clock when there is none),
// 1 always the clock, 2 the capture, 3 a sink that consumes in real time (benchmarks).
RODIVUZI_API void TestSetAudioOutput(int kind);
// The capture plays only while a test runs it: renders `ms` of output (48 kHz stereo float,
// silence included, as a device would have played it) and returns the frames rendered.
RODIVUZI_API UINT TestAudioCaptureRun(UINT ms);
// The capture's next stretch fails as an unplugged device does (the player opens it again).
RODIVUZI_API void TestAudioCaptureFailOnce();
// The audio thread stops this long after handing each seek to the decoding (0: not at all),
// as a busy machine may stop it.
RODIVUZI_API void TestSetAudioSeekHold(unsigned ms);
// Opening a unit's media may take `limitMs` instead of the real bounds, and the platform's
// opening is held `holdMs` longer than it takes (0 and 0 restore both).
RODIVUZI_API void TestSetAudioOpenLimits(unsigned limitMs, unsigned holdMs);
// Moves the frames captured so far out.
RODIVUZI_API BOOL TestAudioCaptureTake(std::vector<float>* samples, UINT* rate, UINT* channels);

// Folder walks ask the user beyond this many music files or names seen (0 restores the
// defaults), so that a test needs no folder of 20,000 files.
RODIVUZI_API void TestSetFolderWalkLimits(unsigned units, unsigned names);

// Runs on the background duration reader's thread before it opens a file, with the file's path
// (null removes it). The reader waits for it: a test can make a file as slow as it likes.
RODIVUZI_API void TestSetDurationReadHook(void (*hook)(const char* path, void* context), void* context);
// The duration reader as at start: reading (after StopDurationReading too), nothing queued or
// remembered.
RODIVUZI_API void TestResetDurationReader();
// How long the list must be still before the reader starts, and its slice of reading before
// each rest as long (0: no rests); the reset restores the usual pace.
RODIVUZI_API void TestSetDurationReaderPace(UINT settleMs, UINT sliceMs);

// Checking mode of the unit lifetime: while on, a unit whose last reference goes is poisoned
// (life kUnitFreed) and kept in a quarantine instead of being freed, and every access to it
// through a reference counts as a violation. Switching resets the count.
RODIVUZI_API void TestSetUnitChecking(BOOL on);
RODIVUZI_API size_t TestUnitViolations();
RODIVUZI_API std::string TestFirstUnitViolation();
// Frees the quarantined units (only when nothing can reach them any more); the number freed.
RODIVUZI_API size_t TestReleaseQuarantine();
RODIVUZI_API size_t TestQuarantineSize();

}  // extern "C"
