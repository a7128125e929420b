#pragma once
// Reading a local file's tags for its row: the title by the host's title settings, the
// duration and the information text, through the tag parser.
#include <optional>
#include <string>

#include "roDivuzi.h"

namespace playlist_view {

struct TitleSettings {
    int style = 0;
    std::string pattern;
    unsigned flags = 0;
};

// The host configuration's title style, pattern and pattern flags (the tag parser's defaults
// without a configuration).
TitleSettings HostTitleSettings();

struct TagReading {
    std::string description;  // the row title
    std::string info;         // tag field 9
    UINT seconds = 0;
    std::string time;         // the duration as the host formats it
    std::string pattern;      // what the title was built with
    unsigned flags = 0;
};

// Nothing when the tag parser cannot open the file.
std::optional<TagReading> ReadTags(const std::string& path, const TitleSettings& settings);

// Stores a reading in the unit: its texts change together under the unit's lock, so that
// readers on other threads see all of them old or all of them new. True when the title or the
// duration changed (they are saved with the list).
bool StoreReading(FACTORY_UNIT_INFO& unit, const TagReading& reading);

// Test seam: runs on the reading thread before each file is opened, with its path (null
// removes it). A test can make a file as slow as it likes.
using TagReadHook = void (*)(const char* path, void* context);
void SetTagReadHook(TagReadHook hook, void* context);

}  // namespace playlist_view
