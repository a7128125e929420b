// Exported entry points of the skin engine. A handle is the engine's address, accepted
// only while it is registered here.
#include <memory>
#include <set>
#include <vector>

#include "SkinEngine.h"

namespace {

// A function-local static is built on first use, so it does not depend on the order in which
// globals are initialised.
base::CriticalSection& RegistryLock() {
    static base::CriticalSection lock;
    return lock;
}

std::set<zirozo::SkinEngine*>& Registry() {
    static std::set<zirozo::SkinEngine*> engines;
    return engines;
}

// Released engines stay here, emptied, until the library unloads: the plug-in may still
// hold their item interfaces while its windows are torn down.
std::vector<std::unique_ptr<zirozo::SkinEngine>>& Retired() {
    static std::vector<std::unique_ptr<zirozo::SkinEngine>> engines;
    return engines;
}

// The handle is only compared with registered addresses, never dereferenced, so a stale or foreign
// value gives null. The lock is released on return, and callers use the engine without it; a
// concurrent destroy leaves the object allocated because Retired keeps it.
zirozo::SkinEngine* Lookup(HANDLE handle) {
    base::ScopedCriticalSection hold(RegistryLock());
    auto* engine = static_cast<zirozo::SkinEngine*>(handle);
    return Registry().count(engine) ? engine : nullptr;
}

}  // namespace

extern "C" {

ZIROZO_API HANDLE ZIRozoCreate(HWND owner, const char* skinFilePath, const char* themeBmpFile) {
    // Each entry point catches every C++ exception, since none may cross the C interface into the
    // host; the caller sees the ordinary failure value.
    try {
        if (!owner || !::IsWindow(owner) || !skinFilePath || !*skinFilePath) return nullptr;
        // Until release() below the unique_ptr owns the engine, so a failed load or an exception
        // frees it and no handle gets out.
        auto engine = std::make_unique<zirozo::SkinEngine>(owner);
        // The theme is set before loading, so the first load already runs with it.
        engine->SetTheme(themeBmpFile);
        if (!engine->Load(skinFilePath)) return nullptr;
        base::ScopedCriticalSection hold(RegistryLock());
        Registry().insert(engine.get());
        return engine.release();
    } catch (...) {
        return nullptr;
    }
}

ZIROZO_API BOOL ZIRozoDestroy(HANDLE skin) {
    try {
        zirozo::SkinEngine* engine = Lookup(skin);
        if (!engine) return FALSE;
        {
            base::ScopedCriticalSection hold(RegistryLock());
            // Unregistering comes before Release, so new lookups refuse the handle by the time the
            // engine is emptied.
            Registry().erase(engine);
            // Retired takes over ownership. As the memory is not freed, a later engine cannot
            // receive the same address, and an old handle cannot match a new skin.
            Retired().emplace_back(engine);
        }
        // Runs outside the registry lock, so lookups by other threads need not wait for the
        // clean-up.
        engine->Release();
        return TRUE;
    } catch (...) {
        return FALSE;
    }
}

ZIROZO_API BOOL ZIRozoReload(HANDLE skin, const char* skinFilePath) {
    try {
        zirozo::SkinEngine* engine = Lookup(skin);
        return engine && engine->Load(skinFilePath);
    } catch (...) {
        return FALSE;
    }
}

ZIROZO_API BOOL ZIRozoSetActivePannel(HANDLE skin, const char* themeBmpFile) {
    try {
        zirozo::SkinEngine* engine = Lookup(skin);
        return engine && engine->SetTheme(themeBmpFile);
    } catch (...) {
        return FALSE;
    }
}

ZIROZO_API BOOL ZIRozoWindowProc(HANDLE skin, UINT msg, WPARAM wParam, LPARAM lParam, LRESULT* result) {
    try {
        zirozo::SkinEngine* engine = Lookup(skin);
        // For an unknown handle the engine is not called and *result stays untouched, so the
        // window goes on with its default processing.
        return engine && engine->WindowProc(msg, wParam, lParam, result);
    } catch (...) {
        return FALSE;
    }
}

ZIROZO_API INT_PTR ZIRozoSendCommand(HANDLE skin, const char* itemName, const char* command, void* argument,
                                     INT_PTR reserved) {
    try {
        zirozo::SkinEngine* engine = Lookup(skin);
        // An unknown handle answers 0, the same value as a failed command.
        return engine ? engine->SendCommand(itemName, command, argument, reserved) : 0;
    } catch (...) {
        return 0;
    }
}
}
