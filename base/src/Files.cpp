/*
 * Reads a whole file into a string, up to a size the caller sets, and hands it over only once
 * every byte has arrived; on failure contents stays empty.
 */
#include "base/Files.h"

#include <windows.h>

#include <algorithm>

#include "base/Handles.h"

namespace base {

bool ReadSmallFile(const std::wstring& path, size_t maxBytes, std::string& contents) {
    contents.clear();
    UniqueHandle file(::CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                    FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file) return false;
    LARGE_INTEGER size{};
    if (!::GetFileSizeEx(file.get(), &size) || size.QuadPart < 0 || static_cast<ULONGLONG>(size.QuadPart) > maxBytes)
        return false;
    std::string data(static_cast<size_t>(size.QuadPart), '\0');
    size_t done = 0;
    while (done < data.size()) {
        DWORD read = 0;
        // Each read asks for at most 1 MiB, so a file of 2.5 MiB takes at least three.
        const DWORD want = static_cast<DWORD>(std::min<size_t>(data.size() - done, 1u << 20));
        // Zero bytes before the measured size is reached means the file shrank, which counts as
        // failure.
        if (!::ReadFile(file.get(), data.data() + done, want, &read, nullptr) || read == 0) return false;
        done += read;
    }
    // A file that grew meanwhile is not taken half.
    char extra = 0;
    DWORD read = 0;
    if (::ReadFile(file.get(), &extra, 1, &read, nullptr) && read != 0) return false;
    contents = std::move(data);
    return true;
}

}  // namespace base
