// view_bench [COUNT...]: for each count (10,000 and 100,000 by default) runs every everyday
// operation of the playlist view on a list of that many entries, through the real path (the
// host's generator, 0x8515, the view's workers), and prints for each its time against its
// budget, its ratio to the bare platform operation measured in the same run (a bare tree view's
// insertion or deletion with redrawing off) and the longest stretch in which the user-interface
// thread did not answer (UiHeartbeat). At the end of each count: the memory the list holds and
// the process's peak working set, and what of it the heaps hold (their blocks, overhead and
// free room; the block sizes that hold most).
#include <windows.h>
#include <commctrl.h>
#include <psapi.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "BareTreeView.h"
#include "HeapCensus.h"
#include "treecontrol/TreeControl.h"
#include "UiHeartbeat.h"
#include "ViewFixture.h"
#include "base/Text.h"

namespace {

using Clock = std::chrono::steady_clock;

double Seconds(Clock::time_point from) { return std::chrono::duration<double>(Clock::now() - from).count(); }

// Budgets at 100,000 entries (under Wine, this machine). Smaller lists get their share plus
// 50 ms for what every request costs whatever the length (threads, messages, a repaint); the
// search and the UI gap have flat budgets.
constexpr double kLoadBudget = 0.52;       // a start with an M3U until every row shows
constexpr double kRestartBudget = 0.35;    // a start with the saved list until idle
constexpr double kNumberingBudget = 0.50;  // numbering + row pass
constexpr double kSearchBudget = 0.10;     // next match
constexpr double kShuffleBudget = 0.02;
constexpr double kPlsSaveBudget = 0.50;
constexpr double kSaveBudget = 0.50;       // M3U, .mvl
constexpr double kEditBudget = 0.50;       // remove, move, sort, keep only, replace
constexpr double kUndoBudget = 1.00;       // undo or redo of removing every other row
constexpr double kSelectionBudget = 0.20;  // select all, a click after it
constexpr double kExitBudget = 0.25;
constexpr double kMemoryBudgetMb = 60.0;
constexpr double kGapBudgetMs = 100.0;

double Budget(double at100k, size_t count, double fixed = 0.05) {
    const double share = at100k * static_cast<double>(count) / 100000.0;
    return count >= 100000 ? share : std::min(at100k, fixed + share);
}

struct Bare {
    double insert = -1;
    double deleteTenth = -1;
};

HWND BareTree(size_t count, const wchar_t* className, HINSTANCE instance) {
    HWND tree = ::CreateWindowExW(0, className, L"", WS_POPUP | TVS_HASBUTTONS, 0, 0, 300, 400, nullptr, nullptr,
                                  instance, nullptr);
    if (!tree) return nullptr;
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
    return tree;
}

// A tree control's own cost of the list's rows: inserting them, and deleting every tenth row one
// at a time (what a removal or a move of a tenth asks of the control), redrawing off. The
// platform's control gives the ratios; our own (the playlist's) is measured beside it.
Bare MeasureBare(size_t count, const wchar_t* className = WC_TREEVIEWW, HINSTANCE instance = nullptr) {
    Bare bare;
    auto start = Clock::now();
    HWND tree = BareTree(count, className, instance);
    if (!tree) return bare;
    bare.insert = Seconds(start);
    std::vector<HTREEITEM> doomed;
    size_t i = 0;
    for (HTREEITEM item = reinterpret_cast<HTREEITEM>(::SendMessageW(tree, TVM_GETNEXTITEM, TVGN_ROOT, 0)); item;
         item = reinterpret_cast<HTREEITEM>(::SendMessageW(tree, TVM_GETNEXTITEM, TVGN_NEXT,
                                                           reinterpret_cast<LPARAM>(item))))
        if (i++ % 10 == 0) doomed.push_back(item);
    start = Clock::now();
    for (HTREEITEM item : doomed) ::SendMessageW(tree, TVM_DELETEITEM, 0, reinterpret_cast<LPARAM>(item));
    bare.deleteTenth = Seconds(start);
    // The control's own teardown is not what is measured here: the platform's is left to the
    // process's end (a search and a move of its item list for every item), ours goes now.
    ::ShowWindow(tree, SW_HIDE);
    if (className != std::wstring(WC_TREEVIEWW)) ::DestroyWindow(tree);
    return bare;
}

bool WriteM3u(const std::string& path, size_t count, const char* title) {
    std::string text = "#EXTM3U\r\n";
    for (size_t i = 0; i < count; ++i)
        text += base::Format("#EXTINF:%u,Artist %u - %s %u\r\nC:\\bench\\music\\%03u\\track%06u.mp3\r\n",
                             static_cast<unsigned>(180 + i % 120), static_cast<unsigned>(i % 500), title,
                             static_cast<unsigned>(i), static_cast<unsigned>(i / 1000), static_cast<unsigned>(i));
    FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) return false;
    const bool ok = std::fwrite(text.data(), 1, text.size(), file) == text.size();
    return std::fclose(file) == 0 && ok;
}

