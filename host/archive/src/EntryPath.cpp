/*
 * Decides where an archive entry may be written and whether it was asked for. EntryTargetPath vets
 * the name part by part, lets the platform resolve the joined path, then requires the result to
 * lie below the folder with no link on the way; an empty string means refusal. CreateFolderTree
 * makes a folder with its parents, and EntryChosen matches entry names against a request. Links
 * are looked up on disk at the time of the call, so the answer holds only for the folders as they
 * were then.
 */
#include "EntryPath.h"

#include <windows.h>

#include <vector>

#include "base/Handles.h"
#include "base/Text.h"

namespace {

std::wstring FullPath(const std::wstring& path) {
    // The measuring call counts the terminator and the filling call doesn't, so a length that
    // reaches needed means the path no longer fitted.
    DWORD needed = ::GetFullPathNameW(path.c_str(), 0, nullptr, nullptr);
    if (needed == 0) return {};
    std::wstring full(needed, L'\0');
    DWORD length = ::GetFullPathNameW(path.c_str(), needed, full.data(), nullptr);
    if (length == 0 || length >= needed) return {};
    full.resize(length);
    return full;
}

bool StartsWithNoCase(std::wstring_view text, std::wstring_view prefix) {
    return text.size() >= prefix.size() &&
           ::CompareStringOrdinal(text.data(), static_cast<int>(prefix.size()), prefix.data(),
                                  static_cast<int>(prefix.size()), TRUE) == CSTR_EQUAL;
}

// Where the platform finds a file or folder once every link on the way is followed; empty
// when it cannot be opened.
std::wstring RealPath(const std::wstring& path) {
    // Asking for no access and sharing everything lets this open files that are in use; the backup
    // flag is required to open a folder at all.
    base::UniqueHandle handle(::CreateFileW(path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                            nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
    if (!handle) return {};
    DWORD needed = ::GetFinalPathNameByHandleW(handle.get(), nullptr, 0, 0);
    if (needed == 0) return {};
    std::wstring real(needed, L'\0');
    DWORD length = ::GetFinalPathNameByHandleW(handle.get(), real.data(), needed, 0);
    if (length == 0 || length >= needed) return {};
    real.resize(length);
    return real;
}

// A part of `target` below `root` that exists and is a link or junction: what is written
// through it lands wherever it points.
bool ReachesThroughLink(const std::wstring& root, const std::wstring& target) {
    for (size_t at = target.find(L'\\', root.size()); ; at = target.find(L'\\', at + 1)) {
        const std::wstring part = target.substr(0, at);
        if (::GetFileAttributesW(part.c_str()) == INVALID_FILE_ATTRIBUTES) return false;  // nor anything below
        if (IsLink(part)) return true;
        if (at == std::wstring::npos) return false;
    }
}

// Gives both sides of a comparison one form: the folder entry "art\" becomes "art".
std::string Normalised(std::string_view name) {
    std::string text(name);
    for (char& c : text)
        if (c == '\\') c = '/';
    while (!text.empty() && text.back() == '/') text.pop_back();
    return text;
}

}  // namespace

std::wstring EntryTargetPath(std::wstring_view folder, std::wstring_view entryName) {
    // A leading separator would make the name absolute, so it is refused rather than stripped.
    if (entryName.empty() || entryName.front() == L'/' || entryName.front() == L'\\') return {};
    std::wstring relative;
    size_t start = 0;
    // The bound includes size() because a name ending in a separator leaves one last empty part;
    // after the final part, start is size() + 1 and the loop ends.
    while (start <= entryName.size()) {
        size_t end = entryName.find_first_of(L"/\\", start);
        if (end == std::wstring_view::npos) end = entryName.size();
        std::wstring_view part = entryName.substr(start, end - start);
        start = end + 1;
        // Doubled separators and "." add nothing: "a//./b" becomes a\b.
        if (part.empty() || part == L".") continue;
        // Windows drops trailing dots and spaces, so ". ." or "..." could still mean "..".
        size_t kept = part.find_last_not_of(L". ");
        // This also catches a plain "..", so a name that climbs is refused even if it would end up
        // inside again.
        if (kept == std::wstring_view::npos) return {};
        // A colon could name a drive or an alternate data stream, as in "a.txt:x".
        for (wchar_t c : part)
            if (c == L':' || c < 0x20) return {};
        if (!relative.empty()) relative += L'\\';
        relative += part;
    }
    if (relative.empty()) return {};
    std::wstring root = FullPath(std::wstring(folder));
    if (root.empty()) return {};
    // Without the closing backslash, C:\outer\x would pass as lying inside C:\out.
    if (root.back() != L'\\') root += L'\\';
    std::wstring target = FullPath(root + relative);
    // The name rules above should already keep it inside; the platform's own answer decides.
    if (target.size() <= root.size() || !StartsWithNoCase(target, root)) return {};
    if (ReachesThroughLink(root, target)) return {};
    return target;
}

bool IsLink(const std::wstring& path) {
    const DWORD attributes = ::GetFileAttributesW(path.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) return false;
    if (attributes & FILE_ATTRIBUTE_REPARSE_POINT) return true;
    // Wine shows a symbolic link to a file as a plain file; where it leads tells.
    const size_t slash = path.find_last_of(L'\\');
    if (slash == std::wstring::npos) return false;
    const std::wstring real = RealPath(path);
    // The parent is resolved too, so links higher up affect both sides alike and only the last
    // part of the path can make them differ.
    const std::wstring parent = RealPath(path.substr(0, slash));
    if (real.empty() || parent.empty()) return false;
    const std::wstring expected = parent + (parent.back() == L'\\' ? L"" : L"\\") + path.substr(slash + 1);
    return ::CompareStringOrdinal(real.c_str(), -1, expected.c_str(), -1, TRUE) != CSTR_EQUAL;
}

bool CreateFolderTree(const std::wstring& folder) {
    std::wstring full = FullPath(folder);
    if (full.empty()) return false;
    // Starts behind the drive root: for C:\a\b the first folder made is C:\a.
    size_t from = full.size() > 3 && full[1] == L':' ? 3 : 0;
    if (full.rfind(L"\\\\", 0) == 0) {  // a share: its server and share name are the root
        // For \\server\share\a this finds the backslash after the server, then the one after the
        // share, and the walk begins there.
        from = full.find(L'\\', 2);
        from = from == std::wstring::npos ? full.size() : full.find(L'\\', from + 1);
        if (from == std::wstring::npos) from = full.size();
    }
    for (size_t at = full.find(L'\\', from); ; at = full.find(L'\\', at + 1)) {
        std::wstring prefix = full.substr(0, at);
        // The result is ignored because an existing folder fails here as well; the attribute check
        // at the end decides.
        if (!prefix.empty() && prefix.back() != L':') ::CreateDirectoryW(prefix.c_str(), nullptr);
        if (at == std::wstring::npos) break;
    }
    DWORD attributes = ::GetFileAttributesW(full.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

bool EntryChosen(std::string_view entryName, std::string_view wanted) {
    if (wanted == "*.*" || wanted == "*") return true;
    std::string name = Normalised(entryName);
    std::string chosen = Normalised(wanted);
    // A request of nothing but separators, such as "/", ends up empty and chooses nothing.
    if (chosen.empty()) return false;
    if (base::EqualsNoCase(name, chosen)) return true;
    // The separator must follow directly, so "art" chooses "Art/cover.jpg" but not "artist.txt".
    return name.size() > chosen.size() && name[chosen.size()] == '/' &&
           base::EqualsNoCase(std::string_view(name).substr(0, chosen.size()), chosen);
}
