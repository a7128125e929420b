#pragma once
// Every named setting the host knows: its type and its default. Names not listed here are
// still stored, but take the caller's default.
#include <windows.h>

#include <string>

namespace rodivuzi {

enum class SettingType { kInt, kString };

struct SettingInfo {
    const char* name;
    SettingType type;
    int intDefault;
    const char* stringDefault;
    UINT hostStringId;  // non-zero: the default is this host string (ints parse it)
};

// The entry for a name (case-insensitive), or null.
const SettingInfo* FindSetting(const char* name);
int DefaultInt(const SettingInfo& info);
std::string DefaultString(const SettingInfo& info);

}  // namespace rodivuzi
