#pragma once
// The points where a test build of the core library watches and steers it. The shipped build
// links hooks/NoHooks.cpp, so it records nothing and every answer is the real one; the test
// build links testhooks/, which backs them with the recorder of roDivuziTestHooks.h.
#include <windows.h>

#include <cstddef>
#include <memory>
#include <optional>
#include <string>

namespace rodivuzi::audio {
class CAudioOutput;
enum class OutputKind;
}  // namespace rodivuzi::audio

namespace rodivuzi::hooks {

void RecordKernelMessage(const char* target, UINT message, WPARAM wParam, LPARAM lParam, BOOL posted);
void RecordMsgBox(const char* text, const char* caption, int iconKind, int buttons, HWND owner);
// A scripted box stands open: what a real box's loop would let happen meanwhile.
void MsgBoxStandsOpen();
// The scripted answer of the next box, or nothing when a real box is to be shown.
std::optional<int> ScriptedMsgBoxAnswer();
// The scripted folder ("" cancels), or nothing when the real dialog is to be shown.
std::optional<std::string> ScriptedDirectory();
// A unit the audio object was asked to play.
void RecordPlayedUnit(UINT unitId);
// An OS version to report instead of the real one, or 0.
int OsVersionOverride();
// How far a folder walk goes before it asks (music files, names seen), or 0 for the defaults.
size_t FolderWalkUnitsOverride();
size_t FolderWalkNamesOverride();
// The audio thread has handed a seek to the decoding: a test may hold it there, as a busy
// machine can.
void AudioSeekHandedOver();
// How long the platform may take to open a media source, in place of the real bounds, or 0.
DWORD AudioOpenLimitOverride();
// The platform has opened a media source (on its own thread): a test may hold it there, as a
// platform that takes long to open does.
void AudioSourceOpened();
// The background duration reader is about to open a file (on its own thread).
void DurationReadStarting(const char* path);
// An output without a sound device (the capture, the paced sink), or nothing: the device.
std::unique_ptr<audio::CAudioOutput> MakeTestOutput(audio::OutputKind kind);

}  // namespace rodivuzi::hooks
