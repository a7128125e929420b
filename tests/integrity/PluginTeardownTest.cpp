// playlist.dll as the host loads it: a teardown that stops waiting for a worker must not let the
// host unload code the worker still runs.
#include <windows.h>
#include <commctrl.h>

#include <cstdio>
#include <functional>
#include <memory>

#include <gtest/gtest.h>

#include "LifecycleFixture.h"
#include "LockProbe.h"
#include "base/Text.h"

using namespace playlist_test;
using integrity_test::Gate;
using integrity_test::LockProbe;

namespace {

bool WriteSilentWav(const std::string& path) {
    // 8-bit mono, 800 bytes a second, one second of silence.
    const unsigned char header[44] = {'R', 'I', 'F', 'F', 0x44, 0x03, 0, 0, 'W', 'A', 'V', 'E', 'f', 'm', 't', ' ',
                                      16, 0, 0, 0, 1, 0, 1, 0, 0x20, 0x03, 0, 0, 0x20, 0x03, 0, 0, 1, 0, 8, 0,
                                      'd', 'a', 't', 'a', 0x20, 0x03, 0, 0};
    FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) return false;
    std::fwrite(header, 1, sizeof header, file);
    for (int i = 0; i < 800; ++i) std::fputc(0x80, file);
    return std::fclose(file) == 0;
}

bool PumpUntil(const std::function<bool()>& done, DWORD limitMs = 30000) {
    const DWORD start = ::GetTickCount();
    while (!done()) {
        if (::GetTickCount() - start > limitMs) return false;
        Pump();
        ::MsgWaitForMultipleObjects(0, nullptr, FALSE, 5, QS_ALLINPUT);
    }
    return true;
}

HWND TreeOf(HWND window) {
    HWND view = ::GetDlgItem(window, 0x7000);
    return view ? ::FindWindowExW(view, nullptr, L"MavrinTree", nullptr) : nullptr;
}

TEST_F(Lifecycle, AWorkerStillRunningAtTeardownKeepsThePluginLoaded) {
    UseSkinFolder(DefaultSkinFolder());
    const std::string folder = MakeTempFolder("teardown_lib");
    std::vector<std::string> paths;
    for (int i = 0; i < 3; ++i) {
        paths.push_back(base::JoinPath(folder, base::Format("track%d.wav", i)));
        ASSERT_TRUE(WriteSilentWav(paths.back()));
    }
    PluginLibrary plugin;
    ASSERT_TRUE(plugin.loaded());
    ASSERT_NE(plugin.Initialize(kernel_.hwnd()), nullptr);
    HWND window = FindPlaylistWindow();
    ASSERT_NE(window, nullptr);
    ::ShowWindow(window, SW_SHOWNOACTIVATE);
    HWND tree = TreeOf(window);
    ASSERT_NE(tree, nullptr);
    ASSERT_TRUE(GetUnitFactoryMgr()->OpenUnits(paths, FALSE, 0, 0));
    ASSERT_TRUE(PumpUntil([&] { return ::SendMessageW(tree, TVM_GETCOUNT, 0, 0) == 3 && !IsGeneratorWorking(); }));
    FACTORY_UNIT_INFO* unit = GetUnitFactory()->GetAllUnits().front();

    // A tag refresh held at the first row's unit, so that it is still running at the teardown.
    // Made on the heap: should the library go while the worker is held, the worker must never
    // be let go.
    auto go = std::make_unique<Gate>();
    Gate* gate = go.get();
    auto probe = std::make_unique<LockProbe>(
        unit->lock, std::vector<LockProbe::Step>{LockProbe::WaitForWaiter(), LockProbe::Call([gate] { gate->Wait(600000); }),
                                                 LockProbe::Release()});
    ASSERT_TRUE(probe->Start());
    SendCallFunction("playlist", 0x8520, 0, 0);
    ASSERT_TRUE(PumpUntil([&] { return probe->WaitersSeen() == 1; }));

    plugin.Finalize();
    plugin.Unload();
    if (!::GetModuleHandleW(L"playlist.dll")) {
        ADD_FAILURE() << "playlist.dll was unloaded while its worker still ran";
        probe.release();
        go.release();
        return;
    }
    gate->Open();
    EXPECT_TRUE(PumpUntil([&] { return probe->Finished() && !::GetModuleHandleW(L"playlist.dll"); }))
        << "the worker ended without giving the library back";
    GetUnitFactory()->RemoveAllUnits();
    RemoveTree(folder);
}

}  // namespace
