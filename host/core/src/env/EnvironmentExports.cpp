// Exported environment functions: strings, message boxes, monitors, cursors, paths.
#include <windows.h>
#include <shlobj.h>

#include <memory>

#include "base/Text.h"
#include "env/HostMessageBox.h"
#include "env/HostStrings.h"
#include "env/ModelessDialogs.h"
#include "env/Monitor.h"
#include "env/SkinPath.h"
#include "roDivuzi.h"
#include "hooks/HookPoints.h"

using namespace rodivuzi;

namespace {

// The shell allocates the item list with the COM task allocator and leaves freeing it to the
// caller; with this deleter a unique_ptr does so on every return path.
struct PidlDeleter {
    void operator()(ITEMIDLIST* pidl) const { ::CoTaskMemFree(pidl); }
};

// Preselects a folder. The dialog accepts a selection only once it is initialized; data is the
// lParam from BROWSEINFOA, a path or 0 for no preselection. The TRUE says that data is a path
// string and not an item list.
int CALLBACK BrowseCallback(HWND window, UINT message, LPARAM, LPARAM data) {
    if (message == BFFM_INITIALIZED && data) ::SendMessageA(window, BFFM_SETSELECTIONA, TRUE, data);
    return 0;
}

// Asks ntdll directly, because GetVersionEx reports an older version to programs whose manifest
// does not declare the newer ones. The version pair becomes one number: 6.0 gives 6, 6.1 gives 7,
// and both 6.2 and 10.0 give 8.
int RealOsVersion() {
    using RtlGetVersionFn = LONG(WINAPI*)(OSVERSIONINFOW*);
    OSVERSIONINFOW info{};
    info.dwOSVersionInfoSize = sizeof(info);
    auto rtlGetVersion =
        reinterpret_cast<RtlGetVersionFn>(::GetProcAddress(::GetModuleHandleW(L"ntdll.dll"), "RtlGetVersion"));
    // RtlGetVersion returns 0 on success. If it is missing or fails, the answer is 5.
    if (!rtlGetVersion || rtlGetVersion(&info) != 0) return 5;
    if (info.dwMajorVersion < 5) return 4;
    if (info.dwMajorVersion == 5) return 5;
    if (info.dwMajorVersion == 6 && info.dwMinorVersion == 0) return 6;
    if (info.dwMajorVersion == 6 && info.dwMinorVersion == 1) return 7;
    return 8;  // Windows 8 and every later version
}

}  // namespace

