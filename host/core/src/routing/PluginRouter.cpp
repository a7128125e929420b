/*
 * Delivers window messages to plug-ins addressed by name. One map from lower-cased name to window
 * serves registration and lookup and is touched only under the lock. Send and Post first pass the
 * message to the recording hook, then look up the window, check that it still exists and hand the
 * message to Windows with the lock released. SetKernel keeps the kernel window in its own field
 * and also in the map, so messages can be routed to it by name like any other target.
 */
#include "routing/PluginRouter.h"

#include <mutex>

#include "hooks/HookPoints.h"

namespace rodivuzi {
namespace {
constexpr const char kKernelName[] = "_kernel";
constexpr const char kPlaylistName[] = "playlist";
}  // namespace

PluginRouter& PluginRouter::Instance() {
    static PluginRouter router;
    return router;
}

std::string PluginRouter::Key(const char* name) {
    // std::string must not be built from a null pointer, so null becomes an empty key.
    std::string key = name ? name : "";
    // Plug-in names are ASCII; compare them without regard to case.
    for (char& c : key)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return key;
}

void PluginRouter::SetKernel(HWND kernel) {
    std::lock_guard hold(lock_);
    kernel_ = kernel;
    if (kernel)
        windows_[kKernelName] = kernel;
    else
        windows_.erase(kKernelName);
}

HWND PluginRouter::Kernel() {
    std::lock_guard hold(lock_);
    return kernel_;
}

BOOL PluginRouter::Register(const char* name, HWND window) {
    if (!name || !*name || !window) return FALSE;
    std::lock_guard hold(lock_);
    // Assignment replaces an earlier window: "Playlist" and "PLAYLIST" share one entry, and the
    // last registration wins.
    windows_[Key(name)] = window;
    return TRUE;
}

void PluginRouter::Unregister(const char* name) {
    std::lock_guard hold(lock_);
    windows_.erase(Key(name));
}

HWND PluginRouter::Find(const char* name) {
    std::lock_guard hold(lock_);
    auto it = windows_.find(Key(name));
    return it == windows_.end() ? nullptr : it->second;
}

void PluginRouter::Record(const char* target, UINT message, WPARAM wParam, LPARAM lParam, BOOL posted) {
    // Only the record skips these messages; Send and Post still deliver them.
    if (Key(target) == kPlaylistName) return;
    hooks::RecordKernelMessage(target, message, wParam, lParam, posted);
}

LRESULT PluginRouter::Send(const char* target, UINT message, WPARAM wParam, LPARAM lParam) {
    // Recorded before the lookup, so a message to an unknown name is recorded as well.
    Record(target, message, wParam, lParam, FALSE);
    HWND window = Find(target);
    // The lock is not held here: the target may route further messages while it handles this one.
    if (!window || !::IsWindow(window)) return 0;
    return ::SendMessageA(window, message, wParam, lParam);
}

BOOL PluginRouter::Post(const char* target, UINT message, WPARAM wParam, LPARAM lParam) {
    Record(target, message, wParam, lParam, TRUE);
    HWND window = Find(target);
    if (!window || !::IsWindow(window)) return FALSE;
    return ::PostMessageA(window, message, wParam, lParam);
}

}  // namespace rodivuzi
