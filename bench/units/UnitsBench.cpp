// Generator figures: how long opening a large folder and a large playlist takes, from the
// request to the 0x8515 that tells "playlist" the units are ready.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "base/Text.h"
#include "base/Window.h"
#include "formats/MvlFile.h"
#include "roDivuzi.h"

namespace {

class Playlist : public base::Window {
    DECLARE_MESSAGE_TABLE()
public:
    // Counted on the thread that pumps the messages, so a plain int is enough; WaitReady compares
    // it with its value at entry.
    int ready = 0;
    LRESULT OnUnitsReady(WPARAM, LPARAM) {
        ++ready;
        return 1;
    }
};

BEGIN_MESSAGE_TABLE(Playlist, base::Window)
    ON_MESSAGE(0x8515, OnUnitsReady)
END_MESSAGE_TABLE()

double Now() {
    LARGE_INTEGER count, frequency;
    ::QueryPerformanceCounter(&count);
    ::QueryPerformanceFrequency(&frequency);
    return static_cast<double>(count.QuadPart) / static_cast<double>(frequency.QuadPart);
}

// Pumps until the next 0x8515; the seconds it took since `start`.
double WaitReady(Playlist& playlist, double start) {
    // Announcements handled before this call do not count: with ready at 1 it waits for 2.
    int target = playlist.ready + 1;
    // Both must hold, the announcement and an idle generator, so the time includes work that goes
    // on after the message.
    while (playlist.ready < target || IsGeneratorWorking()) {
        MSG msg;
        while (::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) ::DispatchMessageW(&msg);
        // Checked again after the dispatch to save a last wait. That wait ends after 5 ms even
        // without a message, so the generator's state is looked at again.
        if (playlist.ready >= target && !IsGeneratorWorking()) break;
        ::MsgWaitForMultipleObjectsEx(0, nullptr, 5, QS_ALLINPUT, MWMO_INPUTAVAILABLE);
    }
    return Now() - start;
}

}  // namespace

int main(int argc, char** argv) {
    int count = argc > 1 ? std::atoi(argv[1]) : 10000;
    // Text that is no number gives 0 from atoi and falls back to the default, as a negative count
    // does.
    if (count <= 0) count = 10000;
    wchar_t temp[MAX_PATH];
    ::GetTempPathW(MAX_PATH, temp);
    std::filesystem::path root = std::filesystem::path(temp) / base::FormatW(L"units_bench_%lu", ::GetCurrentProcessId());
    std::filesystem::path folder = root / L"Library";
    std::filesystem::create_directories(folder);

    double start = Now();
    for (int i = 0; i < count; ++i)
        std::ofstream(folder / base::FormatW(L"Track %05d.mp3", i), std::ios::binary).put('\0');
    std::printf("files made:               %d in %.3f s\n", count, Now() - start);

    Playlist playlist;
    base::Window::RegisterWindowClass(L"UnitsBenchPlaylist", 0, nullptr, nullptr, nullptr, nullptr);
    if (!playlist.Create(0, L"UnitsBenchPlaylist", L"", WS_POPUP, RECT{}, nullptr, 0)) return 1;
    RegisterPlugin("playlist", playlist.hwnd());
    CUnitFactory* factory = GetUnitFactory();
    CUnitFactoryMgr* manager = GetUnitFactoryMgr();
    std::string library = base::ToAnsi(folder.wstring());

    start = Now();
    manager->OpenUnits({library}, FALSE);
    double open = WaitReady(playlist, start);
    std::printf("open folder:              %.3f s, %zu units, %.0f units/s\n", open, factory->GetUnitCount(),
                static_cast<double>(factory->GetUnitCount()) / open);

    // The second unit of the first opening becomes the anchor for opening the same folder again,
    // so the count printed next covers both openings.
    UINT anchor = factory->GetAllUnits().at(1)->unitId;
    start = Now();
    manager->OpenUnits({library}, FALSE, anchor);
    double after = WaitReady(playlist, start);
    std::printf("open again after a unit:  %.3f s, %zu units in all\n", after, factory->GetUnitCount());

    std::filesystem::path list = root / L"big.mvl";
    {
        CMvlFile mvl;
        mvl.WriteHeader(base::ToAnsi(list.wstring()));
        mvl.WriteFileEntry(0, "", library, 1, 0, 1, 2, 0);
        // Names the files made above, so the entries point to existing ones: i = 0 gives Title 0,
        // Track 00000.mp3 and 2, the number after the library entry's 1.
        for (int i = 0; i < count; ++i)
            mvl.WriteFileEntry(200 + i, base::Format("Title %d", i),
                               library + base::Format("\\Track %05d.mp3", i), i + 2, 1, 0, 1, 0);
        mvl.Close();
    }
    start = Now();
    manager->LoadPlaylistFile(base::ToAnsi(list.wstring()).c_str(), FALSE, TRUE);
    double load = WaitReady(playlist, start);
    std::printf("load %d-entry .mvl:     %.3f s, %zu units\n", count, load, factory->GetUnitCount());

    start = Now();
    for (FACTORY_UNIT_INFO* unit : factory->GetAllUnits()) factory->RemoveUnit(unit);
    std::printf("remove one by one:        %.3f s\n", Now() - start);

    // Taken off before the window goes, so the name does not stay bound to a dead handle.
    UnregisterPlugin("playlist");
    playlist.Destroy();
    std::error_code ignored;
    // The error_code overload reports a failed deletion without throwing, so leftovers do not
    // change the exit code.
    std::filesystem::remove_all(root, ignored);
    return 0;
}
