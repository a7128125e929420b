#pragma once
// Where rendered frames go: the sound device (WASAPI), or for tests and benchmarks a capture
// or a paced sink. An output lives on the audio thread and is used only there.
#include <windows.h>

#include <memory>

#include "audio/PcmFormat.h"

namespace rodivuzi::audio {

// What an output pulls its frames from: `frames` frames of the output's format. With
// `waitForData` a source that is playing waits (bounded) for decoded audio instead of
// rendering silence (a capture must not depend on how fast the decoder runs). `queuedAfter`:
// the frames the output holds unheard once these are written.
class IRenderSource {
public:
    virtual void Render(float* out, UINT32 frames, bool waitForData, UINT32 queuedAfter) = 0;
    // Carries out the commands queued so far (a capture takes them before each run it serves,
    // so that what was asked before the run is heard in it).
    virtual void TakeCommands() = 0;

protected:
    ~IRenderSource() = default;
};

class CAudioOutput {
public:
    virtual ~CAudioOutput() = default;
    virtual HRESULT Open() = 0;
    virtual PcmFormat format() const = 0;
    // Signalled when the output wants Service.
    virtual HANDLE WakeEvent() = 0;
    // Renders what the output can take now.
    virtual HRESULT Service(IRenderSource& source) = 0;
    // Frames written but not yet heard.
    virtual UINT32 PendingFrames() = 0;
    // Starts or stops the device; a stopped device keeps what was written.
    virtual HRESULT Run(bool running) = 0;
    virtual bool running() const = 0;
};

enum class OutputKind { Device, Capture, Paced };
std::unique_ptr<CAudioOutput> MakeOutput(OutputKind kind);

}  // namespace rodivuzi::audio
