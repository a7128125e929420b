/*
 * Checks the host's helpers around the program proper: time texts, string resources, monitor
 * areas, the skin folder, system queries, keyboard handling for modeless dialogs and the folder
 * choice. Several tests change state that the whole process shares, such as the configuration, the
 * reported system version or the kernel window, and put it back as their last step. A failed
 * ASSERT leaves the test before that step, so later failures may only be a consequence. The
 * expected Korean texts need 949 as the system code page.
 */
#include <gtest/gtest.h>

#include <shlobj.h>

#include "base/Text.h"
#include "roDivuziTestHooks.h"

namespace {

// Hours appear from 3600 seconds on, and only then are the minutes padded to two digits. Hours are
// not turned into days: 4294967295 is 1193046 * 3600 + 1695, and 1695 seconds are 28:15.
TEST(UnitTime, FormatsMinutesAndHours) {
    struct Case { UINT seconds; const char* text; };
    const Case cases[] = {
        {0, "0:00"}, {5, "0:05"}, {59, "0:59"}, {60, "1:00"}, {754, "12:34"},
        {3599, "59:59"}, {3600, "1:00:00"}, {3661, "1:01:01"}, {36000 + 59, "10:00:59"},
        {4294967295u, "1193046:28:15"},
    };
    for (const Case& c : cases) EXPECT_EQ(GetUnitTime(c.seconds), c.text) << c.seconds;
}

TEST(HostStrings, KoreanTextsInTheAnsiCodePage) {
    // In another code page the conversion of the expected texts could lose the Hangul, so the
    // comparisons below would say nothing.
    ASSERT_EQ(::GetACP(), 949u);
    HINSTANCE module = GetCenterInstance(2036);
    ASSERT_NE(module, nullptr);
    // Loading takes two steps: the string number selects the module, then the text is read from
    // that module.
    EXPECT_EQ(GetResourceString(module, 2036),
              base::Utf8ToAnsi("스킨 파일을 찾을 수 없습니다. 프로그램을 다시 설치해 주세요."));
    EXPECT_EQ(GetResourceString(GetCenterInstance(2035), 2035), base::Utf8ToAnsi("음악 파일"));
    EXPECT_EQ(std::string(GetAppTitle()), base::Utf8ToAnsi("마브린"));
    EXPECT_GT(std::atoi(GetResourceString(module, 2000).c_str()), 0);
    // A number without a text gives an empty string, not an error.
    EXPECT_EQ(GetResourceString(module, 1999), "");
}

int CALLBACK CountFont(const LOGFONTA*, const TEXTMETRICA*, DWORD, LPARAM data) {
    ++*reinterpret_cast<int*>(data);
    // Nonzero keeps the enumeration going; 0 would end it after the first font.
    return 1;
}

TEST(HostStrings, TheFontFaceIsInstalled) {
    std::string face = GetResourceString(GetCenterInstance(2033), 2033);
    ASSERT_FALSE(face.empty());
    LOGFONTA query{};
    // Together with a face name this lists the font in every character set it supports, so one
    // installed face may be counted several times. Only zero means that it is missing.
    query.lfCharSet = DEFAULT_CHARSET;
    lstrcpynA(query.lfFaceName, face.c_str(), LF_FACESIZE);
    HDC dc = ::GetDC(nullptr);
    int found = 0;
    ::EnumFontFamiliesExA(dc, &query, &CountFont, reinterpret_cast<LPARAM>(&found), 0);
    ::ReleaseDC(nullptr, dc);
    EXPECT_GT(found, 0) << face;
}

TEST(Monitor, FlagSixGivesTheWorkAreaOfTheNearestMonitor) {
    RECT work{};
    ASSERT_TRUE(::SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0));
    // SPI_GETWORKAREA describes the primary monitor, whose top left corner is 0,0, so a rectangle
    // near the origin must give the same area.
    RECT inside{10, 10, 200, 100}, result{};
    ASSERT_TRUE(GetMonitorRect(&inside, &result, 6));
    EXPECT_TRUE(::EqualRect(&result, &work));
    // Far off every monitor: the nearest one still answers with 6, nothing answers without it.
    RECT distant{100000, 100000, 100100, 100100};
    ASSERT_TRUE(GetMonitorRect(&distant, &result, 6));
    EXPECT_TRUE(::EqualRect(&result, &work));
    EXPECT_FALSE(GetMonitorRect(&distant, &result, kMonitorWorkArea));
    RECT whole{};
    ASSERT_TRUE(GetMonitorRect(&inside, &whole, kMonitorNearest));
    // Without the work area flag the result is the whole monitor, including the part the taskbar
    // takes.
    EXPECT_EQ(whole.right - whole.left, ::GetSystemMetrics(SM_CXSCREEN));
    EXPECT_FALSE(GetMonitorRect(nullptr, &result, 6));
}