extern "C" {

void SetLanguageResource() {
    // The host's strings live in this library's own table; there is no separate language module.
}

HINSTANCE GetCenterInstance(UINT) { return HostModule(); }

std::string GetResourceString(HINSTANCE module, UINT id) {
    // An exception ends here and becomes an empty string, so that it does not leave the exported
    // function. The other exports with a try block do likewise, with an empty, zero or FALSE
    // result where they return one.
    try {
        return LoadModuleString(module ? module : HostModule(), id);
    } catch (...) {
        return {};
    }
}

const char* GetAppTitle() {
    try {
        // The static string keeps the returned pointer valid after the call and is loaded only
        // once. If loading throws, the next call tries again.
        static const std::string title = HostString(kHostStringAppTitle);
        return title.c_str();
    } catch (...) {
        return "";
    }
}

// The four unnamed parameters are accepted for the signature only and have no effect.
int MavrinMsgBox(HWND owner, int iconKind, const char* text, int buttonCount, int, int, int, int) {
    try {
        return ShowHostMessageBox(owner, iconKind, text, buttonCount);
    } catch (...) {
        return 0;
    }
}

int MavrinSystemMsgBox(HWND owner, const char* text, const char* caption, UINT type) {
    try {
        return ShowSystemMessageBox(owner, text, caption, type);
    } catch (...) {
        return 0;
    }
}

int MavrinGetOsVersion() {
    // Zero means that no override is set, so the real version is reported.
    int overridden = hooks::OsVersionOverride();
    return overridden ? overridden : RealOsVersion();
}

BOOL GetMonitorRect(const RECT* windowRect, RECT* monitorRect, int flags) {
    if (!windowRect || !monitorRect) return FALSE;
    // When no monitor is found, monitorRect is overwritten with zeros and does not keep its old
    // content.
    return MonitorRectFor(*windowRect, flags, monitorRect) ? TRUE : FALSE;
}

HCURSOR GetMvCursor(int kind) {
    static const LPCSTR kCursors[] = {IDC_ARROW, IDC_WAIT, IDC_HAND, IDC_SIZEALL, IDC_NO, IDC_APPSTARTING, IDC_IBEAM};
    // A kind outside the table, negative ones included, gives the arrow.
    LPCSTR id = (kind >= 0 && kind < static_cast<int>(std::size(kCursors))) ? kCursors[kind] : IDC_ARROW;
    return ::LoadCursorA(nullptr, id);
}

HWND GetCenterHwnd() { return GetKernelWnd(); }

std::string GetLongPathNameEx(const char* path) {
    try {
        if (!path || !*path) return {};
        // Without a buffer the call returns the size including the terminating null; with a large
        // enough one it returns the length without it. For C:\Temp that is 8, then 7, which is why
        // the string is cut to got afterwards.
        DWORD needed = ::GetLongPathNameA(path, nullptr, 0);
        if (!needed) return {};
        std::string out(needed, '\0');
        DWORD got = ::GetLongPathNameA(path, out.data(), needed);
        // A result of needed or more means the long path grew between the two calls and the buffer
        // was not filled.
        if (!got || got >= needed) return {};
        out.resize(got);
        return out;
    } catch (...) {
        return {};
    }
}

// On input folder holds the initial selection, on success the chosen path. Cancelling or failing
// returns FALSE and leaves it unchanged.
BOOL SelectDirectory(HWND owner, const char* title, std::string* folder) {
    try {
        if (!folder) return FALSE;
        if (auto scripted = hooks::ScriptedDirectory()) {
            if (scripted->empty()) return FALSE;
            *folder = *scripted;
            return TRUE;
        }
        std::string initial = *folder;
        char display[MAX_PATH] = {};
        BROWSEINFOA info{};
        info.hwndOwner = owner;
        info.pszDisplayName = display;
        info.lpszTitle = title;
        // Restricts the choice to file system folders, since virtual ones have no path for
        // SHGetPathFromIDListA to return.
        info.ulFlags = BIF_RETURNONLYFSDIRS;
        info.lpfn = &BrowseCallback;
        // BrowseCallback receives this pointer while the dialog runs, so initial must outlive the
        // SHBrowseForFolderA call.
        info.lParam = initial.empty() ? 0 : reinterpret_cast<LPARAM>(initial.c_str());
        std::unique_ptr<ITEMIDLIST, PidlDeleter> pidl(::SHBrowseForFolderA(&info));
        if (!pidl) return FALSE;
        char path[MAX_PATH] = {};
        if (!::SHGetPathFromIDListA(pidl.get(), path)) return FALSE;
        *folder = path;
        return TRUE;
    } catch (...) {
        return FALSE;
    }
}

void ActivateModalessDialog(HWND dialog, BOOL add) {
    try {
        if (add)
            ModelessDialogs::Instance().Add(dialog);
        else
            ModelessDialogs::Instance().Remove(dialog);
    } catch (...) {
    }
}

BOOL IsModelessDialogMessage(MSG* msg) {
    try {
        return ModelessDialogs::Instance().IsDialogMessage(msg) ? TRUE : FALSE;
    } catch (...) {
        return FALSE;
    }
}

std::string GetRealSkinPath() {
    try {
        return RealSkinPath();
    } catch (...) {
        return {};
    }
}

std::string GetUnitTime(UINT seconds) {
    try {
        // 3725 seconds split into 1, 2 and 5 and give 1:02:05; 65 seconds have no hours and give
        // 1:05.
        UINT hours = seconds / 3600, minutes = seconds / 60 % 60, rest = seconds % 60;
        if (hours) return base::Format("%u:%02u:%02u", hours, minutes, rest);
        return base::Format("%u:%02u", minutes, rest);
    } catch (...) {
        return {};
    }
}

}  // extern "C"
