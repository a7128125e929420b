#include "env/SkinPath.h"

#include <windows.h>
#include <shlobj.h>

#include "base/Text.h"
#include "config/RegistryConfig.h"

namespace rodivuzi {

bool DirectoryExists(const std::string& path) {
    if (path.empty()) return false;
    DWORD attributes = ::GetFileAttributesA(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

std::string RealSkinPath() {
    std::string configured = RegistryConfig::Instance().GetString(mavrin_config::kSkinFolder, "");
    while (configured.size() > 3 && configured.back() == '\\') configured.pop_back();
    if (DirectoryExists(configured)) return configured;
    char appData[MAX_PATH] = {};
    if (!::SHGetSpecialFolderPathA(nullptr, appData, CSIDL_APPDATA, FALSE)) return {};
    return base::JoinPath(base::JoinPath(appData, "Orvanta\\Mavrin"), "MavrinSkin");
}

}  // namespace rodivuzi
