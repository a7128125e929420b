/*
 * Drives the shared unit factory from a test and records the messages it sends out. A probe window
 * registers under a plugin name and stores each message in its range with the engine's state at
 * that moment. Posted messages arrive only while the thread pumps, so waits go through PumpUntil,
 * which dispatches messages and polls a condition until a deadline. SetUp and TearDown wait for
 * the generator before they clear the factory.
 */
#include "UnitsTestSupport.h"

#include <cstdint>
#include <filesystem>
#include <fstream>

#include "base/Text.h"

namespace units_test {

BEGIN_MESSAGE_TABLE(PlaylistProbe, base::Window)
    ON_MESSAGE_RANGE(0x8000, 0xBFFF, OnKernel)
END_MESSAGE_TABLE()

bool PlaylistProbe::Make() {
    // Registered once per process, since Make runs for each test and a second registration under
    // the same name would fail.
    static ATOM atom = base::Window::RegisterWindowClass(L"UnitsTestPlaylist", 0, nullptr, nullptr, nullptr, nullptr);
    (void)atom;
    if (!Create(0, L"UnitsTestPlaylist", L"", WS_POPUP, RECT{0, 0, 10, 10}, nullptr, 0)) return false;
    return RegisterPlugin("playlist", hwnd()) != FALSE;
}

PlaylistProbe::~PlaylistProbe() {
    UnregisterPlugin("playlist");
    Destroy();
}

LRESULT PlaylistProbe::OnKernel(WPARAM wp, LPARAM lp) {
    Seen s{CurrentMessage().message, wp, lp, IsGeneratorWorking(), GetAudio()->GetAdvanceState(),
           GetUnitFactory()->GetActiveUnit()};
    // Recorded before the callback, so Count and Last called from onMessage include this message.
    // The callback gets the local copy, which stays valid if a nested message makes the vector
    // grow.
    seen.push_back(s);
    if (onMessage) onMessage(s);
    return 1;
}

size_t PlaylistProbe::Count(UINT message) const {
    size_t n = 0;
    for (const Seen& s : seen) n += s.message == message;
    return n;
}

// The pointer leads into seen, so the next recorded message may invalidate it.
const Seen* PlaylistProbe::Last(UINT message) const {
    for (auto it = seen.rbegin(); it != seen.rend(); ++it)
        if (it->message == message) return &*it;
    return nullptr;
}

bool PumpUntil(const std::function<bool()>& done, DWORD timeoutMs) {
    DWORD start = ::GetTickCount();
    for (;;) {
        MSG msg;
        while (::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
            ::TranslateMessage(&msg);
            ::DispatchMessageW(&msg);
        }
        if (done()) return true;
        // Unsigned subtraction survives the tick counter's wrap: from 0xFFFFFFF0 to 0x10 is 32 ms.
        // Coming after done(), it lets the condition be checked at least once even with a zero
        // timeout.
        if (::GetTickCount() - start > timeoutMs) return false;
        // Sent messages from other threads wake this wait as well.
        ::MsgWaitForMultipleObjectsEx(0, nullptr, 10, QS_ALLINPUT, MWMO_INPUTAVAILABLE);
    }
}

bool WaitForUnits(PlaylistProbe& probe, size_t count) {
    return PumpUntil([&] { return probe.Count(0x8515) >= count && !IsGeneratorWorking(); });
}

TempTree::TempTree() {
    static int serial = 0;
    wchar_t temp[MAX_PATH];
    ::GetTempPathW(MAX_PATH, temp);
    root_ = base::JoinPath(std::wstring(temp), base::FormatW(L"units_%lu_%d", ::GetCurrentProcessId(), ++serial));
    std::filesystem::create_directories(root_);
}

TempTree::~TempTree() {
    std::error_code ignored;
    // Hidden and read-only files would stop the removal.
    for (auto& entry : std::filesystem::recursive_directory_iterator(root_, ignored))
        ::SetFileAttributesW(entry.path().c_str(), FILE_ATTRIBUTE_NORMAL);
    std::filesystem::remove_all(root_, ignored);
}

std::wstring TempTree::Path(const std::wstring& relative) const { return base::JoinPath(root_, relative); }

std::wstring TempTree::Folder(const std::wstring& relative) const {
    std::wstring path = Path(relative);
    std::filesystem::create_directories(path);
    return path;
}

std::wstring TempTree::Touch(const std::wstring& relative) const {
    std::wstring path = Path(relative);
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    // Writes one zero byte, so the file's size is 1. The temporary stream closes at the end of the
    // statement, before the path is returned.
    std::ofstream(std::filesystem::path(path), std::ios::binary).put('\0');
    return path;
}

std::wstring TempTree::Wav(const std::wstring& relative, unsigned seconds) const {
    std::wstring path = Path(relative);
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    // Silence, 16-bit mono; a tenth of a second unless a length is asked for.
    const uint32_t rate = 8000, samples = seconds ? rate * seconds : 800;
    auto put32 = [](std::string& b, uint32_t v) { for (int i = 0; i < 4; ++i) b.push_back(char(v >> (8 * i))); };
    auto put16 = [](std::string& b, uint16_t v) { b.push_back(char(v)); b.push_back(char(v >> 8)); };
    std::string bytes = "RIFF";
    // The RIFF size leaves out its own eight header bytes; 36 covers WAVE, the 24-byte fmt chunk
    // and the data header. With 800 samples this is 1636, in a file of 1644 bytes.
    put32(bytes, 36 + samples * 2);
    bytes += "WAVEfmt ";
    put32(bytes, 16);
    put16(bytes, 1);
    put16(bytes, 1);
    put32(bytes, rate);
    put32(bytes, rate * 2);
    put16(bytes, 2);
    put16(bytes, 16);
    bytes += "data";
    put32(bytes, samples * 2);
    bytes.append(samples * 2, '\0');
    std::ofstream(std::filesystem::path(path), std::ios::binary).write(bytes.data(), std::streamsize(bytes.size()));
    return path;
}

std::string Ansi(const std::wstring& text) { return base::ToAnsi(text); }

std::vector<FACTORY_UNIT_INFO*> AllUnits() { return GetUnitFactory()->GetAllUnits(); }

void UnitsTest::SetUp() {
    ASSERT_TRUE(PumpUntil([] { return !IsGeneratorWorking(); }));
    GetAudio()->Stop();
    TestSetAudioSpeed(1.0);
    GetUnitFactory()->RemoveAllUnits();
    ASSERT_TRUE(probe.Make());
}

void UnitsTest::TearDown() {
    PumpUntil([] { return !IsGeneratorWorking(); });
    GetAudio()->Stop();
    TestSetAudioSpeed(1.0);
    // The fixture's members outlive TearDown, so units are removed while the probe window and the
    // tree's files still exist.
    GetUnitFactory()->RemoveAllUnits();
}

std::vector<FACTORY_UNIT_INFO*> UnitsTest::Open(const std::vector<std::wstring>& paths, BOOL play,
                                                UINT insertAfter) {
    // Taken before the request, so a message that arrives during the call still counts. With two
    // already seen, WaitNext waits for a total of three.
    size_t before = probe.Count(0x8515);
    GetUnitFactory()->ClearWaitUnit();
    EXPECT_TRUE(GetUnitFactoryMgr()->OpenUnitsUnicode(paths, play, insertAfter));
    EXPECT_TRUE(WaitNext(before));
    return GetUnitFactory()->GetWaitUnits();
}

}  // namespace units_test
