/*
 * Checks the settings store that the host keeps in the registry of the current user: numbers,
 * texts and one record per window. Most tests write through the config object and read back
 * through it, and some also read the registry directly, which proves where and in what form a
 * value lies. The fixture resets the store before and after each test, so no test depends on
 * another, but the stored settings of the account that runs them are lost.
 */
#include <gtest/gtest.h>

#include "base/Text.h"
#include "roDivuziTestHooks.h"

namespace {

using namespace mavrin_config;

DWORD ReadStoredDword(const char* key, const char* name) {
    // Stays 0xDEAD if the value does not exist, so a failed read cannot pass for an expected
    // number such as 3 or 300.
    DWORD value = 0xDEAD, size = sizeof(value);
    ::RegGetValueA(HKEY_CURRENT_USER, key, name, RRF_RT_REG_DWORD, nullptr, &value, &size);
    return value;
}

class Config : public ::testing::Test {
protected:
    void SetUp() override { TestResetConfig(); }
    void TearDown() override { TestResetConfig(); }
    CConfig* config = GetConfig();
};

TEST_F(Config, KnownSettingsHaveTheirDefaultsUnknownOnesTheCallers) {
    ASSERT_NE(config, nullptr);
    // For a known setting the built-in default wins over the caller's: 7 is passed, 0 comes back.
    EXPECT_EQ(config->GetInt(kViewMode, 7), 0);
    EXPECT_EQ(config->GetInt(kPatternFlags, 0), 7);  // the tag parser's recommended flags
    EXPECT_EQ(config->GetString(kTitlePattern, "x"), "[%artist% - ]%title%");
    EXPECT_EQ(config->GetString(kSkinFolder, "x"), "");
    // Font face and height default to string resources, so the test compares with those and not
    // with fixed text.
    EXPECT_EQ(config->GetString(kPlaylistFontFace), GetResourceString(GetCenterInstance(2033), 2033));
    EXPECT_EQ(config->GetInt(kPlaylistFontHeight), std::atoi(GetResourceString(GetCenterInstance(2000), 2000).c_str()));
    EXPECT_EQ(config->GetInt("NoSuchSetting", 42), 42);
    EXPECT_EQ(config->GetString("NoSuchText", "fallback"), "fallback");
    EXPECT_EQ(config->GetInt(nullptr, 3), 3);
}

TEST_F(Config, SettingsSurviveInTheRegistry) {
    config->SetInt(kRepeatMode, 3);
    config->SetInt("NewSetting", -5);
    // The store takes 8-bit text, so the Hangul path is converted to the system code page first.
    std::string korean = base::Utf8ToAnsi("C:\\음악\\목록");
    config->SetString(kLastPlaylistFolder, korean.c_str());
    EXPECT_EQ(config->GetInt(kRepeatMode), 3);
    // Written as "NewSetting": names are matched without regard to case.
    EXPECT_EQ(config->GetInt("newsetting", 0), -5);
    EXPECT_EQ(config->GetString(kLastPlaylistFolder), korean);
    // Stored where the next run finds them, under the host's own key.
    EXPECT_EQ(ReadStoredDword("Software\\Orvanta\\Mavrin\\Config", kRepeatMode), 3u);
    // A value of the wrong type reads as the default.
    config->SetString(kShuffle, "1");
    EXPECT_EQ(config->GetInt(kShuffle), 0);
    TestResetConfig();
    EXPECT_EQ(config->GetInt(kRepeatMode), 0);
    EXPECT_EQ(config->GetString(kLastPlaylistFolder, "x"), "");
}

TEST_F(Config, WindowRectanglesAndVisibilityByName) {
    RECT rect{1, 2, 3, 4};
    // Without a stored record the call fails and also clears the rectangle, so the caller's 1, 2,
    // 3, 4 do not survive as a position.
    EXPECT_FALSE(config->GetWindowPos("playlist", &rect));
    EXPECT_TRUE(::IsRectEmpty(&rect));
    // A window nothing is known about counts as visible.
    EXPECT_TRUE(config->IsWindowVisible("playlist"));

    config->SetWindowPos("playlist", RECT{-20, 30, 300, 430});
    config->SetWindowPos("main", RECT{0, 0, 10, 10});
    config->SetWindowVisible("playlist", FALSE);
    ASSERT_TRUE(config->GetWindowPos("playlist", &rect));
    EXPECT_EQ(rect.left, -20);
    EXPECT_EQ(rect.top, 30);
    EXPECT_EQ(rect.right, 300);
    EXPECT_EQ(rect.bottom, 430);
    EXPECT_FALSE(config->IsWindowVisible("playlist"));
    // Only a position was stored for this window; neither that nor hiding the other one may hide
    // it.
    EXPECT_TRUE(config->IsWindowVisible("main"));
    EXPECT_EQ(ReadStoredDword("Software\\Orvanta\\Mavrin\\Window\\playlist", "Right"), 300u);
    // A name with a backslash stays one window record.
    config->SetWindowPos("a\\b", RECT{5, 5, 6, 6});
    ASSERT_TRUE(config->GetWindowPos("a\\b", &rect));
    EXPECT_EQ(rect.left, 5);
}

TEST_F(Config, ResetKeepsThePluginsOwnValues) {
    HKEY key = nullptr;
    ASSERT_EQ(::RegCreateKeyExA(HKEY_CURRENT_USER, "Software\\Orvanta\\Mavrin", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                                &key, nullptr), ERROR_SUCCESS);
    // This value lies directly in the host's key, beside the subkeys for settings and windows, and
    // a reset must not take it along.
    DWORD index = 12;
    ::RegSetValueExA(key, "promptlyIndex", 0, REG_DWORD, reinterpret_cast<BYTE*>(&index), sizeof(index));
    ::RegCloseKey(key);
    config->SetInt(kViewMode, 1);
    TestResetConfig();
    EXPECT_EQ(ReadStoredDword("Software\\Orvanta\\Mavrin", "promptlyIndex"), 12u);
    ::RegDeleteKeyValueA(HKEY_CURRENT_USER, "Software\\Orvanta\\Mavrin", "promptlyIndex");
}

TEST_F(Config, DefaultWindowPositionLiesOnTheWorkArea) {
    RECT work{};
    ::SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
    RECT rect = config->GetDefaultWindowPos("playlist", SIZE{300, 200});
    EXPECT_EQ(rect.right - rect.left, 300);
    EXPECT_EQ(rect.bottom - rect.top, 200);
    EXPECT_GE(rect.left, work.left);
    EXPECT_GE(rect.top, work.top);
    EXPECT_LE(rect.right, work.right);
    EXPECT_LE(rect.bottom, work.bottom);
    // Larger than the screen: still starts on it.
    rect = config->GetDefaultWindowPos("playlist", SIZE{100000, 100000});
    EXPECT_EQ(rect.left, work.left);
    EXPECT_EQ(rect.top, work.top);
}

}  // namespace