double WorkingSetMb(bool peak) {
    PROCESS_MEMORY_COUNTERS counters{};
    counters.cb = sizeof(counters);
    if (!::GetProcessMemoryInfo(::GetCurrentProcess(), &counters, sizeof(counters))) return -1;
    return static_cast<double>(peak ? counters.PeakWorkingSetSize : counters.WorkingSetSize) / (1024.0 * 1024.0);
}

class Bench {
public:
    Bench(size_t count, std::string folder) : count_(count), folder_(std::move(folder)) {}
    int Run();

private:
    bool OpenHost();
    void CloseHost();
    bool Settled() const;
    bool WaitSettled(double* at = nullptr, Clock::time_point start = {});
    // Prints one line: time against budget, ratio to a bare figure (none when negative), gap.
    void Report(const char* what, double seconds, double budget, double bare = -1, const char* bareName = "");
    void SelectEveryTenth() { SelectEvery(10); }
    void SelectEvery(size_t nth);
    size_t Rows() { return static_cast<size_t>(host_->view.Tree().RowCount()); }
    std::string Path(const char* name, const char* ext) const {
        return base::JoinPath(folder_, base::Format("%s%u.%s", name, static_cast<unsigned>(count_), ext));
    }

    size_t count_;
    std::string folder_;
    std::unique_ptr<view_test::HostWindow> host_;
    UiHeartbeat heartbeat_;
    Bare bare_;
    bool allWithin_ = true;
};

bool Bench::OpenHost() {
    host_ = std::make_unique<view_test::HostWindow>();
    return host_->Open(view_test::WriteSkin(folder_, "<Int name=\"UnitBoxHeight\" value=\"18\"/>\n"), 20 * 18);
}

void Bench::CloseHost() {
    if (!host_) return;
    host_->Close();
    view_test::PumpUntil([] { return playlist_view::Shared().runningWorkers.load() == 0; });
    host_.reset();
}

bool Bench::Settled() const {
    CPlaylistView& view = host_->view;
    const auto& shared = playlist_view::Shared();
    return view.WorkersIdle() && !view.IsBusy() && shared.numberingDone.load() == shared.numberingAsked.load();
}

bool Bench::WaitSettled(double* at, Clock::time_point start) {
    return view_test::PumpUntil([&] {
        if (!Settled()) return false;
        if (at) *at = Seconds(start);
        return true;
    }, 600000);
}

void Bench::Report(const char* what, double seconds, double budget, double bare, const char* bareName) {
    const double gap = heartbeat_.LongestGapMs();
    const bool within = seconds >= 0 && seconds <= budget && gap <= kGapBudgetMs;
    allWithin_ &= within;
    std::string ratio = bare > 0 && seconds >= 0 ? base::Format("%5.2fx bare %s", seconds / bare, bareName) : "";
    std::printf("%-36s %7u: %7.3f s (budget %.3f s)  longest UI gap %6.1f ms  %-26s %s\n", what,
                static_cast<unsigned>(count_), seconds, budget, gap, ratio.c_str(),
                within ? "within budget" : "over budget");
    std::fflush(stdout);
}

