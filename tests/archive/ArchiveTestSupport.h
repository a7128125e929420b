/*
 * Gives the archive tests their files: names written in UTF-8 become paths, whole files are read
 * and written as byte strings, and folders are listed and removed. Narrow paths are in the system
 * code page and are widened before they reach Windows. ScratchFolder builds on the rest: it
 * creates its folder on construction, lists it through CollectFiles and clears it through
 * RemoveTree, so a path taken from it is good only while the object lives.
 */
#pragma once
// Fixtures of the archive tests: made at build time (make_fixtures.sh), reached through drive Z:.
#include <windows.h>

#include <string>
#include <vector>

#include "base/Handles.h"
#include "base/Text.h"

// Text of the tests is written in UTF-8; the library speaks the system code page.
inline std::string Ansi(const char* utf8) { return base::Utf8ToAnsi(utf8); }
inline std::string Fixture(const char* utf8Name) { return base::JoinPath(ARCHIVE_FIXTURE_DIR, Ansi(utf8Name)); }

// A file that cannot be opened reads as an empty string, just like an empty file, so a caller that
// must tell them apart asks Exists first.
inline std::string ReadBytes(const std::string& path) {
    base::UniqueHandle file(::CreateFileW(base::ToWide(path).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                          OPEN_EXISTING, 0, nullptr));
    std::string bytes;
    if (!file) return bytes;
    char chunk[65536];
    DWORD got = 0;
    while (::ReadFile(file.get(), chunk, sizeof chunk, &got, nullptr) && got > 0) bytes.append(chunk, got);
    return bytes;
}

// Replaces an existing file, but its folder must be there already, since CREATE_ALWAYS makes only
// the file.
inline bool WriteBytes(const std::string& path, const std::string& bytes) {
    base::UniqueHandle file(::CreateFileW(base::ToWide(path).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr));
    DWORD written = 0;
    return file && ::WriteFile(file.get(), bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) &&
           written == bytes.size();
}

inline bool Exists(const std::string& path) {
    return ::GetFileAttributesW(base::ToWide(path).c_str()) != INVALID_FILE_ATTRIBUTES;
}

// Lines of a listing file, as unzip wrote them.
inline std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    size_t start = 0;
    // A closing line break adds no empty line, while an empty line in the middle is kept: two
    // breaks between a and b give three lines.
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        lines.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return lines;
}

inline std::vector<std::string> SplitListing(const std::string& listing) {
    std::vector<std::string> names;
    size_t start = 0;
    // Each name ends at a bar, so "a|b|c" gives a and b and drops c.
    for (size_t bar; (bar = listing.find('|', start)) != std::string::npos; start = bar + 1)
        names.push_back(listing.substr(start, bar - start));
    return names;
}

// Every file below `folder`, relative, with "/" between folders.
inline void CollectFiles(const std::wstring& folder, const std::wstring& prefix, std::vector<std::string>& out) {
    WIN32_FIND_DATAW found;
    base::UniqueFindHandle find(::FindFirstFileW((folder + L"\\*").c_str(), &found));
    // A missing folder adds nothing to out, the same as an empty one; folders are walked but not
    // listed themselves.
    if (!find) return;
    do {
        std::wstring name = found.cFileName;
        if (name == L"." || name == L"..") continue;
        if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
            CollectFiles(folder + L"\\" + name, prefix + name + L"/", out);
        else
            out.push_back(base::ToAnsi(prefix + name));
    } while (::FindNextFileW(find.get(), &found));
}

inline void RemoveTree(const std::wstring& folder) {
    WIN32_FIND_DATAW found;
    base::UniqueFindHandle find(::FindFirstFileW((folder + L"\\*").c_str(), &found));
    if (find) {
        do {
            std::wstring name = found.cFileName;
            if (name == L"." || name == L"..") continue;
            std::wstring path = folder + L"\\" + name;
            if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
                RemoveTree(path);
            else
                ::DeleteFileW(path.c_str());
        } while (::FindNextFileW(find.get(), &found));
    }
    // The open search holds a handle on the folder, which Windows would not remove until that is
    // closed.
    find.reset();
    ::RemoveDirectoryW(folder.c_str());
}

// A fresh folder under the temporary folder for one test, removed with everything in it.
class ScratchFolder {
public:
    ScratchFolder() {
        wchar_t temp[MAX_PATH + 1] = {};
        ::GetTempPathW(MAX_PATH, temp);
        static unsigned counter = 0;
        for (;;) {
            path_ = base::FormatW(L"%lsarchive-%lx-%lx-%u", temp, ::GetCurrentProcessId(), ::GetTickCount(), ++counter);
            // Creation fails when the name is taken, and the next counter value is tried; success
            // proves that the folder is new.
            if (::CreateDirectoryW(path_.c_str(), nullptr)) break;
        }
    }
    ~ScratchFolder() { RemoveTree(path_); }
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;

    std::string Path() const { return base::ToAnsi(path_); }
    std::string Sub(const char* utf8Name) const { return base::JoinPath(Path(), Ansi(utf8Name)); }
    std::vector<std::string> Files(const char* utf8Sub = "") const {
        std::vector<std::string> files;
        // Names come back relative to the sub-folder when one is given, not to the scratch folder.
        std::wstring root = *utf8Sub ? path_ + L"\\" + base::ToWide(utf8Sub, CP_UTF8) : path_;
        CollectFiles(root, L"", files);
        return files;
    }

private:
    std::wstring path_;
};
