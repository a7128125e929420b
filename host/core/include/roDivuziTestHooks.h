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

// The audio clock runs this many times faster than real time (1 = real time).
RODIVUZI_API void TestSetAudioSpeed(double factor);

}  // extern "C"
