/*
 * Stores what the library reports to tests and the answers tests have prepared for it, in one
 * instance for the process. The lists, the message box and folder scripts and the hooks are
 * guarded by one lock, since tests and the library may run on different threads. Readers get
 * copies, and a hook is copied out under the lock and called after its release.
 */
#include "testhooks/TestRecorder.h"

#include <mutex>

namespace rodivuzi {

TestRecorder& TestRecorder::Instance() {
    static TestRecorder recorder;
    return recorder;
}

void TestRecorder::RecordKernelMessage(const KernelMessageRecord& record) {
    std::lock_guard hold(lock_);
    kernelMessages_.push_back(record);
}

std::vector<KernelMessageRecord> TestRecorder::KernelMessages() {
    std::lock_guard hold(lock_);
    return kernelMessages_;
}

void TestRecorder::ClearKernelMessages() {
    std::lock_guard hold(lock_);
    kernelMessages_.clear();
}

void TestRecorder::ScriptMsgBoxes(bool on, int defaultAnswer) {
    std::lock_guard hold(lock_);
    scripted_ = on;
    defaultAnswer_ = defaultAnswer;
    // Leftover answers would otherwise be given to later boxes, because the queue is looked at
    // before the scripted flag.
    if (!on) answers_.clear();
}

void TestRecorder::QueueMsgBoxAnswer(int answer) {
    std::lock_guard hold(lock_);
    answers_.push_back(answer);
}

void TestRecorder::RecordMsgBox(const MsgBoxRecord& record) {
    std::lock_guard hold(lock_);
    msgBoxes_.push_back(record);
}

std::optional<int> TestRecorder::TakeMsgBoxAnswer() {
    std::lock_guard hold(lock_);
    // With scripting on, a default of 1 and 6 and 7 queued, four boxes get 6, 7, 1 and 1.
    if (!answers_.empty()) {
        int answer = answers_.front();
        answers_.pop_front();
        return answer;
    }
    if (scripted_) return defaultAnswer_;
    return std::nullopt;
}

std::vector<MsgBoxRecord> TestRecorder::MsgBoxes() {
    std::lock_guard hold(lock_);
    return msgBoxes_;
}

void TestRecorder::ClearMsgBoxes() {
    std::lock_guard hold(lock_);
    msgBoxes_.clear();
}

// Does not wait for a hook that is already running or about to be called, so the old context must
// outlive such a call.
void TestRecorder::SetMsgBoxOpenHook(void (*hook)(void*), void* context) {
    std::lock_guard hold(lock_);
    openHook_ = hook;
    openHookContext_ = context;
}

void TestRecorder::SetDurationReadHook(void (*hook)(const char*, void*), void* context) {
    std::lock_guard hold(lock_);
    durationHook_ = hook;
    durationHookContext_ = context;
}

void TestRecorder::RunDurationReadHook(const char* path) {
    void (*hook)(const char*, void*) = nullptr;
    void* context = nullptr;
    {
        std::lock_guard hold(lock_);
        // Function and context are copied in one locked step, so they always belong together even
        // if another thread replaces them now.
        hook = durationHook_;
        context = durationHookContext_;
    }
    if (hook) hook(path, context);
}

void TestRecorder::RunMsgBoxOpenHook() {
    void (*hook)(void*) = nullptr;
    void* context = nullptr;
    {
        std::lock_guard hold(lock_);
        hook = openHook_;
        context = openHookContext_;
    }
    // Called without the lock, so the hook may block or use the recorder from another thread, for
    // example to queue the answer for this very box.
    if (hook) hook(context);
}

void TestRecorder::ScriptSelectDirectory(bool on, const std::string& folder) {
    std::lock_guard hold(lock_);
    directoryScripted_ = on;
    // Stored even when scripting is off, but handed out only while it is on.
    directoryAnswer_ = folder;
}

std::optional<std::string> TestRecorder::SelectDirectoryAnswer() {
    std::lock_guard hold(lock_);
    if (!directoryScripted_) return std::nullopt;
    return directoryAnswer_;
}

void TestRecorder::RecordPlayedUnit(UINT unitId) {
    base::ScopedCriticalSection hold(lock_);
    // If memory runs out the unit is missing from the record, and the caller that started it is
    // not disturbed by an exception.
    try {
        playedUnits_.push_back(unitId);
    } catch (...) {
    }
}

std::vector<UINT> TestRecorder::PlayedUnits() {
    base::ScopedCriticalSection hold(lock_);
    return playedUnits_;
}

void TestRecorder::ClearPlayedUnits() {
    base::ScopedCriticalSection hold(lock_);
    playedUnits_.clear();
}

}  // namespace rodivuzi
