/*
 * Sets up what the plug-in needs from a host: reset settings, message boxes answered by script,
 * and a kernel window that records messages and swallows input. TearDown ends the scripting,
 * destroys the window and empties the queue.
 */
#pragma once
// A kernel window, a fresh host configuration and scripted message boxes for each test.
#include <gtest/gtest.h>

#include <string>

#include "PluginHarness.h"
#include "roDivuziTestHooks.h"

namespace playlist_test {

class Lifecycle : public ::testing::Test {
protected:
    void SetUp() override {
        TestResetConfig();
        TestScriptMsgBoxes(TRUE, 1);
        TestClearMsgBoxes();
        kernel_.swallowInput = true;
        ASSERT_TRUE(kernel_.Create(nullptr, RECT{0, 0, 10, 10}, WS_POPUP));
    }
    void TearDown() override {
        TestScriptMsgBoxes(FALSE, 0);
        kernel_.Destroy();
        Pump();
    }
    void UseSkinFolder(const std::string& folder) {
        GetConfig()->SetString(mavrin_config::kSkinFolder, folder.c_str());
    }
    // EnumChildWindows goes down into nested windows, so grandchildren count too.
    static int ChildCount(HWND window) {
        int count = 0;
        ::EnumChildWindows(
            window, [](HWND, LPARAM counter) { ++*reinterpret_cast<int*>(counter); return TRUE; },
            reinterpret_cast<LPARAM>(&count));
        return count;
    }

    RecorderWindow kernel_;
};

}  // namespace playlist_test
