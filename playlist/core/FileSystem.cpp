#include "core/FileSystem.h"

#include <windows.h>
#include <shlobj.h>

#include <algorithm>

#include "base/Handles.h"
#include "base/Text.h"

namespace playlist {
namespace {

bool FileSearchFinds(const std::string& path) {
    if (path.empty()) return false;
    WIN32_FIND_DATAA data{};
    base::UniqueFindHandle found(::FindFirstFileA(path.c_str(), &data));
    return static_cast<bool>(found);
}

}  // namespace

bool PathExists(std::string path) {
    if (path.size() == 3 && path[1] == ':' && path[2] == '\\') return true;
    path.erase(std::remove(path.begin(), path.end(), '?'), path.end());
    return FileSearchFinds(path);
}

void CreateFolderTree(const std::string& path) {
    if (FileSearchFinds(path)) return;
    if (::CreateDirectoryA(path.c_str(), nullptr)) return;
    size_t cut = path.rfind('\\');
    if (cut == std::string::npos) cut = path.rfind('/');
    // Each level drops one separator, so this ends at a path without one.
    if (cut == std::string::npos) return;
    CreateFolderTree(path.substr(0, cut));
    ::CreateDirectoryA(path.c_str(), nullptr);
}

std::string AppDataFolder() {
    char folder[MAX_PATH] = {};
    if (!::SHGetSpecialFolderPathA(nullptr, folder, CSIDL_APPDATA, FALSE)) return {};
    return base::JoinPath(folder, "Orvanta\\Mavrin");
}

}  // namespace playlist
