/*
 * Reads one file's title, duration and information text through the tag parser and puts them into
 * its unit. ReadTags fills a TagReading without touching a unit or its lock, so slow file access
 * holds up no reader of the unit; StoreReading then copies the result in under the lock. The title
 * settings travel with the reading, so the unit records what its title was built with.
 */
#include "TagReader.h"

#include <cstdlib>

#include "TitleRule.h"
#include "ViewShared.h"
#include "vaZuvevi.h"

namespace playlist_view {
namespace {

TestSeam& ReadSeam() {
    static TestSeam* seam = new TestSeam();  // outlives every reader
    return *seam;
}

// Closes a tag parser handle on every way out.
class TagFile {
public:
    explicit TagFile(const std::string& path) : handle_(TagParserOpenFile(path.c_str())) {}
    ~TagFile() {
        if (handle_) TagParserCloseFile(handle_);
    }
    // A copy would close the same parser handle twice.
    TagFile(const TagFile&) = delete;
    TagFile& operator=(const TagFile&) = delete;
    TagParserHandle get() const { return handle_; }

private:
    TagParserHandle handle_;
};

}  // namespace

TitleSettings HostTitleSettings() {
    TitleSettings settings{kDefaultTitleStyle, kDefaultTitlePattern, kDefaultPatternFlags};
    if (CConfig* config = GetConfig()) {
        settings.style = config->GetInt(mavrin_config::kTitleStyle, kDefaultTitleStyle);
        // The default serves twice: for a missing configuration above, and here for a missing
        // value.
        settings.pattern = config->GetString(mavrin_config::kTitlePattern, kDefaultTitlePattern);
        settings.flags = static_cast<unsigned>(config->GetInt(mavrin_config::kPatternFlags, kDefaultPatternFlags));
    }
    return settings;
}

std::optional<TagReading> ReadTags(const std::string& path, const TitleSettings& settings) {
    ReadSeam().Run(path.c_str());
    TagFile file(path);
    if (!file.get()) return std::nullopt;
    TagReading reading;
    reading.description = TagParserGetDescription(file.get(), settings.style, settings.pattern.c_str(), settings.flags);
    const std::string duration = TagParserGetFileInfo(file.get(), kInfoDuration);
    reading.info = TagParserGetFileInfo(file.get(), kInfoText);
    // Text without leading digits gives 0 seconds; "215" gives 215.
    reading.seconds = static_cast<UINT>(std::strtoul(duration.c_str(), nullptr, 10));
    reading.time = GetUnitTime(reading.seconds);
    reading.pattern = settings.pattern;
    reading.flags = settings.flags;
    return reading;
}

bool StoreReading(FACTORY_UNIT_INFO& unit, const TagReading& reading) {
    base::ScopedCriticalSection hold(unit.lock);
    // Compared before the assignments below overwrite the old values. A new information text or
    // pattern alone does not count as a change.
    const bool changed = unit.duration != reading.seconds || unit.title.get() != reading.description;
    unit.infoText = reading.info;
    unit.duration = reading.seconds;
    unit.secondText = reading.time;
    unit.title = reading.description;
    // Enters unit.lock a second time, which a Windows critical section allows its owning thread.
    StorePattern(unit, reading.pattern, reading.flags);
    return changed;
}

void SetTagReadHook(TagReadHook hook, void* context) { ReadSeam().Set(hook, context); }

}  // namespace playlist_view
