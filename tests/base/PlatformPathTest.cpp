// 8-bit spellings of paths that the system code page (949) cannot spell as they are.
#include <gtest/gtest.h>

#include "base/PlatformPath.h"
#include "base/Text.h"
#include "TestFiles.h"

namespace {

bool IsDirectoryA(const std::string& path) {
    const DWORD attributes = ::GetFileAttributesA(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

bool IsDirectoryW(const std::wstring& path) {
    const DWORD attributes = ::GetFileAttributesW(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

bool IsFileW(const std::wstring& path) {
    const DWORD attributes = ::GetFileAttributesW(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

// A user name of a Vietnamese and of a Thai user: characters outside code page 949.
const std::wstring kVietnamese = L"Ngh\x1EC7 Thu\x1EADt";
const std::wstring kThai = L"\x0E17\x0E14\x0E2A\x0E2D\x0E1A";

// A folder of the test's own under the run's temporary folder (inside the build folder).
class CodePagePaths : public ::testing::Test {
protected:
    void SetUp() override {
        wchar_t temp[MAX_PATH + 1] = {};
        ASSERT_GT(::GetTempPathW(MAX_PATH + 1, temp), 0u);
        root_ = base::JoinPath(std::wstring(temp), base::FormatW(L"CodePagePath_%lu", ::GetCurrentProcessId()));
        ASSERT_TRUE(::CreateDirectoryW(root_.c_str(), nullptr));
        // The test's folder itself must be spelt as it is, or the cases below test nothing.
        std::string spelt;
        ASSERT_TRUE(base::SpellInCodePage(root_, spelt));
    }
    void TearDown() override { test_support::RemoveTree(root_); }

    std::wstring root_;
};

TEST(SpellInCodePage, TakesOnlyCharactersTheCodePageHas) {
    const struct {
        std::wstring text;
        bool spelt;
    } cases[] = {
        {L"", true},
        {L"C:\\Users\\kim\\AppData", true},
        {L"C:\\Users\\\xAE40\xBBFC\xC218", true},  // a Korean name
        {L"C:\\Users\\" + kVietnamese, false},
        {L"C:\\Users\\" + kThai, false},
        // The platform's best fit would make "e" of it; no stand-in counts.
        {L"C:\\Users\\Ren\x0117", false},
    };
    for (const auto& row : cases) {
        std::string out = "left over";
        EXPECT_EQ(base::SpellInCodePage(row.text, out), row.spelt) << base::ToAnsi(row.text, CP_UTF8);
        if (row.spelt) {
            EXPECT_EQ(base::ToWide(out), row.text);
        } else {
            EXPECT_TRUE(out.empty());
        }
    }
}

TEST_F(CodePagePaths, PathTheCodePageSpellsComesBackAsItIs) {
    const std::wstring korean = base::JoinPath(root_, L"\xC74C\xC545");  // "음악"
    ASSERT_TRUE(::CreateDirectoryW(korean.c_str(), nullptr));
    for (const std::wstring& path : {root_, korean, korean + L"\\", korean + L"\\Orvanta\\Mavrin"})
        EXPECT_EQ(base::CodePagePath(path), base::ToAnsi(path)) << base::ToAnsi(path, CP_UTF8);
}

// The folder of such a user, its missing subfolders and a file in it, reached through the 8-bit
// path: the short form of what exists, the rest as it is.
TEST_F(CodePagePaths, FolderTheCodePageCannotSpellIsReachedThroughItsShortForm) {
    for (const std::wstring& user : {kVietnamese, kThai}) {
        const std::wstring folder = base::JoinPath(root_, user);
        ASSERT_TRUE(::CreateDirectoryW(folder.c_str(), nullptr));
        SCOPED_TRACE(base::ToAnsi(folder, CP_UTF8));

        const std::string spelt = base::CodePagePath(folder);
        ASSERT_FALSE(spelt.empty());
        EXPECT_EQ(spelt.find('?'), std::string::npos) << spelt;
        EXPECT_TRUE(IsDirectoryA(spelt)) << spelt;
        const std::string withSeparator = base::CodePagePath(folder + L"\\");
        EXPECT_EQ(withSeparator, spelt + "\\");

        // A file written through the 8-bit path is the user's file.
        const std::string file = base::JoinPath(spelt, "Mavrin.mvl");
        HANDLE h = ::CreateFileA(file.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, 0, nullptr);
        ASSERT_NE(h, INVALID_HANDLE_VALUE) << file;
        ::CloseHandle(h);
        EXPECT_TRUE(IsFileW(base::JoinPath(folder, L"Mavrin.mvl")));

        // Folders not made yet: made through the 8-bit path, they are where the wide path says.
        const std::string product = base::CodePagePath(folder + L"\\Orvanta\\Mavrin");
        ASSERT_EQ(product, spelt + "\\Orvanta\\Mavrin");
        ASSERT_TRUE(::CreateDirectoryA((spelt + "\\Orvanta").c_str(), nullptr));
        ASSERT_TRUE(::CreateDirectoryA(product.c_str(), nullptr));
        EXPECT_TRUE(IsDirectoryW(folder + L"\\Orvanta\\Mavrin"));
        // Once they exist the path still names them.
        EXPECT_TRUE(IsDirectoryA(base::CodePagePath(folder + L"\\Orvanta\\Mavrin")));
    }
}

TEST_F(CodePagePaths, NoSpellingWhereNothingOfThePathExists) {
    // A missing name below the user's folder cannot be shortened: it is not spelt either.
    const std::wstring folder = base::JoinPath(root_, kThai);
    ASSERT_TRUE(::CreateDirectoryW(folder.c_str(), nullptr));
    EXPECT_EQ(base::CodePagePath(folder + L"\\" + kVietnamese), "");

    // A drive that does not exist, a server path, a relative name: nothing to shorten.
    const DWORD drives = ::GetLogicalDrives();
    wchar_t missing = 0;
    for (wchar_t letter = L'Q'; letter <= L'Y' && !missing; ++letter)
        if (!(drives & (1u << (letter - L'A')))) missing = letter;
    ASSERT_NE(missing, 0);
    for (const std::wstring& path : {std::wstring(1, missing) + L":\\" + kThai, L"\\\\" + kThai + L"\\share",
                                     kVietnamese})
        EXPECT_EQ(base::CodePagePath(path), "") << base::ToAnsi(path, CP_UTF8);
}

}  // namespace
