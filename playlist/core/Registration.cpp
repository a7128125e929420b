/*
 * Writes and removes the registry record that describes the plug-in to the host.
 * WriteRegistrationRecord creates the key and fills in all values, taking the version from the
 * module's own file through FileVersionText. RemoveRegistrationRecord deletes the key with its
 * subkeys. Both work under HKEY_CURRENT_USER, so they affect the current user only.
 */
#include "core/Registration.h"

#include <vector>

#include "base/Handles.h"
#include "base/PlatformPath.h"
#include "base/Text.h"
#include "core/FileSystem.h"
#include "core/PluginModule.h"
#include "resource.h"
#include "roDivuzi.h"
#include "system/RegistryTree.h"

namespace playlist {
namespace {

// The size includes the terminating zero, as REG_SZ data requires. The result of the call is not
// passed on, here or in SetNumber.
void SetText(HKEY key, const char* name, const std::string& value) {
    ::RegSetValueExA(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                     static_cast<DWORD>(value.size() + 1));
}

void SetNumber(HKEY key, const char* name, DWORD value) {
    ::RegSetValueExA(key, name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), sizeof(value));
}

// The plug-in's file in the code page (a short form where the install folder under the user's
// profile has characters it lacks), and its own name, which the record keeps.
std::string ModuleFile() { return base::CodePagePath(base::ModuleFilePath(PluginModule())); }

std::string ModuleFileName() {
    const std::wstring path = base::ModuleFilePath(PluginModule());
    // Without a separator find_last_of gives npos, and npos + 1 is 0, so the whole path is taken
    // as the name.
    return base::ToAnsi(path.substr(path.find_last_of(L"\\/") + 1));
}

}  // namespace

std::string FileVersionText(const std::string& file) {
    if (file.empty() || !PathExists(file)) return "0.0.0.0";
    DWORD ignored = 0;
    // Zero means that there is no version data to read.
    DWORD size = ::GetFileVersionInfoSizeA(file.c_str(), &ignored);
    if (size == 0) return "0.0.0.0";
    std::vector<BYTE> block(size);
    if (!::GetFileVersionInfoA(file.c_str(), 0, size, block.data())) return "0.0.0.0";
    VS_FIXEDFILEINFO* info = nullptr;
    UINT length = 0;
    // On success `info` points into `block`, so the block has to live until the numbers are taken
    // out.
    if (!::VerQueryValueA(block.data(), "\\", reinterpret_cast<void**>(&info), &length) || !info ||
        length < sizeof(VS_FIXEDFILEINFO))
        return "0.0.0.0";
    const int major = HIWORD(info->dwFileVersionMS), minor = LOWORD(info->dwFileVersionMS);
    const int build = HIWORD(info->dwFileVersionLS), revision = LOWORD(info->dwFileVersionLS);
    return minor > 0 ? base::Format("%d.%02d.%d.%d", major, minor, build, revision)
                     : base::Format("%d.%d.%d.%d", major, minor, build, revision);
}

// Can be run again over an existing record: it opens the same key and overwrites the values,
// except that a valid "showmode" keeps its setting.
LONG WriteRegistrationRecord() {
    SetLanguageResource();
    const std::string path = base::Format("%s\\%s", kPluginRoot, kPluginName);
    HKEY created = nullptr;
    LONG result = ::RegCreateKeyExA(HKEY_CURRENT_USER, path.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &created,
                                    nullptr);
    if (result != ERROR_SUCCESS) return result;
    base::UniqueRegKey key(created);

    // The default for a first registration. It also stands when the stored value has another type
    // or does not fit a DWORD, since only a complete REG_DWORD is taken over.
    DWORD showMode = 1;
    DWORD type = 0;
    DWORD size = sizeof(showMode);
    DWORD stored = 0;
    if (::RegQueryValueExA(key.get(), "showmode", nullptr, &type, reinterpret_cast<BYTE*>(&stored), &size) ==
            ERROR_SUCCESS &&
        type == REG_DWORD && size == sizeof(stored))
        showMode = stored;

    // The full path serves only to read the version; the record itself gets the file name without
    // its folder.
    const std::string file = ModuleFile();
    SetText(key.get(), "itemname", kPluginName);
    SetText(key.get(), "filename", ModuleFileName());
    SetText(key.get(), "version", FileVersionText(file));
    SetNumber(key.get(), "showmode", showMode);
    SetNumber(key.get(), "main", 0);
    SetNumber(key.get(), "order", 4000);
    SetText(key.get(), "menutitle", GetResourceString(PluginModule(), IDS_MENU_TITLE));
    SetNumber(key.get(), "menucommand", 0xFFFC);
    SetNumber(key.get(), "menuaccel", 0x50);
    SetNumber(key.get(), "menuvirt", 0x10);
    SetNumber(key.get(), "proctype", 1);
    return ERROR_SUCCESS;
}

// Opens the parent key, because the plug-in's key is deleted by name from there. A missing parent
// or a missing record counts as success, so removing twice does no harm.
LONG RemoveRegistrationRecord() {
    HKEY opened = nullptr;
    LONG result = ::RegOpenKeyExA(HKEY_CURRENT_USER, kPluginRoot, 0, KEY_ALL_ACCESS, &opened);
    if (result == ERROR_FILE_NOT_FOUND) return ERROR_SUCCESS;
    if (result != ERROR_SUCCESS) return result;
    base::UniqueRegKey root(opened);
    result = playlist_system::DeleteKeyTree(root.get(), kPluginName);
    return result == ERROR_FILE_NOT_FOUND ? ERROR_SUCCESS : result;
}

}  // namespace playlist