TEST(SkinFolder, ConfiguredFolderWhenItExistsElseTheApplicationDataSkin) {
    TestResetConfig();
    char appData[MAX_PATH] = {};
    ASSERT_TRUE(::SHGetSpecialFolderPathA(nullptr, appData, CSIDL_APPDATA, FALSE));
    std::string fallback = base::JoinPath(appData, "Orvanta\\Mavrin\\MavrinSkin");
    EXPECT_EQ(GetRealSkinPath(), fallback);

    char temp[MAX_PATH] = {};
    ::GetTempPathA(MAX_PATH, temp);
    std::string folder = base::JoinPath(temp, "roDivuziSkinTest");
    ::CreateDirectoryA(folder.c_str(), nullptr);
    GetConfig()->SetString(mavrin_config::kSkinFolder, folder.c_str());
    EXPECT_EQ(GetRealSkinPath(), folder);
    // The test puts no bitmaps into the folder: the number of themes and the file names do not
    // depend on files being there.
    EXPECT_EQ(GetColorThemeMgr()->GetThemeCount(), 2);
    EXPECT_EQ(GetColorThemeMgr()->GetBmpFile(1, "playlist"), folder + "\\Theme1_playlist.bmp");
    // With two themes only 0 and 1 are valid; 7 falls back to theme 0.
    EXPECT_EQ(GetColorThemeMgr()->GetBmpFile(7, "playlist"), folder + "\\Theme0_playlist.bmp");

    // A configured folder that does not exist is passed over in favour of the application data
    // one.
    GetConfig()->SetString(mavrin_config::kSkinFolder, (folder + "\\missing").c_str());
    EXPECT_EQ(GetRealSkinPath(), fallback);
    ::RemoveDirectoryA(folder.c_str());
    TestResetConfig();
}

TEST(Environment, OsVersionPathsCursorsAndCentre) {
    int real = MavrinGetOsVersion();
    EXPECT_GE(real, 4);
    TestSetOsVersion(6);
    EXPECT_EQ(MavrinGetOsVersion(), 6);
    // 0 removes the override, so the real version must come back.
    TestSetOsVersion(0);
    EXPECT_EQ(MavrinGetOsVersion(), real);

    char system[MAX_PATH] = {};
    ::GetSystemDirectoryA(system, MAX_PATH);
    EXPECT_TRUE(base::EqualsNoCase(GetLongPathNameEx(system), system));
    // A path that does not exist gives an empty string, not the path unchanged.
    EXPECT_EQ(GetLongPathNameEx("C:\\no\\such\\file.mp3"), "");
    EXPECT_EQ(GetLongPathNameEx(nullptr), "");

    // Predefined cursors are shared, so loading one again gives the same handle and handles can be
    // compared.
    EXPECT_EQ(GetMvCursor(1), ::LoadCursorA(nullptr, IDC_WAIT));
    EXPECT_EQ(GetMvCursor(99), ::LoadCursorA(nullptr, IDC_ARROW));

    SetKernelWnd(::GetDesktopWindow());
    EXPECT_EQ(GetCenterHwnd(), ::GetDesktopWindow());
    SetKernelWnd(nullptr);
}

TEST(Environment, ModelessDialogsGetTheirKeysUntilForgotten) {
    HWND dialog = ::CreateWindowExW(WS_EX_CONTROLPARENT, L"STATIC", L"", WS_POPUP | WS_VISIBLE, 0, 0, 100, 100, nullptr,
                                    nullptr, nullptr, nullptr);
    HWND edit = ::CreateWindowExW(0, L"EDIT", L"", WS_CHILD | WS_VISIBLE | WS_TABSTOP, 0, 0, 50, 20, dialog, nullptr,
                                  nullptr, nullptr);
    ASSERT_TRUE(dialog && edit);
    // The message is addressed to the edit field, not to the dialog, so the lookup has to find the
    // registered window that contains the target.
    MSG tab{edit, WM_KEYDOWN, VK_TAB, 0};
    EXPECT_FALSE(IsModelessDialogMessage(&tab));
    ActivateModalessDialog(dialog, TRUE);
    ActivateModalessDialog(dialog, TRUE);  // registered once
    EXPECT_TRUE(IsModelessDialogMessage(&tab));
    MSG elsewhere{::GetDesktopWindow(), WM_KEYDOWN, VK_TAB, 0};
    EXPECT_FALSE(IsModelessDialogMessage(&elsewhere));
    // One call must undo both registrations above; they are not counted.
    ActivateModalessDialog(dialog, FALSE);
    EXPECT_FALSE(IsModelessDialogMessage(&tab));
    // A dialog destroyed while registered drops out by itself.
    ActivateModalessDialog(dialog, TRUE);
    ::DestroyWindow(dialog);
    // The message still names the edit field, which was destroyed with its parent.
    EXPECT_FALSE(IsModelessDialogMessage(&tab));
    EXPECT_FALSE(IsModelessDialogMessage(nullptr));
}

TEST(Environment, ScriptedFolderChoice) {
    std::string folder = "C:\\before";
    TestScriptSelectDirectory(TRUE, "C:\\Music");
    EXPECT_TRUE(SelectDirectory(nullptr, "title", &folder));
    EXPECT_EQ(folder, "C:\\Music");
    TestScriptSelectDirectory(TRUE, "");
    EXPECT_FALSE(SelectDirectory(nullptr, "title", &folder));
    // A choice that reports failure leaves the caller's folder as it was.
    EXPECT_EQ(folder, "C:\\Music");
    TestScriptSelectDirectory(FALSE, "");
}

}  // namespace
