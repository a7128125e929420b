/*
 * One move-only owner template holds a handle, and a traits class tells it which value means
 * empty, which values need closing and how to close them. Each handle has one owner: moving or
 * release() empties the source without closing, while reset() and the destructor close what is
 * held. A handle must go to the alias that matches how it was obtained, since the closing calls
 * are not interchangeable.
 */
#pragma once
// Small owners for Win32 handles: one type per way of releasing.
#include <windows.h>
#include <commctrl.h>
#include <utility>

namespace base {

template <typename T, typename Traits>
class UniqueResource {
public:
    UniqueResource() = default;
    explicit UniqueResource(T value) : value_(value) {}
    ~UniqueResource() { reset(); }
    UniqueResource(const UniqueResource&) = delete;
    UniqueResource& operator=(const UniqueResource&) = delete;
    UniqueResource(UniqueResource&& other) noexcept : value_(other.release()) {}
    UniqueResource& operator=(UniqueResource&& other) noexcept {
        if (this != &other) reset(other.release());
        return *this;
    }

    T get() const { return value_; }
    explicit operator bool() const { return Traits::valid(value_); }
    // The caller takes over the closing; the owner is left empty.
    T release() { return std::exchange(value_, Traits::invalid()); }
    void reset(T value = Traits::invalid()) {
        // The old handle is closed before the new one is stored, so value must not be the handle
        // already held.
        if (Traits::valid(value_)) Traits::close(value_);
        value_ = value;
    }
    // For out-parameters of platform calls.
    T* put() { reset(); return &value_; }

private:
    T value_ = Traits::invalid();
};

struct KernelHandleTraits {
    static HANDLE invalid() { return nullptr; }
    // CreateFile reports failure as INVALID_HANDLE_VALUE, while CreateEvent and CreateThread
    // return null; both count as empty here.
    static bool valid(HANDLE h) { return h != nullptr && h != INVALID_HANDLE_VALUE; }
    static void close(HANDLE h) { ::CloseHandle(h); }
};
// Kernel objects: files, threads, events, processes.
using UniqueHandle = UniqueResource<HANDLE, KernelHandleTraits>;

struct FindHandleTraits {
    // FindFirstFile fails with this value, so an empty owner looks the same as a failed search.
    static HANDLE invalid() { return INVALID_HANDLE_VALUE; }
    static bool valid(HANDLE h) { return h != nullptr && h != INVALID_HANDLE_VALUE; }
    static void close(HANDLE h) { ::FindClose(h); }
};
using UniqueFindHandle = UniqueResource<HANDLE, FindHandleTraits>;

struct ModuleTraits {
    static HMODULE invalid() { return nullptr; }
    static bool valid(HMODULE h) { return h != nullptr; }
    // Gives back one LoadLibrary reference; a handle from GetModuleHandle carries none and must
    // not be owned here.
    static void close(HMODULE h) { ::FreeLibrary(h); }
};
// A library loaded at run time.
using UniqueModule = UniqueResource<HMODULE, ModuleTraits>;

struct RegKeyTraits {
    static HKEY invalid() { return nullptr; }
    static bool valid(HKEY h) { return h != nullptr; }
    static void close(HKEY h) { ::RegCloseKey(h); }
};
using UniqueRegKey = UniqueResource<HKEY, RegKeyTraits>;

struct LocalMemTraits {
    static HLOCAL invalid() { return nullptr; }
    static bool valid(HLOCAL h) { return h != nullptr; }
    static void close(HLOCAL h) { ::LocalFree(h); }
};
using UniqueLocal = UniqueResource<HLOCAL, LocalMemTraits>;

struct MenuTraits {
    static HMENU invalid() { return nullptr; }
    static bool valid(HMENU h) { return h != nullptr; }
    // Destroys submenus too. A menu attached to a window is destroyed with that window, so
    // release() it once attached.
    static void close(HMENU h) { ::DestroyMenu(h); }
};
using UniqueMenu = UniqueResource<HMENU, MenuTraits>;

struct HookTraits {
    static HHOOK invalid() { return nullptr; }
    static bool valid(HHOOK h) { return h != nullptr; }
    static void close(HHOOK h) { ::UnhookWindowsHookEx(h); }
};
using UniqueHook = UniqueResource<HHOOK, HookTraits>;

struct ImageListTraits {
    static HIMAGELIST invalid() { return nullptr; }
    static bool valid(HIMAGELIST h) { return h != nullptr; }
    static void close(HIMAGELIST h) { ::ImageList_Destroy(h); }
};
using UniqueImageList = UniqueResource<HIMAGELIST, ImageListTraits>;

}  // namespace base
