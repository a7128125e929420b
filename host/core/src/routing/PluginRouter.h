#pragma once
// Kernel message routing: plug-ins are addressed by name, each name bound to a window.
#include <windows.h>

#include <map>
#include <string>

#include "base/Lock.h"

namespace rodivuzi {

class PluginRouter {
public:
    static PluginRouter& Instance();

    void SetKernel(HWND kernel);
    HWND Kernel();
    BOOL Register(const char* name, HWND window);
    void Unregister(const char* name);
    HWND Find(const char* name);

    LRESULT Send(const char* target, UINT message, WPARAM wParam, LPARAM lParam);
    BOOL Post(const char* target, UINT message, WPARAM wParam, LPARAM lParam);

private:
    PluginRouter() = default;
    static std::string Key(const char* name);
    void Record(const char* target, UINT message, WPARAM wParam, LPARAM lParam, BOOL posted);

    base::CriticalSection lock_;
    std::map<std::string, HWND> windows_;  // lower-case name -> window
    HWND kernel_ = nullptr;
};

}  // namespace rodivuzi
