/*
 * Holds the fixed table of named settings and answers lookups against it. A caller finds an entry
 * by name with FindSetting, then hands it to DefaultInt or DefaultString to get the default. An
 * entry with a host string id takes its default from the string table first and falls back to the
 * value in its row.
 */
#include "config/SettingsTable.h"

#include <cstdlib>

#include "base/Text.h"
#include "env/HostStrings.h"
#include "roDivuzi.h"
#include "vaZuvevi.h"

namespace rodivuzi {
namespace {

using namespace mavrin_config;
constexpr SettingType kInt = SettingType::kInt;
constexpr SettingType kString = SettingType::kString;

// Title defaults follow the tag parser's own defaults.
constexpr int kTitleStyleDefault = kDefaultTitleStyle;
constexpr const char* kTitlePatternDefault = kDefaultTitlePattern;
constexpr int kPatternFlagsDefault = kDefaultPatternFlags;

// Columns follow SettingInfo: name, type, integer default, string default, host string id. An id
// of 0 means no host string is consulted. Integer rows leave the string default null.
const SettingInfo kSettings[] = {
    {kSkinFolder, kString, 0, "", 0},
    {kSkinError, kInt, 0, nullptr, 0},
    {kViewMode, kInt, 0, nullptr, 0},
    {kColorTheme, kInt, 0, nullptr, 0},
    {kTitleStyle, kInt, kTitleStyleDefault, nullptr, 0},
    {kTitlePattern, kString, 0, kTitlePatternDefault, 0},
    {kPatternFlags, kInt, kPatternFlagsDefault, nullptr, 0},
    {kVolume, kInt, 80, nullptr, 0},
    {kShuffle, kInt, 0, nullptr, 0},
    {kRepeatMode, kInt, 0, nullptr, 0},
    {kAutoPlay, kInt, 0, nullptr, 0},
    {kStartFromRemembered, kInt, 0, nullptr, 0},
    {kExpandAfterLoad, kInt, 1, nullptr, 0},
    {kOpenAlbumPage, kInt, 1, nullptr, 0},
    {kLastPlaylistFolder, kString, 0, "", 0},
    {kPlaylistTextColor, kInt, 0x00FFFFFF, nullptr, 0},
    {kTextColorByUser, kInt, 0, nullptr, 0},
    {kTagsRefreshed, kInt, 0, nullptr, 0},
    {kCompactIndent, kInt, 0, nullptr, 0},
    {kPlaylistFontFace, kString, 0, "", kHostStringFontFace},
    {kPlaylistFontHeight, kInt, 12, nullptr, kHostStringFontHeight},
    {kStartupHandled, kInt, 0, nullptr, 0},
    {kAlertSuppressed, kInt, 0, nullptr, 0},
    {kAutoSaveQuietMs, kInt, 2000, nullptr, 0},
    {kAutoSaveLatestMs, kInt, 10000, nullptr, 0},
};

}  // namespace

const SettingInfo* FindSetting(const char* name) {
    if (!name) return nullptr;
    // The first match wins. The returned pointer refers to this static table, so it stays valid
    // and the caller must not free it.
    for (const SettingInfo& info : kSettings)
        if (base::EqualsNoCase(info.name, name)) return &info;
    return nullptr;
}

int DefaultInt(const SettingInfo& info) {
    if (info.hostStringId) {
        std::string text = HostString(info.hostStringId);
        // An empty text falls back to the row, so a missing font height string gives 12. Text that
        // does not start with a number makes atoi return 0, not intDefault.
        if (!text.empty()) return std::atoi(text.c_str());
    }
    return info.intDefault;
}

std::string DefaultString(const SettingInfo& info) {
    if (info.hostStringId) {
        std::string text = HostString(info.hostStringId);
        if (!text.empty()) return text;
    }
    // Building a std::string from a null pointer is undefined, and integer rows have one here, so
    // null becomes an empty string.
    return info.stringDefault ? info.stringDefault : "";
}

}  // namespace rodivuzi
