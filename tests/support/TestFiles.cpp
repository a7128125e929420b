/*
 * Gives tests real files to work on: a scratch folder to fill, byte-exact reads and writes for its
 * contents, and a recursive delete to clear it afterwards. It also lists folders and counts the
 * values of a registry key. Failed reads and lookups come back as plain values, such as an empty
 * list, an empty string, false or 0, without a Win32 error code.
 */
#include "TestFiles.h"

#include <fstream>
#include <sstream>

#include "base/Handles.h"
#include "base/Text.h"

namespace test_support {

std::string MakeScratchFolder(const char* name) {
    char temp[MAX_PATH] = {};
    ::GetTempPathA(MAX_PATH, temp);
    // Keeps the folders of one process apart: two first calls with "x" in process 1234 give
    // x_1234_1 and x_1234_2.
    static int counter = 0;
    const std::string path =
        base::JoinPath(temp, base::Format("%s_%lu_%d", name, ::GetCurrentProcessId(), ++counter));
    ::CreateDirectoryA(path.c_str(), nullptr);
    return path;
}

void RemoveTree(const std::string& folder) { RemoveTree(base::ToWide(folder)); }

void RemoveTree(const std::wstring& folder) {
    WIN32_FIND_DATAW found;
    HANDLE search = ::FindFirstFileW(base::JoinPath(folder, L"*").c_str(), &found);
    if (search != INVALID_HANDLE_VALUE) {
        do {
            const std::wstring name = found.cFileName;
            if (name == L"." || name == L"..") continue;
            const std::wstring path = base::JoinPath(folder, name);
            // Tested before the directory bit because a link to a folder can carry both; recursing
            // into it would delete the files it points to. RemoveDirectoryW removes folder links,
            // and DeleteFileW then handles file links.
            if (found.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) {
                if (!::RemoveDirectoryW(path.c_str())) ::DeleteFileW(path.c_str());
            } else if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
                RemoveTree(path);
            } else {
                ::SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_NORMAL);
                ::DeleteFileW(path.c_str());
            }
        } while (::FindNextFileW(search, &found));
        ::FindClose(search);
    }
    ::RemoveDirectoryW(folder.c_str());
}

std::vector<std::string> ListFolder(const std::string& folder, bool filesOnly) {
    std::vector<std::string> names;
    WIN32_FIND_DATAA found;
    HANDLE search = ::FindFirstFileA(base::JoinPath(folder, "*").c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) return names;
    do {
        const std::string name = found.cFileName;
        if (name == "." || name == "..") continue;
        if (filesOnly && (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) continue;
        names.push_back(name);
    } while (::FindNextFileA(search, &found));
    ::FindClose(search);
    return names;
}

bool WriteBytes(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
    // A failed open leaves the stream in a failed state, so the write does nothing and the result
    // is false.
    return static_cast<bool>(out);
}

std::string ReadBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    // A missing file and an empty one both give an empty string.
    bytes << in.rdbuf();
    return bytes.str();
}

// True for folders as well as files, since both have attributes.
bool Exists(const std::string& path) { return ::GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

DWORD RegistryValueCount(HKEY root, const char* path) {
    base::UniqueRegKey key;
    DWORD count = 0;
    if (::RegOpenKeyExA(root, path, 0, KEY_READ, key.put()) == ERROR_SUCCESS)
        ::RegQueryInfoKeyA(key.get(), nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &count, nullptr, nullptr,
                           nullptr, nullptr);
    return count;
}

}  // namespace test_support
