#pragma once
// The bare tree view, for the benchmarks' ratios: the same number of rows inserted and deleted
// with redrawing off, and the memory the control takes a row. The platform's control by default;
// our own (MavrinTree) beside it when its class is given.
#include <windows.h>
#include <commctrl.h>
#include <psapi.h>

#include <chrono>

namespace bench {

// The process's committed private memory (Wine leaves PrivateUsage at 0; PagefileUsage is the
// same figure on Windows).
inline double PrivateBytes() {
    PROCESS_MEMORY_COUNTERS counters{};
    counters.cb = sizeof(counters);
    ::GetProcessMemoryInfo(::GetCurrentProcess(), &counters, sizeof(counters));
    return static_cast<double>(counters.PagefileUsage);
}

struct BareTreeFigures {
    double insert = -1;  // seconds
    double remove = -1;  // seconds, every row at once
    double bytesPerRow = 0;
};

inline BareTreeFigures BareTreeView(size_t count, const wchar_t* className = WC_TREEVIEWW, HINSTANCE instance = nullptr) {
    using Clock = std::chrono::steady_clock;
    auto seconds = [](Clock::time_point from) { return std::chrono::duration<double>(Clock::now() - from).count(); };
    BareTreeFigures figures;
    HWND tree = ::CreateWindowExW(0, className, L"", WS_POPUP | TVS_HASBUTTONS, 0, 0, 300, 400, nullptr, nullptr,
                                  instance, nullptr);
    if (!tree) return figures;
    const double before = PrivateBytes();
    auto start = Clock::now();
    ::SendMessageW(tree, WM_SETREDRAW, FALSE, 0);
    TVINSERTSTRUCTA insert{};
    insert.hParent = TVI_ROOT;
    insert.hInsertAfter = TVI_LAST;
    insert.item.mask = TVIF_TEXT | TVIF_PARAM;
    char text[] = " ";
    insert.item.pszText = text;
    for (size_t i = 0; i < count; ++i) {
        insert.item.lParam = static_cast<LPARAM>(i);
        ::SendMessageW(tree, TVM_INSERTITEMA, 0, reinterpret_cast<LPARAM>(&insert));
    }
    ::SendMessageW(tree, WM_SETREDRAW, TRUE, 0);
    figures.insert = seconds(start);
    if (count) figures.bytesPerRow = (PrivateBytes() - before) / static_cast<double>(count);
    start = Clock::now();
    ::SendMessageW(tree, WM_SETREDRAW, FALSE, 0);
    ::SendMessageW(tree, TVM_DELETEITEM, 0, reinterpret_cast<LPARAM>(TVI_ROOT));
    figures.remove = seconds(start);
    ::DestroyWindow(tree);
    return figures;
}

}  // namespace bench
