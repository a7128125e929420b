/*
 * Gives the view tests a host window, a wait that keeps messages flowing, and the files to load:
 * tagged WAV files, a skin and temporary folders. HostWindow registers itself as the "playlist"
 * plugin and as the centre window, so notices sent to either arrive in its handlers, which count
 * or record them and pass the load and duration notices on to the view. These handlers run while
 * messages are dispatched, so a test has to wait with PumpUntil to see their results.
 */
#include "ViewFixture.h"

#include <shellapi.h>

#include <cstdio>
#include <vector>

#include <gtest/gtest.h>

#include "ViewShared.h"
#include "base/Text.h"

namespace view_test {

BEGIN_MESSAGE_TABLE(HostWindow, base::Window)
    ON_MESSAGE(0x8515, OnUnitsReady)
    ON_MESSAGE(0x853C, OnDurationsRead)
    ON_MESSAGE(ZIROZO_EVENT_MESSAGE, OnSkinEvent)
    ON_MESSAGE(0x1474, OnCentreMessage)
    ON_MESSAGE(0x86B2, OnCentreMessage)
END_MESSAGE_TABLE()

bool HostWindow::Open(const std::string& skinFile, int treeHeight) {
    // Being static, the class is registered once per process; later hosts reuse it, as registering
    // the same name again would fail.
    static ATOM atom = base::Window::RegisterWindowClass(L"ViewTestHost", 0, nullptr, nullptr, nullptr, nullptr);
    if (!atom) return false;
    RECT rect{0, 0, 320, treeHeight + 40};
    if (!Create(0, L"ViewTestHost", L"playlist", WS_POPUP, rect, nullptr, 0)) return false;
    // The window is registered before the view exists, so notices already have a receiver when the
    // view starts.
    RegisterPlugin("playlist", hwnd());
    SetKernelWnd(hwnd());  // the centre window the reindex worker posts to
    if (!view.Create(CPlaylistView::kTreeStyle, RECT{0, 0, 0, 0}, hwnd(), CPlaylistView::kControlId)) return false;
    if (!skin.Create(hwnd(), skinFile.c_str(), nullptr)) return false;
    // Needs both the view and the loaded skin, so it follows the two Create calls.
    view.ApplySkin(&skin, "PlayList");
    ::MoveWindow(view.hwnd(), 0, 0, 300, treeHeight, TRUE);
    ::ShowWindow(hwnd(), SW_SHOWNOACTIVATE);
    return true;
}

void HostWindow::Close() {
    if (hwnd()) {
        UnregisterPlugin("playlist");
        Destroy();
    }
}

LRESULT HostWindow::OnDurationsRead(WPARAM, LPARAM) {
    ++durationNotices;
    view.OnDurationsRead();
    return 1;
}

LRESULT HostWindow::OnUnitsReady(WPARAM wp, LPARAM lp) {
    ++loadsReceived;
    // With autoLoad off the notice is only counted, and the test can start the load itself.
    if (autoLoad) view.StartLoad(static_cast<int>(wp), static_cast<int>(lp));
    return 1;
}

LRESULT HostWindow::OnSkinEvent(WPARAM wp, LPARAM lp) {
    const auto* info = reinterpret_cast<const SKIN_EVENT_INFO*>(lp);
    if (wp && info && info->event)
        events.push_back(SkinEvent{reinterpret_cast<const char*>(wp), info->event, info->first, info->second});
    return 1;
}

LRESULT HostWindow::OnCentreMessage(WPARAM wp, LPARAM lp) {
    MSG msg{};
    // One handler serves two messages and gets only their parameters, so the number is taken from
    // the message being handled.
    msg.message = CurrentMessage().message;
    msg.wParam = wp;
    msg.lParam = lp;
    centreMessages.push_back(msg);
    return 0;
}

namespace {

// A case whose helper failed fatally (a window that could not be made, say) goes on in its
// body, since the failed assertion left only the helper; its waits would each run to their
// bound, minutes in all, for what can no longer come. They end at once instead, while no
// worker runs: a wait for work in flight (a teardown's) still waits for it.
bool CaseGaveUp() {
    return ::testing::Test::HasFatalFailure() && playlist_view::Shared().runningWorkers.load() == 0 &&
           !IsGeneratorWorking();
}

}  // namespace

// Returns true as soon as the condition holds and false once the limit has passed. The condition
// is also tested with no message waiting, so a state that already holds is seen without one.
bool PumpUntil(const std::function<bool()>& done, DWORD limitMs) {
    const DWORD start = ::GetTickCount();
    for (;;) {
        if (CaseGaveUp()) return done();
        // Looked at after every message: a queue that never runs dry must not hold the wait.
        MSG msg;
        while (::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
            ::TranslateMessage(&msg);
            ::DispatchMessageW(&msg);
            if (done()) return true;
            // The unsigned difference stays right when the tick count wraps round to zero.
            if (::GetTickCount() - start > limitMs) return false;
        }
        if (done()) return true;
        if (::GetTickCount() - start > limitMs) return false;
        ::MsgWaitForMultipleObjects(0, nullptr, FALSE, 5, QS_ALLINPUT);
    }
}

namespace {

// Writes the lowest byte first, as RIFF requires: 0x01020304 becomes 04 03 02 01.
void Put32(std::vector<char>& out, uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}
void Put16(std::vector<char>& out, uint16_t v) {
    out.push_back(static_cast<char>(v & 0xFF));
    out.push_back(static_cast<char>(v >> 8));
}
// Takes exactly four characters and leaves out the terminating zero, so the id must have at least
// four.
void PutId(std::vector<char>& out, const char* id) { out.insert(out.end(), id, id + 4); }

// The size counts the text and its zero but not the padding: "Tune" is entered as 5 and takes 6
// bytes, so that the next entry starts at an even offset. An empty text writes no entry.
void PutInfo(std::vector<char>& info, const char* id, const std::string& text) {
    if (text.empty()) return;
    std::string value = text;
    value.push_back('\0');
    if (value.size() % 2) value.push_back('\0');
    PutId(info, id);
    Put32(info, static_cast<uint32_t>(text.size() + 1));
    info.insert(info.end(), value.begin(), value.end());
}

}  // namespace

bool WriteWav(const std::string& path, const std::string& title, const std::string& artist, int seconds) {
    const uint32_t rate = 800;  // 8-bit mono: 800 bytes per second keeps the files small
    std::vector<char> info;
    PutId(info, "INFO");
    PutInfo(info, "INAM", title);
    PutInfo(info, "IART", artist);
    const uint32_t dataSize = rate * static_cast<uint32_t>(seconds);
    std::vector<char> out;
    PutId(out, "RIFF");
    // The size of everything after this field: "WAVE", then the format, list and data chunks, each
    // with its 8-byte header.
    Put32(out, 4 + 8 + 16 + 8 + static_cast<uint32_t>(info.size()) + 8 + dataSize);
    PutId(out, "WAVE");
    PutId(out, "fmt ");
    Put32(out, 16);
    Put16(out, 1);
    Put16(out, 1);
    Put32(out, rate);
    // Bytes per second equal the sample rate, since one mono sample is one byte.
    Put32(out, rate);
    Put16(out, 1);
    Put16(out, 8);
    PutId(out, "LIST");
    Put32(out, static_cast<uint32_t>(info.size()));
    out.insert(out.end(), info.begin(), info.end());
    PutId(out, "data");
    Put32(out, dataSize);
    // In unsigned 8-bit samples 0x80 is the middle level, that is, silence.
    out.insert(out.end(), dataSize, static_cast<char>(0x80));
    FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) return false;
    const bool ok = std::fwrite(out.data(), 1, out.size(), file) == out.size();
    // The file is closed first, so it is closed even after a failed write; an error on closing
    // counts as failure too.
    return std::fclose(file) == 0 && ok;
}

