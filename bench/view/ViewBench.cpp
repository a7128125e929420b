// view_bench [COUNT...]: for each count (10,000 and 100,000 by default) writes a playlist file
// of that many entries, has the host's generator open it (0x8515 to "playlist"), and times the
// view's load worker, reindex and refresh: until every row exists, until the numbering is
// complete and until every worker is idle. For scale, the same number of rows is inserted into
// a bare tree view with redrawing off in the same run.
#include <windows.h>
#include <commctrl.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "BareTreeView.h"
#include "ViewFixture.h"
#include "base/Text.h"

namespace {

using Clock = std::chrono::steady_clock;

double Seconds(Clock::time_point from) { return std::chrono::duration<double>(Clock::now() - from).count(); }

bool WritePlaylist(const std::string& path, size_t count) {
    std::string text = "#EXTM3U\r\n";
    for (size_t i = 0; i < count; ++i) text += base::Format("C:\\bench\\music\\track%06u.mp3\r\n", static_cast<unsigned>(i));
    FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) return false;
    const bool ok = std::fwrite(text.data(), 1, text.size(), file) == text.size();
    return std::fclose(file) == 0 && ok;
}

int Run(size_t count, const std::string& folder) {
    GetUnitFactory()->RemoveAllUnits();
    const std::string list = base::JoinPath(folder, base::Format("bench%u.m3u", static_cast<unsigned>(count)));
    if (!WritePlaylist(list, count)) {
        std::fprintf(stderr, "view_bench: cannot write %s\n", list.c_str());
        return 1;
    }
    auto host = std::make_unique<view_test::HostWindow>();
    if (!host->Open(view_test::WriteSkin(folder, "<Int name=\"UnitBoxHeight\" value=\"18\"/>\n"), 20 * 18)) {
        std::fprintf(stderr, "view_bench: the view cannot be created\n");
        return 1;
    }
    CPlaylistView& view = host->view;
    const auto start = Clock::now();
    if (!GetUnitFactoryMgr()->LoadPlaylistFile(list.c_str(), FALSE, FALSE)) {
        std::fprintf(stderr, "view_bench: the host cannot open %s\n", list.c_str());
        return 1;
    }
    double generated = -1, rows = -1, numbered = -1, idle = -1;
    const int target = static_cast<int>(count);
    const bool done = view_test::PumpUntil(
        [&] {
            if (generated < 0 && host->loadsReceived > 0) generated = Seconds(start);
            if (rows < 0 && view.Tree().RowCount() >= target) rows = Seconds(start);
            if (numbered < 0 && view.UnitCount() >= count) numbered = Seconds(start);
            if (numbered >= 0 && view.WorkersIdle() && !IsGeneratorWorking()) idle = Seconds(start);
            return idle >= 0;
        },
        600000);
    // What one pass over the tree's rows costs by itself (the reindex takes one per run).
    const auto snapshotStart = Clock::now();
    const size_t snapshotRows = view.Tree().SnapshotRows().size();
    const double snapshot = Seconds(snapshotStart);
    const double bare = bench::BareTreeView(count).insert;
    std::printf("%7u units: host generator %.3f s, rows exist %.3f s, numbering complete %.3f s, "
                "workers idle %.3f s; one tree snapshot (%u rows) %.3f s; bare tree view insert (redraw off) "
                "%.3f s%s\n",
                static_cast<unsigned>(count), generated, rows, numbered, idle, static_cast<unsigned>(snapshotRows),
                snapshot, bare, done ? "" : "  [gave up]");
    std::fflush(stdout);
    host->Close();
    view_test::PumpUntil([] { return playlist_view::Shared().runningWorkers.load() == 0; });
    GetUnitFactory()->RemoveAllUnits();
    return done ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<size_t> counts;
    for (int i = 1; i < argc; ++i) counts.push_back(static_cast<size_t>(std::strtoul(argv[i], nullptr, 10)));
    if (counts.empty()) counts = {10000, 100000};
    const std::string folder = view_test::MakeTempFolder("view_bench");
    int rc = 0;
    for (size_t count : counts) rc |= Run(count, folder);
    view_test::RemoveTree(folder);
    return rc;
}
