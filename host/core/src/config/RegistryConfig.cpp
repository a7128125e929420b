/*
 * Stores settings and window placements in the current user's part of the registry. Each call
 * opens the key it needs and closes it on return, and no value is cached, so a read sees what was
 * last written, by this process or another. Reads open a key without creating it, while writes
 * create it when needed. A setting that is not stored falls back to the settings table and then to
 * the caller's default. Failed writes are not reported.
 */
#include "config/RegistryConfig.h"

#include <algorithm>
#include <vector>

#include "base/Handles.h"
#include "config/SettingsTable.h"
#include "env/Monitor.h"

namespace rodivuzi {
namespace {

constexpr const char kRootKey[] = "Software\\Orvanta\\Mavrin";
constexpr const char kConfigKey[] = "Software\\Orvanta\\Mavrin\\Config";
constexpr const char kWindowKey[] = "Software\\Orvanta\\Mavrin\\Window";

// Each window has a key of its own. Null and empty names share "_", and a name such as a\b becomes
// a_b, so names that differ only in that character share a key too.
std::string WindowKey(const char* windowName) {
    std::string name = windowName && *windowName ? windowName : "_";
    // A backslash would open a deeper key.
    std::replace(name.begin(), name.end(), '\\', '_');
    return std::string(kWindowKey) + "\\" + name;
}

// Error codes are dropped here: a failed open comes back as an empty key, which the helpers below
// check before use.
base::UniqueRegKey OpenKey(const std::string& path, bool create) {
    base::UniqueRegKey key;
    if (create)
        ::RegCreateKeyExA(HKEY_CURRENT_USER, path.c_str(), 0, nullptr, 0, KEY_READ | KEY_WRITE, nullptr, key.put(),
                          nullptr);
    else
        ::RegOpenKeyExA(HKEY_CURRENT_USER, path.c_str(), 0, KEY_READ, key.put());
    return key;
}

bool ReadDword(HKEY key, const char* name, DWORD* value) {
    // The size goes in as the room available, so a longer value fails instead of overrunning; the
    // type and size checks then refuse other kinds of data.
    DWORD type = 0, size = sizeof(*value);
    return key && ::RegQueryValueExA(key, name, nullptr, &type, reinterpret_cast<BYTE*>(value), &size) == ERROR_SUCCESS &&
           type == REG_DWORD && size == sizeof(*value);
}

void WriteDword(HKEY key, const char* name, DWORD value) {
    if (key) ::RegSetValueExA(key, name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), sizeof(value));
}

bool ReadString(HKEY key, const char* name, std::string* value) {
    if (!key) return false;
    DWORD type = 0, size = 0;
    // Asks for the type and size only; the text is fetched by the second query.
    if (::RegQueryValueExA(key, name, nullptr, &type, nullptr, &size) != ERROR_SUCCESS) return false;
    if (type != REG_SZ && type != REG_EXPAND_SZ) return false;
    // Registry text need not end in a zero. Three stored bytes "abc" get a buffer of four, and the
    // last one ends the string.
    std::vector<char> buffer(size + 1, '\0');
    DWORD got = size;
    if (::RegQueryValueExA(key, name, nullptr, &type, reinterpret_cast<BYTE*>(buffer.data()), &got) != ERROR_SUCCESS)
        return false;
    // The value may change between the two queries, so the end is set from the second count, held
    // within the buffer.
    buffer[std::min<size_t>(got, size)] = '\0';
    *value = buffer.data();
    return true;
}

}  // namespace

RegistryConfig& RegistryConfig::Instance() {
    // Built on the first call; the language makes that happen once even when threads race for it.
    static RegistryConfig config;
    return config;
}

BOOL RegistryConfig::GetWindowPos(const char* windowName, RECT* rect) {
    if (!rect) return FALSE;
    *rect = RECT{};
    base::UniqueRegKey key = OpenKey(WindowKey(windowName), false);
    DWORD l, t, r, b;
    // All four edges or none: if one is missing, the caller gets FALSE and an empty rectangle.
    if (!ReadDword(key.get(), "Left", &l) || !ReadDword(key.get(), "Top", &t) || !ReadDword(key.get(), "Right", &r) ||
        !ReadDword(key.get(), "Bottom", &b))
        return FALSE;
    *rect = RECT{static_cast<LONG>(l), static_cast<LONG>(t), static_cast<LONG>(r), static_cast<LONG>(b)};
    return TRUE;
}

