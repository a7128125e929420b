// Writing aside and replacing: long names, files left by an interrupted save, and folders
// that take no new file.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "TempFolder.h"
#include "formats/M3uFile.h"

namespace {

class PlainFileTest : public ::testing::Test {
protected:
    // The faults are static and so shared by every CPlainFile. They are switched off here because
    // GoogleTest runs TearDown even after a failed ASSERT, and a leftover fault would make later
    // tests fail.
    void TearDown() override { CPlainFile::SetFaultsForTest(false, 0); }
    // Writes a list of one entry and reports whether opening and closing succeeded. The result of
    // Close matters, since that is when the target is replaced.
    bool Save(const std::wstring& path, const char* entry) {
        CM3uFile file;
        if (!file.WriteHeader(path, false)) return false;
        file.WriteEntry(0, "t", std::string_view(entry));
        return file.Close();
    }
    // Returns a marker text when the file cannot be opened, so that a comparison with expected
    // contents fails visibly. The buffer is trimmed to what Read delivered.
    std::string Bytes(const std::wstring& path) {
        CPlainFile file;
        if (!file.Open(path, CPlainFile::Mode::kRead)) return "<unreadable>";
        std::string bytes(static_cast<size_t>(file.Size()), '\0');
        bytes.resize(file.Read(bytes.data(), bytes.size()));
        return bytes;
    }
    TempFolder folder;
};

TEST_F(PlainFileTest, ANameAsLongAsTheSystemAllowsIsSavedAndNothingIsLeftBeside) {
    std::vector<std::wstring> made;  // removed afterwards, deepest first
    // Cleans up in a destructor, so it also happens when an ASSERT leaves the test early. Going
    // backwards empties each folder before its removal, which Windows requires.
    struct Remove {
        std::vector<std::wstring>& made;
        ~Remove() {
            for (auto it = made.rbegin(); it != made.rend(); ++it) {
                const std::wstring path = CPlainFile::LongPath(*it);
                // DeleteFileW fails on a folder, and RemoveDirectoryW then takes over, so the list
                // need not record which kind each path is.
                if (!::DeleteFileW(path.c_str())) ::RemoveDirectoryW(path.c_str());
            }
        }
    } remove{made};
    // With MAX_PATH at 260 these are 259, the longest path that fits together with its terminating
    // zero, then 300 and 1000.
    for (size_t length : {size_t(MAX_PATH - 1), size_t(MAX_PATH + 40), size_t(1000)}) {
        SCOPED_TRACE(length);
        std::wstring path = folder.Path() + L"\\";
        // Names of at most 255 characters, in folders as deep as it takes.
        while (length - path.size() > 255) {
            // Each turn adds 201 characters. From a start of 51 towards 1000 the path grows to
            // 252, 453, 654 and 855, and the remaining 145 go to the file name.
            path += std::wstring(200, L'd') + L"\\";
            // Creation fails for a folder that an earlier length already made, which keeps it from
            // being listed twice.
            if (::CreateDirectoryW(CPlainFile::LongPath(path).c_str(), nullptr)) made.push_back(path);
        }
        // The loop only adds 201 while at least 256 are missing, so at least 55 remain after a
        // turn and subtracting the extension's 4 cannot wrap around.
        path += std::wstring(length - path.size() - 4, L'n') + L".m3u";
        // Listed before the save, so that a failing save is cleaned up too.
        made.push_back(path);
        ASSERT_EQ(path.size(), length);
        ASSERT_TRUE(Save(path, "C:\\a.mp3"));
        EXPECT_EQ(Bytes(path), "#EXTM3U\r\n#EXTINF:0,t\r\nC:\\a.mp3\r\n");
        ASSERT_TRUE(Save(path, "C:\\b.mp3"));  // replacing an existing file of that name
        EXPECT_NE(Bytes(path).find("b.mp3"), std::string::npos);
    }
    EXPECT_EQ(folder.CountFiles(), 1);
}

// However long the temporary folder's own name, every name length up to the system's 255 is
// tried, the longest ones in a path past MAX_PATH too.
TEST_F(PlainFileTest, NamesOfEveryLengthUpTo255CharactersAreSaved) {
    const std::wstring deep = folder.Path() + L"\\" + std::wstring(200, L'd');
    ASSERT_TRUE(::CreateDirectoryW(CPlainFile::LongPath(deep).c_str(), nullptr));
    for (const std::wstring& where : {folder.Path(), deep}) {
        for (size_t length = 240; length <= 255; ++length) {
            const std::wstring path = where + L"\\" + std::wstring(length - 4, L'n') + L".m3u";
            SCOPED_TRACE(path.size());
            SCOPED_TRACE(length);
            ASSERT_TRUE(Save(path, "C:\\a.mp3"));
            // What an interrupted save of this name leaves goes at the next: its name keeps as
            // much of the target's as fits.
            const size_t kept = length + 9 <= 255 ? length : 246;
            // The suffix has 9 characters, so up to a name length of 246 the whole name is kept.
            // For a length of 250 only the first 246 characters are, which drops ".m3u", and 246 +
            // 9 gives exactly 255.
            const std::wstring stale = path.substr(0, path.size() - length + kept) + L"~1a2b.tmp";
            ASSERT_TRUE(WriteBytes(CPlainFile::LongPath(stale), "partial"));
            ASSERT_TRUE(Save(path, "C:\\b.mp3"));
            EXPECT_NE(Bytes(path).find("b.mp3"), std::string::npos);
            EXPECT_EQ(::GetFileAttributesW(CPlainFile::LongPath(stale).c_str()), INVALID_FILE_ATTRIBUTES);
            EXPECT_TRUE(::DeleteFileW(CPlainFile::LongPath(path).c_str()));
        }
    }
    // Windows removes only empty folders, so this succeeding also proves that no save left
    // anything in it.
    EXPECT_TRUE(::RemoveDirectoryW(CPlainFile::LongPath(deep).c_str()));
    EXPECT_EQ(folder.CountFiles(), 0);
}

TEST_F(PlainFileTest, AsideFilesOfAnInterruptedSaveGoAtTheNextSave) {
    const std::wstring target = folder.Path() + L"\\list.m3u";
    // Both name patterns count as leftovers of a save to this target: a tilde with a hexadecimal
    // number, and the longer form with three numbers.
    const std::wstring stale[] = {target + L"~1a2b.tmp", target + L".~1f-2-0.tmp"};
    // These must survive: a name whose middle part is no hexadecimal number, the leftover of
    // another list, and an ordinary neighbour.
    const std::wstring kept[] = {target + L"~notmine.tmp", folder.Path() + L"\\other.m3u~1a2b.tmp", target + L".bak"};
    for (const std::wstring& name : stale) ASSERT_TRUE(WriteBytes(base::ToAnsi(name), "partial"));
    for (const std::wstring& name : kept) ASSERT_TRUE(WriteBytes(base::ToAnsi(name), "someone's"));
    const std::wstring busy = target + L"~beef.tmp";  // a save still writing it
    // The name fits the pattern, but a share mode of 0 denies every other open, deletion included,
    // while the handle lives. Cleaning up must pass over such a file without failing the save.
    base::UniqueHandle writing(::CreateFileW(busy.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, 0, nullptr));
    ASSERT_TRUE(writing);
    ASSERT_TRUE(Save(target, "C:\\a.mp3"));
    for (const std::wstring& name : stale) EXPECT_EQ(::GetFileAttributesW(name.c_str()), INVALID_FILE_ATTRIBUTES);
    for (const std::wstring& name : kept) EXPECT_NE(::GetFileAttributesW(name.c_str()), INVALID_FILE_ATTRIBUTES);
    EXPECT_NE(::GetFileAttributesW(busy.c_str()), INVALID_FILE_ATTRIBUTES);
    writing.reset();
}

TEST_F(PlainFileTest, AFolderThatTakesNoNewFileIsWrittenInPlaceKeepingThePreviousOnFailure) {
    const std::wstring target = folder.Path() + L"\\list.m3u";
    ASSERT_TRUE(WriteBytes(base::ToAnsi(target), "previous list, longer than the new one\r\n"));
    // The first argument simulates a folder in which no new file can be created. The save then has
    // to write over the target itself.
    CPlainFile::SetFaultsForTest(true, 0);
    ASSERT_TRUE(Save(target, "C:\\a.mp3"));
    // The old list has 40 bytes and the new one 32, so without cutting the file to its new size 8
    // old bytes would be left at the end.
    EXPECT_EQ(Bytes(target), "#EXTM3U\r\n#EXTINF:0,t\r\nC:\\a.mp3\r\n");
    EXPECT_EQ(folder.CountFiles(), 1);

    // A disk that fills halfway: the previous contents are put back, and their copy goes.
    const std::string previous = Bytes(target);
    // The second argument limits how much can be written, with 0 meaning no limit. The first 70000
    // bytes fit under 100000; the next 70000 do not.
    CPlainFile::SetFaultsForTest(true, 100000);
    {
        CPlainFile file;
        ASSERT_TRUE(file.Open(target, CPlainFile::Mode::kReplace));
        EXPECT_TRUE(file.Write(std::string(70000, 'x')));  // reaches the disk over the old contents
        EXPECT_FALSE(file.Write(std::string(70000, 'y')));
        // An earlier failed write makes Close fail as well, and putting the old contents back must
        // not hide the disk-full error from LastError.
        EXPECT_FALSE(file.Close());
        EXPECT_EQ(file.LastError(), static_cast<unsigned long>(ERROR_DISK_FULL));
    }
    EXPECT_EQ(Bytes(target), previous);
    EXPECT_EQ(folder.CountFiles(), 1);
}

TEST_F(PlainFileTest, WhereNoFileCanBeMadeAMissingOrHeldTargetFailsAndStaysAsItWas) {
    CPlainFile::SetFaultsForTest(true, 0);
    const std::wstring missing = folder.Path() + L"\\new.m3u";
    // With no existing file to write over and none that can be created, the save fails and does
    // not leave an empty target.
    EXPECT_FALSE(Save(missing, "C:\\a.mp3"));
    EXPECT_EQ(::GetFileAttributesW(missing.c_str()), INVALID_FILE_ATTRIBUTES);
    const std::wstring held = folder.Path() + L"\\held.m3u";
    ASSERT_TRUE(WriteBytes(base::ToAnsi(held), "previous"));
    // A share mode of 0 keeps everyone else from opening the file, so the fallback of writing in
    // place fails at Open, before any byte has changed.
    base::UniqueHandle holder(::CreateFileW(held.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr));
    ASSERT_TRUE(holder);
    CPlainFile file;
    EXPECT_FALSE(file.Open(held, CPlainFile::Mode::kReplace));
    EXPECT_EQ(file.LastError(), static_cast<unsigned long>(ERROR_SHARING_VIOLATION));
    // Needs to come before the check, because the holder shuts out readers too.
    holder.reset();
    EXPECT_EQ(Bytes(held), "previous");
}

}  // namespace