std::string MakeTempFolder(const char* name) {
    char temp[MAX_PATH] = {};
    ::GetTempPathA(MAX_PATH, temp);
    const std::string folder = base::JoinPath(temp, name);
    // Leftovers of an earlier run are removed, so the folder starts out empty.
    RemoveTree(folder);
    ::CreateDirectoryA(folder.c_str(), nullptr);
    return folder;
}

void RemoveTree(const std::string& folder) {
    std::string from = folder;
    // The shell expects a list of paths ended by a second zero; c_str supplies one and this the
    // other.
    from.push_back('\0');
    SHFILEOPSTRUCTA op{};
    op.wFunc = FO_DELETE;
    op.pFrom = from.c_str();
    op.fFlags = FOF_NO_UI;
    ::SHFileOperationA(&op);
}

std::string WriteSkin(const std::string& folder, const std::string& values) {
    const std::string path = base::JoinPath(folder, "Playlist.xml");
    const std::string xml = "<Skin>\n<Frame name=\"MainFrame\" width=\"320\" height=\"480\"/>\n"
                            "<Panel name=\"PlayList\" rect=\"0,0,300,400\">\n" +
                            values + "</Panel>\n</Skin>\n";
    FILE* file = std::fopen(path.c_str(), "wb");
    // An empty path tells the caller that the skin could not be written.
    if (!file) return {};
    std::fwrite(xml.data(), 1, xml.size(), file);
    std::fclose(file);
    return path;
}

}  // namespace view_test
