/*
 * Gives tests a scratch folder, binary file reads and writes, and a way to answer a modal dialog
 * that blocks the calling thread. A DialogAnswerer enters itself in a map under its timer's id;
 * while the dialog's own loop dispatches messages, the timer callback finds the object there,
 * searches the thread's windows and runs the answer. Timer, map and window search are tied to one
 * thread, so an answerer must live on the thread that shows the dialog.
 */
#include "SavingSupport.h"

#include <shlobj.h>

#include <cstdio>
#include <map>

#include "ViewFixture.h"
#include "base/Text.h"

namespace saving_test {

std::string MakeLibraryFolder(const char* name) {
    // Beside the test program, in this build's folder: the prefix's documents folder is the
    // real home folder, which other builds' tests use at the same time.
    char program[MAX_PATH] = {};
    const DWORD length = ::GetModuleFileNameA(nullptr, program, MAX_PATH);
    const std::string programPath(program, length);
    const std::string folder = base::JoinPath(programPath.substr(0, programPath.find_last_of('\\')), name);
    view_test::RemoveTree(folder);
    ::CreateDirectoryA(folder.c_str(), nullptr);
    return folder;
}

// A file that cannot be opened gives an empty string, just as an empty file does.
std::string ReadWholeFile(const std::string& path) {
    FILE* file = std::fopen(path.c_str(), "rb");
    if (!file) return {};
    std::string bytes;
    char chunk[4096];
    while (size_t n = std::fread(chunk, 1, sizeof chunk, file)) bytes.append(chunk, n);
    std::fclose(file);
    return bytes;
}

bool WriteWholeFile(const std::string& path, const std::string& bytes) {
    FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) return false;
    const bool ok = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    // Closing flushes the buffer, so it can fail after fwrite has counted every byte. It stands
    // before ok so that the file is closed after a short write too.
    return std::fclose(file) == 0 && ok;
}

bool FileExists(const std::string& path) { return ::GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

namespace {

std::map<UINT_PTR, DialogAnswerer*>& Answerers() {
    static std::map<UINT_PTR, DialogAnswerer*> answerers;
    return answerers;
}

struct FindData {
    const std::wstring* caption;
    HWND found;
};

}  // namespace

HWND FindThreadDialog(const std::wstring& caption) {
    FindData data{&caption, nullptr};
    ::EnumThreadWindows(
        ::GetCurrentThreadId(),
        [](HWND window, LPARAM lp) -> BOOL {
            auto* find = reinterpret_cast<FindData*>(lp);
            wchar_t className[32] = {};
            ::GetClassNameW(window, className, 32);
            // Dialog boxes have the system class #32770; returning TRUE goes on to the next
            // window.
            if (std::wstring(className) != L"#32770" || !::IsWindowVisible(window)) return TRUE;
            wchar_t text[256] = {};
            ::GetWindowTextW(window, text, 256);
            if (!find->caption->empty() && *find->caption != text) return TRUE;
            find->found = window;
            return FALSE;
        },
        reinterpret_cast<LPARAM>(&data));
    return data.found;
}

DialogAnswerer::DialogAnswerer(std::string captionUtf8, std::function<void(HWND)> answer)
    : caption_(base::ToWide(captionUtf8, CP_UTF8)), answer_(std::move(answer)) {
    // Without a window the id passed in is ignored and a new one comes back, which serves as the
    // map key.
    timer_ = ::SetTimer(nullptr, 0, 50, &DialogAnswerer::OnTimer);
    Answerers()[timer_] = this;
}

DialogAnswerer::~DialogAnswerer() {
    ::KillTimer(nullptr, timer_);
    Answerers().erase(timer_);
}

void CALLBACK DialogAnswerer::OnTimer(HWND, UINT, UINT_PTR id, DWORD) {
    auto it = Answerers().find(id);
    // KillTimer leaves an already posted WM_TIMER in the queue, so a tick can arrive after its
    // answerer is gone.
    if (it == Answerers().end()) return;
    DialogAnswerer* self = it->second;
    HWND dialog = FindThreadDialog(self->caption_);
    // A dialog answered once is left to close; a later one is a new dialog.
    if (!dialog || dialog == self->lastAnswered_) return;
    // Marked before the answer runs: an answer that pumps messages lets the timer fire again, and
    // the same dialog would be answered twice.
    self->lastAnswered_ = dialog;
    ++self->answered_;
    self->answer_(dialog);
}

}  // namespace saving_test
