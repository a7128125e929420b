// One snapping object per window, made on first request and kept for the process.
#include <map>
#include <memory>
#include <mutex>

#include "base/Lock.h"
#include "magnetic/MagneticEffect.h"

namespace {
base::CriticalSection g_lock;
std::map<HWND, std::unique_ptr<rodivuzi::MagneticEffect>>& Effects() {
    static std::map<HWND, std::unique_ptr<rodivuzi::MagneticEffect>> effects;
    return effects;
}
}  // namespace

extern "C" CMagneticEffect* GetMagnetic(HWND window) {
    if (!window) return nullptr;
    try {
        std::lock_guard hold(g_lock);
        auto& slot = Effects()[window];
        if (!slot) slot = std::make_unique<rodivuzi::MagneticEffect>(window);
        return slot.get();
    } catch (...) {
        return nullptr;
    }
}
