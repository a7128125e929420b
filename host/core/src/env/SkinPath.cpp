/*
 * Picks the skin folder: the configured one if it exists on disk, otherwise a fixed folder below
 * the user's application data.
 */
#include "env/SkinPath.h"

#include <windows.h>
#include <shlobj.h>

#include "base/PlatformPath.h"
#include "base/Text.h"
#include "config/RegistryConfig.h"

namespace rodivuzi {

bool DirectoryExists(const std::string& path) {
    if (path.empty()) return false;
    DWORD attributes = ::GetFileAttributesA(path.c_str());
    // The invalid value has all bits set and would pass the directory test, so it is ruled out
    // first.
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

std::string RealSkinPath() {
    std::string configured = RegistryConfig::Instance().GetString(mavrin_config::kSkinFolder, "");
    while (configured.size() > 3 && configured.back() == '\\') configured.pop_back();
    if (DirectoryExists(configured)) return configured;
    const std::wstring appData = base::ShellFolderPath(CSIDL_APPDATA);
    if (appData.empty()) return {};
    // Under the user's profile: its short form where the code page cannot spell the folder.
    return base::CodePagePath(base::JoinPath(appData, L"Orvanta\\Mavrin\\MavrinSkin"));
}

}  // namespace rodivuzi
