// The player killed at a random moment of a stream of edits (no exit message, no save at exit):
// the next start reads the automatic playlist whole, and it is the list as it was at most a few
// seconds before the kill. Each round runs playlist.dll in autosave_child.exe (see there), kills
// it with TerminateProcess and checks the file; the next round's start reads it.
//
//   autosave_tests.exe --rounds=N    N kills (a few in the suite)
#include <gtest/gtest.h>

#include <shlobj.h>

#include <cstdlib>
#include <random>
#include <set>
#include <sstream>

#include "ListSignature.h"
#include "PluginHarness.h"
#include "SavingSupport.h"
#include "ViewFixture.h"
#include "base/Handles.h"
#include "base/Text.h"
#include "formats/MvlFile.h"
#include "roDivuziTestHooks.h"

int g_killRounds = 2;

namespace {

// At most this much of the list's history may be missing from the file after a kill: the
// delays the child runs with are far shorter, so this is the bound a user sees, with room for
// a loaded machine.
constexpr DWORD kMissingLimitMs = 10000;

std::string AppDataFolder() {
    char folder[MAX_PATH] = {};
    ::SHGetSpecialFolderPathA(nullptr, folder, CSIDL_APPDATA, TRUE);
    return base::JoinPath(folder, "Orvanta\\Mavrin");
}

struct LogLine {
    DWORD tick = 0;
    unsigned count = 0;
    uint64_t signature = 0;
};

// The complete lines of a child's log (the last one may have been cut by the kill).
std::vector<LogLine> ReadLog(const std::string& path) {
    std::vector<LogLine> lines;
    std::string text = saving_test::ReadWholeFile(path);
    size_t at = 0;
    for (size_t end; (end = text.find('\n', at)) != std::string::npos; at = end + 1) {
        std::istringstream line(text.substr(at, end - at));
        LogLine entry;
        unsigned long tick = 0;
        std::string signature;
        if (line >> tick >> entry.count >> signature) {
            entry.tick = static_cast<DWORD>(tick);
            entry.signature = std::strtoull(signature.c_str(), nullptr, 16);
            lines.push_back(entry);
        }
    }
    return lines;
}

class AutoSaveKill : public ::testing::Test {
protected:
    void SetUp() override {
        TestResetConfig();
        automatic_ = base::JoinPath(AppDataFolder(), "Mavrin.mvl");
        ::SHCreateDirectoryExA(nullptr, AppDataFolder().c_str(), nullptr);
        RemoveSavedFiles();
        library_ = saving_test::MakeLibraryFolder("autosave_kill_lib");
        for (int i = 0; i < 14; ++i) {
            const std::string name = base::Format("track%02d", i);
            files_.insert(base::JoinPath(library_, name + ".wav"));
            ASSERT_TRUE(view_test::WriteWav(base::JoinPath(library_, name + ".wav"), name, "Band", 1));
        }
        // The list the first start finds: eight of the files.
        CMvlFile file;
        ASSERT_EQ(file.WriteHeader(automatic_), 1);
        int id = 1;
        for (const std::string& path : files_) {
            if (id > 8) break;
            file.WriteFileEntry(1, std::string(base::FileNamePart(path)), path, id++, 0, 0, kSourceLocal + kNodeFile, 0);
        }
        ASSERT_TRUE(file.Close());
    }
    void TearDown() override {
        RemoveSavedFiles();
        view_test::RemoveTree(library_);
        TestResetConfig();
    }

    void RemoveSavedFiles() {
        ::DeleteFileA(automatic_.c_str());
        ::DeleteFileA(base::JoinPath(AppDataFolder(), "MavrinBackup.mvl").c_str());
        // What a killed save left beside the file.
        WIN32_FIND_DATAA found{};
        HANDLE find = ::FindFirstFileA((automatic_ + "~*.tmp").c_str(), &found);
        if (find == INVALID_HANDLE_VALUE) return;
        do ::DeleteFileA(base::JoinPath(AppDataFolder(), found.cFileName).c_str());
        while (::FindNextFileA(find, &found));
        ::FindClose(find);
    }

