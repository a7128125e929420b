/*
 * Runs the real mavrin.exe as a separate process in a folder made for it, and judges it by exit
 * code, error output, the fake plug-in's log and the settings it leaves behind. A test first sets
 * up the configuration and the folder, then starts the player with --exit-after so that it ends by
 * itself, and only then reads the results. The configuration is shared between the test and the
 * player, so values stored before a run steer it and values read afterwards are the player's.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "base/Handles.h"
#include "base/Text.h"
#include "roDivuziTestHooks.h"

namespace {

// The folder of the test program, where the player, its libraries and the fake plug-in are
// expected as well.
std::string BinFolder() {
    char path[MAX_PATH] = {};
    DWORD n = ::GetModuleFileNameA(nullptr, path, MAX_PATH);
    std::string file(path, n);
    return file.substr(0, file.find_last_of('\\'));
}

// A folder of its own holding the player, the core library and optionally the fake plug-in.
std::string MakeRunFolder(bool withPlugin) {
    char temp[MAX_PATH] = {};
    ::GetTempPathA(MAX_PATH, temp);
    // The names are fixed, so a folder from an earlier run is used again. That is why the copies
    // overwrite, and why an old plug-in and an old log are deleted.
    std::string folder = base::JoinPath(temp, withPlugin ? "mavrin_player_plugin" : "mavrin_player_bare");
    ::CreateDirectoryA(folder.c_str(), nullptr);
    std::string bin = BinFolder();
    EXPECT_TRUE(::CopyFileA(base::JoinPath(bin, "mavrin.exe").c_str(), base::JoinPath(folder, "mavrin.exe").c_str(), FALSE));
    for (const char* library : {"roDivuzi.dll", "ZIRozo.dll"})
        EXPECT_TRUE(::CopyFileA(base::JoinPath(bin, library).c_str(), base::JoinPath(folder, library).c_str(), FALSE));
    // The fake takes the name playlist.dll here, the one under which the player looks for its
    // plug-in.
    std::string plugin = base::JoinPath(folder, "playlist.dll");
    if (withPlugin)
        EXPECT_TRUE(::CopyFileA(base::JoinPath(bin, "fake_playlist.dll").c_str(), plugin.c_str(), FALSE));
    else
        ::DeleteFileA(plugin.c_str());
    ::DeleteFileA(base::JoinPath(folder, "plugin.log").c_str());
    return folder;
}

struct RunResult {
    // Stays at this value if the pipe or the process cannot be made, so a check for exit code 0
    // fails. A player still running after the wait gives STILL_ACTIVE (259), which fails as well.
    DWORD exitCode = 0xFFFFFFFF;
    std::string errors;
};

// Runs the player until it quits by itself; its standard error is collected.
RunResult RunPlayer(const std::string& folder, const std::string& arguments) {
    RunResult result;
    // Makes both pipe ends inheritable; the read end then loses the flag, so only the write end
    // reaches the player.
    SECURITY_ATTRIBUTES inherit{sizeof(inherit), nullptr, TRUE};
    base::UniqueHandle readEnd, writeEnd;
    // Nothing is read until the wait is over, so the buffer has to hold all that the player
    // writes.
    if (!::CreatePipe(readEnd.put(), writeEnd.put(), &inherit, 64 * 1024)) return result;
    ::SetHandleInformation(readEnd.get(), HANDLE_FLAG_INHERIT, 0);
    STARTUPINFOA startup{};
    startup.cb = sizeof(startup);
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdError = writeEnd.get();
    // Standard output goes into the same pipe, so the collected errors include it.
    startup.hStdOutput = writeEnd.get();
    startup.hStdInput = ::GetStdHandle(STD_INPUT_HANDLE);
    // The quotes keep a folder name with spaces in one piece.
    std::string command = "\"" + base::JoinPath(folder, "mavrin.exe") + "\" " + arguments;
    PROCESS_INFORMATION process{};
    if (!::CreateProcessA(nullptr, command.data(), nullptr, nullptr, TRUE, 0, nullptr, folder.c_str(), &startup, &process))
        return result;
    base::UniqueHandle processHandle(process.hProcess), threadHandle(process.hThread);
    // The player has its own inherited copy by now.
    writeEnd.reset();
    // Not read to the end: helper processes the player starts may keep the pipe open.
    ::WaitForSingleObject(processHandle.get(), 60000);
    ::GetExitCodeProcess(processHandle.get(), &result.exitCode);
    char buffer[512];
    DWORD available = 0, got = 0;
    // ReadFile would block on an empty pipe that some process still holds open, so the loop reads
    // only after a peek has found bytes.
    while (::PeekNamedPipe(readEnd.get(), nullptr, 0, nullptr, &available, nullptr) && available &&
           ::ReadFile(readEnd.get(), buffer, sizeof buffer, &got, nullptr) && got)
        result.errors.append(buffer, got);
    return result;
}

// A log that was never written gives an empty string.
std::string ReadLog(const std::string& folder) {
    std::ifstream in(base::JoinPath(folder, "plugin.log"));
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Resets the settings on both sides of a test, since the player's process changes them too.
class Player : public ::testing::Test {
protected:
    void SetUp() override { TestResetConfig(); }
    void TearDown() override { TestResetConfig(); }
};

TEST_F(Player, DrivesThePluginThroughItsLifeInOrder) {
    std::string folder = MakeRunFolder(true);
    RunResult run = RunPlayer(folder, "--exit-after 300");
    EXPECT_EQ(run.exitCode, 0u) << run.errors;
    EXPECT_EQ(run.errors, "");
    // The plug-in logs a message before acting on it, so "hidden" follows 851F, whose handler
    // flips the visibility. The three unit requests come after the three transport commands sent
    // by that same handler.
    EXPECT_EQ(ReadLog(folder),
              "initialize kernel\n"
              "remote answers\n"
              "shown\n"
              "message 851F 1\n"
              "hidden\n"
              "message 8517 out\n"
              "message 8516 out\n"
              "message 8518 out\n"
              "message 8527 0\n"
              "finalize\n");
    EXPECT_FALSE(GetConfig()->IsWindowVisible("playlist"));
    // With no skin folder configured, the player's own MavrinSkin becomes the setting.
    EXPECT_TRUE(base::EqualsNoCase(GetConfig()->GetString(mavrin_config::kSkinFolder),
                                   base::JoinPath(folder, "MavrinSkin")));
}

TEST_F(Player, APlaylistStoredHiddenIsShownOnlyWhenTheHostIsAsked) {
    GetConfig()->SetWindowVisible("playlist", FALSE);
    std::string folder = MakeRunFolder(true);
    RunResult run = RunPlayer(folder, "--exit-after 200 --skin C:\\skins\\blue");
    EXPECT_EQ(run.exitCode, 0u);
    // The close button's flip shows it again.
    std::string log = ReadLog(folder);
    // "message 851F 1" has 14 characters and a line break, so 15 further on is the start of the
    // next line. The first "shown" has to be there, which rules out an earlier showing. If both
    // texts are absent, the sum wraps round and the check still fails.
    EXPECT_EQ(log.find("shown"), log.find("message 851F 1") + 15) << log;
    EXPECT_EQ(GetConfig()->GetString(mavrin_config::kSkinFolder), "C:\\skins\\blue");
}

TEST_F(Player, AStoredSkinFolderThatIsGoneGivesWayToThePlayersOwn) {
    // A copy of the player that was moved or uninstalled leaves its folder in the settings.
    std::string folder = MakeRunFolder(true);
    struct Case {
        std::string stored;
        std::string expected;
    } cases[] = {
        {"C:\\no\\such\\player\\MavrinSkin", base::JoinPath(folder, "MavrinSkin")},
        {folder, folder},  // one that is still there stays the setting
    };
    // Both runs use one folder; only the stored setting differs.
    for (const Case& c : cases) {
        GetConfig()->SetString(mavrin_config::kSkinFolder, c.stored.c_str());
        RunResult run = RunPlayer(folder, "--exit-after 200");
        EXPECT_EQ(run.exitCode, 0u) << c.stored;
        EXPECT_TRUE(base::EqualsNoCase(GetConfig()->GetString(mavrin_config::kSkinFolder), c.expected))
            << c.stored << " became " << GetConfig()->GetString(mavrin_config::kSkinFolder);
    }
}

TEST_F(Player, RunsWithoutThePluginAndSaysWhy) {
    std::string folder = MakeRunFolder(false);
    RunResult run = RunPlayer(folder, "--exit-after 200");
    EXPECT_EQ(run.exitCode, 0u);
    // The missing plug-in is named in the output, yet the run still ends with exit code 0.
    EXPECT_NE(run.errors.find("playlist.dll"), std::string::npos) << run.errors;
    // The main window remembers where it was.
    RECT rect{};
    EXPECT_TRUE(GetConfig()->GetWindowPos("main", &rect));
    EXPECT_GT(rect.right - rect.left, 0);
}

}  // namespace
