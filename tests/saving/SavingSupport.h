#pragma once
// What the saving tests share: a music folder outside the temporary folder (files there are
// never saved), a timer that answers a modal dialog from inside its loop, and file reading.
#include <windows.h>

#include <functional>
#include <string>
#include <vector>

namespace saving_test {

// A fresh folder beside the test program (outside the temporary folder).
std::string MakeLibraryFolder(const char* name);
std::string ReadWholeFile(const std::string& path);
bool WriteWholeFile(const std::string& path, const std::string& bytes);
bool FileExists(const std::string& path);

// While alive, a thread timer looks for a dialog of this thread whose caption is `caption`
// (UTF-8) and, once it finds one, runs `answer` on it. Every dialog found is counted.
class DialogAnswerer {
public:
    DialogAnswerer(std::string captionUtf8, std::function<void(HWND)> answer);
    ~DialogAnswerer();
    DialogAnswerer(const DialogAnswerer&) = delete;
    DialogAnswerer& operator=(const DialogAnswerer&) = delete;
    int answered() const { return answered_; }

private:
    static void CALLBACK OnTimer(HWND, UINT, UINT_PTR id, DWORD);
    std::wstring caption_;
    std::function<void(HWND)> answer_;
    UINT_PTR timer_ = 0;
    int answered_ = 0;
    HWND lastAnswered_ = nullptr;
};

// A visible dialog ("#32770") of this thread whose caption is `caption`, or any when empty.
HWND FindThreadDialog(const std::wstring& caption);

}  // namespace saving_test
