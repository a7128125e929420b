// tree_bench [COUNT...]: for each count (10,000 and 100,000 by default) fills a playlist tree in
// its container as the view does (redrawing off, texts written into the records) and times
// select all, a click on one row after it (the rest deselected) and the teardown of the window
// holding the rows, and measures the memory a row takes. Each figure is printed with its budget
// (given at 100,000 rows, in proportion below) and its ratio to the bare tree view in the same
// run: the bare control's insertion and its deletion of every row, both with redrawing off.
#include <windows.h>
#include <commctrl.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "BareTreeView.h"
#include "treecontrol/TreeControl.h"
#include "tree/HeaderTreeWnd.h"
#include "tree/PlaylistTreeOwner.h"

namespace {

using Clock = std::chrono::steady_clock;

double Seconds(Clock::time_point from) { return std::chrono::duration<double>(Clock::now() - from).count(); }

void Pump() {
    MSG msg;
    while (::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        ::TranslateMessage(&msg);
        ::DispatchMessageW(&msg);
    }
}

// The view's stand-in: the tree asks it nothing that costs.
class BenchView : public CHeaderTreeWnd, public IPlaylistTreeOwner {
public:
    bool IsBusy() override { return false; }
    HTREEITEM ItemAtRow(int) override { return nullptr; }
    void RefreshVisible(int, int) override {}
    void RaiseSkinEvent(const char*, int, int) override {}
    int NumberColumnWidth() override { return width_; }
    void SetNumberColumnWidth(int width) override { width_ = width; }

private:
    int width_ = 18;
};

// One figure: the value, its budget, and its ratio to the bare operation.
void Figure(const char* what, double value, const char* unit, double budget, double bare, const char* bareName) {
    std::printf("  %-28s %10.3f %-5s budget %9.3f %-5s %-14s %7.2fx %s\n", what, value, unit, budget, unit,
                value <= budget ? "within budget" : "over budget", bare > 0 ? value / bare : 0.0, bareName);
}

int Run(size_t count) {
    const double scale = static_cast<double>(count) / 100000.0;
    const bench::BareTreeFigures bare = bench::BareTreeView(count);
    // The playlist tree's own control, bare, for its share of the memory a row.
    const bench::BareTreeFigures ours = bench::BareTreeView(count, CTreeControl::ClassName(), CTreeControl::Module());

    static const wchar_t kFrameClass[] = L"TreeBenchFrame";
    static const ATOM atom = [] {
        WNDCLASSEXW wc{sizeof(wc)};
        wc.lpfnWndProc = ::DefWindowProcW;
        wc.hInstance = ::GetModuleHandleW(nullptr);
        wc.lpszClassName = kFrameClass;
        return ::RegisterClassExW(&wc);
    }();
    HWND frame = ::CreateWindowExW(0, kFrameClass, L"bench", WS_POPUP | WS_VISIBLE, 0, 0, 420, 600, nullptr, nullptr,
                                   ::GetModuleHandleW(nullptr), nullptr);
    auto view = std::make_unique<BenchView>();
    if (!atom || !frame || !view->Create(TVS_HASBUTTONS | TVS_LINESATROOT, RECT{0, 0, 400, 580}, frame, 0x7000)) {
        std::fprintf(stderr, "tree_bench: the tree cannot be created\n");
        return 1;
    }
    view->InsertColumn(0, "", 1, 40);
    view->InsertColumn(1, "", 0, 300);
    view->InsertColumn(2, "", 1, 50);
    CPlaylistTree& tree = view->Tree();
    tree.SetOwner(view.get());
    tree.Initialize(view.get());
    // As the playlist view has it: one announcement for a range of rows.
    tree.SetSelectionNotify(CMultiTree::SelectionNotify::kPerRange);
    Pump();

    // Rows as the view makes them: inserted with redrawing off, every row numbered, the rows on
    // screen titled (the tag refresh reads only those).
    std::vector<TREE_ROW_INSERT> batch(count);
    for (TREE_ROW_INSERT& row : batch) row.text = " ";
    const double before = bench::PrivateBytes();
    auto start = Clock::now();
    tree.SetRedraw(FALSE);
    tree.InsertRows(batch);
    tree.SetRedraw(TRUE);
    const double inserted = Seconds(start);
    const int onScreen = static_cast<int>(tree.GetVisibleCount()) + 1;
    int number = 0;
    for (HTREEITEM row = tree.GetRootItem(); row; row = tree.GetNextVisibleItem(row)) {
        TREE_ROW_INFO* record = tree.RowRecord(row);
        ++number;
        record->SetText(0, std::to_string(number));
        if (number > onScreen) continue;
        record->SetText(1, "Artist of the album - Title of track " + std::to_string(number));
        record->SetText(2, "3:45");
    }
    const double insert = Seconds(start);
    const double bytesPerRow = (bench::PrivateBytes() - before) / static_cast<double>(count);
    const double ownBytesPerRow = bytesPerRow - ours.bytesPerRow;
    batch.clear();
    batch.shrink_to_fit();
    Pump();

    start = Clock::now();
    tree.SelectAll(TRUE);
    ::UpdateWindow(tree.hwnd());
    const double selectAll = Seconds(start);
    const size_t allSelected = [&] {
        std::vector<HTREEITEM> selected;
        tree.GetSelectedList(selected);
        return selected.size();
    }();

    // A plain click on a row: the press keeps the selection (it may become a drag), the release
    // leaves only that row.
    HTREEITEM target = tree.GetNextVisibleItem(tree.GetNextVisibleItem(tree.GetFirstVisibleItem()));
    RECT label{};
    tree.GetItemRect(target, &label, TRUE);
    const LPARAM at = MAKELPARAM((label.left + label.right) / 2, (label.top + label.bottom) / 2);
    start = Clock::now();
    tree.Post(WM_LBUTTONUP, 0, at);
    tree.Send(WM_LBUTTONDOWN, MK_LBUTTON, at);
    ::UpdateWindow(tree.hwnd());
    const double click = Seconds(start);
    const UINT leftSelected = tree.GetSelectedCount();

    start = Clock::now();
    ::DestroyWindow(frame);
    const double teardown = Seconds(start);
    Pump();

    std::printf("%7u rows (selected by select all %u, after the click %u):\n", static_cast<unsigned>(count),
                static_cast<unsigned>(allSelected), leftSelected);
    // The start with a saved list of 100,000 may take 0.35 s from reading to idle.
    Figure("insert", inserted, "s", 0.35 * scale, bare.insert, "bare insert");
    Figure("insert and number", insert, "s", 0.35 * scale, bare.insert, "bare insert");
    Figure("select all", selectAll, "s", 0.2 * scale, bare.insert, "bare insert");
    Figure("click after select all", click, "s", 0.2 * scale, bare.insert, "bare insert");
    Figure("teardown", teardown, "s", 0.25 * scale, bare.remove, "bare delete");
    // An entry may take 600 bytes, host and plug-in together; of those the control's item takes
    // what the bare row shows and the host's unit is given 200.
    Figure("memory a row", bytesPerRow, "bytes", 400, bare.bytesPerRow, "bare row");
    Figure("  of which the records'", ownBytesPerRow, "bytes", 400 - ours.bytesPerRow, ours.bytesPerRow, "ours bare");
    std::printf("  bare tree view (redraw off): insert %.3f s, delete all %.3f s, %.0f bytes a row\n", bare.insert,
                bare.remove, bare.bytesPerRow);
    std::printf("  our tree control (redraw off): insert %.3f s, delete all %.3f s, %.0f bytes a row\n", ours.insert,
                ours.remove, ours.bytesPerRow);
    std::fflush(stdout);
    return allSelected == count && leftSelected == 1 ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    INITCOMMONCONTROLSEX controls{sizeof(controls), ICC_TREEVIEW_CLASSES};
    ::InitCommonControlsEx(&controls);
    std::vector<size_t> counts;
    for (int i = 1; i < argc; ++i) counts.push_back(static_cast<size_t>(std::strtoul(argv[i], nullptr, 10)));
    if (counts.empty()) counts = {10000, 100000};
    int rc = 0;
    for (size_t count : counts) rc |= Run(count);
    return rc;
}
