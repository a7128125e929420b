#pragma once
// One opened music file: its tags (kept as UTF-16), its stream information, and the way its
// format writes the tags back. Each format derives its own class.
#include <cstdint>
#include <memory>
#include <string>

#include "FileReader.h"

namespace tags {

struct StreamInfo {
    std::string format;         // "MP3", "OGG", ...
    std::string codec;          // "MPEG-1 Layer 3", "Vorbis", ...
    uint32_t bitrate_kbps = 0;
    uint32_t sample_rate = 0;
    uint32_t channels = 0;
    std::string channel_mode;   // "Joint Stereo" etc.; empty: by channel count
    uint64_t duration_ms = 0;

    std::string Text() const;
};

class TagFile {
public:
    virtual ~TagFile() = default;

    // Reads the file's structure, tags and stream information; false when the file is not
    // of this format or too damaged to use.
    virtual bool Load(FileReader& file) = 0;
    // The field's value, "" when absent or not held by this format.
    virtual std::wstring Get(int field) const = 0;
    // false when the format has no such field.
    virtual bool Set(int field, const std::wstring& value) = 0;
    // Writes the whole new file: the source's audio with the current tags.
    virtual bool Write(FileReader& source, AtomicFile& out) = 0;

    const StreamInfo& stream() const { return stream_; }
    bool dirty() const { return dirty_; }
    void set_clean() { dirty_ = false; }

protected:
    StreamInfo stream_;
    bool dirty_ = false;
};

// Picks the format by the file's content (and, for bare MPEG audio, by its extension) and
// loads it; null when no format fits.
std::unique_ptr<TagFile> LoadTagFile(FileReader& file, std::wstring_view extension);

}  // namespace tags