void Bench::SelectEvery(size_t nth) {
    CPlaylistTree& tree = host_->view.Tree();
    tree.SelectAll(FALSE);
    tree.SetRedraw(FALSE);
    size_t i = 0;
    for (const TREE_ROW_SNAPSHOT& row : tree.SnapshotRows())
        if (i++ % nth == 0) tree.SetItemState(row.item, TVIS_SELECTED, TVIS_SELECTED);
    tree.SetRedraw(TRUE);
    view_test::PumpUntil([] { return false; }, 50);
}

int Bench::Run() {
    GetUnitFactory()->RemoveAllUnits();
    const std::string m3u = Path("bench", "m3u");
    const std::string other = Path("other", "m3u");
    if (!WriteM3u(m3u, count_, "Title") || !WriteM3u(other, count_, "Other")) {
        std::fprintf(stderr, "view_bench: cannot write the lists\n");
        return 1;
    }
    bare_ = MeasureBare(count_);
    std::printf("%-36s %7u: %7.3f s insert, %7.3f s delete a tenth (redrawing off)\n", "bare tree view",
                static_cast<unsigned>(count_), bare_.insert, bare_.deleteTenth);
    // The playlist's own control doing the same, and deleting every row at once.
    const Bare ours = MeasureBare(count_, CTreeControl::ClassName(), CTreeControl::Module());
    const bench::BareTreeFigures oursAll = bench::BareTreeView(count_, CTreeControl::ClassName(), CTreeControl::Module());
    // (The memory a row is tree_bench's: here the heap reuses what the runs before freed.)
    std::printf("%-36s %7u: %7.3f s insert, %7.3f s delete a tenth, %7.3f s delete all (redrawing off)\n",
                "bare tree view (ours)", static_cast<unsigned>(count_), ours.insert, ours.deleteTenth, oursAll.remove);
    if (!OpenHost()) {
        std::fprintf(stderr, "view_bench: the view cannot be created\n");
        return 1;
    }
    CPlaylistView& view = host_->view;
    const bench::HeapCensus heapBefore = bench::TakeHeapCensus();  // first: its own blocks are not the list's
    const double memoryBefore = WorkingSetMb(false);
    const double privateBefore = bench::PrivateBytes();

    // A start with an M3U: until every row shows, and until the list has settled.
    heartbeat_.Reset();
    auto start = Clock::now();
    double rows = -1, idle = -1;
    if (GetUnitFactoryMgr()->LoadPlaylistFile(m3u.c_str(), FALSE, FALSE))
        view_test::PumpUntil([&] {
            if (rows < 0 && Rows() >= count_) rows = Seconds(start);
            if (rows >= 0 && Settled()) idle = Seconds(start);
            return idle >= 0;
        }, 600000);
    Report("M3U loaded, every row shown", rows, Budget(kLoadBudget, count_), bare_.insert, "insert");
    Report("M3U loaded, settled", idle, Budget(kLoadBudget, count_), bare_.insert, "insert");
    const double memoryHeld = WorkingSetMb(false) - memoryBefore;
    const double privateHeld = (bench::PrivateBytes() - privateBefore) / (1024.0 * 1024.0);
    const bench::HeapCensus heapAfter = bench::TakeHeapCensus();

    heartbeat_.Reset();
    start = Clock::now();
    double numbered = -1;
    view.RequestReindex(2, 0, 0);
    WaitSettled(&numbered, start);
    Report("numbering + row pass", numbered, Budget(kNumberingBudget, count_), bare_.insert, "insert");

    // Select all (the command Ctrl+A gives) and a plain click on a row after it, through the
    // view's own listeners, until the list has settled again.
    CPlaylistTree& tree = view.Tree();
    heartbeat_.Reset();
    start = Clock::now();
    double selectedAll = -1;
    view.SelectAll();
    ::UpdateWindow(tree.hwnd());
    if (WaitSettled(&selectedAll, start) && tree.GetSelectedCount() != count_) selectedAll = -1;
    Report("select all", selectedAll, Budget(kSelectionBudget, count_));
    HTREEITEM clicked = tree.GetNextVisibleItem(tree.GetFirstVisibleItem());
    RECT label{};
    double clickedAfter = -1;
    if (clicked && tree.GetItemRect(clicked, &label, TRUE)) {
        const LPARAM at = MAKELPARAM((label.left + label.right) / 2, (label.top + label.bottom) / 2);
        heartbeat_.Reset();
        start = Clock::now();
        tree.Post(WM_LBUTTONUP, 0, at);
        tree.Send(WM_LBUTTONDOWN, MK_LBUTTON, at);
        ::UpdateWindow(tree.hwnd());
        if (WaitSettled(&clickedAfter, start) && tree.GetSelectedCount() != 1) clickedAfter = -1;
    }
    Report("click after select all", clickedAfter, Budget(kSelectionBudget, count_));

    // The next match from the top of the list is its last row: the whole list is walked.
    heartbeat_.Reset();
    const std::string last = base::Format("Title %u", static_cast<unsigned>(count_ - 1));
    HTREEITEM lastRow = view.ItemAtRow(static_cast<int>(count_ - 1));
    start = Clock::now();
    double found = -1;
    view.ClearSearchState();
    view.SearchUnits(last.c_str());
    view_test::PumpUntil([&] {
        if (view.LastFoundItem() && view.LastFoundItem() == lastRow && CPlaylistView::SearchIdle()) found = Seconds(start);
        return found >= 0;
    }, 600000);
    Report("search, next match (last row)", found, kSearchBudget);

    heartbeat_.Reset();
    start = Clock::now();
    view.PlayOrder().RebuildOrder(0);
    const double shuffled = view.PlayOrder().ShuffledList().size() == count_ ? Seconds(start) : -1;
    Report("shuffle order", shuffled, Budget(kShuffleBudget, count_, 0.005));

    heartbeat_.Reset();
    start = Clock::now();
    view.SaveToFile(Path("saved", "pls"));
    Report("save as PLS", view.LastSaveSucceeded() ? Seconds(start) : -1, Budget(kPlsSaveBudget, count_));
    heartbeat_.Reset();
    start = Clock::now();
    view.SaveToFile(Path("saved", "m3u"));
    Report("save as M3U", view.LastSaveSucceeded() ? Seconds(start) : -1, Budget(kSaveBudget, count_));
    const std::string mvl = Path("saved", "mvl");
    heartbeat_.Reset();
    start = Clock::now();
    view.SaveToFile(mvl);
    const bool mvlSaved = view.LastSaveSucceeded();
    Report("save the list (.mvl)", mvlSaved ? Seconds(start) : -1, Budget(kSaveBudget, count_));

    // Edits: the time until the list has settled again (rows, host, numbering).
    auto edit = [&](const char* what, const std::function<bool()>& run, size_t expectRows, double bare,
                    const char* bareName, double budget = kEditBudget) {
        heartbeat_.Reset();
        const auto from = Clock::now();
        double took = -1;
        if (run() && WaitSettled(&took, from) && Rows() != expectRows) took = -1;
        Report(what, took, Budget(budget, count_), bare, bareName);
    };
    edit("sort by title", [&] {
        view.RequestSort(2);
        return true;
    }, count_, bare_.insert, "insert");
    SelectEveryTenth();
    edit("move a tenth by drag (to the end)", [&] {
        const std::shared_ptr<const std::vector<HTREEITEM>> visible = view.VisibleRows();
        return visible && !visible->empty() && view.MoveSelection(visible->back(), 3) != 0;
    }, count_, bare_.deleteTenth, "delete");
    SelectEveryTenth();
    edit("remove a tenth (selected)", [&] { return view.RemoveSelected(0) != 0; }, count_ - count_ / 10 - (count_ % 10 != 0),
         bare_.deleteTenth, "delete");
    edit("replace the list", [&] { return GetUnitFactoryMgr()->LoadPlaylistFile(other.c_str(), FALSE, TRUE) != FALSE; },
         count_, bare_.insert, "insert");
    // Half the list removed (every other row, the most scattered removal), then taken back and
    // done again.
    SelectEvery(2);
    const size_t half = (count_ + 1) / 2;
    edit("keep every other row", [&] { return view.RemoveOthers() != 0; }, half, bare_.insert, "insert");
    edit("undo removing every other row", [&] { return view.Undo() != 0; }, count_, bare_.insert, "insert", kUndoBudget);
    edit("redo removing every other row", [&] { return view.Redo() != 0; }, half, bare_.insert, "insert", kUndoBudget);
    edit("undo again", [&] { return view.Undo() != 0; }, count_, bare_.insert, "insert", kUndoBudget);
    SelectEveryTenth();
    const size_t keep = (count_ + 9) / 10;
    edit("keep only a tenth (remove others)", [&] { return view.RemoveOthers() != 0; }, keep, bare_.insert, "insert");

    // A start with the saved list: a new view, the units gone, the list read back until idle.
    CloseHost();
    GetUnitFactory()->RemoveAllUnits();
    if (!OpenHost()) return 1;
    heartbeat_.Reset();
    start = Clock::now();
    double restarted = -1;
    if (mvlSaved && GetUnitFactoryMgr()->LoadPlaylistFile(mvl.c_str(), FALSE, FALSE))
        view_test::PumpUntil([&] {
            if (Rows() >= count_ && Settled()) restarted = Seconds(start);
            return restarted >= 0;
        }, 600000);
    Report("start with the saved list, settled", restarted, Budget(kRestartBudget, count_), bare_.insert, "insert");

    // Exit: the window and its tree go, then the host's units.
    heartbeat_.Reset();
    start = Clock::now();
    host_->Close();
    GetUnitFactory()->RemoveAllUnits();
    const double exited = Seconds(start);
    view_test::PumpUntil([] { return playlist_view::Shared().runningWorkers.load() == 0; });
    host_.reset();
    Report("exit holding the list", exited, Budget(kExitBudget, count_));

    const double memoryBudget = Budget(kMemoryBudgetMb, count_, 5.0);
    const bool memoryWithin = memoryHeld <= memoryBudget;
    allWithin_ &= memoryWithin;
    std::printf("%-36s %7u: %+7.1f MB working set, %+7.1f MB private (budget %+.1f MB), peak working set "
                "so far %.1f MB  %s\n",
                "memory holding the list", static_cast<unsigned>(count_), memoryHeld, privateHeld, memoryBudget,
                WorkingSetMb(true), memoryWithin ? "within budget" : "over budget");
    constexpr double kMb = 1024.0 * 1024.0;
    std::printf("%-36s %7u: %+7.1f MB in %+.0f blocks, %+7.1f MB the heaps' overhead, %+7.1f MB committed and free\n",
                "  of it, the heaps", static_cast<unsigned>(count_), (heapAfter.busyBytes - heapBefore.busyBytes) / kMb,
                heapAfter.busyBlocks - heapBefore.busyBlocks, (heapAfter.overhead - heapBefore.overhead) / kMb,
                (heapAfter.freeBytes - heapBefore.freeBytes) / kMb);
    bench::PrintHeapDiff(heapBefore, heapAfter, 12);
    std::fflush(stdout);
    return allWithin_ ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<size_t> counts;
    for (int i = 1; i < argc; ++i) counts.push_back(static_cast<size_t>(std::strtoul(argv[i], nullptr, 10)));
    if (counts.empty()) counts = {10000, 100000};
    const std::string folder = view_test::MakeTempFolder("view_bench");
    int rc = 0;
    for (size_t count : counts) rc |= Bench(count, folder).Run();
    view_test::RemoveTree(folder);
    return rc;
}
