#pragma once
// A fresh folder under the temporary folder for one test, removed with its files afterwards.
#include <windows.h>

#include <string>

#include "base/Handles.h"
#include "base/Text.h"

class TempFolder {
public:
    TempFolder() {
        wchar_t temp[MAX_PATH + 1] = {};
        ::GetTempPathW(MAX_PATH, temp);
        static unsigned counter = 0;
        for (;;) {
            path_ = base::FormatW(L"%lsformats-%lx-%lx-%u", temp, ::GetCurrentProcessId(), ::GetTickCount(), ++counter);
            if (::CreateDirectoryW(path_.c_str(), nullptr)) break;
        }
    }
    ~TempFolder() {
        WIN32_FIND_DATAW found;
        base::UniqueFindHandle find(::FindFirstFileW((path_ + L"\\*").c_str(), &found));
        if (find) {
            do {
                std::wstring name = path_ + L"\\" + found.cFileName;
                ::SetFileAttributesW(name.c_str(), FILE_ATTRIBUTE_NORMAL);
                ::DeleteFileW(name.c_str());
            } while (::FindNextFileW(find.get(), &found));
        }
        find.reset();
        ::RemoveDirectoryW(path_.c_str());
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    // A path in the folder, 8-bit in the system code page; `utf8Name` may hold Hangul.
    std::string File(const char* utf8Name) const { return base::ToAnsi(path_ + L"\\" + base::ToWide(utf8Name, CP_UTF8)); }
    const std::wstring& Path() const { return path_; }
    // Files left in the folder (write-aside copies must not linger).
    int CountFiles() const {
        int count = 0;
        WIN32_FIND_DATAW found;
        base::UniqueFindHandle find(::FindFirstFileW((path_ + L"\\*").c_str(), &found));
        if (find) {
            do {
                if (!(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) ++count;
            } while (::FindNextFileW(find.get(), &found));
        }
        return count;
    }

private:
    std::wstring path_;
};

inline std::string ReadBytes(const std::string& path) {
    base::UniqueHandle file(::CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr));
    std::string bytes;
    if (!file) return bytes;
    char chunk[4096];
    DWORD got = 0;
    while (::ReadFile(file.get(), chunk, sizeof chunk, &got, nullptr) && got > 0) bytes.append(chunk, got);
    return bytes;
}

inline bool WriteBytes(const std::wstring& path, const std::string& bytes) {
    base::UniqueHandle file(::CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr));
    DWORD written = 0;
    return file && ::WriteFile(file.get(), bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) &&
           written == bytes.size();
}

inline bool WriteBytes(const std::string& path, const std::string& bytes) { return WriteBytes(base::ToWide(path), bytes); }

// Hangul and other text of the tests, written in UTF-8 and used in the system code page.
inline std::string Ansi(const char* utf8) { return base::Utf8ToAnsi(utf8); }
