/*
 * Works out archive labels and online titles from their inputs, and keeps the pattern and flags
 * behind a local title. StorePattern records them and PatternIsStale later compares them with the
 * current settings.
 */
#include "TitleRule.h"

#include "base/Lock.h"
#include "base/Text.h"

namespace playlist_view {

int ArchiveLabelIndex(std::string_view path) {
    // Only the ending counts, with no dot required: "a.RAR" and "xrar" both give 2.
    if (base::EndsWithNoCase(path, "rar")) return 2;
    if (base::EndsWithNoCase(path, "sab")) return 3;
    return 1;
}

std::string OnlineTitle(const FACTORY_UNIT_INFO& unit, int titleStyle) {
    const UnitOnlineInfo& s = unit.online;
    switch (titleStyle) {
    case 1:
        // With fields 1, 2 and 3 as A, B and C, style 1 gives "B - A", style 2 "A - C - B" and
        // others "A - B".
        return s[2] + " - " + s[1];
    case 2:
        return s[1] + " - " + s[3] + " - " + s[2];
    default:
        return s[1] + " - " + s[2];
    }
}

bool PatternIsStale(FACTORY_UNIT_INFO& unit, const std::string& pattern, unsigned flags) {
    std::string stored;
    unsigned storedFlags = 0;
    {
        base::ScopedCriticalSection hold(unit.lock);
        stored = unit.pattern;
        storedFlags = unit.patternFlags;
    }
    return !base::EqualsNoCase(stored, pattern) || storedFlags != flags;
}

void StorePattern(FACTORY_UNIT_INFO& unit, const std::string& pattern, unsigned flags) {
    base::ScopedCriticalSection hold(unit.lock);
    unit.pattern = pattern;
    unit.patternFlags = flags;
}

}  // namespace playlist_view
