/*
 * Tests whether paths exist, creates folder trees and names the application-data folder. Narrow
 * and wide paths share one template, MakeFolderTree, which picks the matching Windows call through
 * the overloads of FileSearchFinds and MakeDirectory.
 */
#include "core/FileSystem.h"

#include <windows.h>
#include <shlobj.h>

#include <algorithm>

#include "base/Handles.h"
#include "base/PlatformPath.h"
#include "base/Text.h"

namespace playlist {
namespace {

// Finds files as well as folders. The search handle is closed on return; only whether there was
// one matters.
bool FileSearchFinds(const std::string& path) {
    if (path.empty()) return false;
    WIN32_FIND_DATAA data{};
    base::UniqueFindHandle found(::FindFirstFileA(path.c_str(), &data));
    return static_cast<bool>(found);
}

bool FileSearchFinds(const std::wstring& path) {
    if (path.empty()) return false;
    WIN32_FIND_DATAW data{};
    base::UniqueFindHandle found(::FindFirstFileW(path.c_str(), &data));
    return static_cast<bool>(found);
}

BOOL MakeDirectory(const std::string& path) { return ::CreateDirectoryA(path.c_str(), nullptr); }
BOOL MakeDirectory(const std::wstring& path) { return ::CreateDirectoryW(path.c_str(), nullptr); }

// Tries the folder itself first and turns to the parents only if that fails. With just C:\a
// present, C:\a\b\c fails, the call for C:\a\b creates that folder, and the second try then
// creates c.
template <typename Text>
void MakeFolderTree(const Text& path) {
    if (FileSearchFinds(path)) return;
    if (MakeDirectory(path)) return;
    size_t cut = path.rfind('\\');
    if (cut == Text::npos) cut = path.rfind('/');
    // Each level drops one separator, so this ends at a path without one.
    if (cut == Text::npos) return;
    MakeFolderTree(path.substr(0, cut));
    MakeDirectory(path);
}

}  // namespace

bool PathExists(std::string path) {
    // A drive root has no directory entry of its own, so a file search would not find it.
    if (path.size() == 3 && path[1] == ':' && path[2] == '\\') return true;
    path.erase(std::remove(path.begin(), path.end(), '?'), path.end());
    return FileSearchFinds(path);
}

void CreateFolderTree(const std::string& path) { MakeFolderTree(path); }
void CreateFolderTree(const std::wstring& path) { MakeFolderTree(path); }

std::wstring AppDataFolderWide() {
    const std::wstring folder = base::ShellFolderPath(CSIDL_APPDATA);
    // An empty folder is passed on as it is, so that callers never get a path lacking the user's
    // folder in front.
    return folder.empty() ? folder : base::JoinPath(folder, L"Orvanta\\Mavrin");
}

std::string AppDataFolder() { return base::CodePagePath(AppDataFolderWide()); }

}  // namespace playlist
