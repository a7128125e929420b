// Folder creation, the existence test and the application-data folder.
#include <gtest/gtest.h>

#include <shlobj.h>

#include "PluginHarness.h"
#include "base/PlatformPath.h"
#include "base/Text.h"
#include "core/FileSystem.h"

using namespace playlist_test;

namespace {

bool IsDirectory(const std::string& path) {
    DWORD attributes = ::GetFileAttributesA(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

// A drive letter that names no drive here.
std::string MissingDrive() {
    DWORD drives = ::GetLogicalDrives();
    for (char letter = 'Q'; letter <= 'Y'; ++letter)
        if (!(drives & (1u << (letter - 'A')))) return std::string(1, letter) + ":";
    return {};
}

class Folders : public ::testing::Test {
protected:
    void SetUp() override { root_ = MakeTempFolder("Folders"); ASSERT_FALSE(root_.empty()); }
    void TearDown() override { RemoveTree(root_); }
    std::string root_;
};

TEST_F(Folders, CreatesEveryMissingLevel) {
    std::string path = root_ + "\\a\\b\\c";
    playlist::CreateFolderTree(path);
    EXPECT_TRUE(IsDirectory(path));
    // An existing folder is left as it is.
    playlist::CreateFolderTree(path);
    EXPECT_TRUE(IsDirectory(path));

    // Slashes separate the levels of a path without backslashes.
    char previous[MAX_PATH] = {};
    ::GetCurrentDirectoryA(MAX_PATH, previous);
    ASSERT_TRUE(::SetCurrentDirectoryA(root_.c_str()));
    playlist::CreateFolderTree("d/e/f");
    ::SetCurrentDirectoryA(previous);
    EXPECT_TRUE(IsDirectory(root_ + "\\d\\e\\f"));
}

// The folders of a user whose name code page 949 cannot spell (Vietnamese here): made through
// the wide path, and named in 8 bits by the short form.
TEST_F(Folders, CreatesFoldersTheCodePageCannotSpell) {
    const std::wstring user = base::ToWide(root_) + L"\\Ngh\x1EC7 Thu\x1EADt";
    const std::wstring folder = user + L"\\AppData\\Orvanta\\Mavrin";
    playlist::CreateFolderTree(folder);
    const DWORD attributes = ::GetFileAttributesW(folder.c_str());
    ASSERT_NE(attributes, INVALID_FILE_ATTRIBUTES);
    EXPECT_TRUE(attributes & FILE_ATTRIBUTE_DIRECTORY);
    playlist::CreateFolderTree(folder);  // an existing folder is left as it is
    EXPECT_TRUE(IsDirectory(base::CodePagePath(folder)));
    // Its 8-bit spelling with '?' names nothing: that is what the wide path is for.
    EXPECT_FALSE(IsDirectory(base::ToAnsi(folder)));
}

TEST_F(Folders, GivesUpWhereNoParentCanBeMade) {
    // A file stands where a parent folder would go.
    std::string file = root_ + "\\file";
    HANDLE h = ::CreateFileA(file.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, 0, nullptr);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    ::CloseHandle(h);
    playlist::CreateFolderTree(file + "\\x\\y");
    EXPECT_FALSE(IsDirectory(file + "\\x"));

    // Up to a drive that does not exist, then to a path without any separator.
    std::string drive = MissingDrive();
    ASSERT_FALSE(drive.empty());
    playlist::CreateFolderTree(drive + "\\p\\q\\r");
    EXPECT_FALSE(IsDirectory(drive + "\\p"));
    playlist::CreateFolderTree(drive + "/p/q");
    playlist::CreateFolderTree("");
}

TEST_F(Folders, ExistenceTest) {
    std::string file = root_ + "\\song.mp3";
    HANDLE h = ::CreateFileA(file.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, 0, nullptr);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    ::CloseHandle(h);
    EXPECT_TRUE(playlist::PathExists(file));
    EXPECT_TRUE(playlist::PathExists(root_));
    // Question marks are not part of a name.
    EXPECT_TRUE(playlist::PathExists(root_ + "\\so?ng.mp3"));
    EXPECT_FALSE(playlist::PathExists(root_ + "\\missing.mp3"));
    EXPECT_FALSE(playlist::PathExists(""));
    // A drive root counts as existing without a look.
    EXPECT_TRUE(playlist::PathExists(MissingDrive() + "\\"));
}

TEST(AppDataFolder, IsTheUsersApplicationDataWithTheProductFolder) {
    char appData[MAX_PATH] = {};
    ASSERT_TRUE(::SHGetSpecialFolderPathA(nullptr, appData, CSIDL_APPDATA, FALSE));
    EXPECT_EQ(playlist::AppDataFolder(), std::string(appData) + "\\Orvanta\\Mavrin");
}

}  // namespace
