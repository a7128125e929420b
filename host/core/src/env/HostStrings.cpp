/*
 * Keeps the module handle of this library and reads strings from module string tables. DllMain
 * stores the handle at process attach, and HostString depends on it having been set.
 */
#include "env/HostStrings.h"

#include "base/Text.h"

namespace rodivuzi {
namespace {
HINSTANCE g_module = nullptr;
}

HINSTANCE HostModule() { return g_module; }

void SetHostModule(HINSTANCE module) { g_module = module; }

std::string LoadModuleString(HINSTANCE module, UINT id) {
    const wchar_t* text = nullptr;
    // Length 0 asks for a read-only pointer into the resource: no buffer to overrun.
    int length = ::LoadStringW(module, id, reinterpret_cast<wchar_t*>(&text), 0);
    if (length <= 0 || !text) return {};
    // Strings in the resource are not null-terminated, so the text must be taken with its length.
    return base::ToAnsi(std::wstring_view(text, static_cast<size_t>(length)));
}

std::string HostString(UINT id) { return LoadModuleString(g_module, id); }

}  // namespace rodivuzi

extern "C" BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID) {
    if (reason == DLL_PROCESS_ATTACH) {
        rodivuzi::SetHostModule(instance);
        ::DisableThreadLibraryCalls(instance);
    }
    return TRUE;
}
