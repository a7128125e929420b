#pragma once
// MPEG audio files: an ID3v2 tag in front, an ID3v1 tag at the end, MPEG frames between.
// Common fields read ID3v2 first and ID3v1 second; writing them sets both tags.
#include <string>

#include "Id3v1.h"
#include "Id3v2.h"
#include "TagFile.h"

namespace tags {

class Mp3File : public TagFile {
public:
    explicit Mp3File(std::wstring_view extension);

    bool Load(FileReader& file) override;
    std::wstring Get(int field) const override;
    bool Set(int field, const std::wstring& value) override;
    bool Write(FileReader& source, AtomicFile& out) override;

private:
    bool mpeg_extension_ = false;
    bool damaged_ = false;  // sizes that do not fit: never rewritten
    bool had_v2_ = false;   // an ID3v2 tag was read
    Id3v2 v2_;
    Id3v1 v1_;
    uint64_t tags_end_ = 0;   // end of the ID3v2 tags in front
    uint64_t audio_end_ = 0;  // start of the ID3v1 tag, or the file size
};

}  // namespace tags
