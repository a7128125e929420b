#pragma once
// How a row's texts follow from its unit, apart from reading tags.
#include <string>
#include <string_view>

#include "roDivuzi.h"

namespace playlist_view {

// Archive label index (1, 2 or 3) by the last three characters of the path.
int ArchiveLabelIndex(std::string_view path);

// Column 1 of an online unit (source kinds 3 and 4) by the host's title style.
std::string OnlineTitle(const FACTORY_UNIT_INFO& unit, int titleStyle);

// A local unit is stale when its stored pattern (read under the unit's lock) differs from the
// host's, ignoring case, or its flags differ.
bool PatternIsStale(FACTORY_UNIT_INFO& unit, const std::string& pattern, unsigned flags);

// Stores the pattern and flags a title was built with, under the unit's lock.
void StorePattern(FACTORY_UNIT_INFO& unit, const std::string& pattern, unsigned flags);

}  // namespace playlist_view
