// formats_bench [COUNT...]: for each count (10,000 and 100,000 by default) times, each against
// its budget: the host's loader from an M3U file to units (the generator's 0x8515), saving the
// shown list as PLS through the view's save flow, and reading that PLS and the M3U back.
#include <windows.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "ViewFixture.h"
#include "base/Text.h"
#include "formats/M3uFile.h"
#include "formats/PlsFile.h"

namespace {

using Clock = std::chrono::steady_clock;

double Seconds(Clock::time_point from) { return std::chrono::duration<double>(Clock::now() - from).count(); }

// Budgets for 100,000 entries: the start with a 100,000-entry list may cost 0.52 s beyond an
// empty start, and the loader is most of it. Other counts get their share and 10 ms for what
// every request costs (a thread, a message).
constexpr double kLoaderBudget = 0.32;
constexpr double kPlsSaveBudget = 0.50;
constexpr double kPlsReadBudget = 0.20;
constexpr double kM3uReadBudget = 0.15;

bool Report(const char* what, size_t count, double seconds, double budgetAt100k) {
    const double budget = count >= 100000 ? budgetAt100k * static_cast<double>(count) / 100000.0
                                          : 0.01 + budgetAt100k * static_cast<double>(count) / 100000.0;
    const bool within = seconds >= 0 && seconds <= budget;
    std::printf("%-34s %7u entries: %.3f s (budget %.3f s) %s\n", what, static_cast<unsigned>(count), seconds, budget,
                within ? "within budget" : "over budget");
    return within;
}

bool WriteList(const std::string& path, size_t count) {
    std::string text = "#EXTM3U\r\n";
    for (size_t i = 0; i < count; ++i)
        text += base::Format("#EXTINF:%u,Artist %u - Title %u\r\nC:\\bench\\music\\%03u\\track%06u.mp3\r\n",
                             static_cast<unsigned>(180 + i % 120), static_cast<unsigned>(i % 500),
                             static_cast<unsigned>(i), static_cast<unsigned>(i / 1000), static_cast<unsigned>(i));
    FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) return false;
    const bool ok = std::fwrite(text.data(), 1, text.size(), file) == text.size();
    return std::fclose(file) == 0 && ok;
}

int Run(size_t count, const std::string& folder) {
    GetUnitFactory()->RemoveAllUnits();
    const std::string m3u = base::JoinPath(folder, base::Format("bench%u.m3u", static_cast<unsigned>(count)));
    const std::string pls = base::JoinPath(folder, base::Format("bench%u.pls", static_cast<unsigned>(count)));
    if (!WriteList(m3u, count)) {
        std::fprintf(stderr, "formats_bench: cannot write %s\n", m3u.c_str());
        return 1;
    }
    auto host = std::make_unique<view_test::HostWindow>();
    if (!host->Open(view_test::WriteSkin(folder, "<Int name=\"UnitBoxHeight\" value=\"18\"/>\n"), 20 * 18)) {
        std::fprintf(stderr, "formats_bench: the view cannot be created\n");
        return 1;
    }
    CPlaylistView& view = host->view;

    // The loader: from the request until the generator hands the units over.
    auto start = Clock::now();
    double loader = -1;
    if (GetUnitFactoryMgr()->LoadPlaylistFile(m3u.c_str(), FALSE, FALSE))
        view_test::PumpUntil([&] {
            if (loader < 0 && host->loadsReceived > 0) loader = Seconds(start);
            return view.UnitCount() >= count && view.WorkersIdle() && !IsGeneratorWorking();
        }, 600000);
    bool within = Report("loader, M3U to units", count, loader, kLoaderBudget);

    start = Clock::now();
    view.SaveToFile(pls);
    const double save = view.LastSaveSucceeded() ? Seconds(start) : -1;
    within &= Report("save as PLS (view's save flow)", count, save, kPlsSaveBudget);

    start = Clock::now();
    size_t read = 0;
    {
        CPlsFile reader;
        const int entries = reader.ReadCount(pls);
        M3U_ENTRY_INFO entry;
        for (int i = 1; i <= entries; ++i) read += reader.ReadEntry(i, entry) && !entry.path.empty();
    }
    within &= Report("PLS read", count, read == count ? Seconds(start) : -1, kPlsReadBudget);

    start = Clock::now();
    read = 0;
    {
        CM3uFile reader;
        if (reader.OpenForRead(m3u))
            for (M3U_ENTRY_INFO entry; reader.ReadEntry(entry);) ++read;
    }
    within &= Report("M3U read", count, read == count ? Seconds(start) : -1, kM3uReadBudget);
    std::fflush(stdout);

    host->Close();
    view_test::PumpUntil([] { return playlist_view::Shared().runningWorkers.load() == 0; });
    GetUnitFactory()->RemoveAllUnits();
    return within ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<size_t> counts;
    for (int i = 1; i < argc; ++i) counts.push_back(static_cast<size_t>(std::strtoul(argv[i], nullptr, 10)));
    if (counts.empty()) counts = {10000, 100000};
    const std::string folder = view_test::MakeTempFolder("formats_bench");
    int rc = 0;
    for (size_t count : counts) rc |= Run(count, folder);
    view_test::RemoveTree(folder);
    return rc;
}
