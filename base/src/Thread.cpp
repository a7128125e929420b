/*
 * Runs a thread whose code stays loaded until the thread has ended, by taking a reference on this
 * module that the thread gives back as it exits.
 */
#include "base/Thread.h"

#include <new>

namespace base {
namespace {

struct PinnedStart {
    LPTHREAD_START_ROUTINE routine;
    void* parameter;
    HMODULE module;
};

DWORD WINAPI PinnedEntry(void* raw) {
    // Copied to the stack and freed up front, because FreeLibraryAndExitThread does not return and
    // nothing after it would run.
    PinnedStart start = *static_cast<PinnedStart*>(raw);
    delete static_cast<PinnedStart*>(raw);
    const DWORD result = start.routine(start.parameter);
    // Every object of the routine is gone by now; the module may go with this call.
    ::FreeLibraryAndExitThread(start.module, result);
}

}  // namespace

HANDLE StartPinnedThread(LPTHREAD_START_ROUTINE routine, void* parameter) {
    HMODULE module = nullptr;
    if (!::GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS, reinterpret_cast<LPCWSTR>(&PinnedEntry),
                              &module))
        return nullptr;
    auto* start = new (std::nothrow) PinnedStart{routine, parameter, module};
    HANDLE thread = start ? ::CreateThread(nullptr, 0, &PinnedEntry, start, 0, nullptr) : nullptr;
    if (!thread) {
        // No thread took them over, so the start record and the module reference are released
        // here.
        delete start;
        ::FreeLibrary(module);
    }
    return thread;
}

}  // namespace base