void RegistryConfig::SetWindowPos(const char* windowName, const RECT& rect) {
    base::UniqueRegKey key = OpenKey(WindowKey(windowName), true);
    // Edges can be negative on a monitor left of or above the primary. -8 is stored as 0xFFFFFFF8
    // and the cast in GetWindowPos turns it back into -8.
    WriteDword(key.get(), "Left", static_cast<DWORD>(rect.left));
    WriteDword(key.get(), "Top", static_cast<DWORD>(rect.top));
    WriteDword(key.get(), "Right", static_cast<DWORD>(rect.right));
    WriteDword(key.get(), "Bottom", static_cast<DWORD>(rect.bottom));
}

BOOL RegistryConfig::IsWindowVisible(const char* windowName) {
    base::UniqueRegKey key = OpenKey(WindowKey(windowName), false);
    DWORD visible = 1;  // a window seen for the first time is shown
    ReadDword(key.get(), "Visible", &visible);
    return visible ? TRUE : FALSE;
}

void RegistryConfig::SetWindowVisible(const char* windowName, BOOL visible) {
    base::UniqueRegKey key = OpenKey(WindowKey(windowName), true);
    WriteDword(key.get(), "Visible", visible ? 1 : 0);
}

RECT RegistryConfig::GetDefaultWindowPos(const char* windowName, SIZE size) {
    RECT work{};
    // The primary monitor has its top left corner at 0,0, so this one-pixel probe selects it.
    RECT probe{0, 0, 1, 1};
    if (!MonitorRectFor(probe, kMonitorNearest | kMonitorWorkArea, &work)) work = RECT{0, 0, 1024, 768};
    LONG cx = std::max<LONG>(size.cx, 1), cy = std::max<LONG>(size.cy, 1);
    // Centred on the primary work area, never above or left of it.
    LONG left = std::max(work.left, work.left + (work.right - work.left - cx) / 2);
    // In a work area 1040 high, a window of 600 starts at 220. One of 1200 would start at -80 and
    // is held at 0, so it runs past the bottom and its title bar stays in reach.
    LONG top = std::max(work.top, work.top + (work.bottom - work.top - cy) / 2);
    return RECT{left, top, left + cx, top + cy};
}

int RegistryConfig::GetInt(const char* name, int defaultValue) {
    if (!name) return defaultValue;
    base::UniqueRegKey key = OpenKey(kConfigKey, false);
    DWORD value;
    if (ReadDword(key.get(), name, &value)) return static_cast<int>(value);
    // The table's default wins over the caller's, which counts only for names the table does not
    // know.
    const SettingInfo* info = FindSetting(name);
    return info ? DefaultInt(*info) : defaultValue;
}

void RegistryConfig::SetInt(const char* name, int value) {
    if (!name || !*name) return;
    base::UniqueRegKey key = OpenKey(kConfigKey, true);
    WriteDword(key.get(), name, static_cast<DWORD>(value));
}

std::string RegistryConfig::GetString(const char* name, const char* defaultValue) {
    if (!name) return defaultValue ? defaultValue : "";
    base::UniqueRegKey key = OpenKey(kConfigKey, false);
    std::string value;
    // A stored empty string counts as a value and is returned without trying the defaults.
    if (ReadString(key.get(), name, &value)) return value;
    const SettingInfo* info = FindSetting(name);
    if (info) return DefaultString(*info);
    return defaultValue ? defaultValue : "";
}

void RegistryConfig::SetString(const char* name, const char* value) {
    if (!name || !*name) return;
    base::UniqueRegKey key = OpenKey(kConfigKey, true);
    // Null is stored as an empty string and does not remove the value. The length written includes
    // the closing zero, as REG_SZ expects.
    std::string text = value ? value : "";
    if (key)
        ::RegSetValueExA(key.get(), name, 0, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()),
                         static_cast<DWORD>(text.size() + 1));
}

void RegistryConfig::Reset() {
    base::UniqueRegKey root;
    // Opened here and not through OpenKey, whose read and write access does not include the right
    // to delete.
    if (::RegCreateKeyExA(HKEY_CURRENT_USER, kRootKey, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, root.put(), nullptr) !=
        ERROR_SUCCESS)
        return;
    // Only the host's own keys: the plug-in keeps values of its own beside them.
    ::RegDeleteTreeA(root.get(), "Config");
    ::RegDeleteTreeA(root.get(), "Window");
}

}  // namespace rodivuzi
