// Sending files to the recycle bin, in the run's bin and (the WithoutRecycleBin cases) where the
// shell has none: nothing is deleted for good unless the question is answered yes.
#include <gtest/gtest.h>

#include <windows.h>

#include <string>
#include <vector>

#include "TestRecycleBin.h"
#include "system/RecycleBin.h"

namespace {

// Runs CRecycleBin::SendToBin on real files under the temp directory and compares the returned
// Disposal values, the questions asked and what is left on disk. SetUp builds one file and one
// folder holding a track, Send supplies a fixed answer and logs questions in asked, and TearDown
// clears the bin's matching records before it removes the folder. The cases differ in whether the
// shell has a bin for these paths, and in what keeps a path from being taken.
constexpr const char* kMarker = "recycle_bin_test";

bool Exists(const std::wstring& path) { return ::GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

class SendToBinTest : public ::testing::Test {
protected:
    void SetUp() override {
        wchar_t temp[MAX_PATH] = {};
        ::GetTempPathW(MAX_PATH, temp);
        // GetTempPathW ends its result with a backslash, so the name is appended directly. It
        // repeats kMarker, which the bin lookups use; change both together.
        folder = std::wstring(temp) + L"recycle_bin_test";
        // A run that was cut short can leave the folder behind, and CreateDirectoryW fails on an
        // existing one.
        Remove(folder);
        ASSERT_TRUE(::CreateDirectoryW(folder.c_str(), nullptr));
        file = folder + L"\\노래.wav";
        album = folder + L"\\album";
        ASSERT_TRUE(::CreateDirectoryW(album.c_str(), nullptr));
        Write(file);
        Write(album + L"\\track.wav");
    }
    void TearDown() override {
        test_env::EmptyRecycleBinOf(kMarker);
        Remove(folder);
    }

    static void Write(const std::wstring& path) {
        HANDLE h = ::CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
        ASSERT_NE(h, INVALID_HANDLE_VALUE);
        DWORD written = 0;
        ::WriteFile(h, "RIFF", 4, &written, nullptr);
        ::CloseHandle(h);
    }
    static void Remove(const std::wstring& path) {
        std::wstring from = path;
        // SHFileOperationW reads a list of names closed by an extra null; c_str() supplies only
        // one.
        from.push_back(L'\0');
        SHFILEOPSTRUCTW op{};
        op.wFunc = FO_DELETE;
        op.pFrom = from.c_str();
        // Without FOF_ALLOWUNDO the delete is permanent, so cleanup adds no records to the bin.
        op.fFlags = FOF_NO_UI;
        ::SHFileOperationW(&op);
    }

    // Sends the paths, recording each question.
    std::vector<Disposal> Send(const std::vector<std::wstring>& paths, bool answer) {
        return CRecycleBin::SendToBin(nullptr, paths, [&](const std::vector<std::wstring>& noBin) {
            asked.push_back(noBin);
            return answer;
        });
    }

    std::wstring folder, file, album;
    // One entry per question, holding the paths it named, so size() counts questions rather than
    // files.
    std::vector<std::vector<std::wstring>> asked;
};

TEST_F(SendToBinTest, FilesAndFoldersGoToTheBinWithoutAQuestion) {
    ASSERT_TRUE(CRecycleBin::HasBinFor(file)) << "the test run's home has a recycle bin";
    const std::wstring missing = folder + L"\\missing.wav";
    EXPECT_EQ(Send({file, album, missing}, false),
              (std::vector<Disposal>{Disposal::kRecycled, Disposal::kRecycled, Disposal::kNotFound}));
    EXPECT_TRUE(asked.empty());
    EXPECT_FALSE(Exists(file));
    EXPECT_FALSE(Exists(album));
    const std::vector<std::string> records = test_env::RecycleBinRecords(kMarker);
    EXPECT_EQ(test_env::CountInRecycleBin(records, "album"), 1);
    // Two records for three paths: the folder takes its track along as one record, and the missing
    // file leaves none.
    EXPECT_EQ(records.size(), 2u);
}

TEST_F(SendToBinTest, AFileInUseFailsAndStays) {
    // Share mode 0 denies deletion and renaming while the handle is open.
    HANDLE held = ::CreateFileW(file.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(held, INVALID_HANDLE_VALUE);
    EXPECT_EQ(Send({file, album}, true), (std::vector<Disposal>{Disposal::kFailed, Disposal::kRecycled}));
    ::CloseHandle(held);
    EXPECT_TRUE(asked.empty());
    EXPECT_TRUE(Exists(file));
}

TEST_F(SendToBinTest, ARelativeNameIsRefusedEvenWhereItWouldResolve) {
    wchar_t previous[MAX_PATH] = {};
    ::GetCurrentDirectoryW(MAX_PATH, previous);
    ASSERT_TRUE(::SetCurrentDirectoryW(folder.c_str()));
    // Both names exist in the current directory, so kNotFound can only come from their being
    // relative. The directory is restored before the checks because Windows won't remove a folder
    // that is still current.
    const std::vector<Disposal> results = Send({L"노래.wav", L"album"}, true);
    ::SetCurrentDirectoryW(previous);
    EXPECT_EQ(results, (std::vector<Disposal>{Disposal::kNotFound, Disposal::kNotFound}));
    EXPECT_TRUE(asked.empty());
    EXPECT_TRUE(Exists(file));
    EXPECT_TRUE(Exists(album));
}

// A second suite name lets a test filter select these cases separately.
class SendToBinWithoutRecycleBinTest : public SendToBinTest {};

TEST_F(SendToBinWithoutRecycleBinTest, OneQuestionForEverythingNoBinTakesAndTheAnswerDecides) {
    ASSERT_FALSE(CRecycleBin::HasBinFor(file));
    EXPECT_EQ(Send({file, album}, false), (std::vector<Disposal>{Disposal::kKept, Disposal::kKept}));
    EXPECT_EQ(asked, (std::vector<std::vector<std::wstring>>{{file, album}}));
    EXPECT_TRUE(Exists(file));
    EXPECT_TRUE(Exists(album + L"\\track.wav"));

    // The refusal left both paths in place, so they can be sent again; clearing makes the count
    // below cover this call alone.
    asked.clear();
    EXPECT_EQ(Send({file, album}, true),
              (std::vector<Disposal>{Disposal::kDeletedForGood, Disposal::kDeletedForGood}));
    EXPECT_EQ(asked.size(), 1u);
    EXPECT_FALSE(Exists(file));
    EXPECT_FALSE(Exists(album));
}

TEST_F(SendToBinWithoutRecycleBinTest, NoQuestionAboutFilesThatCouldNotBeDeletedAnyway) {
    HANDLE held = ::CreateFileW(file.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(held, INVALID_HANDLE_VALUE);
    EXPECT_EQ(Send({folder + L"\\missing.wav", file}, true),
              (std::vector<Disposal>{Disposal::kNotFound, Disposal::kFailed}));
    ::CloseHandle(held);
    EXPECT_TRUE(asked.empty());
    EXPECT_TRUE(Exists(file));
    EXPECT_EQ(Send({}, true), std::vector<Disposal>{});
}

}  // namespace
