#include "audio/AudioOutput.h"

#include "audio/WasapiOutput.h"
#include "hooks/HookPoints.h"

namespace rodivuzi::audio {

// The outputs without a device live with the test hooks, so the shipped library holds none.
std::unique_ptr<CAudioOutput> MakeOutput(OutputKind kind) {
    if (kind != OutputKind::Device)
        if (std::unique_ptr<CAudioOutput> output = hooks::MakeTestOutput(kind)) return output;
    return std::make_unique<CWasapiOutput>();
}

}  // namespace rodivuzi::audio
