// The test build's hook points: the recorder watches and answers.
#include "hooks/HookPoints.h"
#include "testhooks/TestRecorder.h"

namespace rodivuzi::hooks {

void RecordKernelMessage(const char* target, UINT message, WPARAM wParam, LPARAM lParam, BOOL posted) {
    // A null target is recorded as an empty string.
    TestRecorder::Instance().RecordKernelMessage({target ? target : "", message, wParam, lParam, posted});
}

void RecordMsgBox(const char* text, const char* caption, int iconKind, int buttons, HWND owner) {
    // The thread ID is taken here, on the thread that raises the box, so a test can tell which
    // thread that was.
    TestRecorder::Instance().RecordMsgBox(
        {text ? text : "", caption ? caption : "", iconKind, buttons, owner, ::GetCurrentThreadId()});
}

// Runs the test's hook on the calling thread, which goes on only when the hook returns.
void MsgBoxStandsOpen() { TestRecorder::Instance().RunMsgBoxOpenHook(); }

std::optional<int> ScriptedMsgBoxAnswer() { return TestRecorder::Instance().TakeMsgBoxAnswer(); }

std::optional<std::string> ScriptedDirectory() { return TestRecorder::Instance().SelectDirectoryAnswer(); }

void RecordPlayedUnit(UINT unitId) { TestRecorder::Instance().RecordPlayedUnit(unitId); }

int OsVersionOverride() { return TestRecorder::Instance().OsVersion(); }

size_t FolderWalkUnitsOverride() { return TestRecorder::Instance().FolderWalkUnits(); }
size_t FolderWalkNamesOverride() { return TestRecorder::Instance().FolderWalkNames(); }

void AudioSeekHandedOver() {
    // Sleeps on the calling thread to stretch this moment for a test. The hold starts at 0, which
    // means no delay.
    if (const unsigned ms = TestRecorder::Instance().AudioSeekHold()) ::Sleep(ms);
}

DWORD AudioOpenLimitOverride() { return TestRecorder::Instance().AudioOpenLimit(); }

void AudioSourceOpened() {
    if (const unsigned ms = TestRecorder::Instance().AudioOpenHold()) ::Sleep(ms);
}

// The duration reader calls this just before it opens a file whose length it does not know yet, so
// a hook that waits holds back that read.
void DurationReadStarting(const char* path) { TestRecorder::Instance().RunDurationReadHook(path); }

}  // namespace rodivuzi::hooks
