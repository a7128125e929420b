// The test build's exports (roDivuziTestHooks.h); the shipped library has none of them.
#include "audio/AudioClock.h"
#include "config/RegistryConfig.h"
#include "roDivuziTestHooks.h"
#include "testhooks/TestRecorder.h"

using rodivuzi::TestRecorder;

extern "C" {

std::vector<KernelMessageRecord> TestGetKernelMessages() {
    try {
        return TestRecorder::Instance().KernelMessages();
    } catch (...) {
        return {};
    }
}

void TestClearKernelMessages() { TestRecorder::Instance().ClearKernelMessages(); }

void TestScriptMsgBoxes(BOOL on, int defaultAnswer) { TestRecorder::Instance().ScriptMsgBoxes(on != FALSE, defaultAnswer); }

void TestQueueMsgBoxAnswer(int answer) {
    try {
        TestRecorder::Instance().QueueMsgBoxAnswer(answer);
    } catch (...) {
    }
}

std::vector<MsgBoxRecord> TestGetMsgBoxes() {
    try {
        return TestRecorder::Instance().MsgBoxes();
    } catch (...) {
        return {};
    }
}

void TestClearMsgBoxes() { TestRecorder::Instance().ClearMsgBoxes(); }

void TestSetMsgBoxOpenHook(void (*hook)(void* context), void* context) {
    TestRecorder::Instance().SetMsgBoxOpenHook(hook, context);
}

void TestScriptSelectDirectory(BOOL on, const char* folder) {
    try {
        TestRecorder::Instance().ScriptSelectDirectory(on != FALSE, folder ? folder : "");
    } catch (...) {
    }
}

void TestResetConfig() {
    try {
        rodivuzi::RegistryConfig::Instance().Reset();
    } catch (...) {
    }
}

void TestSetOsVersion(int version) { TestRecorder::Instance().SetOsVersion(version); }

void TestSetAudioSpeed(double factor) { rodivuzi::CAudioClock::Instance().SetSpeed(factor); }

}  // extern "C"
