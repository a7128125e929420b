// The real player with playlist.dll: its play, next and previous buttons go through the
// playlist's answers to 0x8516, 0x8518 and 0x8517.
#include <gtest/gtest.h>

#include <windows.h>
#include <commctrl.h>

#include <string>

#include "PluginHarness.h"
#include "ViewFixture.h"
#include "base/Handles.h"
#include "base/Text.h"
#include "roDivuziTestHooks.h"

namespace {

struct PlayerWindows {
    HWND main = nullptr;
    HWND title = nullptr;
    HWND play = nullptr, next = nullptr, previous = nullptr;
};

BOOL CALLBACK FindChild(HWND child, LPARAM data) {
    auto* found = reinterpret_cast<PlayerWindows*>(data);
    wchar_t cls[32] = {}, text[64] = {};
    ::GetClassNameW(child, cls, 32);
    ::GetWindowTextW(child, text, 64);
    const std::wstring name = text;
    if (std::wstring(cls) == L"Static" || std::wstring(cls) == L"STATIC") found->title = child;
    if (name == L"재생") found->play = child;
    if (name == L"다음") found->next = child;
    if (name == L"이전") found->previous = child;
    return TRUE;
}

std::string TitleOf(HWND title) {
    wchar_t text[256] = {};
    ::SendMessageW(title, WM_GETTEXT, 256, reinterpret_cast<LPARAM>(text));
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

    PlayerWindows w;
    ASSERT_TRUE(view_test::PumpUntil([&] {
        w.main = ::FindWindowW(L"MavrinMainWindow", nullptr);
        if (w.main) ::EnumChildWindows(w.main, FindChild, reinterpret_cast<LPARAM>(&w));
        return w.main && w.title && w.play && w.next && w.previous;
    }, 30000));
    auto playing = [&](int i) {
        const std::string title = TitleOf(w.title);
        return title.find(names[i]) != std::string::npos || title.find(base::Format("p%d", i)) != std::string::npos;
    };
    // The list arrives after the playlist's start-up and settles (numbered rows).
    ASSERT_TRUE(view_test::PumpUntil([&] {
        HWND playlist = GetPluginWnd("playlist") ? GetPluginWnd("playlist") : ::FindWindowW(L"MavrinPlaylistWindow", nullptr);
        HWND tree = playlist ? ::GetDlgItem(::GetDlgItem(playlist, 0x7000), 0x7002) : nullptr;
        return tree && ::SendMessageW(tree, TVM_GETCOUNT, 0, 0) >= 3;
    }, 30000));
    // Play starts with the first unit.
    ASSERT_TRUE(view_test::PumpUntil([&] {
        ::SendMessageW(w.play, BM_CLICK, 0, 0);
        return playing(0);
    }, 30000)) << TitleOf(w.title);
    ::SendMessageW(w.next, BM_CLICK, 0, 0);
    EXPECT_TRUE(view_test::PumpUntil([&] { return playing(1); }, 15000)) << TitleOf(w.title);
    ::SendMessageW(w.next, BM_CLICK, 0, 0);
    EXPECT_TRUE(view_test::PumpUntil([&] { return playing(2); }, 15000)) << TitleOf(w.title);
    ::SendMessageW(w.previous, BM_CLICK, 0, 0);
    EXPECT_TRUE(view_test::PumpUntil([&] { return playing(1); }, 15000)) << TitleOf(w.title);

    ::PostMessageW(w.main, WM_CLOSE, 0, 0);
    EXPECT_EQ(::WaitForSingleObject(processHandle.get(), 30000), WAIT_OBJECT_0);
    view_test::RemoveTree(lib);
    TestResetConfig();
}

}  // namespace
