// File information over a real view's selection: one request per selected unit, in visible
// order, until the host answers that it is done.
#include <gtest/gtest.h>

#include "ViewFixture.h"
#include "ViewShared.h"
#include "resource.h"
#include "base/Text.h"
#include "roDivuziTestHooks.h"

using namespace view_test;

namespace {

// The kernel's side of 0x83F3: counts the requests and sets the caller's answer word.
class KernelStandIn : public base::Window {
    DECLARE_MESSAGE_TABLE()

public:
    std::vector<FACTORY_UNIT_INFO*> asked;
    // Written into the caller's word on each request. While it is 0 the view goes on to the next
    // selected unit, and 1 ends the round after the current one.
    DWORD answer = 0;

    bool Open() {
        // The static keeps the class registration to one per process, since Windows refuses a
        // second registration of the same class name.
        static ATOM registered = RegisterWindowClass(L"FileInfoKernel", 0, nullptr, nullptr, nullptr, nullptr);
        // The order matters: the plug-in name is bound only once the window exists, because hwnd()
        // is what gets registered.
        return registered && Create(0, L"FileInfoKernel", L"", WS_POPUP, RECT{0, 0, 0, 0}, nullptr, 0) &&
               RegisterPlugin("_kernel", hwnd());
    }

private:
    LRESULT OnFileInfo(WPARAM w, LPARAM l) {
        asked.push_back(reinterpret_cast<FACTORY_UNIT_INFO*>(w));
        // The second parameter carries a pointer to the caller's DWORD, so the answer goes back
        // through memory, and the return value stays 1 whatever the answer is.
        if (l) *reinterpret_cast<DWORD*>(l) = answer;
        return 1;
    }
};

BEGIN_MESSAGE_TABLE(KernelStandIn, base::Window)
    ON_MESSAGE(0x83F3, OnFileInfo)
END_MESSAGE_TABLE()

TEST(FileInfoView, AsksTheHostPerSelectedUnitUntilItAnswers) {
    TestResetConfig();
    GetUnitFactory()->RemoveAllUnits();
    std::string folder = MakeTempFolder("file_info_lib");
    std::string skinFolder = MakeTempFolder("file_info_skin");
    {
        HostWindow host;
        KernelStandIn kernel;
        ASSERT_TRUE(host.Open(WriteSkin(skinFolder, "<Int name=\"UnitBoxHeight\" value=\"18\"/>\n"), 360));
        ASSERT_TRUE(kernel.Open());
        host.view.SetViewModeValue(1);
        std::vector<std::string> paths;
        for (int i = 0; i < 3; ++i) {
            paths.push_back(base::JoinPath(folder, base::Format("song%d.wav", i)));
            ASSERT_TRUE(WriteWav(paths.back(), base::Format("Song %d", i), "Band", 1));
        }
        ASSERT_TRUE(GetUnitFactoryMgr()->OpenUnits(paths, FALSE, 0, 0));
        // Loading runs in the background. Without waiting for the load message, the idle generator
        // and workers and all three rows, SelectAll could catch a partly filled tree.
        ASSERT_TRUE(PumpUntil([&] {
            return host.loadsReceived > 0 && !IsGeneratorWorking() && host.view.WorkersIdle() &&
                   host.view.Tree().SnapshotRows().size() == 3;
        }));
        auto rows = host.view.Tree().SnapshotRows();
        host.view.Tree().SelectAll(TRUE);
        ASSERT_EQ(3u, host.view.Tree().GetSelectedCount());

        host.view.ShowFileInfo();
        // The answer is still 0, so no request ends the round early. This has to be an ASSERT
        // because the loop below indexes asked by row.
        ASSERT_EQ(3u, kernel.asked.size());
        for (size_t i = 0; i < rows.size(); ++i) EXPECT_EQ(rows[i].unit, kernel.asked[i]) << i;

        kernel.asked.clear();
        kernel.answer = 1;
        host.view.ShowFileInfo();
        // With the answer at 1 the first request settles it, so one of the three selected units is
        // asked and it is the topmost.
        ASSERT_EQ(1u, kernel.asked.size());
        EXPECT_EQ(rows[0].unit, kernel.asked[0]);

        // The menu command takes the same way.
        kernel.asked.clear();
        // Back to 0, or the command would stop after one request and the count of 3 could not be
        // reached.
        kernel.answer = 0;
        ::SendMessageW(host.view.hwnd(), WM_COMMAND, ID_FILE_INFO, 0);
        EXPECT_EQ(3u, kernel.asked.size());

        // The name is given up before its window goes, so it never points at a destroyed handle.
        UnregisterPlugin("_kernel");
        kernel.Destroy();
        host.Close();
        // Workers can outlast the closed window, so they are waited for before the units and
        // folders they may be using are removed.
        PumpUntil([] { return playlist_view::Shared().runningWorkers.load() == 0; });
    }
    GetUnitFactory()->RemoveAllUnits();
    RemoveTree(folder);
    RemoveTree(skinFolder);
}

}  // namespace
