// The shipped core library: no hook records or answers anything.
#include "hooks/HookPoints.h"

#include "audio/AudioOutput.h"

namespace rodivuzi::hooks {

void RecordKernelMessage(const char*, UINT, WPARAM, LPARAM, BOOL) {}
void RecordMsgBox(const char*, const char*, int, int, HWND) {}
void MsgBoxStandsOpen() {}
// Having no value lets the message box functions show the real box, except where Headless supplies
// an answer of 0.
std::optional<int> ScriptedMsgBoxAnswer() { return std::nullopt; }
// No value, unlike an empty string, makes SelectDirectory open the real dialog.
std::optional<std::string> ScriptedDirectory() { return std::nullopt; }
void RecordPlayedUnit(UINT) {}
// Zero makes MavrinGetOsVersion fall through to RealOsVersion.
int OsVersionOverride() { return 0; }
size_t FolderWalkUnitsOverride() { return 0; }
size_t FolderWalkNamesOverride() { return 0; }
void AudioSeekHandedOver() {}
DWORD AudioOpenLimitOverride() { return 0; }
void AudioSourceOpened() {}
void DurationReadStarting(const char*) {}
std::unique_ptr<audio::CAudioOutput> MakeTestOutput(audio::OutputKind) { return nullptr; }

}  // namespace rodivuzi::hooks
