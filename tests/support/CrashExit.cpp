// A test program that crashes must fail. Under Wine the debugger started for an unhandled
// exception ends the process with exit code 0, which ctest takes for a pass. Every test
// program is built with this file: an unhandled exception on any of its threads prints where it
// happened (module and offset, for addr2line) and ends the process with the exception's code.
#include <windows.h>

#include <cstdio>
#include <cstring>

namespace {

void PrintAddress(const char* label, const void* address) {
    HMODULE module = nullptr;
    char path[MAX_PATH] = {};
    if (::GetModuleHandleExA(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                             static_cast<LPCSTR>(address), &module) &&
        ::GetModuleFileNameA(module, path, MAX_PATH)) {
        const char* name = std::strrchr(path, '\\');
        std::fprintf(stderr, "%s%s+0x%llx\n", label, name ? name + 1 : path,
                     static_cast<unsigned long long>(static_cast<const char*>(address) -
                                                     reinterpret_cast<const char*>(module)));
    } else {
        std::fprintf(stderr, "%s%p\n", label, address);
    }
}

LONG WINAPI EndOnCrash(EXCEPTION_POINTERS* info) {
    const EXCEPTION_RECORD* record = info->ExceptionRecord;
    std::fflush(stdout);
    std::fprintf(stderr, "\nCRASH: unhandled exception 0x%08lx on thread %lu\n", record->ExceptionCode,
                 ::GetCurrentThreadId());
    PrintAddress("  at ", record->ExceptionAddress);
#if defined(__x86_64__)
    // The callers, unwound from the crashed code's own registers.
    CONTEXT context = *info->ContextRecord;
    for (int depth = 0; depth < 40 && context.Rip; ++depth) {
        DWORD64 image = 0;
        PRUNTIME_FUNCTION function = ::RtlLookupFunctionEntry(context.Rip, &image, nullptr);
        if (function) {
            void* handlerData = nullptr;
            DWORD64 frame = 0;
            ::RtlVirtualUnwind(UNW_FLAG_NHANDLER, image, context.Rip, function, &context, &handlerData, &frame, nullptr);
        } else {
            // A leaf function: the return address is on top of the stack.
            if (::IsBadReadPtr(reinterpret_cast<void*>(context.Rsp), sizeof(DWORD64))) break;
            context.Rip = *reinterpret_cast<DWORD64*>(context.Rsp);
            context.Rsp += sizeof(DWORD64);
        }
        if (context.Rip) PrintAddress("  from ", reinterpret_cast<void*>(context.Rip));
    }
#endif
    std::fflush(stderr);
    ::TerminateProcess(::GetCurrentProcess(), record->ExceptionCode ? record->ExceptionCode : 3);
    return EXCEPTION_EXECUTE_HANDLER;
}

const bool installed = (::SetUnhandledExceptionFilter(&EndOnCrash), true);

}  // namespace
