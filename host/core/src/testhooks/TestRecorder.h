#pragma once
// What tests watch and steer: the record of kernel messages, scripted message boxes and
// folder choices, and an overridden OS version.
#include <deque>
#include <optional>
#include <string>
#include <vector>

#include "base/Lock.h"
#include "roDivuziTestHooks.h"

namespace rodivuzi {

class TestRecorder {
public:
    static TestRecorder& Instance();

    void RecordKernelMessage(const KernelMessageRecord& record);
    std::vector<KernelMessageRecord> KernelMessages();
    void ClearKernelMessages();

    void ScriptMsgBoxes(bool on, int defaultAnswer);
    void QueueMsgBoxAnswer(int answer);
    void RecordMsgBox(const MsgBoxRecord& record);
    // The scripted answer of the next box, or nothing when a real box is to be shown.
    std::optional<int> TakeMsgBoxAnswer();
    std::vector<MsgBoxRecord> MsgBoxes();
    void ClearMsgBoxes();
    void SetMsgBoxOpenHook(void (*hook)(void*), void* context);
    // Runs the hook, if any, outside the recorder's lock.
    void RunMsgBoxOpenHook();

    void ScriptSelectDirectory(bool on, const std::string& folder);
    // The scripted folder ("" cancels), or nothing when the real dialog is to be shown.
    std::optional<std::string> SelectDirectoryAnswer();

    // Every unit Play started, by unit ID, in order.
    void RecordPlayedUnit(UINT unitId);
    std::vector<UINT> PlayedUnits();
    void ClearPlayedUnits();

    void SetOsVersion(int version) { osVersion_ = version; }
    int OsVersion() const { return osVersion_; }

    void SetFolderWalkLimits(unsigned units, unsigned names) {
        walkUnits_ = units;
        walkNames_ = names;
    }
    unsigned FolderWalkUnits() const { return walkUnits_; }
    unsigned FolderWalkNames() const { return walkNames_; }

    void SetAudioSeekHold(unsigned ms) { seekHoldMs_ = ms; }
    unsigned AudioSeekHold() const { return seekHoldMs_; }
    void SetAudioOpenLimits(unsigned limitMs, unsigned holdMs) {
        openLimitMs_ = limitMs;
        openHoldMs_ = holdMs;
    }
    unsigned AudioOpenLimit() const { return openLimitMs_; }
    unsigned AudioOpenHold() const { return openHoldMs_; }

    void SetDurationReadHook(void (*hook)(const char*, void*), void* context);
    // Runs the hook, if any, outside the recorder's lock (it may wait).
    void RunDurationReadHook(const char* path);

private:
    TestRecorder() = default;

    base::CriticalSection lock_;
    std::vector<KernelMessageRecord> kernelMessages_;
    std::vector<MsgBoxRecord> msgBoxes_;
    std::vector<UINT> playedUnits_;
    std::deque<int> answers_;
    bool scripted_ = false;
    int defaultAnswer_ = 1;
    void (*openHook_)(void*) = nullptr;
    void* openHookContext_ = nullptr;
    void (*durationHook_)(const char*, void*) = nullptr;
    void* durationHookContext_ = nullptr;
    bool directoryScripted_ = false;
    std::string directoryAnswer_;
    volatile int osVersion_ = 0;
    volatile unsigned walkUnits_ = 0;
    volatile unsigned seekHoldMs_ = 0;
    volatile unsigned openLimitMs_ = 0;
    volatile unsigned openHoldMs_ = 0;
    volatile unsigned walkNames_ = 0;
};

}  // namespace rodivuzi