    // Reads the automatic playlist as a start would; false when it is not whole: no header, a
    // line cut short, an entry that names no file of the library.
    ::testing::AssertionResult ReadSaved(uint64_t* signature, unsigned* count) {
        const std::string bytes = saving_test::ReadWholeFile(automatic_);
        if (bytes.rfind(CMvlFile::kTag, 0) != 0) return ::testing::AssertionFailure() << "no header";
        if (bytes.size() < 2 || bytes.compare(bytes.size() - 2, 2, "\r\n") != 0)
            return ::testing::AssertionFailure() << "the last line is cut: " << bytes.size() << " bytes";
        CMvlFile file;
        if (!file.OpenForRead(automatic_)) return ::testing::AssertionFailure() << "cannot open";
        std::vector<std::string> paths;
        MVL_ENTRY_INFO entry;
        while (file.ReadEntry(entry)) {
            if (entry.text.empty()) continue;
            if (!files_.count(entry.text)) return ::testing::AssertionFailure() << "stray entry " << entry.text;
            paths.push_back(entry.text);
        }
        *signature = saving_test::ListSignature(paths);
        *count = static_cast<unsigned>(paths.size());
        return ::testing::AssertionSuccess();
    }

    // Starts the child; null when it cannot be started.
    base::UniqueHandle Spawn(const std::string& log, unsigned seed, bool readOnly) {
        std::string command = base::Format("\"%s\" \"%s\" \"%s\" %u%s",
                                           base::JoinPath(playlist_test::ProgramFolder(), "autosave_child.exe").c_str(),
                                           library_.c_str(), log.c_str(), seed, readOnly ? " --read" : "");
        STARTUPINFOA startup{};
        startup.cb = sizeof(startup);
        PROCESS_INFORMATION process{};
        if (!::CreateProcessA(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process))
            return {};
        ::CloseHandle(process.hThread);
        return base::UniqueHandle(process.hProcess);
    }

    // Waits until the child has logged its first list; false when it ended or the limit passed.
    static bool WaitForStart(HANDLE child, const std::string& log) {
        const DWORD start = ::GetTickCount();
        while (ReadLog(log).empty()) {
            if (::GetTickCount() - start > 60000) return false;
            if (::WaitForSingleObject(child, 20) == WAIT_OBJECT_0) return !ReadLog(log).empty();
        }
        return true;
    }

    std::string automatic_;
    std::string library_;
    std::set<std::string> files_;
};

TEST_F(AutoSaveKill, KilledPlayerLeavesTheLastSavedListWholeForTheNextStart) {
    std::mt19937 random(20240518u);
    uint64_t signature = 0;
    unsigned count = 0;
    ASSERT_TRUE(ReadSaved(&signature, &count));
    size_t edits = 0;
    int savedRounds = 0;  // rounds whose file holds a later list than the one they started with
    for (int round = 0; round <= g_killRounds; ++round) {
        const bool last = round == g_killRounds;
        const std::string log = base::JoinPath(library_, base::Format("child%d.log", round));
        base::UniqueHandle child = Spawn(log, static_cast<unsigned>(round + 1), last);
        ASSERT_TRUE(child) << round;
        ASSERT_TRUE(WaitForStart(child.get(), log)) << round;
        // The start read the file the kill left, whole.
        ASSERT_EQ(ReadLog(log).front().signature, signature) << "round " << round << ": " << count << " files";
        if (last) {
            ASSERT_EQ(::WaitForSingleObject(child.get(), 60000), WAIT_OBJECT_0);
            break;
        }

        // Killed after a while of edits, at any moment of them.
        const DWORD delay = std::uniform_int_distribution<DWORD>(150, 1500)(random);
        ASSERT_EQ(::WaitForSingleObject(child.get(), delay), static_cast<DWORD>(WAIT_TIMEOUT)) << "the child ended";
        ASSERT_TRUE(::TerminateProcess(child.get(), 9));
        const DWORD killed = ::GetTickCount();
        ASSERT_EQ(::WaitForSingleObject(child.get(), 30000), WAIT_OBJECT_0);

        const std::vector<LogLine> lines = ReadLog(log);
        edits += lines.size() - 1;
        ASSERT_TRUE(ReadSaved(&signature, &count)) << "round " << round;
        // The file holds one of the lists the child showed; what it lacks came after it, and
        // the oldest of that is at most a few seconds old.
        size_t shown = lines.size();
        for (size_t i = lines.size(); i-- > 0;)
            if (lines[i].signature == signature) {
                shown = i;
                break;
            }
        ASSERT_LT(shown, lines.size()) << "round " << round << ": the file holds a list never shown (" << count
                                       << " files)";
        if (shown + 1 < lines.size())
            EXPECT_LE(killed - lines[shown + 1].tick, kMissingLimitMs) << "round " << round;
        if (shown > 0) ++savedRounds;
    }
    EXPECT_GT(edits, 0u);
    // The child's delays are a small part of a round: the edits are saved as they go.
    EXPECT_GT(savedRounds, 0);
}

}  // namespace

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg.rfind("--rounds=", 0) == 0) g_killRounds = std::max(1, std::atoi(arg.c_str() + 9));
    }
    return RUN_ALL_TESTS();
}
