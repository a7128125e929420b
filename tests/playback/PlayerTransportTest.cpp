// The real player with playlist.dll: its play, next and previous buttons (clicks on the
// skinned face) go through the playlist's answers to 0x8516, 0x8518 and 0x8517.
#include <gtest/gtest.h>

#include <windows.h>
#include <commctrl.h>

#include <string>

#include "PluginHarness.h"
#include "ViewFixture.h"
#include "base/Handles.h"
#include "ZIRozo.h"
#include "base/Text.h"
#include "base/Window.h"
#include "roDivuziTestHooks.h"

namespace {

// Where the face's items are: the same Main.xml loaded on a window of the same size here.
struct FaceLayout {
    RECT play{}, next{}, previous{};
    bool Read(SIZE size) {
        static ATOM atom = base::Window::RegisterWindowClass(L"FaceLayoutProbe", 0, nullptr, nullptr, nullptr, nullptr);
        HWND window = ::CreateWindowExW(0, L"FaceLayoutProbe", L"", WS_POPUP, 0, 0, size.cx, size.cy, nullptr, nullptr,
                                        nullptr, nullptr);
        const std::string path = base::JoinPath(playlist_test::DefaultSkinFolder(), "Main.xml");
        HANDLE skin = atom && window ? ZIRozoCreate(window, path.c_str(), nullptr) : nullptr;
        bool ok = skin && ZIRozoSendCommand(skin, "Button_Play", "GetRect", &play, 0) &&
                  ZIRozoSendCommand(skin, "Button_Next", "GetRect", &next, 0) &&
                  ZIRozoSendCommand(skin, "Button_Prev", "GetRect", &previous, 0);
        if (skin) ZIRozoDestroy(skin);
        if (window) ::DestroyWindow(window);
        return ok;
    }
};

void Click(HWND window, const RECT& rect) {
    const LPARAM at = MAKELPARAM((rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2);
    ::PostMessageW(window, WM_MOUSEMOVE, 0, at);
    ::PostMessageW(window, WM_LBUTTONDOWN, MK_LBUTTON, at);
    ::PostMessageW(window, WM_LBUTTONUP, 0, at);
}

std::string TitleOf(HWND window) {
    wchar_t text[256] = {};
    ::GetWindowTextW(window, text, 256);  // the taskbar's text: the playing title
    return base::ToAnsi(text);
}

TEST(PlayerTransport, PlayNextAndPreviousThroughTheButtons) {
    TestResetConfig();
    GetConfig()->SetString(mavrin_config::kSkinFolder, playlist_test::DefaultSkinFolder().c_str());
    const std::string lib = view_test::MakeTempFolder("player_transport_lib");
    const char* names[] = {"Alpha", "Beta", "Gamma"};
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(view_test::WriteWav(base::JoinPath(lib, base::Format("p%d.wav", i)), names[i], "Band", 30));
    const std::string folder = playlist_test::ProgramFolder();
    std::string command = "\"" + base::JoinPath(folder, "mavrin.exe") + "\" --exit-after 60000 --add \"" + lib + "\"";
    STARTUPINFOA startup{sizeof(startup)};
    PROCESS_INFORMATION process{};
    ASSERT_TRUE(::CreateProcessA(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr, folder.c_str(), &startup,
                                 &process));
    base::UniqueHandle processHandle(process.hProcess), threadHandle(process.hThread);

    HWND main = nullptr;
    ASSERT_TRUE(view_test::PumpUntil([&] { return (main = ::FindWindowW(L"MavrinMainWindow", nullptr)) != nullptr; }, 30000));
    RECT client{};
    ASSERT_TRUE(view_test::PumpUntil([&] { return ::GetClientRect(main, &client) && client.right > 300; }, 30000));
    FaceLayout face;
    ASSERT_TRUE(face.Read(SIZE{client.right, client.bottom}));
    auto playing = [&](int i) {
        const std::string title = TitleOf(main);
        return title.find(names[i]) != std::string::npos || title.find(base::Format("p%d", i)) != std::string::npos;
    };
    // The list arrives after the playlist's start-up and settles (numbered rows).
    ASSERT_TRUE(view_test::PumpUntil([&] {
        HWND playlist = GetPluginWnd("playlist") ? GetPluginWnd("playlist") : ::FindWindowW(L"MavrinPlaylistWindow", nullptr);
        HWND tree = playlist ? ::GetDlgItem(::GetDlgItem(playlist, 0x7000), 0x7002) : nullptr;
        return tree && ::SendMessageW(tree, TVM_GETCOUNT, 0, 0) >= 3;
    }, 30000));
    // Play starts with the first unit. Clicked again only past the player's 10 s opening bound:
    // a click at every look queued thousands of starts behind a slow first opening.
    DWORD clickedAt = 0;
    bool clicked = false;
    ASSERT_TRUE(view_test::PumpUntil([&] {
        if (playing(0)) return true;
        if (!clicked || ::GetTickCount() - clickedAt > 12000) {
            Click(main, face.play);
            clicked = true;
            clickedAt = ::GetTickCount();
        }
        return false;
    }, 40000)) << TitleOf(main);
    Click(main, face.next);
    EXPECT_TRUE(view_test::PumpUntil([&] { return playing(1); }, 15000)) << TitleOf(main);
    Click(main, face.next);
    EXPECT_TRUE(view_test::PumpUntil([&] { return playing(2); }, 15000)) << TitleOf(main);
    Click(main, face.previous);
    EXPECT_TRUE(view_test::PumpUntil([&] { return playing(1); }, 15000)) << TitleOf(main);

    ::PostMessageW(main, WM_CLOSE, 0, 0);
    EXPECT_EQ(::WaitForSingleObject(processHandle.get(), 30000), WAIT_OBJECT_0);
    view_test::RemoveTree(lib);
    TestResetConfig();
}

}  // namespace
