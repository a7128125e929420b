// The test build's exports (roDivuziTestHooks.h); the shipped library has none of them.
#include "audio/AudioPlayer.h"
#include "testhooks/TestOutputs.h"
#include "config/RegistryConfig.h"
#include "roDivuziTestHooks.h"
#include "testhooks/TestRecorder.h"
#include "units/DurationReader.h"

using rodivuzi::TestRecorder;

extern "C" {

// Hands out a copy, so messages recorded later do not change it. If the copy cannot be allocated
// the list is empty, which looks the same as no messages.
std::vector<KernelMessageRecord> TestGetKernelMessages() {
    try {
        return TestRecorder::Instance().KernelMessages();
    } catch (...) {
        return {};
    }
}

void TestClearKernelMessages() { TestRecorder::Instance().ClearKernelMessages(); }

std::vector<UINT> TestGetPlayedUnits() {
    try {
        return TestRecorder::Instance().PlayedUnits();
    } catch (...) {
        return {};
    }
}

void TestClearPlayedUnits() { TestRecorder::Instance().ClearPlayedUnits(); }

// Switching scripting off also drops the answers still queued.
void TestScriptMsgBoxes(BOOL on, int defaultAnswer) { TestRecorder::Instance().ScriptMsgBoxes(on != FALSE, defaultAnswer); }

// Queued answers are used in order, one for each box, before the default answer is considered.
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

// The context pointer is kept as it is and handed back to the hook, so what it points to must live
// as long as the hook can run. A null hook switches the call off.
void TestSetMsgBoxOpenHook(void (*hook)(void* context), void* context) {
    TestRecorder::Instance().SetMsgBoxOpenHook(hook, context);
}

void TestSetDurationReadHook(void (*hook)(const char* path, void* context), void* context) {
    TestRecorder::Instance().SetDurationReadHook(hook, context);
}

void TestResetDurationReader() { rodivuzi::CDurationReader::Instance().Reset(); }

void TestSetDurationReaderPace(UINT settleMs, UINT sliceMs) {
    rodivuzi::CDurationReader::Instance().SetPace(settleMs, sliceMs);
}

void TestScriptSelectDirectory(BOOL on, const char* folder) {
    try {
        // A null folder is stored as an empty string, because the recorder takes a std::string.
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

void TestSetFolderWalkLimits(unsigned units, unsigned names) {
    TestRecorder::Instance().SetFolderWalkLimits(units, names);
}

void TestSetAudioSpeed(double factor) { rodivuzi::audio::CAudioPlayer::Instance().SetClockSpeed(factor); }

void TestSetAudioOutput(int kind) { rodivuzi::audio::CAudioPlayer::Instance().SetOutput(kind); }

UINT TestAudioCaptureRun(UINT ms) {
    try {
        // The wait is limited to 30 seconds, so a stuck audio thread cannot hang the test. After a
        // timeout the result is the number of frames rendered so far, and it is 0 at once when no
        // capture output is attached.
        return rodivuzi::audio::CCaptureTape::Instance().Run(ms, 30000);
    } catch (...) {
        return 0;
    }
}

void TestSetAudioSeekHold(unsigned ms) { TestRecorder::Instance().SetAudioSeekHold(ms); }

// The two values act in different places: the limit is returned to the code that asks for an
// override, while the hold makes the thread that opened a source sleep.
void TestSetAudioOpenLimits(unsigned limitMs, unsigned holdMs) {
    TestRecorder::Instance().SetAudioOpenLimits(limitMs, holdMs);
}

// Works once: the next service of the capture output takes the flag and clears it.
void TestAudioCaptureFailOnce() { rodivuzi::audio::CCaptureTape::Instance().FailNextService(); }

BOOL TestAudioCaptureTake(std::vector<float>* samples, UINT* rate, UINT* channels) {
    try {
        using rodivuzi::audio::CCaptureTape;
        // Taking empties the tape even when the caller passes no place for the samples. They are
        // interleaved, so with 2 channels 960 floats are 480 frames.
        std::vector<float> taken = CCaptureTape::Instance().Take();
        if (samples) *samples = std::move(taken);
        if (rate) *rate = CCaptureTape::kFormat.rate;
        if (channels) *channels = CCaptureTape::kFormat.channels;
        return TRUE;
    } catch (...) {
        return FALSE;
    }
}

}  // extern "C"
